// Trigger evaluation on its own, with the run's variables and log it is given: the data texts read
// those variables, and a trigger's device controller evaluates its settings for the run it is handed.

#include "fakes/PlainDeviceController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/RunServices.h"
#include "runner/experiment/ExperimentTriggers_p.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunState.h"
#include "runner/session/RunVariables_p.h"
#include "support/RecordingEvent.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Evaluates the data texts of triggers in two ways. The first test calls evaluateVariableFormat
// directly, which reads the fixture's variables and logs to its run log. The second asks for a
// whole trigger's information: the device's controller is looked up through the application
// services and evaluates the data with the run passed to it. A run that marks its results shows
// which of the two did the evaluation.
class TriggersAlone : public ::testing::Test {
protected:
    LogCapture captured;
    ExperimentLog log;
    RunState state;
    RunVariables variables{log, state};
    ExperimentTriggers triggers{variables, log};
};

TEST_F(TriggersAlone, DataTextsReadTheVariablesTheyAreGiven)
{
    variables.setTrialWith(7);
    variables.setnFCIndexWith(2);
    variables.addSessionVariables(Array{Dictionary{{"varName", "Level"}, {"valueName", "2"}}});
    // Passing this trial changes what is sent for [Level], from 2 to 12 in the cases below.
    test::FixedTrial target(10.0f, 2, QStringLiteral("[Level]"));
    const struct {
        const char* text;
        TrialContext* trial;
        Value sent;
    } cases[] = {
        {"[TRIAL]", nullptr, Value(7)},
        {"[NFCINDEX]", nullptr, Value("2")},
        {"[DURATION]", nullptr, Value("0.500000")},
        {"[Level]", nullptr, Value("2.000000")},
        {"[Level]", &target, Value("12.000000")},
        {"1,2,3", nullptr, Value("1,2,3")},
    };
    // The trial number is sent as a number and the rest as text: the 0.5 passed here becomes
    // 0.500000, while a text without variables goes through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(triggers.evaluateVariableFormat(QString::fromUtf8(c.text), c.trial, 0.5f, nullptr), c.sent) << c.text;
    // Checked before the missing variable, which logs the single error expected afterwards.
    EXPECT_FALSE(log.IsError());

    triggers.evaluateVariableFormat(QStringLiteral("[Missing]"), nullptr, 0.5f, nullptr);
    EXPECT_EQ(log.errorCount(), 1);
}

// A run whose evaluation of a data text says which run evaluated it.
class NamedRun : public RunServices {
public:
    // The overrides down to isPreviewMode are neutral fillers for the interface; the test relies
    // on evaluateVariableFormat alone.
    std::optional<Dictionary> getVariableFormat(const Value&) override { return std::nullopt; }
    Value getTag(const QString&) const override { return {}; }
    float getCopyVariable(const QString&) override { return 0.0f; }
    float getFloatVariable(const QString&) override { return 0.0f; }
    QString getStringVariable(const QString&) const override { return {}; }
    void setVariableWithFloatValue(const QString&, float) override {}
    void setVariableWithStringValue(const QString&, const QString&) override {}
    bool IsError() const override { return false; }
    void LogError(const QString&) override {}
    void LogWarning(const QString&) override {}
    bool isPreviewMode() const override { return false; }
    Value evaluateVariableFormat(const QString& text, TrialContext*, float, EventContext*) override
    {
        return QStringLiteral("named run: ") + text;
    }
};

// Hands the Data text back to the run it receives and returns a record with Data alone, so a
// Device entry in the final result must have been added by the caller.
class EvaluatingController : public test::PlainDeviceController {
public:
    std::optional<Dictionary> evaluateData(const Dictionary& settings, RunServices& run, TrialContext* trial,
                                           float duration, EventContext* event) override
    {
        return Dictionary{{"Data", run.evaluateVariableFormat(settings.stringValue("Data"), trial, duration, event)}};
    }
};

// Registers itself as the application services while it lives and clears them when destroyed. The
// controller is not owned and must outlive this object.
class PulseDevice : public AppServices {
public:
    explicit PulseDevice(IODeviceController* controller) : controller(controller) { setAppServices(this); }
    ~PulseDevice() override { setAppServices(nullptr); }
    IODeviceController* getControllerForDevice(const QString& name) const override
    {
        return name == QLatin1String("Pulse") ? controller : nullptr;
    }
    IODeviceController* controller;
};

TEST_F(TriggersAlone, TheControllerEvaluatesForTheRunItIsHanded)
{
    // Declared before services, which keeps a plain pointer to it, and so destroyed after it.
    EvaluatingController controller;
    PulseDevice services(&controller);
    NamedRun run;
    // The fixture's variables are not what answers here: had they been used, the data would lack
    // the prefix that NamedRun adds.
    const std::optional<Dictionary> info = triggers.getEvaluatedTriggerInfo(
        Dictionary{{"Device", "Pulse"}, {"Data", "[TRIAL]"}}, run, nullptr, 0.5f, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (Dictionary{{"Data", "named run: [TRIAL]"}, {"Device", "Pulse"}}));
}

}  // namespace
}  // namespace tp
