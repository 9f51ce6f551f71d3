// The two USB digital I/O boards, driven through scripted stand-ins of their kits.
#include "devices/boards/ActiveWireController.h"
#include "devices/boards/LabJackController.h"
#include "devices/boards/PinsPanelState.h"

#include "fakes/FakeSerialLine.h"
#include "fakes/ScriptedIOBoards.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace tp {
namespace {

using test::BoardLevels;
using test::ScriptedActiveWire;
using test::ScriptedLabJack;

// Reads one digit per pin with pin 0 on the left, so "0110000000000001" sets pins 1, 2 and 15. A
// short text leaves the remaining pins at 0, and digits past the last pin are ignored.
BoardLevels levelsOf(const char* digits)
{
    BoardLevels levels{};
    for (std::size_t pin = 0; pin < levels.size() && digits[pin]; ++pin)
        levels[pin] = digits[pin] == '1';
    return levels;
}

// The same reading for directions, where 1 makes the pin an output. outputsOf("1") therefore means
// that pin 0 is an output and all the others are inputs.
PinStates outputsOf(const char* digits)
{
    PinStates outputs{};
    for (std::size_t pin = 0; pin < outputs.size() && digits[pin]; ++pin)
        outputs[pin] = digits[pin] == '1';
    return outputs;
}

// A field is read like a binary number and its last eight digits are kept, so short texts fill up
// with zeros on the left: "1" sets pin 15 only. Leading blanks are skipped and reading ends at the
// first other character, so "101x11" counts as 101. Of nine digits the first is dropped.
TEST(PinFields, FieldsReadAsEightBinaryDigits)
{
    const struct {
        const char* text;
        const char* levels;  // of pins 8-15
    } cases[] = {
        {"10000000", "10000000"}, {"00000001", "00000001"}, {"1", "00000001"},     {"", "00000000"},
        {"101x11", "00000101"},   {"  11", "00000011"},     {"111111110", "11111110"}, {"abc", "00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PinLevels levels{};
        // 7 is neither level, so a pin of the lower field that was written by mistake would show.
        levels.fill(7);
        pinLevelsFromText(QString::fromLatin1(c.text), levels, 8);
        EXPECT_EQ(pinLevelsText(levels, 8), QLatin1String(c.levels));
        EXPECT_EQ(levels[0], 7);  // the other field is left alone
    }
}

TEST(ActiveWireBoard, TheStatusTellsWhatIsMissingOrFailed)
{
    // Each row spoils the kit in one way before the board is made. A missing library or board
    // shows in the device status, but a failed operation on a board that is there still reports 1,
    // and only the log and testDevice tell of it.
    const struct {
        const char* what;
        std::function<void(ScriptedActiveWire&)> arrange;
        int deviceStatus;
        const char* logged;  // empty when ready
    } cases[] = {
        {"ready", [](ScriptedActiveWire&) {}, 1, ""},
        {"no library", [](ScriptedActiveWire& k) { k.libraryInstalled = false; }, -3,
         "ActiveWire: no driver installed, so no board is looked for"},
        {"the library does not open", [](ScriptedActiveWire& k) { k.initResult = 3; }, -3,
         "ActiveWire Error: Unable to open the board..."},
        {"library without board", [](ScriptedActiveWire& k) { k.boards = 0; }, -1,
         "ActiveWire Error: No boards connected..."},
        {"directions refused", [](ScriptedActiveWire& k) { k.directionsResult = 2; }, 1,
         "ActiveWire Error: Unable to set the IO pins' directions..."},
        {"unreadable", [](ScriptedActiveWire& k) { k.readResult = 2; }, 1,
         "ActiveWire Error: Unable to read data from board..."},
        {"no event delivery", [](ScriptedActiveWire& k) { k.eventResult = 2; }, 1,
         "ActiveWire Error: Unable to set event-delivery method..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedActiveWire kit;
        c.arrange(kit);
        LogCapture log;
        // Constructing the board already resets it, so the kit must be arranged and the log
        // capture running by now.
        ActiveWireController board;
        EXPECT_EQ(board.getDeviceStatus(), c.deviceStatus);
        EXPECT_EQ(board.nameDevice(), "ActiveWire");
        // Without a library there is just the one line. Other failures log their own cause first
        // and end with the general line about the failed init, so the first and last lines are
        // checked separately.
        if (!kit.libraryInstalled) {
            EXPECT_EQ(log.lines(), QStringList{QLatin1String(c.logged)});
            EXPECT_EQ(board.testDevice(), -2);
        } else if (*c.logged) {
            EXPECT_EQ(log.lines().first(), QLatin1String(c.logged));
            EXPECT_TRUE(log.lines().last().startsWith("ActiveWire init failed with error "));
            EXPECT_EQ(board.testDevice(), -2);
        } else {
            EXPECT_TRUE(log.lines().isEmpty());
            EXPECT_EQ(board.testDevice(), 2);
        }
    }
}

TEST(ActiveWireBoard, WithoutTheLibraryNothingIsCalled)
{
    // Outlives the board, so anything logged by its destructor would be caught as well.
    LogCapture log;
    {
        ActiveWireController board;
        EXPECT_EQ(board.getDeviceStatus(), -3);
    }
    EXPECT_EQ(log.lines(), QStringList{"ActiveWire: no driver installed, so no board is looked for"});
}

TEST(ActiveWireBoard, AResetLeavesEveryPinAnOutputAtLevelZero)
{
    ScriptedActiveWire kit;
    // Nonzero inputs, set before the board is made, show that the reset writes zeros and does not
    // write back the levels it reads.
    kit.inputLevels = levelsOf("0110000000000001");
    ActiveWireController board;
    EXPECT_EQ(kit.directions[0], 0xFF);
    EXPECT_EQ(kit.directions[1], 0xFF);
    EXPECT_EQ(kit.writes, std::vector<BoardLevels>{BoardLevels{}});
    EXPECT_EQ(board.readLevels(), kit.inputLevels);

    // The panel's check: pins 0-7 outputs, 8-15 inputs, the levels read written back.
    EXPECT_EQ(board.testDevice(), 2);
    EXPECT_EQ(kit.directions[0], 0xFF);
    EXPECT_EQ(kit.directions[1], 0x00);
    EXPECT_EQ(kit.writes.back(), kit.inputLevels);
    // The check includes a write, so a refused write alone makes it fail.
    kit.writeResult = 4;
    EXPECT_EQ(board.testDevice(), -2);
}

TEST(ActiveWireBoard, TheBoardTakesNoPartInARun)
{
    ScriptedActiveWire kit;
    ActiveWireController board;
    LogCapture log;
    // The board itself is ready here; opening and closing for a run are refused in any case, and
    // each refusal is logged.
    EXPECT_EQ(board.openDevice(Dictionary()), -2);
    EXPECT_EQ(board.closeDevice(std::nullopt), -2);
    EXPECT_EQ(log.lines(), (QStringList{"Failed to open ActiveWire Device: Not fully supported yet...",
                                        "Failed to close ActiveWire Device: Not fully supported yet..."}));
    EXPECT_FALSE(board.defaultSettings());
    EXPECT_TRUE(board.getEventProperties().isEmpty());
}

TEST(ActiveWireBoard, TheWriteTestSetsThePinsOfTheFields)
{
    ScriptedActiveWire kit;
    ActiveWireController board;
    PinsPanelState page;
    // Pins 0-7 and pin 15 are outputs. The two text fields then ask for level 1 on pins 0 and 15.
    page.directions = outputsOf("1111111100000001");
    page.lowPins = QStringLiteral("10000000");
    page.highPins = QStringLiteral("00000001");
    board.testPinsWrite(page);
    EXPECT_EQ(kit.directions[0], 0xFF);
    // Within a direction byte the lowest pin has the highest bit: pin 8 is 0x80 and pin 15 is
    // 0x01.
    EXPECT_EQ(kit.directions[1], 0x01);
    EXPECT_EQ(kit.writes.back(), levelsOf("1000000000000001"));
    EXPECT_EQ(board.outputLevels(), levelsOf("1000000000000001"));

    // Changes one pin and writes all sixteen again, so the levels of pins 0 and 15 have to be
    // remembered from the write before.
    board.setPinValue(3, true);
    EXPECT_EQ(kit.writes.back(), levelsOf("1001000000000001"));
    // Pins run from 0 to 15. Pin 16 is ignored and does not wrap round to another pin.
    board.setPinValue(16, true);
    EXPECT_EQ(kit.writes.back(), levelsOf("1001000000000001"));

    LogCapture log;
    kit.writeResult = 9;
    board.testPinsWrite(page);
    EXPECT_EQ(log.lines(), QStringList{"ActiveWire Error: couldn't write data."});
    EXPECT_FALSE(kit.open);
    EXPECT_EQ(kit.directions[0], 0x00);  // given up: every pin an input
    // Not ready any more: the tests do nothing.
    const std::size_t writes = kit.writes.size();
    // The kit would accept writes again, so it is the board's own state that now holds them back
    // until a reset.
    kit.writeResult = kAWSuccess;
    board.testPinsWrite(page);
    EXPECT_EQ(kit.writes.size(), writes);
}

TEST(ActiveWireBoard, TheReadTestsShowTheLevelsRead)
{
    ScriptedActiveWire kit;
    ActiveWireController board;
    test::RecordingWait waits;
    // The waits between polls go to the recorder, where they can be counted and their length
    // checked.
    setDeviceWait(&waits);
    PinsPanelState page;

    kit.inputLevels = levelsOf("0100000010000000");
    board.testPinsReadOld(page);
    EXPECT_EQ(page.lowPins, "01000000");
    EXPECT_EQ(page.highPins, "10000000");

    // Waits for a change, then shows the last read.
    kit.nextReads = {levelsOf("0000000000000000"), levelsOf("0000000000000000"), levelsOf("0000000000000000")};
    // The first read is the reference and the two queued ones after it are equal to it. The fourth
    // read gets these levels, differs and ends the polling, hence four reads.
    kit.inputLevels = levelsOf("0000000000000011");
    kit.reads = 0;
    board.testPinsRead(page);
    EXPECT_EQ(kit.reads, 4);
    EXPECT_EQ(page.highPins, "00000011");

    // Nothing changes: a second of 1 ms polls.
    waits.waits.clear();
    board.testPinsRead(page);
    EXPECT_EQ(waits.waits.size(), 1000u);
    EXPECT_EQ(waits.waits.front(), 0.001);
    // The recorder is a local that is destroyed before the board, so the pointer to it is taken
    // back first.
    setDeviceWait(nullptr);

    LogCapture log;
    kit.readResult = 5;
    // Emptied so that a failed read, which must leave the page alone, can be told from one that
    // shows old or zero levels.
    page.lowPins.clear();
    board.testPinsRead(page);
    EXPECT_EQ(log.lines(), QStringList{"ActiveWire Error: Unable to read data from board..."});
    EXPECT_TRUE(page.lowPins.isEmpty());
}

TEST(ActiveWireBoard, RefusedDirectionsGiveTheBoardUp)
{
    ScriptedActiveWire kit;
    ActiveWireController board;
    PinsPanelState page;
    LogCapture log;
    kit.directionsResult = 1;
    board.setPinsConfiguration(outputsOf("1"));
    EXPECT_EQ(log.lines(), QStringList{"ActiveWire Error: Unable to set the IO pins' directions..."});
    EXPECT_FALSE(kit.open);
    // A failed operation on a present board: still present, but the pins tests wait for a reset.
    EXPECT_EQ(board.getDeviceStatus(), 1);
    kit.directionsResult = kAWSuccess;
    // Counts from here, with the kit working again: zero reads afterwards means that the test
    // returned without trying.
    kit.reads = 0;
    board.testPinsReadOld(page);
    EXPECT_EQ(kit.reads, 0);
    EXPECT_EQ(board.testDevice(), 2);  // resets first
    EXPECT_TRUE(kit.open);
}

TEST(ActiveWireBoard, ClosingTurnsThePinsOffAndGivesTheBoardUp)
{
    ScriptedActiveWire kit;
    {
        ActiveWireController board;
        // Puts one pin at 1, so the zeros written at the end can only come from closing. The inner
        // scope destroys the board while the kit is still there to record it.
        board.setPinValue(0, true);
    }
    EXPECT_EQ(kit.writes.back(), BoardLevels{});
    EXPECT_EQ(kit.directions[0], 0x00);
    EXPECT_EQ(kit.directions[1], 0x00);
    EXPECT_FALSE(kit.open);
}

// Application services with the LabJack turned on. They register themselves for their own
// lifetime, so the setting goes back when the test ends.
class LabJackSwitchedOn : public AppServices {
public:
    LabJackSwitchedOn() { setAppServices(this); }
    ~LabJackSwitchedOn() override { setAppServices(nullptr); }
    bool isLabJackEnabled() const override { return true; }
};

TEST(LabJackBoard, NamedOnlyWhenTheUserDefaultIsOn)
{
    // A new controller is made for each check, one before and one after the services exist. With
    // the setting off the name is empty.
    EXPECT_EQ(LabJackController().nameDevice(), QString());
    LabJackSwitchedOn services;
    EXPECT_EQ(LabJackController().nameDevice(), "U3-LabJack");
}

// The logged status is the internal state code, which the USB mapping then turns into the device
// status: 1 becomes -3, while 8 and 5 become 1 because the board is there. A missing driver and a
// missing board share code 1 and can't be told apart here.
TEST(LabJackBoard, TheResetTellsWhatIsMissingOrFailed)
{
    const struct {
        const char* what;
        std::function<void(ScriptedLabJack&)> arrange;
        bool registered;
        int deviceStatus;
        const char* logged;
    } cases[] = {
        {"ready", [](ScriptedLabJack&) {}, true, 1, ""},
        {"no driver", [](ScriptedLabJack&) {}, false, -3, "Failed to reset U3-LabJack Device (status 1)"},
        {"no board", [](ScriptedLabJack& k) { k.boardAttached = false; }, true, -3,
         "Failed to reset U3-LabJack Device (status 1)"},
        {"no calibration", [](ScriptedLabJack& k) { k.calibrationResult = -2; }, true, 1,
         "Failed to reset U3-LabJack Device (status 8)"},
        {"a pin refused", [](ScriptedLabJack& k) { k.outputErrors[9] = 57; }, true, 1,
         "Failed to reset U3-LabJack Device (status 5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedLabJack kit;
        c.arrange(kit);
        // Takes the kit away again, which is how a missing driver looks to the controller.
        if (!c.registered)
            setLabJackKit(nullptr);
        LabJackController board;
        LogCapture log;
        // An empty expected text stands for success, so the same field decides the result, the log
        // and the branch below.
        EXPECT_EQ(board.resetDevice(), !*c.logged);
        EXPECT_EQ(board.getDeviceStatus(), c.deviceStatus);
        EXPECT_EQ(log.lines(), *c.logged ? QStringList{QLatin1String(c.logged)} : QStringList{});
        // A failed reset must not leave a connection open; a successful one leaves all sixteen
        // pins as outputs.
        if (*c.logged)
            EXPECT_EQ(kit.openConnections, 0);
        else
            EXPECT_EQ(kit.outputs, levelsOf("1111111111111111"));
    }
}

TEST(LabJackBoard, TheCheckAndTheRunAnswer)
{
    ScriptedLabJack kit;
    LabJackController board;
    // The controller is connected by this reset, and the checks after it depend on that.
    ASSERT_TRUE(board.resetDevice());
    EXPECT_EQ(board.calibrationInfo().prodID, 3);
    LogCapture log;
    EXPECT_EQ(board.testDevice(), 2);
    EXPECT_EQ(board.openDevice(Dictionary()), 2);
    // Closing gives the connection back but logs nothing, so the log holds only the lines of the
    // check and of opening.
    EXPECT_EQ(board.closeDevice(std::nullopt), 2);
    EXPECT_EQ(kit.openConnections, 0);
    EXPECT_EQ(log.lines(),
              (QStringList{"U3-LabJack Warning: No test implemented yet...", "openDevice LabJack called"}));

    // With the calibration refused the reset fails, and the check that just answered 2 now answers
    // -2.
    kit.calibrationResult = -1;
    board.resetDevice();
    EXPECT_EQ(board.testDevice(), -2);
}

BoardLevels allPinsAt(std::uint8_t level)
{
    BoardLevels levels;
    levels.fill(level);
    return levels;
}

TEST(LabJackBoard, TheOutputTestTogglesAllSixteenPins)
{
    ScriptedLabJack kit;
    LabJackController board;
    ASSERT_TRUE(board.resetDevice());
    kit.writes = 0;
    board.testDeviceOutput();
    // The level after the first call is read and not assumed. What counts is that all pins agree
    // and that each further call flips them.
    const std::uint8_t level = kit.levels[0];
    EXPECT_EQ(kit.levels, allPinsAt(level));
    board.testDeviceOutput();
    EXPECT_EQ(kit.levels, allPinsAt(level ? 0 : 1));
    board.testDeviceOutput();
    EXPECT_EQ(kit.levels, allPinsAt(level));
    // Three calls with one write for each of the sixteen pins.
    EXPECT_EQ(kit.writes, 48);
    // Written without reconfiguring: the pins stay outputs.
    EXPECT_EQ(kit.outputs, allPinsAt(1));

    LogCapture log;
    // One refusing pin is enough for the failure to be logged, with the kit's own error number.
    kit.outputErrors[4] = 12;
    board.testDeviceOutput();
    EXPECT_EQ(log.lines(), QStringList{"Failed to write to U3-LabJack Device (error 12)"});
}

TEST(LabJackBoard, OnlyPinsWhoseDirectionChangedAreReconfigured)
{
    ScriptedLabJack kit;
    LabJackController board;
    ASSERT_TRUE(board.resetDevice());
    // The reset made every pin an output, so counting starts afresh here. Turning pins 8-15 into
    // inputs takes no write, and turning them back takes eight, one per changed pin; redoing all
    // of them would take sixteen.
    kit.writes = 0;
    board.setPinsConfiguration(outputsOf("1111111100000000"));
    EXPECT_EQ(kit.outputs, levelsOf("1111111100000000"));
    EXPECT_EQ(kit.writes, 0);
    board.setPinsConfiguration(outputsOf("1111111111111111"));
    EXPECT_EQ(kit.writes, 8);

    LogCapture log;
    // Pin 2 is among the pins 2-7 that are to become inputs next. Its refusal closes the
    // connection, yet the device status stays 1 because the board is still present.
    kit.inputErrors[2] = 3;
    board.setPinsConfiguration(outputsOf("1100000011111111"));
    EXPECT_EQ(log.lines(),
              QStringList{"U3-LabJack Error: Unable to set the IO pins' directions as digital input..."});
    EXPECT_EQ(kit.openConnections, 0);
    EXPECT_EQ(board.getDeviceStatus(), 1);
}

TEST(LabJackBoard, ThePinsTestsReadAndWriteTheFields)
{
    ScriptedLabJack kit;
    LabJackController board;
    ASSERT_TRUE(board.resetDevice());
    PinsPanelState page;
    page.directions = outputsOf("1111111100000000");
    page.lowPins = QStringLiteral("10000000");
    page.highPins = QStringLiteral("11111111");
    // The levels of both fields reach the kit, those of pins 8-15 too, although the page lists
    // these pins as inputs.
    board.testPinsWrite(page);
    EXPECT_EQ(kit.levels, levelsOf("1000000011111111"));

    kit.inputLevels = levelsOf("0000000000100001");
    // Both fields are replaced by what is read: pins 10 and 15 are at 1, and the earlier
    // "10000000" in the low field is gone.
    board.testPinsReadOld(page);
    EXPECT_EQ(page.lowPins, "00000000");
    EXPECT_EQ(page.highPins, "00100001");
    EXPECT_EQ(board.readLevels(), kit.inputLevels);

    test::RecordingWait waits;
    setDeviceWait(&waits);
    // The inputs don't change, so the polling runs its full thousand waits and then shows the last
    // levels read.
    board.testPinsRead(page);
    setDeviceWait(nullptr);
    EXPECT_EQ(waits.waits.size(), 1000u);
    EXPECT_EQ(page.highPins, "00100001");

    LogCapture log;
    // Reading pin 15 now fails. The cleared field has to stay empty, since a failed read shows no
    // levels.
    kit.inputErrors[15] = 6;
    page.highPins.clear();
    board.testPinsReadOld(page);
    EXPECT_EQ(log.lines(),
              QStringList{"U3-LabJack Error: Unable to set the IO pins' directions as digital input..."});
    EXPECT_TRUE(page.highPins.isEmpty());
}

TEST(LabJackBoard, ClosingTurnsThePinsOffAndTheConnection)
{
    ScriptedLabJack kit;
    {
        LabJackController board;
        ASSERT_TRUE(board.resetDevice());
        // Raises pin 5 so that the zeros found after the scope ends are the work of the
        // destructor, which also has to drop the connection.
        board.setPinValue(5, true);
        EXPECT_EQ(kit.levels, levelsOf("0000010000000000"));
    }
    EXPECT_EQ(kit.levels, BoardLevels{});
    EXPECT_EQ(kit.openConnections, 0);
}

}  // namespace
}  // namespace tp
