/*
 * Keeps the edited response devices as rows of positions: devType points into types, and devName
 * into the devices that type offers at the moment. setExpResponseList turns stored names into
 * positions, setObjectValue changes them, and getExpResponseList turns them back into names.
 * typeInUse runs parallel to types and keeps a type from being picked for a second row. Loading,
 * adding, removing and accepted edits end in reload, which tells the view.
 */
#include "app/devices/InputOutputDataSource_p.h"

#include "app/devices/DeviceLists_p.h"
#include "model/files/Log.h"

namespace tp {

namespace {

// The types whose default is the trial's response device: one default among them.
bool answersTrials(const QString& type)
{
    return DeviceLists::isResponseType(type) || type == DeviceLists::buttonBoxType;
}

// Gives one name per choice in the same order, so a position in the names is also a position in
// the choices.
QStringList choiceNames(const Array& choices)
{
    QStringList names;
    for (const Value& value : choices)
        names << value.toDictionary().stringValue(QStringLiteral("devName"));
    return names;
}

}  // namespace

// Only a reference is kept, so the device lists must outlive this object. Until fillTypes has run
// there are no types, and addExpResponse can only log its error.
InputOutputDataSource::InputOutputDataSource(const DeviceLists& devices) : devices(devices) {}

// Drops repeated titles but keeps their order: USB, Serial, USB becomes USB at 0 and Serial at 1.
// All flags come back cleared, so a caller that builds rows must set them again, as
// setExpResponseList does.
void InputOutputDataSource::fillTypes()
{
    types.clear();
    for (const QString& title : devices.getValidIODevicesList())
        if (!types.contains(title))
            types << title;
    typeInUse.assign(std::size_t(types.size()), false);
}

QString InputOutputDataSource::typeTitle(const Row& row) const
{
    return types.value(row.devType);
}

Array InputOutputDataSource::choices(const Row& row) const
{
    return devices.getValidInputDevicesListforType(typeTitle(row));
}

// A stored missing name wins over any position. Otherwise devName is looked up in what the type
// offers now; with devName 2 and only two devices left, the row falls back to knownName and counts
// as missing. If knownName is empty too, the result is empty and not missing, which means the row
// has no device.
QString InputOutputDataSource::rowDeviceName(const Row& row, bool& missing) const
{
    missing = !row.devMissing.isEmpty();
    if (missing)
        return row.devMissing;
    const QStringList names = choiceNames(choices(row));
    if (row.devName >= 0 && row.devName < names.size())
        return names.at(row.devName);
    // The type's devices changed under the row: its device is no longer offered.
    missing = !row.knownName.isEmpty();
    return row.knownName;
}

void InputOutputDataSource::reload()
{
    // A selection past the end is dropped before the callback, so the view doesn't read a row that
    // is gone.
    if (selected >= numberOfRows())
        selected = -1;
    // Calling an empty std::function throws, and there may be no view listening.
    if (onReload)
        onReload();
}

void InputOutputDataSource::setExpResponseList(const Array& stored)
{
    rows.clear();
    selected = -1;
    fillTypes();
    for (const Value& value : stored) {
        const Dictionary entry = value.toDictionary();
        const QString type = entry.stringValue(QStringLiteral("Type"));
        const QString name = entry.stringValue(QStringLiteral("Name"));
        const int typeIndex = int(types.indexOf(type));
        // A row can't exist without a position in types, so an entry of an unknown type is logged
        // and left out. An unknown name under a known type keeps its row.
        if (typeIndex < 0) {
            appLog(QStringLiteral("Failed to find device '%1' in typepopupCell = %2")
                       .arg(type, QStringLiteral("(%1)").arg(types.join(QStringLiteral(", ")))));
            continue;
        }
        Row row;
        row.devType = typeIndex;
        // choices reads devType, so the type must be set before the name is looked up.
        const int found = int(choiceNames(choices(row)).indexOf(name));
        if (found >= 0) {
            row.devName = found;
            row.knownName = name;
        } else {
            logWarning(QStringLiteral("setexpResponseList"),
                       QStringLiteral("%1 device named '%2' not found, set to default!").arg(type, name));
            // devName stays 0 here, but rowDeviceName looks at devMissing first. An empty stored
            // name leaves devMissing empty, so such a row stands for the first device offered.
            row.devMissing = name;
        }
        row.devDefault = entry.boolValue(QStringLiteral("IsDefault"));
        typeInUse[std::size_t(typeIndex)] = true;
        rows.push_back(row);
    }
    reload();
}

Array InputOutputDataSource::getExpResponseList() const
{
    Array list;
    for (const Row& row : rows) {
        bool missing = false;
        const QString name = rowDeviceName(row, missing);
        if (name.isEmpty())
            continue;
        list.append(Dictionary{{"Type", typeTitle(row)}, {"Name", name}, {"IsDefault", row.devDefault}});
    }
    return list;
}

// Works in three passes: collect the devices flagged as default under each type, take out ports
// that repeat a button box, then choose the response device. The rows are not touched; the caller
// gets a list in the stored form.
Array InputOutputDataSource::getDefaultExpResponseList()
{
    fillTypes();
    Array list;
    QStringList buttonBoxNames;
    for (const QString& type : types) {
        for (const Value& value : devices.getValidInputDevicesListforType(type)) {
            const Dictionary choice = value.toDictionary();
            if (!choice.boolValue(QStringLiteral("default")))
                continue;
            const QString name = choice.stringValue(QStringLiteral("devName"));
            list.append(Dictionary{{"Type", type}, {"Name", name}, {"IsDefault", false}});
            if (type == DeviceLists::buttonBoxType)
                buttonBoxNames << name;
        }
    }
    // A button box is listed once, as a button box, not again under its port.
    for (qsizetype i = list.count() - 1; i >= 0; --i) {
        const Dictionary entry = list.at(i).toDictionary();
        const QString type = entry.stringValue(QStringLiteral("Type"));
        if ((type == QLatin1String("USB") || type == QLatin1String("Serial"))
            && buttonBoxNames.contains(entry.stringValue(QStringLiteral("Name"))))
            list.removeAt(i);
    }
    const auto markFirst = [&list](const char* type) {
        for (const Value& value : list) {
            Dictionary entry = value.toDictionary();
            if (entry.stringValue(QStringLiteral("Type")) == QLatin1String(type)) {
                entry.setValue(QStringLiteral("IsDefault"), true);
                return true;
            }
        }
        return false;
    };
    // A keyboard ends the choice. Without one, each kind below gets its turn, and a match in one
    // doesn't stop the next.
    if (markFirst("Keyboard"))
        return list;
    for (const char* type : {"Keypad", "Mouse", "Gamepad", "Joystick", "Button Box"})
        markFirst(type);
    return list;
}

void InputOutputDataSource::addExpResponse()
{
    int type = -1;
    // Searches from the end: with three types of which only the first is in use, position 2 is
    // taken, then 1 on the next call.
    for (int i = int(typeInUse.size()) - 1; i >= 0; --i) {
        if (!typeInUse[std::size_t(i)]) {
            type = i;
            break;
        }
    }
    if (type < 0) {
        appLog(QStringLiteral("Error in addExpIO: no selection of device type!"));
        return;
    }
    typeInUse[std::size_t(type)] = true;
    Row row;
    row.devType = type;
    const Array offered = choices(row);
    // There is no break, so the last device flagged as default wins; with none flagged, devName
    // stays 0.
    for (int i = 0; i < offered.count(); ++i)
        if (offered.at(i).toDictionary().boolValue(QStringLiteral("default")))
            row.devName = i;
    // value gives an empty name when the type offers nothing, so the row is added but left out of
    // the stored list.
    row.knownName = choiceNames(offered).value(row.devName);
    // Only the first row added to an empty table starts as the default.
    row.devDefault = rows.empty();
    rows.push_back(row);
    selected = numberOfRows() - 1;
    reload();
}

void InputOutputDataSource::removeExpResponse()
{
    if (selected < 0 || selected >= numberOfRows())
        return;
    const int type = rows[std::size_t(selected)].devType;
    // Frees the type so that addExpResponse or a type edit can use it again.
    if (type >= 0 && type < int(typeInUse.size()))
        typeInUse[std::size_t(type)] = false;
    rows.erase(rows.begin() + selected);
    selected = -1;
    reload();
}

Value InputOutputDataSource::objectValue(const QString& column, int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    const Row& r = rows[std::size_t(row)];
    if (column == QLatin1String("devType"))
        return r.devType;
    if (column == QLatin1String("devName"))
        return r.devName;
    if (column == QLatin1String("devDefault"))
        return r.devDefault;
    if (column == QLatin1String("devMissing") && !r.devMissing.isEmpty())
        return r.devMissing;
    return {};
}

void InputOutputDataSource::setObjectValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    Row& r = rows[std::size_t(row)];
    if (column == QLatin1String("devType")) {
        const int type = value.toInt();
        // A type in use is refused, and that includes the row's own. Choosing the same type again
        // therefore changes nothing and keeps the row's device.
        if (type < 0 || type >= int(typeInUse.size()) || typeInUse[std::size_t(type)])
            return;
        typeInUse[std::size_t(r.devType)] = false;
        typeInUse[std::size_t(type)] = true;
        r.devType = type;
        // The old position belonged to the former type's devices, so the row starts at the new
        // type's first one.
        r.devName = 0;
        r.devMissing.clear();
        r.knownName = choiceNames(choices(r)).value(0);
    } else if (column == QLatin1String("devDefault")) {
        // A default is moved to another row, never cleared.
        if (r.devDefault)
            return;
        // A row whose type answers trials takes the mark off all rows before getting its own. A
        // row of another type gets the mark without touching the others.
        if (answersTrials(typeTitle(r)))
            for (Row& other : rows)
                other.devDefault = false;
        r.devDefault = value.toBool();
    } else if (column == QLatin1String("devName")) {
        const QStringList names = choiceNames(choices(r));
        const int index = value.toInt();
        if (index < 0 || index >= names.size())
            return;  // the missing name's own item, or nothing offered
        r.devName = index;
        r.devMissing.clear();
        r.knownName = names.at(index);
    } else {
        // Unknown columns and refused values return before reload, so the view gets no notice of
        // them.
        return;
    }
    reload();
}

// A row out of range gives the plain Cell: no items and nothing selected. The lock disables the
// type and device cells but leaves the default box usable.
InputOutputDataSource::Cell InputOutputDataSource::cell(const QString& column, int row) const
{
    Cell shown;
    if (row < 0 || row >= numberOfRows())
        return shown;
    const Row& r = rows[std::size_t(row)];
    if (column == QLatin1String("devType")) {
        shown.items = types;
        shown.selected = r.devType;
        shown.enabled = !locked;
    } else if (column == QLatin1String("devName")) {
        shown.items = choiceNames(choices(r));
        bool missing = false;
        const QString name = rowDeviceName(r, missing);
        // The missing name goes after the offered ones so that their positions still match
        // devName. With two devices offered it becomes item 2, which setObjectValue refuses as out
        // of range.
        if (missing) {
            shown.items << name;
            shown.selected = int(shown.items.size()) - 1;
        } else if (!shown.items.isEmpty()) {
            shown.selected = r.devName;
        }
        shown.enabled = !locked;
    } else if (column == QLatin1String("devDefault")) {
        shown.enabled = true;
    }
    return shown;
}

}  // namespace tp
