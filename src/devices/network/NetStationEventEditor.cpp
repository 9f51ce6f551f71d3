/*
 * Keeps the event being edited and translates its key rows between two sets of names: the keys of
 * the trigger settings and the column identifiers of the table. Loading settings replaces the
 * whole state, clears the selection and calls onReload. Adding, removing or editing a row changes
 * keyList without that call, so a view has to refresh itself after those.
 */
#include "devices/network/NetStationEventEditor_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/network/NetStationEvents.h"

#include <array>

namespace tp {

namespace {

constexpr int kFourCharacters = 4;

// A key of the trigger settings and the editor column that shows it.
struct KeyColumn {
    DeviceKey settingsKey;
    // A pointer to the accessor, not to a string, because the column names are function-local
    // statics made on first use.
    const QString& (*column)();
};

// Loading and reading back both walk this table, so a key added here is carried in both
// directions.
const std::array<KeyColumn, 3>& keyColumns()
{
    static const std::array<KeyColumn, 3> columns{{
        {DeviceKey::Name, &NetStationEventEditor::keyNameColumn},
        {DeviceKey::Type, &NetStationEventEditor::typeNameColumn},
        {DeviceKey::Value, &NetStationEventEditor::valueNameColumn},
    }};
    return columns;
}

}  // namespace

const QString& NetStationEventEditor::keyNameColumn()
{
    static const QString name = QStringLiteral("KeyName");
    return name;
}

const QString& NetStationEventEditor::typeNameColumn()
{
    static const QString name = QStringLiteral("TypeName");
    return name;
}

const QString& NetStationEventEditor::valueNameColumn()
{
    static const QString name = QStringLiteral("ValueName");
    return name;
}

// Shorter texts pass as well, the empty one included, so a text can be typed character by
// character. The encoder fills up with blanks: "ab" is sent as "ab" and two spaces.
bool NetStationEventEditor::isFourCharacterText(const QString& text)
{
    return text.size() <= kFourCharacters;
}

Dictionary NetStationEventEditor::getEventProperties() const
{
    Array keys;
    for (const Value& element : keyList) {
        const Dictionary row = element.toDictionary();
        Dictionary entry;
        for (const KeyColumn& k : keyColumns())
            entry.setValue(deviceKey(k.settingsKey), row.stringValue(k.column()));
        keys.append(entry);
    }
    return Dictionary{{deviceKey(DeviceKey::Duration), duration},
                      {deviceKey(DeviceKey::Code), code},
                      {deviceKey(DeviceKey::Label), label},
                      {deviceKey(DeviceKey::Description), description},
                      {deviceKey(DeviceKey::Keys), keys}};
}

void NetStationEventEditor::setEventProperties(const Dictionary& settings)
{
    duration = settings.doubleValue(deviceKey(DeviceKey::Duration));
    code = settings.stringValue(deviceKey(DeviceKey::Code), QStringLiteral("code"));
    label = settings.stringValue(deviceKey(DeviceKey::Label), QStringLiteral("label"));
    description = settings.stringValue(deviceKey(DeviceKey::Description), QStringLiteral("description"));
    keyList = Array();
    for (const Value& element : settings.arrayValue(deviceKey(DeviceKey::Keys))) {
        // Skipping other elements here means keyList receives only dictionaries, which
        // getEventProperties counts on when it converts its rows unchecked.
        if (!element.isDictionary())
            continue;
        const Dictionary stored = element.toDictionary();
        Dictionary row;
        for (const KeyColumn& k : keyColumns())
            row.setValue(k.column(), stored.stringValue(deviceKey(k.settingsKey)));
        keyList.append(row);
    }
    // The old index could point at an unrelated row, or past the end, of the new list.
    selectedRow = -1;
    if (onReload)
        onReload();
}

void NetStationEventEditor::addKey()
{
    // The count is read before the row is appended: with two rows the new one is named "key3" and
    // the selected index becomes 2.
    keyList.append(Dictionary{{keyNameColumn(), QStringLiteral("key%1").arg(keyList.count() + 1)},
                              {typeNameColumn(), QStringLiteral("TEXT")},
                              {valueNameColumn(), QStringLiteral("undefined")}});
    selectedRow = numberOfRows() - 1;
}

void NetStationEventEditor::removeKey()
{
    if (selectedRow < 0 || selectedRow >= numberOfRows())
        return;
    keyList.removeAt(selectedRow);
    // The selection keeps its index and so moves to the following row. Removing the last of three
    // rows moves it from 2 to 1, and removing the only row leaves -1, which makes a further
    // removeKey do nothing.
    if (selectedRow >= numberOfRows())
        selectedRow = numberOfRows() - 1;
}

int NetStationEventEditor::numberOfRows() const
{
    return int(keyList.count());
}

Dictionary NetStationEventEditor::rowAt(int row) const
{
    return row >= 0 && row < numberOfRows() ? keyList.at(row).toDictionary() : Dictionary();
}

Value NetStationEventEditor::objectValue(const QString& column, int row) const
{
    const Dictionary entry = rowAt(row);
    // The index follows netStationKeyTypes(): "bool" gives 0 and "TEXT", the last of seven, gives
    // 6.
    if (column == typeNameColumn())
        return int(netStationKeyTypes().indexOf(entry.stringValue(typeNameColumn())));
    return entry.value(column);
}

void NetStationEventEditor::setObjectValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    // The changed entry is not put back into keyList, so the edit relies on the Dictionary sharing
    // its contents with the stored row.
    Dictionary entry = rowAt(row);
    if (column != typeNameColumn()) {
        entry.setValue(column, value.toString());
        return;
    }
    const int index = value.toInt();
    // An index outside the list, such as -1 for no choice, leaves the row's type as it was.
    if (index >= 0 && index < netStationKeyTypes().size())
        entry.setValue(column, netStationKeyTypes().at(index));
}

}  // namespace tp
