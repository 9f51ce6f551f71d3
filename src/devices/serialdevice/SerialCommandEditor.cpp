#include "devices/serialdevice/SerialCommandEditor_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "model/files/Log.h"

#include <algorithm>
#include <array>

namespace tp {

namespace {

struct CommandKind {
    const char* command;
    std::array<const char*, 6> types;  // null after the last
    const char* placeholder;
    const char* firstType;  // the type a newly chosen command starts with
};

constexpr std::array<CommandKind, 3> kCommands{{
    {"write", {"bool", "byte", "int", "float", "text", "string"}, "value following the specified type", "string"},
    {"send", {"bool", "byte", "word", "int", "long", nullptr}, "value following the specified type", "bool"},
    {"TTL", {"DTR (pin4)", "RTS (pin7)", nullptr, nullptr, nullptr, nullptr}, "pulse duration in video frames",
     "DTR (pin4)"},
}};

const CommandKind* kindOf(const QString& command)
{
    for (const CommandKind& kind : kCommands)
        if (command == QLatin1String(kind.command))
            return &kind;
    return nullptr;
}

}  // namespace

const QString& SerialCommandEditor::commandColumn()
{
    static const QString name = QStringLiteral("CommandName");
    return name;
}

const QString& SerialCommandEditor::typeColumn()
{
    static const QString name = QStringLiteral("TypeName");
    return name;
}

const QString& SerialCommandEditor::valueColumn()
{
    static const QString name = QStringLiteral("ValueName");
    return name;
}

QStringList SerialCommandEditor::commandChoices()
{
    QStringList choices;
    for (const CommandKind& kind : kCommands)
        choices << QString::fromLatin1(kind.command);
    return choices;
}

QStringList SerialCommandEditor::typeChoices(const QString& command)
{
    QStringList choices;
    if (const CommandKind* kind = kindOf(command))
        for (const char* type : kind->types)
            if (type)
                choices << QString::fromLatin1(type);
    return choices;
}

QString SerialCommandEditor::valuePlaceholder(const QString& command)
{
    const CommandKind* kind = kindOf(command);
    return kind ? QString::fromLatin1(kind->placeholder) : QString();
}

QStringList SerialCommandEditor::endiannessChoices()
{
    return {QStringLiteral("Little"), QStringLiteral("Big")};
}

Dictionary SerialCommandEditor::getEventProperties() const
{
    Array commands;
    for (const Value& element : commandsList) {
        const Dictionary row = element.toDictionary();
        commands.append(Dictionary{{deviceKey(DeviceKey::Command), row.value(commandColumn())},
                                   {deviceKey(DeviceKey::Type), row.value(typeColumn())},
                                   {deviceKey(DeviceKey::Value), row.value(valueColumn())}});
    }
    Dictionary settings{{deviceKey(DeviceKey::Commands), commands},
                        {deviceKey(DeviceKey::ConcatenateData), concatenate},
                        {deviceKey(DeviceKey::Endianness), endianness}};
    if (concatenate)
        settings.setValue(deviceKey(DeviceKey::ConcatenateSeparator), separator);
    return settings;
}

void SerialCommandEditor::setEventProperties(const Dictionary& settings)
{
    const Array commands = settings.arrayValue(deviceKey(DeviceKey::Commands));
    appLog(QStringLiteral("New CommandsList: %1").arg(describe(commands)));
    commandsList = Array();
    for (const Value& element : commands) {
        const Dictionary command = element.toDictionary();
        commandsList.append(Dictionary{{commandColumn(), command.value(deviceKey(DeviceKey::Command))},
                                       {typeColumn(), command.value(deviceKey(DeviceKey::Type))},
                                       {valueColumn(), command.value(deviceKey(DeviceKey::Value))}});
    }
    selectedRow = -1;
    concatenate = settings.boolValue(deviceKey(DeviceKey::ConcatenateData));
    separatorEnabled = concatenate;
    separator = concatenate ? settings.stringValue(deviceKey(DeviceKey::ConcatenateSeparator), QStringLiteral(","))
                            : QStringLiteral(",");
    const QString order = settings.stringValue(deviceKey(DeviceKey::Endianness));
    endianness = endiannessChoices().contains(order) ? order : QStringLiteral("Little");
    if (onReload)
        onReload();
}

void SerialCommandEditor::addData()
{
    commandsList.append(Dictionary{{commandColumn(), "write"}, {typeColumn(), "string"}, {valueColumn(), "AT<CR>"}});
    selectedRow = int(commandsList.count()) - 1;
    appLog(QStringLiteral("commandsList = %1").arg(describe(commandsList)));
}

void SerialCommandEditor::removeData()
{
    if (selectedRow < 0 || selectedRow >= numberOfRows())
        return;
    commandsList.removeAt(selectedRow);
    if (selectedRow >= numberOfRows())
        selectedRow = numberOfRows() - 1;
}

void SerialCommandEditor::enableSeparator()
{
    separatorEnabled = concatenate;
}

int SerialCommandEditor::numberOfRows() const
{
    return int(commandsList.count());
}

Dictionary SerialCommandEditor::rowAt(int row) const
{
    return row >= 0 && row < numberOfRows() ? commandsList.at(row).toDictionary() : Dictionary();
}

Value SerialCommandEditor::objectValue(const QString& column, int row) const
{
    const Dictionary entry = rowAt(row);
    const QString command = entry.stringValue(commandColumn());
    if (column == commandColumn())
        return int(commandChoices().indexOf(command));
    if (column == typeColumn())
        return int(typeChoices(command).indexOf(entry.stringValue(typeColumn())));
    return entry.value(valueColumn());
}

void SerialCommandEditor::setObjectValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    Dictionary entry = rowAt(row);
    if (column == valueColumn()) {
        entry.setValue(valueColumn(), value.toString());
        return;
    }
    const int index = value.toInt();
    const QStringList choices = column == commandColumn() ? commandChoices()
                                                          : typeChoices(entry.stringValue(commandColumn()));
    if (index < 0 || index >= choices.size())
        return;
    entry.setValue(column, choices.at(index));
    if (column != commandColumn())
        return;
    const CommandKind* kind = kindOf(choices.at(index));
    entry.setValue(typeColumn(), QString::fromLatin1(kind->firstType));
    if (choices.at(index) == QLatin1String("TTL"))
        entry.setValue(valueColumn(), QStringLiteral("0"));
}

SerialCommandEditor::TypeCell SerialCommandEditor::typeCell(int row) const
{
    const Dictionary entry = rowAt(row);
    const QString command = entry.stringValue(commandColumn());
    TypeCell cell;
    cell.choices = typeChoices(command);
    if (cell.choices.isEmpty()) {
        appLog(QStringLiteral("invalid command: %1").arg(command));
        return cell;
    }
    cell.selected = std::max(0, int(cell.choices.indexOf(entry.stringValue(typeColumn()))));
    return cell;
}

}  // namespace tp
