// Experiments made by the new-experiment wizard run as made: each is built through the sheets' form
// models as the wizard's Create builds it (the X server's keyboard the experiment's default device),
// then run by the real runner with the event creators registered as at start-up, in a window paced
// by a fixed 60 Hz refresh, and answered through XTest by an observer at chance who presses one of
// the keys the wizard named while each presentation is shown. Every run ends by itself with its
// session's files written, without an error. Only what makes a run long is shortened: the
// instructions' reading time and the trial counts of the constant stimuli and the Bayesian method.

#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardBuilder.h"
#include "methods/startup/MethodsStartUp.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WizardChoicesOfTests.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QWidget>

#include <memory>
#include <random>

#include "support/app/SimulatedObservers.h"
#include "support/runs/KeyboardSession.h"

namespace tp {
namespace {

using namespace test;
using Node = std::shared_ptr<SimpleTreeNode>;

// The keys the wizard names for a keyboard.
const QStringList wizardKeys{"left_arrow", "right_arrow", "up_arrow"};

// Presses one of the first keys of the wizard's, drawn at random, while each presentation is shown.
Answer chanceObserver(int keys, unsigned seed)
{
    auto random = std::make_shared<std::mt19937>(seed);
    // A composed stimulus presents several records at once.
    const QRegularExpression starts(QStringLiteral("^Running \\d+ events in stimulation loop$"));
    return [=](const QStringList& lines) -> QString {
        if (lines.indexOf(starts) < 0)
            return {};
        return wizardKeys[std::uniform_int_distribution<int>(0, keys - 1)(*random)];
    };
}

// The procedure under the node, if any.
TreeNode::Ptr procedureIn(const TreeNode::Ptr& node)
{
    if (simpleNodeData(node)->kind() == QLatin1String("Procedure"))
        return node;
    for (const TreeNode::Ptr& child : node->children())
        if (const TreeNode::Ptr found = procedureIn(child))
            return found;
    return nullptr;
}

// The keys that answer the experiment's procedure: one per alternative of a forced choice or a
// discrimination, three answers otherwise.
int answeringKeys(const TreeNode::Ptr& experiment)
{
    const TreeNode::Ptr procedure = procedureIn(experiment);
    const Dictionary properties = procedure ? simpleNodeData(procedure)->properties() : Dictionary();
    const QString kind = properties.stringValue("ProcedureName");
    if (kind == QLatin1String("nAFC"))
        return properties.intValue("AFCn");
    if (kind == QLatin1String("Disc"))
        return properties.intValue("DiscN");
    return 3;
}

// What makes a run long: the time given to read the instructions, and the trials of the methods
// that count them.
void shortenForTheTest(const TreeNode::Ptr& node)
{
    Dictionary properties = simpleNodeData(node)->properties();
    const QString name = simpleNodeData(node)->name();
    if (name == QLatin1String("Instructions"))
        properties.setValue("Duration", "0.2");
    const QString method = properties.stringValue("MethodName");
    if (method == QLatin1String("Constant Stimuli")) {
        properties.setValue("NbLevels", "3");
        properties.setValue("TrialsLevel", "1");
    } else if (method == QLatin1String("Bayesian")) {
        properties.setValue("NbTraining", "2");
        properties.setValue("NbTrials", "3");
    }
    for (const TreeNode::Ptr& child : node->children())
        shortenForTheTest(child);
}

// The display and device keys of the session's own settings: a window on Xvfb, its keyboard.
bool isWorkstationKey(const QString& key)
{
    return key.startsWith(QLatin1String("Display")) || key == QLatin1String("Devices")
        || key == QLatin1String("CalibrationName") || key == QLatin1String("ResolutionIndex")
        || key.startsWith(QLatin1String("FOV")) || key == QLatin1String("NyquistSF") || key == QLatin1String("Session")
        || key == QLatin1String("ExpID") || key == QLatin1String("ExpTitle");
}

struct WizardRun {
    int status = -1;
    QStringList log;
    std::optional<Array> records;
};

class WizardRuns : public KeyboardSession {
protected:
    void SetUp() override
    {
        KeyboardSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startUpRunner();
        startUpMethods();
        startUpStimuli();
        designer.loadExperimentsAtSetUp();
        workstation.addCalibration("Default", 0, kMode1024);
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
    }

    // The experiment the wizard builds with the keyboard as the experiment's default device.
    TreeNode::Ptr build(const WizardChoices& choices)
    {
        WorkstationInputDevices devices{{"Keyboard", "Mouse"}};
        WizardBuilder wizard(designer);
        wizard.setExperimentFiller([this](const TreeNode::Ptr& node) {
            WizardBuilder::fillExperimentDefaults(designer, node);
            simpleNodeData(node)->properties().setValue(
                "Devices", Array{Dictionary{{"Type", "Keyboard"}, {"IsDefault", true}}});
        });
        return wizard.build(choices);
    }

    // Runs the wizard's experiment in a session's window with the X server's keyboard.
    WizardRun run(const TreeNode::Ptr& made, unsigned seed)
    {
        WizardRun outcome;
        SessionRun session;
        const Node experiment = session.experiment(keyboard, "WZ", "Wizard");
        Dictionary settings = experiment->simpleData()->properties();
        const Dictionary own = simpleNodeData(made)->properties();
        for (const QString& key : own.keys())
            if (!isWorkstationKey(key))
                settings.setValue(key, own.value(key));
        const auto copy = SimpleTreeNode::treeFromDictionary(rootFormFromItems(made->children()).deepMutableCopy());
        int index = 0;
        for (const TreeNode::Ptr& child : copy->children())
            experiment->insertChild(child, index++);
        shortenForTheTest(experiment);
        {
            LogReadingObserver observer(session.log, chanceObserver(answeringKeys(experiment), seed));
            outcome.status = session.run.processExperiment(experiment, false, &session.document, std::nullopt, 0);
        }
        outcome.log = session.log.lines();
        outcome.records = session.dataRecords();
        return outcome;
    }

    static WizardChoices chosen(const char* method, const char* procedure, const char* stimulus,
                                bool interleaving = false, bool conditional = false)
    {
        return wizardChoices(method, procedure, stimulus, interleaving, conditional);
    }

    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    // The stimulus sheets' editors, whose defaults the stimuli get.
    QWidget page;
    StimulusSheetWindows editors{designer, page};
    ScopedEventCreators restoreCreators;
};

QString lastLines(const WizardRun& run)
{
    return run.log.mid(std::max<qsizetype>(0, run.log.size() - 80)).join('\n');
}

// The runs end by themselves: 0, or 0xFF01 when a staircase ended at its bound with a warning; an
// experiment with a procedure leaves its trials in the session's data file. Its log says what each
// line is about: no null, and no warning that a variable the run sets itself was missing.
void expectEndedByItself(const WizardRun& run, const WizardChoices& choices)
{
    EXPECT_TRUE(run.status == 0 || run.status == 0xFF01) << std::hex << run.status << "\n"
                                                          << lastLines(run).toStdString();
    if (choices.procedure != kNoWizardChoice) {
        EXPECT_TRUE(run.records.has_value()) << "no session data file";
    }
    static const QRegularExpression ownVariable(QStringLiteral("Warning in setVariable: \\[[A-Z]+\\] did not exist"));
    for (const QString& line : run.log) {
        EXPECT_FALSE(line.startsWith("Error")) << line.toStdString();
        EXPECT_FALSE(line.contains("(null)")) << line.toStdString();
        EXPECT_FALSE(line.contains(ownVariable)) << line.toStdString();
    }
}

// Four suites, so that they run side by side: the procedures without a method, those under each
// method, the stimuli, and the conditions.
class WizardMethodRuns : public WizardRuns {
protected:
    // The method over every procedure it offers, over a grating.
    void runEveryProcedureUnder(const char* method, unsigned seed)
    {
        for (const QString& procedure : wizardProcedureTitles()) {
            if (!wizardOffers(QLatin1String(method), procedure))
                continue;
            SCOPED_TRACE(procedure.toStdString());
            const WizardChoices choices = chosen(method, qPrintable(procedure), "Grating");
            expectEndedByItself(run(build(choices), seed++), choices);
        }
    }
};

class WizardProcedureRuns : public WizardMethodRuns {};

TEST_F(WizardProcedureRuns, EveryProcedureWithoutAMethodRunsToItsEnd)
{
    runEveryProcedureUnder("None", 1);
}

TEST_F(WizardMethodRuns, TheConstantStimuliOverEachProcedureTheyOfferRunToTheirEnd)
{
    runEveryProcedureUnder("Constant Stimuli", 10);
}

TEST_F(WizardMethodRuns, TheStaircaseOverEachProcedureItOffersEndsAtChance)
{
    runEveryProcedureUnder("Staircase", 20);
}

TEST_F(WizardMethodRuns, TheBayesianMethodOverEachProcedureItOffersRunsToItsEnd)
{
    runEveryProcedureUnder("Bayesian", 30);
}

class WizardStimulusRuns : public WizardRuns {
protected:
    // Each stimulus the menus offer, under a yes/no without a method.
    void runEveryStimulusOf(const QStringList& menus, unsigned seed)
    {
        for (const WizardStimulusMenu& menu : wizardStimulusMenus(true)) {
            if (!menus.contains(menu.title))
                continue;
            for (const QString& stimulus : menu.items) {
                if (!wizardOffersStimulus(stimulus))
                    continue;
                SCOPED_TRACE(stimulus.toStdString());
                const WizardChoices choices = chosen("None", "Yes/No", qPrintable(stimulus));
                expectEndedByItself(run(build(choices), seed++), choices);
            }
        }
    }
};

TEST_F(WizardStimulusRuns, EverySimpleAndComposedStimulusRunsToItsEnd)
{
    runEveryStimulusOf({"Simple", "Complex"}, 40);
}

TEST_F(WizardStimulusRuns, TheTextAndEveryMultiElementStimulusRunToTheirEnd)
{
    runEveryStimulusOf({"Multimedia", "Multi-Elements"}, 50);
}

class WizardConditionRuns : public WizardRuns {};

TEST_F(WizardConditionRuns, ConditionsInterleavedAndBoundToTheStimulusRunToTheirEnd)
{
    struct Case {
        const char* method;
        const char* procedure;
        bool interleaving;
        bool conditional;
    };
    const Case cases[] = {
        {"Staircase", "Yes/No", true, false},
        {"None", "n-Forced Choice", false, true},
        {"Constant Stimuli", "Discrimination", true, true},
        {"None", "Adjustment", true, false},
        {"None", "None", true, true},
    };
    unsigned seed = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " / " + c.procedure + (c.interleaving ? " interleaved" : "")
                     + (c.conditional ? " bound" : ""));
        const WizardChoices choices = chosen(c.method, c.procedure, "Checkerboard", c.interleaving, c.conditional);
        expectEndedByItself(run(build(choices), seed++), choices);
    }
}

}  // namespace
}  // namespace tp
