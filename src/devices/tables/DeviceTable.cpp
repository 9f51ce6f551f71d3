/*
 * Keeps the rows of one kind of device and runs the delayed open and close of a live device test.
 * A scan replaces the rows, and a stored list is then merged into them through the derived table's
 * updateDevicesList, which can use mergeStoredEntries here. Edits and selection work on row
 * numbers, so a scan has to recheck the selection. A test passes through toggleDeviceTest,
 * openTestedDevice and the derived open and close steps; testedEntry, testOpened and testRound
 * tell endDeviceTest how far it has got.
 */
#include "devices/tables/DeviceTable.h"

#include "devices/core/DeviceStatus_p.h"
#include "model/files/Log.h"

namespace tp {

namespace {

constexpr long kMissing = -1;
// Tests start and stop a second after their button.
constexpr double kTestDelay = 1.0;

}  // namespace

// Inside the initializer the name means the parameter, not the member. A null argument selects the
// main loop's timers, so the member is set before a test can use it.
DeviceTable::DeviceTable(std::unique_ptr<DeviceTestTimers> timers)
    : timers(timers ? std::move(timers) : mainLoopDeviceTestTimers())
{
}

// Must be called after construction, not from the constructor: the scan, the log line and
// tableViewAction are virtual and need the derived table to exist.
void DeviceTable::awakeFromNib()
{
    resetDevicesList();
    appLog(devicesListLine().arg(describeDeviceList(getDevicesList())));
    tableViewAction();
    reloadData();
}

void DeviceTable::resetDevicesList()
{
    // The selection is a row number, not a device. With row 2 selected and two rows scanned, 2 >=
    // 2 drops it to -1; a smaller number stays, whichever device now has that row.
    devicesList = getScannedDevicesList();
    if (selected >= numberOfRows())
        selected = -1;
}

void DeviceTable::scanDevicesList()
{
    // Taken before the reset, which replaces the rows; afterwards the user's settings would no
    // longer be there to merge.
    const Array shown = getDevicesList();
    resetDevicesList();
    updateDevicesList(shown);
    reloadData();
}

void DeviceTable::setDevicesList(const Array& stored)
{
    resetDevicesList();
    updateDevicesList(stored);
}

Array DeviceTable::getDevicesList() const
{
    return storedDeviceList(devicesList);
}

std::optional<Dictionary> DeviceTable::getPropertiesForDevice(const QString& deviceName) const
{
    // Devices that share a product name are not told apart: the first one in row order is
    // returned.
    for (const DeviceRow& row : devicesList)
        if (row.entry.stringValue(deviceKey(DeviceKey::DeviceProduct)) == deviceName)
            return row.entry;
    return std::nullopt;
}

int DeviceTable::numberOfRows() const
{
    return int(devicesList.size());
}

Value DeviceTable::objectValue(const QString& column, int row) const
{
    if (row < 0 || row >= numberOfRows() || column == deviceKey(DeviceKey::DeviceEnabled))
        return {};
    return devicesList[std::size_t(row)].entry.value(column);
}

void DeviceTable::setObjectValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= numberOfRows() || column == deviceKey(DeviceKey::DeviceEnabled))
        return;
    Dictionary entry = devicesList[std::size_t(row)].entry;
    if (column == deviceKey(DeviceKey::DeviceDefault) && value.toBool()) {
        // An entry without a group skips the clearing, so its default is independent. Otherwise
        // the loop clears the whole group, the edited entry included, which is why the new value
        // is stored only after it. With rows A and B of one type and A the default, setting B
        // clears both and then sets B. Storing a false value clears no other row.
        if (const std::optional<QString> group = defaultGroup(entry))
            for (DeviceRow& other : devicesList)
                if (defaultGroup(other.entry) == group)
                    other.entry.setValue(column, false);
    }
    entry.setValue(column, value);
    reloadData();
}

const char* DeviceTable::statusMark(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    return deviceStatusMark(devicesList[std::size_t(row)].entry.intValue(deviceKey(DeviceKey::DeviceStatus)));
}

bool DeviceTable::shouldSelectRow(int) const
{
    return true;
}

// Any negative row clears the selection without asking shouldSelectRow. A row past the end or a
// refused one returns early, so the controls are not refreshed either.
void DeviceTable::selectRow(int row)
{
    if (row >= numberOfRows() || (row >= 0 && !shouldSelectRow(row)))
        return;
    selected = row < 0 ? -1 : row;
    tableViewSelectionDidChange();
}

// The group is the device type. An entry without that key has no group, which setObjectValue takes
// as a default that excludes no other.
std::optional<QString> DeviceTable::defaultGroup(const Dictionary& entry) const
{
    if (!entry.contains(deviceKey(DeviceKey::DeviceType)))
        return std::nullopt;
    return entry.stringValue(deviceKey(DeviceKey::DeviceType));
}

void DeviceTable::reloadData()
{
    if (onReload)
        onReload();
}

void DeviceTable::panelChanged()
{
    if (onPanelChange)
        onPanelChange();
}

// The pointer leads into devicesList and is good only until the rows are replaced or appended to,
// so callers must not hold it across a scan or a merge.
DeviceRow* DeviceTable::selectedDevice()
{
    return selected >= 0 && selected < numberOfRows() ? &devicesList[std::size_t(selected)] : nullptr;
}

DeviceRow* DeviceTable::rowOfEntry(const Dictionary& entry)
{
    for (DeviceRow& row : devicesList)
        if (row.entry.isIdenticalTo(entry))
            return &row;
    return nullptr;
}

DeviceRow* DeviceTable::rowWith(DeviceKey k, const Value& value)
{
    for (DeviceRow& row : devicesList)
        if (row.entry.value(deviceKey(k)) == value)
            return &row;
    return nullptr;
}

void DeviceTable::mergeStoredEntries(const Array& stored, DeviceKey match,
                                     const std::function<void(Dictionary&, const Dictionary&)>& merge,
                                     const std::function<bool(const Dictionary&)>& keepMissing)
{
    // Elements that are not dictionaries are skipped, so a damaged stored list still yields its
    // usable entries.
    for (const Value& element : stored) {
        if (!element.isDictionary())
            continue;
        const Dictionary storedEntry = element.toDictionary();
        if (DeviceRow* found = rowWith(match, storedEntry.value(deviceKey(match)))) {
            merge(found->entry, storedEntry);
        } else if (!keepMissing || keepMissing(storedEntry)) {
            // The missing mark goes on a copy, to keep it out of the caller's stored list. The new
            // row has no controller.
            Dictionary copy = storedEntry.deepMutableCopy();
            copy.setValue(deviceKey(DeviceKey::DeviceStatus), kMissing);
            devicesList.push_back(DeviceRow{copy, nullptr});
        }
    }
}

// Switching on prepares the pane at once and opens the device after the delay; switching off
// changes the title at once and closes after the delay. The buttons are remembered by pointer, so
// they must outlive the test.
void DeviceTable::toggleDeviceTest(bool buttonOn, DeviceTestButtons& buttons)
{
    const DeviceRow* row = selectedDevice();
    if (!row)
        return;
    // The delayed steps capture the entry rather than the row, because a scan within that second
    // may replace the rows.
    const Dictionary entry = row->entry;
    buttons.testButtonOn = buttonOn;
    testButtons = &buttons;
    // Both delayed steps remember the round they were started in. endDeviceTest raises testRound,
    // and a step whose number no longer matches leaves the device alone.
    const unsigned round = testRound;
    if (buttonOn) {
        testedEntry = entry;
        testOpened = false;
        buttons.testButtonTitle = QStringLiteral("Stop Test");
        buttons.closeButtonEnabled = false;
        prepareDeviceTest();
        timers->performAfter(kTestDelay, [this, entry, round] {
            if (round == testRound)
                openTestedDevice(entry);
            panelChanged();
        });
    } else {
        buttons.testButtonTitle = QStringLiteral("Start Test");
        timers->performAfter(kTestDelay, [this, entry, round] {
            if (round != testRound)
                return;
            // A test started again meanwhile stays the one under test.
            if (!testButtons->testButtonOn)
                testedEntry.reset();
            performDeviceTestClose(entry);
            panelChanged();
        });
    }
}

void DeviceTable::openTestedDevice(const Dictionary& entry)
{
    // Set before the attempt: it records that the open step has run, not that the device opened.
    testOpened = true;
    performDeviceTestOpen(entry);
    // A failed open has ended the test.
    if (!testButtons->testButtonOn)
        testedEntry.reset();
}

// For a test started in round 0 and ended 0.4 seconds later, the round becomes 1, the open runs
// here, and the waiting step finds 0 != 1 and does not open the device again.
void DeviceTable::endDeviceTest()
{
    if (!testedEntry)
        return;
    // The delayed steps are overtaken: the open, when still waiting, and the close run now, in the
    // order the toggle would have run them.
    ++testRound;
    // A copy, since testedEntry is reset before the close step needs the entry.
    const Dictionary entry = *testedEntry;
    if (!testOpened)
        openTestedDevice(entry);
    if (!testedEntry)
        return;
    testedEntry.reset();
    testButtons->testButtonOn = false;
    testButtons->testButtonTitle = QStringLiteral("Start Test");
    performDeviceTestClose(entry);
    panelChanged();
}

void DeviceTable::setDeviceStatus(const Dictionary& entry, long deviceStatus)
{
    Dictionary shown = entry;
    shown.setValue(deviceKey(DeviceKey::DeviceStatus), deviceStatus);
    reloadData();
}

}  // namespace tp
