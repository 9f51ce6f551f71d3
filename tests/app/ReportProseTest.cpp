// The reports a user makes of what the application gives them read as prose: every demo it ships,
// and the experiments its new-experiment wizard builds for each of its choices, described whole
// with no empty slot, doubled word, undefined placeholder or variable name where a value belongs.

#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardBuilder_p.h"
#include "data/reports/ReportController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/data/ReportFixtures.h"
#include "support/data/ReportProse.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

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
    }

    // The whole-experiment report of the experiment, with a figure for each visual stimulus.
    QString report(const TreeNode::Ptr& experiment)
    {
        auto environment = std::make_unique<FakeReportEnvironment>();
        environment->picture = QImage(8, 8, QImage::Format_RGB32);
        environment->sounds = {QStringLiteral("right"), QStringLiteral("wrong"), QStringLiteral("auditory")};
        ReportController controller(reportDesigner, std::move(environment));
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
    }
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
        const QString html = report(wizardExperiment(choice.method, choice.procedure, choice.stimulus,
                                                     choice.interleaving, choice.conditional));
        keepReport(html, QStringLiteral("report-wizard-") + title.simplified().remove(u' ').replace(u'/', u'-'));
        EXPECT_TRUE(reportProseFaults(html).isEmpty())
            << reportProseFaults(html).join(u'\n').toStdString() << "\n" << title.toStdString() << "\n" << html.toStdString();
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
    };
    for (const char* html : faulty)
        EXPECT_FALSE(reportProseFaults(QString::fromUtf8(html)).isEmpty()) << html;
    EXPECT_EQ(reportProseFaults("<h1>Demo</h1><p>The stimulus level (the variable <em>Contrast</em>) went down after "
                                "2 consecutive correct responses and up after each wrong response, starting at 20. "
                                "The background was gray, with a mean luminance of 50.5 cd/m&sup2;.</p>"),
              QStringList());
}
