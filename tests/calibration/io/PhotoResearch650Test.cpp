/*
 * Runs the colorimeter functions against a fake instrument at the far end of a pseudo-terminal.
 * The fake also stands in for the waiting, so retries are recorded and counted instead of slept
 * through. A measurement asks for the sync frequency, sends the set-up, triggers the reading and
 * fetches the data; the tests compare the commands received, the results and the printed text.
 * Tests open the port first, except for the one on initialisation, which opens it itself.
 */
#include "calibration/colorimeters/PhotoResearch650_p.h"

#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialPorts.h"
#include "fakes/colorimeters/FakePR650.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/PseudoTerminalPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace tp {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Port 1 is a pseudo-terminal with the instrument at its far end; the instrument is the wait.
class PR650 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.isValid());
        ports.add(peer.path());
        // Both hooks are global and point at members of this fixture, so TearDown has to clear
        // them before the members are destroyed.
        setSerialPortProvider(&ports);
        setSerialLineControl(&lines);
    }

    // Closes all ports while the provider and line control are still installed, and only then
    // removes them. A test that stopped early thus leaves no open port to the next one.
    void TearDown() override
    {
        CaptureStdout();
        for (int port = 1; port <= kSerialPortCount; ++port)
            serialComm("close", port, nullptr, nullptr, nullptr);
        GetCapturedStdout();
        setSerialPortProvider(nullptr);
        setSerialLineControl(nullptr);
    }

    void openPort()
    {
        CaptureStdout();
        const int opened = serialComm("open", 1, "9600,n,8,1", nullptr, nullptr);
        GetCapturedStdout();
        ASSERT_EQ(opened, kSerialOK);
    }

    // Runs f with what it prints collected; returns f's result.
    template <typename F>
    auto quietly(F f)
    {
        // The test library permits one capture of standard output at a time, so calls to this
        // helper must not be nested.
        CaptureStdout();
        // A void result cannot be stored in a variable, hence the two branches. Both append to the
        // collected text, so the output of several calls adds up until printed() takes it.
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            output += GetCapturedStdout();
        } else {
            auto result = f();
            output += GetCapturedStdout();
            return result;
        }
    }

    // What was printed since the last call.
    std::string printed() { return std::exchange(output, {}); }

    // The tries of one second.
    long seconds() const { return std::count(meter.waits.begin(), meter.waits.end(), 1.0); }

    // Must stay ahead of the meter, whose initialiser takes it.
    test::PseudoTerminalPeer peer{test::PseudoTerminalPeer::Reading::Never};
    test::FixedSerialPorts ports;
    test::RecordingLineControl lines;
    test::FakePR650 meter{peer};
    std::string output;
};

TEST_F(PR650, InitPutsTheInstrumentInRemoteModeAndGivesUpAfterThirtyTries)
{
    // On success the instrument's raw reply is returned, line end included; on failure the text is
    // empty, as at the end of this test.
    EXPECT_EQ(quietly([&] { return PR650init(1, false); }), "00\r\n");
    EXPECT_EQ(meter.commands, std::vector<QByteArray>{"b3"});
    ASSERT_GE(meter.waits.size(), 2u);
    EXPECT_EQ(meter.waits[0], 0.5);  // between the first close and the second open
    EXPECT_EQ(meter.waits[1], 1.0);
    EXPECT_EQ(quietly([&] { return PR650close(1); }), kSerialOK);
    // Ports are numbered from 1, so 0 is rejected.
    EXPECT_EQ(quietly([&] { return PR650close(0); }), kSerialBadPort);

    // A delay of -1 makes the fake never answer this command. The recorded waits are cleared so
    // that the count of 30 belongs to the second call alone.
    meter.replyDelays["b"] = -1;
    meter.waits.clear();
    EXPECT_EQ(quietly([&] { return PR650init(1, true); }), "");
    EXPECT_EQ(seconds(), 30);
    EXPECT_NE(printed().find("No response after remote mode command"), std::string::npos);
}

TEST_F(PR650, SyncFrequencyAndTheTryThatCounts)
{
    openPort();
    struct Case {
        const char* what;
        QByteArray reply;
        int delay;
        int frequency;
    };
    // The delay is the number of tries that pass without a reply: after 29 the thirtieth still
    // gets it, after 30 it is too late. The frequency is cut, not rounded, so 59.9 gives 59. A
    // non-zero code gives -1 even when a frequency follows it.
    const Case cases[] = {
        {"at once", "00,60.0", 0, 60},
        {"on the last try", "00,59.9", 29, 59},
        {"an instrument error", "03,60.0", 0, -1},
        {"no frequency", "00", 0, -1},
        {"too late", "00,60.0", 30, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meter.syncReply = c.reply;
        meter.replyDelays["f"] = c.delay;
        meter.waits.clear();
        EXPECT_EQ(quietly([&] { return PR650getsyncfreq(1); }), c.frequency);
        EXPECT_LE(seconds(), 30);
    }
    EXPECT_NE(printed().find("No response after measure command"), std::string::npos);
}

TEST_F(PR650, SetUpCommandCarriesTheSyncValue)
{
    openPort();
    EXPECT_EQ(quietly([&] { return PR650setsyncfreq(1, 1); }), 0);
    EXPECT_EQ(quietly([&] { return PR650setsyncfreq(1, 0); }), 0);
    // A sync value of 0 is sent as an empty field, not as the digit; the rest of the command is
    // the same.
    EXPECT_EQ(meter.commands, (std::vector<QByteArray>{"s01,,,,1,0,01,1", "s01,,,,,0,01,1"}));

    meter.setupCode = 5;
    // Discards what the successful calls printed, so the match below can come only from the
    // failing one.
    printed();
    EXPECT_EQ(quietly([&] { return PR650setsyncfreq(1, 1); }), -1);
    EXPECT_NE(printed().find("Return string was 05\r\n\nCan''t set parameters"), std::string::npos);
}

TEST_F(PR650, MeasureXYZ)
{
    openPort();
    // Starting from -1 shows that all three values were really written.
    double xyz[3] = {-1, -1, -1};
    EXPECT_EQ(quietly([&] { return PR650measureXYZ(1, xyz); }), 0);
    EXPECT_EQ(xyz[0], 12.0);
    EXPECT_EQ(xyz[1], 34.0);
    EXPECT_EQ(xyz[2], 56.0);
    EXPECT_EQ(meter.commands, (std::vector<QByteArray>{"f", "s01,,,,1,0,01,1", "m0", "d2"}));
}

TEST_F(PR650, MeasurementOutcomes)
{
    openPort();
    struct Case {
        const char* what;
        std::deque<int> codes;
        char units;
        QByteArray fields;
        QByteArray syncReply;
        int result;
        double x;  // afterwards, from 7
        const char* printed;
    };
    // Code 8 leads to one repeat and code 18 counts as a good reading. Code 10 fails but sets the
    // values to zero, while the other failures leave them at 7. Fields may be separated by spaces
    // or commas. A missing sync frequency is no failure: the set-up just goes out with an empty
    // sync field.
    const Case cases[] = {
        {"sync failure, then a reading", {8, 0}, '0', "1.2e+01 3.4e+01 5.6e+01", "00,60.0", 0, 12, "Got data"},
        {"sync failure twice", {8, 8}, '0', "1.2e+01,3.4e+01,5.6e+01", "00,60.0", -1, 7,
         "Bad return code 8 from meter"},
        {"code 18 reads", {18}, '0', "1.2e+01,3.4e+01,5.6e+01", "00,60.0", 0, 12, "Got data"},
        {"low light", {10}, '0', "1.2e+01,3.4e+01,5.6e+01", "00,60.0", -1, 0, "Setting returned value to zero"},
        {"other units", {0}, '1', "1.2e+01,3.4e+01,5.6e+01", "00,60.0", -1, 7, "Units not returned as cd/m2"},
        {"two values", {0}, '0', "1.2e+01,3.4e+01", "00,60.0", -1, 7, "Got data"},
        {"another code", {4}, '0', "1.2e+01,3.4e+01,5.6e+01", "00,60.0", -1, 7, "Bad return code 4 from meter"},
        {"no sync frequency", {0}, '0', "1.2e+01,3.4e+01,5.6e+01", "03", 0, 12, "Got data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The codes are used up one per measurement, so {8, 0} fails the first time and succeeds
        // on the repeat.
        meter.measurementCodes = c.codes;
        meter.units = c.units;
        meter.xyzFields = c.fields;
        meter.syncReply = c.syncReply;
        meter.commands.clear();
        printed();
        double xyz[3] = {7, 7, 7};
        EXPECT_EQ(quietly([&] { return PR650measureXYZ(1, xyz); }), c.result);
        EXPECT_EQ(xyz[0], c.x);
        EXPECT_NE(printed().find(c.printed), std::string::npos);
        const QByteArray setUp = c.syncReply == "03" ? "s01,,,,,0,01,1" : "s01,,,,1,0,01,1";
        // Index 1 is the set-up, since the frequency query always goes first.
        EXPECT_EQ(meter.commands[1], setUp);
        if (c.codes.front() == 8) {
            // Measured again once, without sync.
            const std::vector<QByteArray> again{"f", setUp, "m0", "d2", "s01,,,,,0,01,1", "m0", "d2"};
            EXPECT_EQ(meter.commands, again);
        }
    }
}

TEST_F(PR650, SpectraFromAMeasurementAndFromTheStore)
{
    openPort();
    int count = -1;
    // From 380 to 780 in steps of 4 there are 400 / 4 + 1 = 101 pairs. The fake's values are the
    // wavelength over 1000, so index 50, at 380 + 200 = 580, holds 0.58.
    const Spectrum measured = quietly([&] { return PR650measureSPD(1, &count); });
    ASSERT_EQ(count, 101);
    ASSERT_EQ(measured.size(), 101u);
    EXPECT_EQ(measured.front().wavelength, 380.0);
    EXPECT_DOUBLE_EQ(measured.front().value, 0.38);
    EXPECT_EQ(measured.back().wavelength, 780.0);
    EXPECT_EQ(meter.commands.back(), "d5");

    const Spectrum stored = quietly([&] { return PR650retrievespd(1, 3, &count); });
    EXPECT_EQ(count, 101);
    // The store number given in the call, 3, becomes part of the command.
    EXPECT_EQ(meter.commands.back(), "r3,5");
    EXPECT_DOUBLE_EQ(stored[50].value, 0.58);

    // An error code from the store gives an empty spectrum and sets the count to 0, replacing the
    // 101 left by the previous call.
    meter.retrieveCode = 10;
    EXPECT_TRUE(quietly([&] { return PR650retrievespd(1, 3, &count); }).empty());
    EXPECT_EQ(count, 0);
    meter.spectrum = "0380. 1.0\r\n";  // without the marker
    EXPECT_TRUE(quietly([&] { return PR650measureSPD(1, &count); }).empty());
    EXPECT_EQ(count, 0);
}

TEST_F(PR650, SpectralRepliesNeedTheMarkerAndAllPairs)
{
    const QByteArray whole = test::FakePR650::makeSpectrum();
    const QByteArray shortOne = whole.left(whole.lastIndexOf("0780."));
    // Parsing is all or nothing: the leading status line may be absent, but losing the marker's
    // first character or the last pair yields no spectrum at all.
    const std::pair<QByteArray, int> cases[] = {
        {"00,0\r\n" + whole, 101},
        {whole, 101},
        {"00,0\r\n" + whole.mid(1), 0},  // no "'0380."
        {"00,0\r\n" + shortOne, 0},      // 100 pairs
        {"", 0},
    };
    for (const auto& c : cases) {
        const QByteArray& text = c.first;
        const int expected = c.second;
        int count = -1;
        EXPECT_EQ(quietly([&] { return PR650parsespdstr(1, text, &count); }).size(), std::size_t(expected));
        EXPECT_EQ(count, expected);
    }
}

TEST_F(PR650, InstrumentsByName)
{
    openPort();
    // These names are accepted but measure nothing: the values stay untouched, the count is set to
    // 0, and no command reaches the instrument although its port is open. The short form "PR650"
    // is among them.
    for (const char* name : {"CRSColorimeter", "MinoltaCA-100", "MinoltaLS-110", "PR650"}) {
        double xyz[3] = {7, 7, 7};
        EXPECT_EQ(quietly([&] { return MeasureXYZ(name, xyz); }), kNothingMeasured) << name;
        EXPECT_EQ(xyz[0], 7.0);
        int count = -1;
        EXPECT_TRUE(quietly([&] { return MeasureSPD(name, &count); }).empty());
        EXPECT_EQ(count, 0);
    }
    EXPECT_TRUE(meter.commands.empty());

    double xyz[3] = {};
    // Only the full name leads to the instrument behind the port.
    EXPECT_EQ(quietly([&] { return MeasureXYZ("PhotoResearch650", xyz); }), 0);
    EXPECT_EQ(xyz[2], 56.0);
    int count = 0;
    EXPECT_EQ(quietly([&] { return MeasureSPD("PhotoResearch650", &count); }).size(), 101u);
}

TEST_F(PR650, ReadingGathersUntilAReadBringsNothing)
{
    openPort();
    int length = -1;
    EXPECT_TRUE(quietly([&] { return PR650serialread(1, &length); }).isEmpty());
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(meter.waits.empty());  // nothing there: no wait

    // The total is the sum of both lengths, 2 + 3.
    int total = 0;
    EXPECT_EQ(concatenateDataBlock("ab", "cde", &total), "abcde");
    EXPECT_EQ(total, 5);
}

}  // namespace
}  // namespace tp
