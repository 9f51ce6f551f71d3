/*
 * Checks the report entry a procedure writes at the end of a trial and the text dump of its
 * settings. The tests set the procedure's public fields as a finished trial would leave them, call
 * logEventReport through a helper and inspect which keys the entry holds and with what values.
 * Many of the checks are about absence: a part that was not collected, measured or supplied must
 * leave no key. The entry is also kept in the procedure's own report and goes either to the
 * application log or, for a live run, to the events file.
 */
#include "fakes/FakeInputDevices.h"
#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/OpenStepText.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/methods/ProbeProcedure.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>

#include <set>

namespace tp {
namespace {

using test::FakeStimulusEvent;
using test::ProbeProcedure;
using test::ScriptedDeviceTable;
using test::ScriptedProcedureServices;

// Turns the keys into a set so that entries can be compared without depending on key order, and so
// that an unexpected extra key fails as surely as a missing one.
std::set<QString> keysOf(const Dictionary& dictionary)
{
    const QStringList keys = dictionary.keys();
    return {keys.begin(), keys.end()};
}

class ProcedureReport : public ::testing::Test {
protected:
    // The values are given as text but reach the report as numbers, for example "1.5" as 1.5f.
    void SetUp() override
    {
        run.addSessionVariables(Array{Dictionary{{"varName", "Level"}, {"valueName", "2"}},
                                      Dictionary{{"varName", "Contrast"}, {"valueName", "3"}},
                                      Dictionary{{"varName", "Size"}, {"valueName", "1.5"}}});
    }

    std::unique_ptr<ProbeProcedure> make(const Dictionary& properties, std::optional<EventList> children = EventList{})
    {
        return std::make_unique<ProbeProcedure>(properties, &run, &services, std::move(children));
    }

    // One trial's entry for the procedure, as its last step writes it.
    Dictionary report(ProbeProcedure& procedure, long response = ProcedureResponse::Hit, const QString& input = "a",
                      const std::optional<Dictionary>& variables = std::nullopt,
                      const std::optional<Value>& decision = std::nullopt)
    {
        // The entry starts empty and is filled in place, so each key found in it afterwards was
        // written by this one call.
        Dictionary entry;
        procedure.logEventReport(entry, response, input, variables, decision);
        return entry;
    }

    LogCapture log;
    Experiment run;
    ScriptedProcedureServices services;
};

TEST_F(ProcedureReport, EntryNamesTheTrialAndItsAnswer)
{
    auto procedure = make(Dictionary{{"ISI", "0"}});
    procedure->StartTime = 1.25;
    procedure->EndTime = 2.5;
    // Set only so that the check further down can show that writing the entry clears it.
    run.setSelectionWith("Left");
    const Dictionary decision{{"Expression", "[x] > 1"}};
    const Dictionary entry = report(*procedure, ProcedureResponse::Miss, "b", Dictionary{{"[Level]", 2}}, decision);
    // The exact set also shows what is left out: no reaction times, because CollectRT is not set,
    // and no StimuliVariables, because an ISI of "0" names no variable.
    EXPECT_EQ(keysOf(entry), (std::set<QString>{"Kind", "Name", "StartTime", "EndTime", "Response", "Input",
                                                "Variables", "Decision"}));
    EXPECT_EQ(entry.stringValue("Kind"), "Procedure");
    EXPECT_EQ(entry.stringValue("Name"), "Probe");
    EXPECT_EQ(entry.doubleValue("StartTime"), 1.25);
    EXPECT_EQ(entry.doubleValue("EndTime"), 2.5);
    EXPECT_EQ(entry.stringValue("Response"), "Miss");
    EXPECT_EQ(entry.stringValue("Input"), "b");
    EXPECT_EQ(entry.value("Decision"), Value(decision));
    // The selection belongs to one trial.
    EXPECT_TRUE(run.getSelection().isNull());

    // The entry is kept, numbered from 0, and written (here to the application log).
    EXPECT_EQ(procedure->getReport().count(), 1);
    EXPECT_TRUE(log.contains("Report: " + describe(entry)));
    EXPECT_EQ(procedure->addReport(Dictionary{}), 1);

    // A null input and missing variables and decision drop their keys altogether instead of
    // writing empty values. The times and the response text remain.
    const Dictionary bare = report(*procedure, ProcedureResponse::NoResponse, QString());
    EXPECT_EQ(keysOf(bare), (std::set<QString>{"Kind", "Name", "StartTime", "EndTime", "Response"}));
}

TEST_F(ProcedureReport, ResponseTextsFollowTheCodeTable)
{
    // A null text means that the entry must have no Response key. Codes 1 to 14 are contiguous,
    // 255 stands apart, and 0, 15, 100, 254 and -1 probe the edges and the gap between them.
    const struct {
        long code;
        const char* text;
    } cases[] = {
        {0, nullptr},           {1, "Hit"},        {2, "Miss"},         {3, "False Alarm"},
        {4, "Correct Rejection"}, {5, "No Response"}, {6, "Increment"},   {7, "Decrement"},
        {8, "Stop"},            {9, "Step Size Change"}, {10, "Yes"},   {11, "No"},
        {12, "Unsure"},         {13, "Standard"},  {14, "Test"},         {15, nullptr},
        {100, nullptr},         {254, nullptr},    {255, "Aborted"},     {-1, nullptr},
    };
    auto procedure = make(Dictionary{{"ISI", "0"}});
    for (const auto& c : cases) {
        const Dictionary entry = report(*procedure, c.code);
        EXPECT_EQ(entry.contains("Response"), c.text != nullptr) << c.code;
        if (c.text) {
            EXPECT_EQ(entry.stringValue("Response"), c.text) << c.code;
        }
    }
}

TEST_F(ProcedureReport, ReactionTimesAppearWhenCollectedAndMeasured)
{
    // Each row gives the three times and the keys expected from them. A negative time, -1 or -2,
    // means not measured, while 0.0 is a measured time and is reported. The delay's own duration
    // appears whenever collection is on, even if no time was measured; with collection off,
    // measured times are ignored.
    const struct {
        bool collect;
        double pre, stimulus, post;
        std::set<QString> keys;
    } cases[] = {
        {false, 0.1, 0.2, 0.3, {}},
        {true, -1, -1, -1, {"preRTduration"}},
        {true, 0.1, -1, -1, {"preRTduration", "prestimulusRT"}},
        {true, -1, 0.2, -2, {"preRTduration", "stimulusRT"}},
        {true, -1, -2, 0.3, {"preRTduration", "poststimulusRT"}},
        {true, 0.1, 0.2, 0.3, {"preRTduration", "prestimulusRT", "stimulusRT", "poststimulusRT"}},
        {true, 0.0, 0.0, 0.0, {"preRTduration", "prestimulusRT", "stimulusRT", "poststimulusRT"}},
    };
    const std::set<QString> times{"preRTduration", "prestimulusRT", "stimulusRT", "poststimulusRT"};
    for (const auto& c : cases) {
        auto procedure = make(Dictionary{{"ISI", "0"}, {"CollectRT", c.collect ? "Yes" : "No"}});
        // Set directly because no trial runs here. It stands for the delay actually used in this
        // trial.
        procedure->preRTduration = 0.4f;
        procedure->prestimulusRT = c.pre;
        procedure->stimulusRT = c.stimulus;
        procedure->poststimulusRT = c.post;
        const Dictionary entry = report(*procedure);
        // Only the reaction-time keys are gathered, so the entry's other keys do not disturb the
        // comparison.
        std::set<QString> present;
        for (const QString& key : times)
            if (entry.contains(key))
                present.insert(key);
        EXPECT_EQ(present, c.keys) << c.collect << ' ' << c.pre << ' ' << c.stimulus << ' ' << c.post;
        if (present.count("preRTduration")) {
            EXPECT_FLOAT_EQ(float(entry.doubleValue("preRTduration")), 0.4f);
            // An answer taken in the delay is named an anticipation in so many words.
            EXPECT_EQ(entry.value("Anticipation"), Value(c.pre >= 0.0 ? "YES" : "NO"));
        } else {
            // The anticipation verdict comes with the collected times, so without collection there
            // must not even be a "NO".
            EXPECT_FALSE(entry.contains("Anticipation"));
        }
        // An anticipation counts from the end of the delay.
        if (present.count("prestimulusRT")) {
            // An answer 0.1 s into a delay of 0.4 s is written as -0.3, the time still left before
            // the stimulus. The tolerance is needed because the delay is a float and the answer a
            // double.
            EXPECT_NEAR(entry.doubleValue("prestimulusRT"), c.pre - 0.4, 1e-6);
        }
        if (present.count("stimulusRT")) {
            // Unlike the anticipation, this time is passed on unshifted, so exact equality holds.
            EXPECT_EQ(entry.doubleValue("stimulusRT"), c.stimulus);
        }
        if (present.count("poststimulusRT")) {
            EXPECT_EQ(entry.doubleValue("poststimulusRT"), c.post);
        }
    }
}

TEST_F(ProcedureReport, StimulusVariablesAreThoseNotAlreadyTrialVariables)
{
    EventList children;
    auto disk = std::make_unique<FakeStimulusEvent>(EventType::Shape, "Disk", &run);
    disk->addToVarList("[Contrast]");
    // Reported as [Size], without the dollar sign.
    disk->addToVarList("[$Size]");
    children.push_back(std::move(disk));
    auto procedure = make(Dictionary{{"ISI", "[Level]"}}, std::move(children));

    // The procedure lists [Level] from its ISI and [Contrast] and [Size] from the child. [Level]
    // is already given as a trial variable, so only the child's two remain for StimuliVariables,
    // with the run's current values 3 and 1.5.
    const Dictionary entry = report(*procedure, ProcedureResponse::Hit, "a", Dictionary{{"[Level]", 2}});
    EXPECT_EQ(entry.dictionaryValue("Variables"), (Dictionary{{"[Level]", 2}}));
    EXPECT_EQ(entry.dictionaryValue("StimuliVariables"), (Dictionary{{"[Contrast]", 3.0f}, {"[Size]", 1.5f}}));

    // Only trial variables: the dictionary is there, empty.
    auto own = make(Dictionary{{"ISI", "[Level]"}});
    const Dictionary trialOnly = report(*own, ProcedureResponse::Hit, "a", Dictionary{{"[Level]", 2}});
    ASSERT_TRUE(trialOnly.contains("StimuliVariables"));
    EXPECT_TRUE(trialOnly.dictionaryValue("StimuliVariables").isEmpty());

    auto none = make(Dictionary{{"ISI", "0"}});
    EXPECT_FALSE(report(*none).contains("StimuliVariables"));
    EXPECT_FALSE(run.IsError());
}

TEST_F(ProcedureReport, MultipleInputsByCollectionBits)
{
    const Dictionary statistics{{"Duration", 0.8}, {"NbPressed", 3}, {"MeanDuration", 0.25}, {"StdDuration", 0.05}};
    // Shaped like what the frame loop delivers: statistics for each input under Analysis. One
    // input name contains a space, which the joined keys must keep, as in "Left Button Duration".
    const Dictionary collection{{"History", Array{}},
                                {"Analysis", Dictionary{{"a", statistics}, {"Left Button", statistics}}}};
    // Bits 1 and 2 together select Duration and NbPressed, and bit 4 selects both the mean and the
    // standard deviation. Bit 8 selects none of these, yet the MultipleInputs dictionary is there,
    // empty. With no bits or no delivery the dictionary is missing altogether.
    const struct {
        long bits;
        bool delivered;
        std::set<QString> keys;
    } cases[] = {
        {4, true, {"a MeanDuration", "a StdDuration", "Left Button MeanDuration", "Left Button StdDuration"}},
        {3, true, {"a Duration", "a NbPressed", "Left Button Duration", "Left Button NbPressed"}},
        {8, true, {}},
        {4, false, {}},
        {0, true, {}},
    };
    for (const auto& c : cases) {
        auto procedure = make(Dictionary{{"ISI", "0"}});
        // Set directly on the procedure, since the properties passed to make ask for no
        // collection.
        procedure->MultipleResponseCollectionProperties = c.bits;
        if (c.delivered)
            procedure->setMultiplecollection(collection);
        const Dictionary entry = report(*procedure);
        const bool listed = c.bits != 0 && c.delivered;
        ASSERT_EQ(entry.contains("MultipleInputs"), listed) << c.bits;
        // When the key is missing this reads as an empty dictionary, so the comparison with the
        // row's empty key set still holds.
        const Dictionary inputs = entry.dictionaryValue("MultipleInputs");
        EXPECT_EQ(keysOf(inputs), c.keys) << c.bits;
        if (c.keys.count("a MeanDuration")) {
            EXPECT_EQ(inputs.doubleValue("a MeanDuration"), 0.25);
        }
        if (c.keys.count("Left Button NbPressed")) {
            EXPECT_EQ(inputs.intValue("Left Button NbPressed"), 3);
        }
    }
}

// Installs itself as the application's services for as long as it lives, so it must be a local of
// the test: the destructor clears the global pointer, and later tests run without services again.
// Returning 1 asks for the events report to be created.
class LiveReport : public AppServices {
public:
    LiveReport() { setAppServices(this); }
    ~LiveReport() override { setAppServices(nullptr); }
    int getTheCreateEventsReport() const override { return 1; }
};

TEST_F(ProcedureReport, LiveRunsWriteEachEntryToTheEventsReport)
{
    // Comes first because the path given below starts with a tilde and must resolve inside this
    // temporary home, not the user's own.
    test::TemporaryHome home;
    LiveReport live;
    // The folder is created before initEventsReport opens a file in it.
    QDir().mkpath(home.file("Data"));
    // The file name is built from the subject's name and the session number, joined by an
    // underscore.
    run.initEventsReport(Dictionary{{"Session", 1}, {"Subject", Dictionary{{"Name", "Alice"}}}, {"Path", "~/Data"}});
    ASSERT_NE(run.getEventReportFile(), nullptr);
    auto procedure = make(Dictionary{{"ISI", "0"}});
    log.clear();
    const Dictionary entry = report(*procedure);
    // The file is read while the report is still open, so an entry has to reach the disk as soon
    // as it is written. The whole content is compared: one entry in OpenStep text and a newline,
    // with no header.
    EXPECT_EQ(test::readFile(home.file("Data/Alice_1.rtspx")), openStepText(entry).toUtf8() + '\n');
    // The file takes the place of the log line; the entry is not written to both.
    EXPECT_FALSE(log.contains("Report: "));
    run.closeLiveEventsReport();
}

TEST_F(ProcedureReport, SharedSettingsDump)
{
    ScriptedDeviceTable table;
    table.add(HIDUsage::Keyboard, "Keyboard");
    // The index must be 0, since the device is looked up by index when the dump prints its name.
    ASSERT_EQ(services.addDevice("Keyboard"), 0);
    auto procedure = make(Dictionary{{"ISI", "0.5"},
                                     {"Feedback", "Yes"},
                                     {"FixationMark", "Yes"},
                                     {"TempMod", "Gaussian"},
                                     {"TempDuration", "0.3"},
                                     {"TempSigma", "0.05"},
                                     {"ResponsePostStimulus", "No"},
                                     {"ResponseTimeLimited", "Yes"},
                                     {"ResponseTime", "2"}});
    procedure->setResponceDevice(Dictionary{{"ResponseDevice", "Keyboard"}, {"Inputs", Array{"a", "b"}}}, 2, "Inputs");
    // Drops whatever construction and binding logged, so that the comparison sees the dump alone.
    log.clear();
    procedure->DefaultLog();
    // Compared as a whole list, so the order of the lines matters as well. With
    // ResponsePostStimulus at No the response counts as collected during the whole trial interval;
    // the default gives the other wording, checked further down.
    EXPECT_EQ(log.lines(),
              (QStringList{"\t\tISI: 0.500000", "\t\tFeedback: 1", "\t\tAuditoryInd: 0", "\t\tFixationMark: 1",
                           "\t\tGaussian Temporal Modulation with flat duration = 0.300000 secs and sigma = "
                           "0.050000 secs",
                           "\t\tResponse using Keyboard Keys: a,b",
                           "\t\tResponse collected during whole trial interval",
                           "\t\tResponse does not terminate stimulus presentation",
                           "\t\tPost-stimulus response interval is limited to 2.000000 seconds"}));

    // Each row gives only the times its envelope uses. Square mentions no ramp, and Triangle and
    // Raised Cosinus call the sigma a ramp, unlike the Gaussian above.
    const struct {
        Dictionary properties;
        const char* envelopeLine;
    } envelopes[] = {
        {{{"TempMod", "None"}}, "\t\tNo Temporal Modulation"},
        {{{"TempMod", "Square"}, {"TempDuration", "0.2"}},
         "\t\tSquare Temporal Modulation with flat duration = 0.200000 secs"},
        {{{"TempMod", "Triangle"}, {"TempDuration", "0.2"}, {"TempSigma", "0.1"}},
         "\t\tTriangle Temporal Modulation with flat duration = 0.200000 secs and ramp = 0.100000 secs"},
        {{{"TempMod", "Raised Cosinus"}, {"TempDuration", "0.2"}, {"TempSigma", "0.1"}},
         "\t\tRaised Cosinus Temporal Modulation with flat duration = 0.200000 secs and ramp = 0.100000 secs"},
    };
    for (const auto& e : envelopes) {
        auto other = make(e.properties);
        log.clear();
        other->DefaultLog();
        // Index 4 follows the lines for ISI, Feedback, AuditoryInd and FixationMark. An added or
        // removed line before it shifts this and the indexes below.
        EXPECT_EQ(log.lines().at(4), e.envelopeLine);
        // No device bound yet.
        EXPECT_EQ(log.lines().at(5), "Device 0 not yet supported in DefaultLog");
        // ResponsePostStimulus is not set in these rows, so this is the wording for its default.
        EXPECT_EQ(log.lines().at(6), "\t\tResponse collected during post-stimulus interval only");
        EXPECT_EQ(log.lines().at(8),
                  "\t\tPost-stimulus response interval is not time-limited (ie wait until response provided)");
    }
}

}  // namespace
}  // namespace tp
