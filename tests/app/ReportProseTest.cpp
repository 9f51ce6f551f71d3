// The reports a user makes of what the application gives them read as prose: every demo it ships,
// and the experiments its new-experiment wizard builds for each of its choices, described whole
// with no empty slot, doubled word, undefined placeholder or variable name where a value belongs,
// and with no sentence the experiment contradicts: its intervals, its answers, its display and the
// parts of its calibration that were measured.

#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardBuilder.h"
#include "data/reports/ReportController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/data/ReportContradictions.h"
#include "support/data/ReportFixtures.h"
#include "support/data/ReportProse.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

using namespace tp;
using namespace tp::test;

namespace {

class Workstation : public AppServices {
public:
    Workstation() { setAppServices(this); }
    ~Workstation() override { setAppServices(nullptr); }
    QStringList getValidInputDevicesList() const override { return {"Keyboard", "Mouse"}; }
};

class ReportProse : public ::testing::Test {
protected:
    ReportProse()
    {
        designer.loadExperimentsAtSetUp();
        workstation.current = workstation.addCalibration("Lab", 0, kMode1024);
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
        reportDesigner.calibrations = &workstation;
        reportDesigner.runDisplaySettings = [this](const Dictionary& properties) {
            return designer.displaySettingsAsRun(properties);
        };
    }

    ReportController makeController()
    {
        auto environment = std::make_unique<FakeReportEnvironment>();
        environment->picture = QImage(8, 8, QImage::Format_RGB32);
        environment->sounds = {QStringLiteral("right"), QStringLiteral("wrong"), QStringLiteral("auditory")};
        return ReportController(reportDesigner, std::move(environment));
    }

    // The whole-experiment report of the experiment, with a figure for each visual stimulus.
    QString report(const TreeNode::Ptr& experiment)
    {
        ReportController controller = makeController();
        // Formulas quoted, as the pane's second equation item shows them.
        controller.startReport(true, ReportController::itemTag(QStringLiteral("equationFormat"), 1));
        reportDesigner.selected = experiment;
        return controller.assembleReport(ReportController::WholeExperiment);
    }

    // The wizard's experiment for the choices, with the variable names its sheet proposes.
    TreeNode::Ptr wizardExperiment(const QString& method, const QString& procedure, const QString& stimulus,
                                   bool interleaving = false, bool conditional = false)
    {
        WizardChoices choices;
        choices.name = QStringLiteral("Wizard test");
        choices.method = method;
        choices.methodParameter = QStringLiteral("level");
        choices.procedure = procedure;
        choices.procedureParameter = QStringLiteral("condition");
        choices.stimulus = stimulus;
        choices.interleaving = interleaving;
        choices.conditional = conditional;
        WizardBuilder wizard(designer);
        wizard.setExperimentFiller([this](const TreeNode::Ptr& node) {
            designer.experimentSheet()->writeSheetDefaults(node);
            simpleNodeData(node)->properties().setValue(
                "Devices", Array{Dictionary{{"Type", "Keyboard"}, {"IsDefault", true}}});
        });
        return wizard.build(choices);
    }

    // The sentences of the experiment's report that the experiment contradicts: each procedure's
    // paragraph read against the procedure, the apparatus against the workstation's display, its
    // mode and the calibration a run takes.
    QStringList contradictions(const TreeNode::Ptr& experiment, const QString& html)
    {
        QStringList found;
        std::function<void(const TreeNode::Ptr&)> visit = [&](const TreeNode::Ptr& node) {
            const SimpleNodeData* data = simpleNodeData(node);
            if (data->kind() == QLatin1String("Method")) {
                ReportController controller = makeController();
                controller.startReport(false, ReportController::itemTag(QStringLiteral("equationFormat"), 1));
                Dictionary method = data->properties().deepMutableCopy();
                method.setValue("Name", data->name());
                Dictionary procedure;
                for (const TreeNode::Ptr& child : node->children())
                    if (simpleNodeData(child)->kind() == QLatin1String("Procedure") && procedure.isEmpty())
                        procedure = simpleNodeData(child)->properties();
                found << methodContradictions(controller.generateReportForEvent(node).value_or(QString()), method, procedure);
            }
            const bool shown = data->kind() == QLatin1String("Visual Stimulus") || data->kind() == QLatin1String("Multimedia")
                               || data->kind() == QLatin1String("Multi-Elements") || data->kind() == QLatin1String("Misc Stimulus");
            if (shown && data->name() != QLatin1String("Instructions") && !html.contains("<h3>Stimuli</h3>"))
                found << QStringLiteral("'%1' is described without a Stimuli heading").arg(data->name());
            const SimpleNodeData* parent = simpleNodeData(node->nodeParent());
            if (parent && data->properties().contains("Onset") && data->properties().contains("OnsetMode")
                && parent->properties().stringValue("ComposeName") == QLatin1String("Timeline")
                && !html.contains(QStringLiteral("On its timeline it began %1 s").arg(data->properties().stringValue("Onset"))))
                found << QStringLiteral("the onset of '%1' on its timeline is not given").arg(data->name());
            if (data->kind() == QLatin1String("Procedure")) {
                ReportController controller = makeController();
                controller.startReport(false, ReportController::itemTag(QStringLiteral("equationFormat"), 1));
                Dictionary procedure = data->properties().deepMutableCopy();
                procedure.setValue("Name", data->name());
                found << procedureContradictions(controller.generateReportForEvent(node).value_or(QString()), procedure);
            }
            for (const TreeNode::Ptr& child : node->children())
                visit(child);
        };
        visit(experiment);
        DisplayTruth display{1024, 768, 60, QStringLiteral("570"), QStringLiteral("Lab"),
                             *workstation.RetrieveCalibration(QStringLiteral("Lab"), 0, kMode1024)};
        found << apparatusContradictions(html, display);
        return found;
    }

    TemporaryHome home;
    LogCapture log;
    Workstation devices;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    FakeReportDesigner reportDesigner;
};

}  // namespace

TEST_F(ReportProse, EveryDemoReadsAsWholeSentences)
{
    const TreeNode::List demos = designer.experimentsStore().storageNode()->children();
    ASSERT_GE(demos.size(), 7u);
    for (const TreeNode::Ptr& demo : demos) {
        const QString name = simpleNodeData(demo)->name();
        const QString html = report(demo);
        keepReport(html, QStringLiteral("report-") + name.section(u'-', 1).simplified().replace(u' ', u'-').remove(u',').remove(u'/'));
        EXPECT_TRUE(html.contains("<h3>Design and procedure</h3>")) << name.toStdString();
        EXPECT_TRUE(reportProseFaults(html).isEmpty())
            << reportProseFaults(html).join(u'\n').toStdString() << "\n" << name.toStdString() << "\n" << html.toStdString();
        EXPECT_TRUE(contradictions(demo, html).isEmpty())
            << contradictions(demo, html).join(u'\n').toStdString() << "\n" << name.toStdString() << "\n" << html.toStdString();
    }
}

// On an account whose display's size was measured, a demo never run states that measurement and
// still the display's size, distance, resolution and rate.
TEST_F(ReportProse, AMeasuredDisplayIsDescribedWhole)
{
    Dictionary lab = *workstation.RetrieveCalibration(QStringLiteral("Lab"), 0, kMode1024);
    lab.dictionaryValue("GeometryCalibration").setValue("Date", QDateTime::currentDateTimeUtc());
    for (const TreeNode::Ptr& demo : designer.experimentsStore().storageNode()->children()) {
        const QString html = report(demo);
        EXPECT_TRUE(html.contains("The display was calibrated with the calibration 'Lab': its size was measured. Its "
                                  "luminance response and its primaries were not measured."))
            << html.toStdString();
        EXPECT_TRUE(contradictions(demo, html).isEmpty()) << contradictions(demo, html).join(u'\n').toStdString();
        EXPECT_FALSE(simpleNodeData(demo)->properties().contains("DisplayWidth")) << "the report stores nothing";
    }
}

// The screen's size as the preferences hold it (typed, or reported by the display) gives the field
// of view a demo's report states, as its run takes it, not the square the calibration started with,
// which was made from the width alone (260 x 195 mm here).
TEST_F(ReportProse, TheFieldOfViewFollowsTheScreenSizeOfThePreferences)
{
    workstation.screen = QSizeF(347.0, 190.0);
    workstation.distance = 600.0f;
    const TreeNode::Ptr demo = designer.experimentsStore().storageNode()->children().front();
    EXPECT_TRUE(report(demo).contains("at which it covered 32.26 &times; 17.99 degrees")) << report(demo).toStdString();
}

TEST_F(ReportProse, EveryWizardExperimentReadsAsWholeSentences)
{
    struct Choice {
        QString method;
        QString procedure;
        QString stimulus;
        bool interleaving = false;
        bool conditional = false;
    };
    QList<Choice> choices;
    for (const QString& method : wizardMethodTitles())
        for (const QString& procedure : wizardProcedureTitles())
            choices.append({method, procedure, QStringLiteral("Grating")});
    for (const WizardStimulusMenu& menu : wizardStimulusMenus(true))
        for (const QString& stimulus : menu.items)
            choices.append({QStringLiteral("Staircase"), QStringLiteral("Yes/No"), stimulus});
    choices.append({QStringLiteral("Constant Stimuli"), QStringLiteral("n-Forced Choice"), QStringLiteral("Shape"), true});
    choices.append({QStringLiteral("Bayesian"), QStringLiteral("Discrimination"), QStringLiteral("Checkerboard"), false, true});

    for (const Choice& choice : choices) {
        const QString title = QStringLiteral("%1 / %2 / %3%4%5")
                                  .arg(choice.method, choice.procedure, choice.stimulus,
                                       choice.interleaving ? QStringLiteral(" / interleaved") : QString(),
                                       choice.conditional ? QStringLiteral(" / conditional") : QString());
        const TreeNode::Ptr experiment = wizardExperiment(choice.method, choice.procedure, choice.stimulus,
                                                          choice.interleaving, choice.conditional);
        const QString html = report(experiment);
        keepReport(html, QStringLiteral("report-wizard-") + title.simplified().remove(u' ').replace(u'/', u'-'));
        EXPECT_TRUE(reportProseFaults(html).isEmpty())
            << reportProseFaults(html).join(u'\n').toStdString() << "\n" << title.toStdString() << "\n" << html.toStdString();
        EXPECT_TRUE(contradictions(experiment, html).isEmpty())
            << contradictions(experiment, html).join(u'\n').toStdString() << "\n" << title.toStdString() << "\n"
            << html.toStdString();
    }
}

// The checker itself: each kind of fault a user met in a report is found, and sound prose passes.
TEST(ReportProseFaults, FindTheFaultsUsersMet)
{
    const char* const faulty[] = {
        "<p>The answers were scored with the rule input 'left_arrow' for . The correct answer depended on .</p>",
        "<p><strong>Staircase.</strong> The stimulus level <em>level</em> followed an adaptive staircase.</p>",
        "<p>Its modulation was of the type 'Contrast', with a contrast of <em>Contrast</em> %.</p>",
        "<p>It was oriented at <em>Tilt</em> deg.</p>",
        "<p>The level was [Contrast].</p>",
        "<p>The subject answered with $[DECISION].</p>",
        "<p>Shown for <font color=\"red\"><strong>Duration</strong></font>.</p>",
        "<p>A sound ( ) marked each interval.</p>",
        "<p>It was made of 1 element sets.</p>",
        "<p>The staircase went up after 1 consecutive wrong responses.</p>",
        "<p>It was shown for undefined s.</p>",
        "<p>Each dot living infinity s.</p>",
        "<ul><li>size = 4,</li><br><li>sf = 1 &nbsp;&nbsp;&nbsp;(in cpd units),</li><br></ul>",
        "<p>The parameters of its expression were:</p>",
        "<ul><li><em>FigureX</em>: 0.362 (#4)</li></ul>",
        "<p>The subject adjusted the level, in Relative steps of 20.</p>",
        "<p>The threshold was the mean of the levels at reversals 1 to 6 (Troughs), a span of 5 reversals.</p>",
        "<p>Its steps (Relative) went down by 10 %.</p>",
        "<p>Dynamic was a dynamic sequence of the stimuli described below (Fused, Normal order, Play until).</p>",
        "<p>The method of constant stimuli presented 5 levels of the stimulus level (the variable <em>level</em>).</p>",
        "<p>The subject adjusted the level, which started at 1 (range 0).</p>",
        "<p>The subject adjusted the level, which started at 1 plus a random amount drawn uniformly between -0 and 0.</p>",
        "<p>Elements were of this stimulus, with a spatial jitter of 0.1 and an orientation jitter of 10.</p>",
    };
    for (const char* html : faulty)
        EXPECT_FALSE(reportProseFaults(QString::fromUtf8(html)).isEmpty()) << html;
    EXPECT_EQ(reportProseFaults("<h1>Demo</h1><p>The stimulus level (the variable <em>Contrast</em>) went down after "
                                "2 consecutive correct responses and up after each wrong response, starting at 20. "
                                "The background was gray, with a mean luminance of 50.5 cd/m&sup2;.</p>"),
              QStringList());
}
