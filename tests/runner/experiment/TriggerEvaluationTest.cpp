/*
 * Checks how a run turns the data texts of a trigger's settings into the values sent to a device.
 * The run finds the device's controller by name through the application services and, if the
 * device is ready, hands it the settings; the fake controller then calls back into the run to
 * evaluate each text. The services are registered globally for the fixture's lifetime, and each
 * test starts at trial 3 with one contrast value already drawn. The tests cover single texts, a
 * text that fails, a whole settings dictionary, and devices that are missing or not ready.
 */
#include "fakes/PlainDeviceController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/IODeviceController.h"
#include "runner/experiment/Experiment.h"
#include "support/RecordingEvent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tp {
namespace {

using test::FixedTrial;
using test::RecordingEvent;

// A trigger device whose evaluation sends back every data text of its settings evaluated by the run.
class FakeTriggerController : public test::PlainDeviceController {
public:
    // With 1 the run sends the data; the tests expect 0 and the negative values to be refused.
    int status = 1;
    int getDeviceStatus() override { return status; }
    QString nameDevice() const override { return QStringLiteral("Pulse Box"); }
    std::optional<Dictionary> evaluateData(const Dictionary& settings, RunServices& run, TrialContext* trial,
                                           float duration, EventContext* event) override
    {
        Dictionary data;
        settings.forEach([&](const QString& key, const Value& text) {
            // The device name is not a text to evaluate. It is left out of the result here, so the
            // "Device" entry that the test finds in the final dictionary is put there by the run.
            if (key != QLatin1String("Device"))
                data.setValue(key, run.evaluateVariableFormat(text.toString(), trial, duration, event));
        });
        return data;
    }
};

class OneTriggerDevice : public AppServices {
public:
    // Registers itself on construction and clears the registration on destruction; the controller
    // is borrowed and must live longer.
    explicit OneTriggerDevice(IODeviceController* controller) : controller(controller) { setAppServices(this); }
    ~OneTriggerDevice() override { setAppServices(nullptr); }
    IODeviceController* getControllerForDevice(const QString& name) const override
    {
        return name == QLatin1String("Pulse") ? controller : nullptr;
    }
    IODeviceController* controller;
};

class TriggerEvaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seeds the random generator so that the contrast drawn below is repeatable.
        srandom(5);
        run.addSessionVariables(Array{Dictionary{{"varName", "Level"}, {"valueName", "2"}},
                                      Dictionary{{"varName", "Contrast"}, {"valueName", "1,2,3,4,5,6,7,8"}}});
        run.setTrialWith(3);
        // Draws one contrast from the list of eight, so there is a stored value to read back
        // without drawing again.
        run.getFloatVariable(QStringLiteral("[Contrast]"));
        log.clear();
    }

    LogCapture log;
    FakeTriggerController controller;
    // Takes the controller's address, so it comes after it, and is declared before the run so that
    // the services are registered for the whole of the run's life.
    OneTriggerDevice services{&controller};
    Experiment run;
    RecordingEvent event{&run};
};

TEST_F(TriggerEvaluation, DataTextsAreSentAsStoredValuesNumbersOrThemselves)
{
    const QString contrast =
        QString::asprintf("%f", double(run.getCopyVariable(QStringLiteral("[Contrast]"))));
    const struct {
        const char* text;
        long target;  // the trial's target tag; 0 = no trial
        Value sent;
    } cases[] = {
        {"[TRIAL]", 0, Value(3)},
        {" \t[TRIAL] ", 0, Value(3)},
        {"[SELECTION]", 0, Value()},
        {"[DURATION]", 0, "0.500000"},
        {"[Level]", 1, "10.000000"},  // the pedestal alone off the target
        {"[Level]", 2, "12.000000"},  // the pedestal plus the level on it
        {"[Level]", 0, "2.000000"},
        {"[Contrast]", 1, Value(contrast)},  // the last value drawn; no new draw
        {"[Contrast]", 1, Value(contrast)},
        {"2*[TRIAL]", 0, "6.000000"},
        {"12", 0, "12"},
        {"1,2,3", 0, "1,2,3"},
    };
    for (const auto& c : cases) {
        FixedTrial trial(10.0f, c.target, QStringLiteral("[Level]"));
        // Without a trial there is no pedestal: [Level] is then the run's own 2, against 10 + 2 =
        // 12 on the target.
        TrialContext* given = c.target ? &trial : nullptr;
        const Value sent = run.evaluateVariableFormat(QString::fromUtf8(c.text), given, 0.5f, &event);
        EXPECT_EQ(sent, c.sent) << c.text;
        // The type matters as well as the value: [TRIAL] is sent as the number 3, while 2*[TRIAL]
        // is sent as the text 6.000000.
        EXPECT_EQ(sent.type(), c.sent.type()) << c.text;
    }
    EXPECT_FALSE(run.IsError()) << log.lines().join('\n').toStdString();
}

TEST_F(TriggerEvaluation, ATextThatRaisesTheRunsFirstErrorMarksTheEvent)
{
    // No variable of this name was added in SetUp, so evaluation fails; the caller still gets a
    // text back, and the event's validity becomes -3.
    const Value sent = run.evaluateVariableFormat(QStringLiteral("2*[Missing]"), nullptr, 0.5f, &event);
    EXPECT_TRUE(run.IsError());
    EXPECT_EQ(event.validity(), -3);
    EXPECT_TRUE(sent.isString());
}

TEST_F(TriggerEvaluation, TheControllerEvaluatesAndTheDeviceIsNamed)
{
    const Dictionary settings{{"Device", "Pulse"}, {"Data", "[TRIAL]"}, {"Code", "2*[TRIAL]"}};
    const std::optional<Dictionary> info = run.getEvaluatedTriggerInfo(settings, nullptr, 0.5f, &event);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (Dictionary{{"Device", "Pulse"}, {"Data", 3}, {"Code", "6.000000"}}));
    // Having no settings at all is not a fault: nothing is returned and no warning is counted.
    EXPECT_FALSE(run.getEvaluatedTriggerInfo(std::nullopt, nullptr, 0.5f, &event));
    EXPECT_EQ(run.warningCount(), 0);
}

TEST_F(TriggerEvaluation, ADeviceNotReadySendsNothingWithOneWarning)
{
    const struct {
        const char* device;
        int status;
        // A device that is found is named by its controller, one that is not by the name in the
        // settings. "Gone" has status 1, so only the failed lookup can refuse it.
        const char* named;
    } cases[] = {
        {"Pulse", -1, "Pulse Box"},
        {"Pulse", -2, "Pulse Box"},
        {"Pulse", -3, "Pulse Box"},
        {"Pulse", 0, "Pulse Box"},
        {"Gone", 1, "Gone"},
    };
    for (const auto& c : cases) {
        // A new run for each case starts the warning count at 0, so two refused presentations must
        // leave it at exactly 1.
        Experiment fresh;
        controller.status = c.status;
        const Dictionary settings{{"Device", c.device}, {"Data", "[TRIAL]"}};
        for (int presentation = 0; presentation < 2; ++presentation)
            EXPECT_FALSE(fresh.getEvaluatedTriggerInfo(settings, nullptr, 0.5f, &event)) << c.status;
        EXPECT_EQ(fresh.warningCount(), 1) << c.status;
        EXPECT_TRUE(log.lines().contains(
            QStringLiteral("Data not sent to device '%1' because this device is not available or ready!")
                .arg(QString::fromUtf8(c.named))))
            << c.status;
    }
}

}  // namespace
}  // namespace tp
