/*
 * Checks how the experiment's table of response and trigger devices is filled from the device
 * tables and edited. The tests start from the same registered input devices and stored serial
 * entries: DeviceLists turns these into types and choices, InputOutputDataSource holds the chosen
 * rows, and InputOutputTableModel puts those rows into a view. Tests change the tables after the
 * lists are built and expect the next query to follow. A data source is given its rows through
 * setExpResponseList, even an empty list, before rows are added, edited or read as cells;
 * getDefaultExpResponseList is asked without that step.
 */
#include "app/devices/DeviceLists_p.h"
#include "app/devices/InputOutputDataSource_p.h"
#include "app/devices/InputOutputTableModel_p.h"
#include "devices/tables/DeviceTables.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "model/files/Log.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableView>
#include <QTest>

using namespace tp;

namespace {

// Two keyboards, a mouse and a game pad registered as HID devices; a serial button box (in
// "Button Box" use), a serial trigger and a USB box in the device tables, on ports this machine
// does not have.
class DeviceListsTest : public ::testing::Test {
protected:
    // The lists take the input table and the address of the device tables while both still hold
    // none of the test's devices, so whatever is registered below has to be found at query time.
    // Members are built in the order they are declared, which is why lists stands after inputs and
    // tables.
    DeviceListsTest()
        : tables(std::make_unique<NetworkDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
                 std::make_unique<USBDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
                 std::make_unique<SerialDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>())),
          lists(inputs, &tables)
    {
        // The mouse and the game pad were saved as no default of their types.
        inputs.setSavedDevices(Array{Dictionary{{"DeviceType", "Keyboard"},
                                                {"DeviceProduct", "Keys (A)"},
                                                {"DeviceIndex", 0},
                                                {"DeviceEnabled", true},
                                                {"DeviceDefault", true}},
                                     Dictionary{{"DeviceType", "Mouse"},
                                                {"DeviceProduct", "Mouse (C)"},
                                                {"DeviceIndex", 2},
                                                {"DeviceEnabled", true},
                                                {"DeviceDefault", false}},
                                     Dictionary{{"DeviceType", "Gamepad"},
                                                {"DeviceProduct", "Pad (D)"},
                                                {"DeviceIndex", 3},
                                                {"DeviceEnabled", true},
                                                {"DeviceDefault", false}}});
        // Registration order gives the rows the tests address by number: 0 and 1 are the
        // keyboards, 2 the mouse, 3 the game pad. The same numbers return in the names offered, as
        // in "#1: Keys (B)". The second keyboard has no saved entry, so it comes up enabled but
        // not as the default.
        inputs.addInputDevice("Keyboard", "Keys (A)", &record);
        inputs.addInputDevice("Keyboard", "Keys (B)", &record);
        inputs.addInputDevice("Mouse", "Mouse (C)", &record);
        inputs.addInputDevice("GamePad", "Pad (D)", &record);
        // For serial entries the "DeviceDefault" flag decides whether the device is offered at
        // all. The spare one is stored unchecked, so it must stay out of the button box choices
        // although its use is "Button Box".
        tables.serial().setDevicesList(Array{
            serialEntry("Box (Cedrus)", "/dev/tp-test-box", "Button Box", true),
            serialEntry("Trigger (Lab)", "/dev/tp-test-trigger", "Trigger Out", true),
            serialEntry("Spare (Lab)", "/dev/tp-test-spare", "Button Box", false)});
        // Has to follow setDevicesList, because it writes into the rows that exist at that moment.
        // It also covers rows for real ports of the machine, not just the three stored ones.
        setStatus(tables.serial(), 1);
    }

    // The index is 7 for each entry, so the offered names share the prefix "#7: " and differ by
    // product alone. The checked argument goes into "DeviceDefault".
    static Dictionary serialEntry(const char* product, const char* port, const char* use, bool checked)
    {
        return Dictionary{{"DeviceProduct", product}, {"DevicePort", port}, {"DeviceIndex", 7},
                          {"DeviceUse", use},         {"DeviceDefault", checked}};
    }
    // The status a live device would have; the stored entries come up as missing on this machine.
    static void setStatus(DeviceTable& table, int status)
    {
        for (int row = 0; row < table.numberOfRows(); ++row)
            table.setObjectValue(status, "DeviceStatus", row);
    }
    static QStringList names(const Array& choices)
    {
        QStringList out;
        for (const Value& c : choices)
            out << c.toDictionary().stringValue("devName");
        return out;
    }

    // Declared first, so it is built before the tables and destroyed after them.
    test::TemporaryHome home;
    HIDDeviceRecord record;
    InputDeviceTable inputs;
    DeviceTables tables;
    DeviceLists lists;
};

}  // namespace

// The lists carry one entry per enabled device, so "Keyboard" stands there twice, while the pop-up
// titles merge repeats: eight entries become seven titles. Row edits elsewhere use positions in
// these titles, for example 0 for "Keyboard" and 2 for "Gamepad".
TEST_F(DeviceListsTest, ListsEveryEnabledDeviceAndEachTypeOnceInThePopUp)
{
    EXPECT_EQ(lists.getValidInputDevicesList(),
              (QStringList{"Keyboard", "Keyboard", "Mouse", "Gamepad", "Button Box"}));
    // The first five entries are the input devices checked above; what follows are the three
    // connection kinds, named once each however many devices they have.
    EXPECT_EQ(lists.getValidIODevicesList().mid(5), (QStringList{"USB", "Serial", "Network"}));
    InputOutputDataSource source(lists);
    source.setExpResponseList({});
    EXPECT_EQ(source.typeTitles(),
              (QStringList{"Keyboard", "Mouse", "Gamepad", "Button Box", "USB", "Serial", "Network"}));

    const Array keyboards = lists.getValidInputDevicesListforType("Keyboard");
    EXPECT_EQ(names(keyboards), (QStringList{"#0: Keys (A)", "#1: Keys (B)"}));
    EXPECT_TRUE(keyboards.at(0).toDictionary().boolValue("default"));

    // The second keyboard made default in the preferences: the first loses it; a disabled device
    // is offered nowhere.
    inputs.setObjectValue(true, "DeviceDefault", 1);
    EXPECT_FALSE(lists.getValidInputDevicesListforType("Keyboard").at(0).toDictionary().boolValue("default"));
    inputs.setObjectValue(false, "DeviceEnabled", 2);
    // Row 2 is the only mouse, so disabling it empties the choices for the type and also takes the
    // type itself out of the list.
    EXPECT_TRUE(lists.getValidInputDevicesListforType("Mouse").isEmpty());
    EXPECT_FALSE(lists.getValidInputDevicesList().contains("Mouse"));
}

// A serial device in "Button Box" use answers to two types. The choices show it under both, but
// the default list takes it once, under "Button Box", which leaves the trigger as the device for
// "Serial".
TEST_F(DeviceListsTest, ASerialButtonBoxIsOfferedTwiceAndListedOnceByDefault)
{
    EXPECT_EQ(names(lists.getValidInputDevicesListforType("Button Box")), QStringList{"#7: Box (Cedrus)"});
    EXPECT_EQ(names(lists.getValidInputDevicesListforType("Serial")),
              (QStringList{"#7: Box (Cedrus)", "#7: Trigger (Lab)"}));
    // A type can be on offer without any device: "Network" is among the titles, yet its choice
    // list is empty here.
    EXPECT_TRUE(lists.getValidInputDevicesListforType("Network").isEmpty());

    InputOutputDataSource source(lists);
    const Array defaults = source.getDefaultExpResponseList();
    QStringList listed;
    for (const Value& v : defaults) {
        const Dictionary e = v.toDictionary();
        listed << e.stringValue("Type") + "=" + e.stringValue("Name") + (e.boolValue("IsDefault") ? "*" : "");
    }
    // The star marks the entry flagged as default. The keyboard holds it, so the button box is
    // listed without one; the mouse and the game pad are left out because they were saved as no
    // default of their types.
    EXPECT_EQ(listed, (QStringList{"Keyboard=#0: Keys (A)*", "Button Box=#7: Box (Cedrus)", "Serial=#7: Trigger (Lab)"}));

    // A device whose status is 0 is not a default choice.
    setStatus(tables.serial(), 0);
    // With status 0 both serial entries drop out, and the keyboard alone remains.
    EXPECT_TRUE(source.getDefaultExpResponseList().count() == 1);
}

// With no default keyboard, the flag is not limited to one entry: mouse, game pad and button box
// each carry it. The serial trigger does not, since it gives no responses.
TEST_F(DeviceListsTest, WithoutAKeyboardTheFirstOfEachOtherKindIsDefault)
{
    inputs.setObjectValue(false, "DeviceDefault", 0);
    inputs.setObjectValue(true, "DeviceDefault", 2);
    inputs.setObjectValue(true, "DeviceDefault", 3);
    InputOutputDataSource source(lists);
    QStringList defaults;
    for (const Value& v : source.getDefaultExpResponseList())
        if (v.toDictionary().boolValue("IsDefault"))
            defaults << v.toDictionary().stringValue("Type");
    EXPECT_EQ(defaults, (QStringList{"Mouse", "Gamepad", "Button Box"}));
}

TEST_F(DeviceListsTest, IOEnableListAndLookupsFollowTheTables)
{
    const Array enabled = lists.getAllEnabledIODdevices();
    const int usb = tables.usb().numberOfRows();
    // Stops the test on a mismatch, because the indexes below are computed from these row counts.
    ASSERT_EQ(enabled.count(), usb + tables.serial().numberOfRows() + tables.network().numberOfRows());
    // USB first, then serial: the stored serial entries follow the ports this machine has.
    const int firstStored = usb + tables.serial().numberOfRows() - 3;
    // With one USB row and two real serial ports, for example, the serial table has five rows and
    // firstStored is 1 + 5 - 3 = 3: the box is at 3, the trigger at 4 and the spare at 5.
    const Dictionary box = enabled.at(firstStored).toDictionary();
    EXPECT_EQ(box.stringValue("Name"), "Box (Cedrus)");
    EXPECT_TRUE(box.boolValue("IsEnabled"));
    EXPECT_FALSE(enabled.at(firstStored + 2).toDictionary().boolValue("IsEnabled"));
    // The lookup goes by the bare product name, without the "#7: " prefix, and finds unchecked
    // devices too. An unknown name gives an empty result, to be tested before it is dereferenced.
    EXPECT_EQ(lists.getPropertiesForDevice("Spare (Lab)")->stringValue("DeviceUse"), "Button Box");
    EXPECT_FALSE(lists.getPropertiesForDevice("Nothing"));
    // The device tables are optional: with a null pointer the list still has eight entries, the
    // same count as with them.
    EXPECT_EQ(DeviceLists(inputs, nullptr).getValidIODevicesList().count(), 8);
}

// Each row takes a type no other row has, so there can be no more rows than types. With the seven
// types here, the seven adds in the loop use them up and the eighth must leave the table as it was
// and log the reason.
TEST_F(DeviceListsTest, RowsAddedPastTheLastTypeAreRefused)
{
    InputOutputDataSource source(lists);
    source.setExpResponseList({});
    const int types = int(source.typeTitles().size());
    for (int i = 0; i < types; ++i)
        source.addExpResponse();
    EXPECT_EQ(source.numberOfRows(), types);
    // The last free type first: the first row added is "Network", and it is the default.
    EXPECT_EQ(source.cell("devType", 0).selected, types - 1);
    EXPECT_TRUE(source.objectValue("devDefault", 0).toBool());
    EXPECT_FALSE(source.objectValue("devDefault", 1).toBool());
    LogCapture log;
    source.addExpResponse();
    EXPECT_EQ(source.numberOfRows(), types);
    EXPECT_TRUE(log.contains("Error in addExpIO: no selection of device type!"));
}

// A stored device that is not connected now must survive opening and saving the sheet. The
// keyboard "#4" is put after the two present ones, at index 2, and stays selected. An entry of an
// unknown type gets no row, so three stored entries give two rows.
TEST_F(DeviceListsTest, AnAbsentStoredDeviceIsShownLastAndWrittenBackUnchanged)
{
    InputOutputDataSource source(lists);
    // Set up before the rows are loaded, since the warnings checked below are logged during
    // loading.
    LogCapture log;
    const Array stored{Dictionary{{"Type", "Keyboard"}, {"Name", "#4: Old keys (Z)"}, {"IsDefault", true}},
                       Dictionary{{"Type", "Mouse"}, {"Name", "#2: Mouse (C)"}, {"IsDefault", false}},
                       Dictionary{{"Type", "Trackball"}, {"Name", "#0: Ball"}, {"IsDefault", false}}};
    source.setExpResponseList(stored);
    EXPECT_TRUE(log.contains("Warning in setexpResponseList: Keyboard device named '#4: Old keys (Z)' not found, set to default!"));
    EXPECT_TRUE(log.contains("Failed to find device 'Trackball' in typepopupCell"));
    ASSERT_EQ(source.numberOfRows(), 2);
    const InputOutputDataSource::Cell names = source.cell("devName", 0);
    EXPECT_EQ(names.items, (QStringList{"#0: Keys (A)", "#1: Keys (B)", "#4: Old keys (Z)"}));
    EXPECT_EQ(names.selected, 2);
    EXPECT_EQ(source.getExpResponseList(), (Array{stored.at(0), stored.at(1)}));

    // Choosing a device of the row drops the missing mark.
    source.setObjectValue(1, "devName", 0);
    // The absent name was kept only while it was selected; once another keyboard is chosen, the
    // pop-up is back to the two present ones.
    EXPECT_EQ(source.cell("devName", 0).items.size(), 2);
    EXPECT_EQ(source.getExpResponseList().at(0).toDictionary().stringValue("Name"), "#1: Keys (B)");
}

// The row holds on to its device by name. After keyboard 1 is disabled only "#0: Keys (A)" is a
// present choice, and the missing one is appended behind it, which again gives index 1.
TEST_F(DeviceListsTest, ADeviceThatLeavesWhileTheSheetIsOpenShowsAsMissing)
{
    InputOutputDataSource source(lists);
    source.setExpResponseList(Array{Dictionary{{"Type", "Keyboard"}, {"Name", "#1: Keys (B)"}, {"IsDefault", true}}});
    inputs.setObjectValue(false, "DeviceEnabled", 1);
    const InputOutputDataSource::Cell names = source.cell("devName", 0);
    EXPECT_EQ(names.items, (QStringList{"#0: Keys (A)", "#1: Keys (B)"}));
    EXPECT_EQ(names.selected, 1);
    EXPECT_EQ(source.getExpResponseList().at(0).toDictionary().stringValue("Name"), "#1: Keys (B)");
}

TEST_F(DeviceListsTest, EditingRulesAndTheLock)
{
    InputOutputDataSource source(lists);
    source.setExpResponseList(Array{Dictionary{{"Type", "Keyboard"}, {"Name", "#0: Keys (A)"}, {"IsDefault", true}},
                                    Dictionary{{"Type", "Mouse"}, {"Name", "#2: Mouse (C)"}, {"IsDefault", false}},
                                    Dictionary{{"Type", "Serial"}, {"Name", "#7: Trigger (Lab)"}, {"IsDefault", false}}});
    // A type another row uses is refused.
    source.setObjectValue(0, "devType", 1);
    // Type 0 is "Keyboard", held by row 0, so row 1 keeps type 1, "Mouse".
    EXPECT_EQ(source.objectValue("devType", 1).toInt(), 1);
    // The default moves between response rows and is never cleared by a click on itself.
    source.setObjectValue(false, "devDefault", 0);
    EXPECT_TRUE(source.objectValue("devDefault", 0).toBool());
    source.setObjectValue(true, "devDefault", 1);
    EXPECT_FALSE(source.objectValue("devDefault", 0).toBool());
    EXPECT_TRUE(source.objectValue("devDefault", 1).toBool());
    // A trigger row's default flag leaves the response default alone.
    source.setObjectValue(true, "devDefault", 2);
    EXPECT_TRUE(source.objectValue("devDefault", 1).toBool());
    // A free type: the row takes it with its first device.
    source.setObjectValue(2, "devType", 1);
    EXPECT_EQ(source.getExpResponseList().at(1).toDictionary().stringValue("Name"), "#3: Pad (D)");

    source.setLocked(true);
    EXPECT_FALSE(source.cell("devType", 0).enabled);
    EXPECT_FALSE(source.cell("devName", 0).enabled);
    EXPECT_TRUE(source.cell("devDefault", 0).enabled);

    // The lock covers the type and device cells, not the rows: removing and adding still work.
    // With the game pad row gone, "Keyboard" and "Serial" are in use, and the last free title is
    // "Network".
    source.selectRow(1);
    source.removeExpResponse();
    EXPECT_EQ(source.numberOfRows(), 2);
    source.addExpResponse();
    EXPECT_EQ(source.typeTitles().value(source.objectValue("devType", 2).toInt()), "Network");
}

// The table as the experiment sheet shows it: pop-ups with the data source's items, its rules on
// every edit, and the lock greying the type and device cells but not the default box.
TEST_F(DeviceListsTest, TheTableViewEditsThroughPopUpsUnderTheDataSourcesRules)
{
    InputOutputDataSource source(lists);
    source.setExpResponseList(Array{Dictionary{{"Type", "Keyboard"}, {"Name", "#4: Old keys (Z)"}, {"IsDefault", true}},
                                    Dictionary{{"Type", "Mouse"}, {"Name", "#2: Mouse (C)"}, {"IsDefault", false}}});
    InputOutputTableModel model(source);
    QTableView view;
    // The view does not take ownership of a delegate or a model, so both live here as locals
    // beside it.
    PopUpCellDelegate popUps;
    view.setItemDelegateForColumn(InputOutputTableModel::typeColumn, &popUps);
    view.setItemDelegateForColumn(InputOutputTableModel::nameColumn, &popUps);
    view.setModel(&model);
    view.show();

    const QModelIndex name = model.index(0, InputOutputTableModel::nameColumn);
    EXPECT_EQ(name.data().toString(), "#4: Old keys (Z)");
    EXPECT_EQ(model.index(1, InputOutputTableModel::typeColumn).data().toString(), "Mouse");
    EXPECT_EQ(model.index(0, InputOutputTableModel::defaultColumn).data(Qt::CheckStateRole).value<Qt::CheckState>(),
              Qt::Checked);

    // The device pop-up offers the keyboards and the missing one last; choosing the second
    // keyboard writes it and drops the missing name.
    view.edit(name);
    // The combo box exists only while the cell is being edited, so it is looked up after edit()
    // has opened it.
    auto* popUp = view.findChild<QComboBox*>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->currentIndex(), 2);
    popUp->setCurrentIndex(1);
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the test emits
    // it to stand in for the click.
    Q_EMIT popUp->activated(1);
    EXPECT_EQ(source.getExpResponseList().at(0).toDictionary().stringValue("Name"), "#1: Keys (B)");
    EXPECT_EQ(name.data(InputOutputTableModel::itemsRole).toStringList().size(), 2);

    // A type another row uses is refused; the default moves by its box.
    EXPECT_TRUE(model.setData(model.index(1, InputOutputTableModel::typeColumn), 0, Qt::EditRole));
    EXPECT_EQ(model.index(1, InputOutputTableModel::typeColumn).data().toString(), "Mouse");
    model.setData(model.index(1, InputOutputTableModel::defaultColumn), Qt::Checked, Qt::CheckStateRole);
    EXPECT_FALSE(source.objectValue("devDefault", 0).toBool());
    EXPECT_TRUE(source.objectValue("devDefault", 1).toBool());

    source.setLocked(true);
    EXPECT_FALSE(model.flags(name) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model.flags(model.index(0, InputOutputTableModel::typeColumn)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, InputOutputTableModel::defaultColumn)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(name, 0, Qt::EditRole));
    EXPECT_EQ(source.objectValue("devName", 0).toInt(), 1);

    // Rows added and removed reach the view.
    source.setLocked(false);
    // The row is added on the data source directly, and the model over it has to report the new
    // count.
    source.addExpResponse();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(view.model()->rowCount(), 3);
}
