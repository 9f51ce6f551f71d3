#pragma once
// What the three device tables of the preferences share (serial, USB, network): the rows of device
// entries with their controllers, rebuilt by every scan and merged with the stored list, the one
// default per device type, the status marks, the selection, and the table's data source. Each
// table scans its own kind of device, merges by its own rule and hands out its own controllers.
//
// The tables are plain models: their panes show the rows and the state each table keeps of its
// controls, and call the actions below.

#include "devices/core/DeviceKeys_p.h"
#include "devices/core/DeviceRows_p.h"
#include "devices/tables/DeviceTestTimers.h"

#include <functional>
#include <optional>

namespace tp {

// The buttons of a pane whose devices have a live test: the test toggle and the panel's close
// button, which stays disabled while a test runs.
struct DeviceTestButtons {
    bool testButtonEnabled = false;
    bool testButtonOn = false;
    QString testButtonTitle = QStringLiteral("Start Test");
    bool closeButtonEnabled = true;
};

class DeviceTable {
public:
    virtual ~DeviceTable() = default;
    DeviceTable(const DeviceTable&) = delete;
    DeviceTable& operator=(const DeviceTable&) = delete;

    // The table's loading: the scanned list, logged, and its controls set for the selection.
    void awakeFromNib();
    // The list becomes the scanned one.
    void resetDevicesList();
    // Scans again and merges the list shown into the scan.
    void scanDevicesList();
    // At start-up: scans and merges the stored list into the scan.
    void setDevicesList(const Array& stored);
    // The entries, as the preferences store them.
    Array getDevicesList() const;
    // The first entry of the device, or none.
    std::optional<Dictionary> getPropertiesForDevice(const QString& deviceName) const;
    // The device's controller, or null. Not owned: the table keeps it as long as it lives.
    virtual IODeviceController* getControllerForDevice(const QString& deviceName) = 0;
    // Merges a stored list into the scanned one, by the table's own rule.
    virtual void updateDevicesList(const Array& stored) = 0;

    // ---- the table's data source; columns are named by entry keys
    int numberOfRows() const;
    // The entry's value under the column; nothing for the status column "DeviceEnabled".
    Value objectValue(const QString& column, int row) const;
    // Stores the value under the column. A "DeviceDefault" of YES first clears the default of every
    // other entry of the same device type.
    void setObjectValue(const Value& value, const QString& column, int row);
    // The image of the status column: "UndefinedMark", "ErrorMark", "CheckMark", "TmpCheckMark", or
    // null.
    const char* statusMark(int row) const;
    virtual bool shouldSelectRow(int row) const;

    // The user selects a row (-1 for none): a row that cannot be selected leaves the selection as
    // it was. The controls follow the selection.
    void selectRow(int row);
    int selectedRow() const { return selected; }
    void tableViewSelectionDidChange() { tableViewAction(); }
    // Sets the controls for the selected row.
    virtual void tableViewAction() = 0;

    // The pane goes (its sheet or the preferences closed by any way): a test that runs, or waits
    // for its open or close, ends at once as its toggle would end it, timer stopped and device
    // closed, so that nothing is left open for the next run.
    virtual void endDeviceTest();

    const std::vector<DeviceRow>& rows() const { return devicesList; }
    // Called whenever the table's data changed (the view reloads).
    std::function<void()> onReload;
    // Called after each delayed step and timer tick of a test (the pane shows its controls again).
    std::function<void()> onPanelChange;

protected:
    explicit DeviceTable(std::unique_ptr<DeviceTestTimers> timers);

    virtual std::vector<DeviceRow> getScannedDevicesList() = 0;
    // The log line of the list at loading, with %1 for the list.
    virtual QString devicesListLine() const = 0;
    // The group among which one entry at most is the default; none when the entry's default is
    // independent of the others.
    virtual std::optional<QString> defaultGroup(const Dictionary& entry) const;

    void reloadData();
    void panelChanged();
    DeviceRow* selectedDevice();
    // The row holding this very entry (not an equal one), or null.
    DeviceRow* rowOfEntry(const Dictionary& entry);
    // The first row whose entry has this value under the key, or null.
    DeviceRow* rowWith(DeviceKey key, const Value& value);
    // Merges each stored entry into the first row with the same value under the key: merge gives
    // the row's entry what it keeps of the stored one. A stored entry that matches no row is listed
    // as a missing copy, unless keepMissing refuses it.
    void mergeStoredEntries(const Array& stored, DeviceKey match,
                            const std::function<void(Dictionary& found, const Dictionary& stored)>& merge,
                            const std::function<bool(const Dictionary& stored)>& keepMissing = nullptr);
    // The test toggle of a pane with a row selected: on, the pane prepares the test and the device
    // is opened a second later; off, it is closed a second later. Nothing without a selection.
    void toggleDeviceTest(bool buttonOn, DeviceTestButtons& buttons);
    virtual void prepareDeviceTest() {}
    virtual void performDeviceTestOpen(const Dictionary& entry) { (void)entry; }
    virtual void performDeviceTestClose(const Dictionary& entry) { (void)entry; }
    // Stores a test's result as the entry's "DeviceStatus" and reloads.
    void setDeviceStatus(const Dictionary& entry, long deviceStatus);

    std::vector<DeviceRow> devicesList;
    int selected = -1;
    std::unique_ptr<DeviceTestTimers> timers;

private:
    // The entry under test, from the test button's start until its device is closed (or its open
    // failed), with the buttons that show it; delayed steps of an ended test do not run.
    void openTestedDevice(const Dictionary& entry);

    std::optional<Dictionary> testedEntry;
    bool testOpened = false;
    DeviceTestButtons* testButtons = nullptr;
    unsigned testRound = 0;
};

}  // namespace tp
