/*
 * Checks the part shared by device controllers: turning an internal state code into a device
 * status and its mark, and the answers the base class gives for what a kind of device does not
 * support. Two small controllers stand for the two status mappings, one that overrides openDevice
 * and one that overrides nothing. The last tests cover the device rows, which pair an entry with a
 * controller. Only the entry survives being stored, so rows read back have a null controller.
 */
#include "devices/core/DeviceController_p.h"

#include "devices/core/DeviceRows_p.h"
#include "devices/core/DeviceStatus_p.h"
#include "fakes/FakeDeviceRun.h"
#include "model/values/PropertyListIO.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// The same code means different things under the two mappings: 1 gives -2 for a trigger output but
// -3 for a USB device. For a trigger output the codes tried other than 0 count as failed, while a
// USB device counts as present again from 3 upwards.
TEST(DeviceStatus, BothMappingsOfTheControllersStateCodes)
{
    const struct {
        StatusMapping mapping;
        long status;
        int expected;
    } cases[] = {
        {StatusMapping::TriggerOutput, 0, 1},   // opened
        {StatusMapping::TriggerOutput, 1, -2},  // never opened, or the last open failed
        {StatusMapping::TriggerOutput, 7, -2},
        {StatusMapping::UsbDevice, 0, 1},   // ready
        {StatusMapping::UsbDevice, 1, -3},  // no library, driver or device
        {StatusMapping::UsbDevice, 2, -1},  // nothing connected
        {StatusMapping::UsbDevice, 3, 1},   // a failed pin operation on a present board
        {StatusMapping::UsbDevice, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mapping) << " " << c.status);
        EXPECT_EQ(deviceStatusFor(c.mapping, c.status), c.expected);
    }
}

TEST(DeviceStatus, StoredStatusesShowTheirMarks)
{
    // A null mark means that nothing is shown, as for 0 and for the unlisted 5. EXPECT_STREQ
    // accepts two null pointers as equal, so these rows need no branch of their own.
    const struct {
        long status;
        const char* mark;
    } cases[] = {
        {-3, "UndefinedMark"}, {-2, "ErrorMark"}, {-1, "UndefinedMark"}, {0, nullptr},
        {1, "CheckMark"},      {2, "TmpCheckMark"}, {5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_STREQ(deviceStatusMark(c.status), c.mark);
    }
}

// A serial line as the serial table makes it for an entry: state 1 until it has been opened.
class TriggerLine : public DeviceController {
public:
    TriggerLine() : DeviceController(StatusMapping::TriggerOutput, 1, QStringLiteral("Line (Maker)")) {}
    // Setting the inherited status to 0 is what turns the reported -2 into 1. The returned 2 is
    // the answer to the call and is not stored.
    long openDevice(const Dictionary&) override
    {
        status = 0;
        return 2;
    }
};

// A USB board: no trigger output, no buttons.
class Board : public DeviceController {
public:
    // The state is handed in by the test, since nothing in this class changes it.
    explicit Board(long state) : DeviceController(StatusMapping::UsbDevice, state, QStringLiteral("ActiveWire")) {}
};

TEST(DeviceController, ATriggerOutputReportsFailedUntilOpened)
{
    TriggerLine line;
    EXPECT_EQ(line.getDeviceStatus(), -2);
    EXPECT_EQ(line.nameDevice(), "Line (Maker)");
    ASSERT_EQ(line.openDevice(Dictionary{}), 2);
    EXPECT_EQ(line.getDeviceStatus(), 1);
}

TEST(DeviceController, AKindWithoutTriggersEvaluatesAndSendsNothing)
{
    // State 0 is a ready board, so the refusals below come from the kind of device and not from a
    // failure. Evaluating warns through the run and gives no value; sending answers -2 with or
    // without settings.
    Board board(0);
    test::FakeDeviceRun run;
    const Dictionary settings{{"Device", "ActiveWire"}};
    EXPECT_EQ(board.evaluateData(settings, run, nullptr, 0.5f, nullptr), std::nullopt);
    EXPECT_EQ(run.warnings, QStringList{"Warning in evaluateData: the device 'ActiveWire' sends no trigger data"});
    EXPECT_EQ(board.sendEventData(settings), -2);
    EXPECT_EQ(board.sendEventData(std::nullopt), -2);
}

TEST(DeviceController, AKindWithoutButtonsReadsNone)
{
    Board board(2);
    EXPECT_EQ(board.getDeviceStatus(), -1);
    // An arbitrary start value that shows the time is left untouched when there are no buttons to
    // read.
    double time = 12.5;
    EXPECT_EQ(board.getInputValue(0xFF, &time), 0);
    EXPECT_EQ(time, 12.5);
    EXPECT_EQ(board.getDeviceInfo(), std::nullopt);
    EXPECT_GE(board.initInputTimer(), 0.0);
}

// Entries go to the preferences; the controllers beside them never do.
TEST(DeviceRows, AStoredListReadBackHoldsNoController)
{
    // The first row has a live controller, so finding null after reading back proves that it was
    // dropped and not just missing from the start.
    auto line = std::make_shared<TriggerLine>();
    std::vector<DeviceRow> rows{
        {Dictionary{{"DeviceProduct", "Line (Maker)"}, {"DeviceStatus", 1}, {"DeviceDefault", true}}, line},
        {Dictionary{{"DeviceProduct", "Spare (Maker)"}, {"DeviceStatus", -1}}, nullptr},
    };
    // Goes through real property list bytes, so an entry that can't be stored in one would fail
    // here.
    const std::optional<Value> stored = plist::fromData(plist::toData(storedDeviceList(rows)));
    ASSERT_TRUE(stored && stored->isArray());

    std::vector<DeviceRow> readBack = deviceRowsFromStoredList(stored->toArray());
    ASSERT_EQ(readBack.size(), 2u);
    for (std::size_t i = 0; i < readBack.size(); ++i) {
        EXPECT_EQ(readBack[i].entry, rows[i].entry);
        EXPECT_FALSE(readBack[i].entry.contains("DeviceController"));
        EXPECT_EQ(readBack[i].controller, nullptr);
    }
    // The result points into the vector itself, so it is valid only until the rows are moved or
    // resized.
    EXPECT_EQ(findDeviceRow(readBack, "Spare (Maker)"), &readBack[1]);
    EXPECT_EQ(findDeviceRow(readBack, "Other"), nullptr);
}

TEST(DeviceRows, ElementsThatAreNoEntriesAreLeftOut)
{
    // The string and the number are skipped and the rest close up: C is element 3 of the stored
    // list but row 1. Row numbers therefore can't be used as positions in the stored list.
    const Array stored{Dictionary{{"DeviceProduct", "A"}}, "B", 3, Dictionary{{"DeviceProduct", "C"}}};
    std::vector<DeviceRow> rows = deviceRowsFromStoredList(stored);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].entry.stringValue("DeviceProduct"), "C");
    // A copy: editing the row leaves the stored list alone.
    rows[0].entry.setValue("DeviceStatus", 2);
    EXPECT_FALSE(stored.at(0).toDictionary().contains("DeviceStatus"));
}

}  // namespace
}  // namespace tp
