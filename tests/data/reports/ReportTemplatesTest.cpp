// The templates of "Report Templates": every one renders an event of its kind, as the sheets store
// it, with no placeholder left undefined; the reports of one node, a branch and a whole experiment.
#include "data/reports/ReportController.h"
#include "data/reports/ReportNumbers_p.h"
#include "data/reports/TemplateFilling_p.h"
#include "model/files/Log.h"
#include "support/data/ReportFixtures.h"
#include "support/data/ReportProse.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// GoogleTest builds a fresh fixture for each test, so the log, the selection and the controller's
// state do not carry over from one test to the next. The constructor leaves the controller
// started, so a test can ask for a report at once. A test that needs another environment has to
// build its own controller, since this one's fake is moved away.
class ReportTemplates : public ::testing::Test {
protected:
    ReportTemplates()
    {
        calibrations.calibrations[QStringLiteral("Lab")] = test::labCalibration();
        // The designer keeps only a pointer to the calibrations, so the member has to outlive it;
        // the order of the members below sees to that.
        designer.calibrations = &calibrations;
        auto fake = std::make_unique<test::FakeReportEnvironment>();
        // The picture has to be set before the move below, after which `fake` is null and can no
        // longer be reached from the fixture.
        fake->picture = QImage(8, 8, QImage::Format_RGB32);
        controller = std::make_unique<ReportController>(designer, std::move(fake));
        // Quoted equations are why the Custom stimulus is expected with its formula inside a
        // blockquote. A test that wants another format has to start a report of its own.
        controller->startReport(true, QuotedEquations);
    }

    // Makes an event whose properties are the fixture's for that category and sub-kind. The
    // default name "Event" matters for texts: one named "Instructions" gives no report at all, as
    // EventsThatAddNothing shows.
    static TreeNode::Ptr node(const QString& category, const QString& subKind, const QString& name = QStringLiteral("Event"))
    {
        // Only these three stimulus categories are made as non-group nodes. "Composed Stimuli" and
        // "Multi-Elements" are groups even though they are stimuli too, as are the experiment,
        // methods and procedures.
        const bool group = category != QLatin1String("Visual Stimulus") && category != QLatin1String("Multimedia")
                           && category != QLatin1String("Misc Stimulus");
        return test::eventNode(name, category, test::fixtureProperties(category, subKind), group);
    }

    // Members are destroyed in reverse order, so the controller goes first, then the designer
    // passed to it, then the calibrations the designer points to, and the log last. Keep this
    // order when adding members.
    LogCapture log;
    test::ReportCalibrations calibrations;
    test::FakeReportDesigner designer;
    std::unique_ptr<ReportController> controller;
};

}  // namespace

// Runs two passes: one over the table, where the category and sub-kind of the event choose the
// template, and one that forces the Header and Footer templates on an experiment node. A new
// template needs a row here, with a phrase no other template writes.
TEST_F(ReportTemplates, EveryTemplateDescribesAnEventOfItsKindCompletely)
{
    struct Case {
        const char* category;
        const char* subKind;
        const char* phrase;  // a sentence part only that template writes
    };
    // The numbers in the phrases come from the fixture properties, so a change to those, such as
    // the viewing distance of 570 mm, has to be made here as well. The three rows with whole
    // sentences pin how inputs are tied to correct answers.
    const Case cases[] = {
        {"Experiment", "", "The subject viewed the display from 570 mm"},
        {"Method", "Staircase", "The staircase converged on the level giving"},
        {"Method", "Constant Stimuli", "The method of constant stimuli presented 8 levels"},
        {"Method", "Bayesian", "over 20 thresholds from 0 to 100"},
        {"Method", "Trial Design", "The conditions were:"},
        {"Procedure", "nAFC", "2-alternative forced choice between alternatives shown one after the other"},
        {"Procedure", "Yes/No", "On each trial the subject answered with the inputs 'y' for yes, 'n' for no or 'u' for "
                                "unsure. A yes was the correct answer when the item shown was above 0."},
        {"Procedure", "Disc", "On each trial the subject chose one of 2 answers with the inputs 'Left' and 'Right'. "
                              "Input 'Left' was the correct answer when the item shown was 1; input 'Right' when "
                              "the item shown was 2."},
        {"Procedure", "Adjust", "input 'up_arrow' for increase"},
        {"Visual Stimulus", "Basic", "a Regular Polygon with 3 sides of radius 1 deg"},
        {"Visual Stimulus", "Advanced", "a Sinusoidal grating of 2 cycles per degree"},
        {"Visual Stimulus", "Checkerboard", "a checkerboard of 8 columns and 8 rows"},
        {"Visual Stimulus", "Custom", "<blockquote>z = sin(x*<em>SF</em>)</blockquote>"},
        {"Visual Stimulus", "Ishihara", "a pseudo-isochromatic plate (Numbers)"},
        {"Visual Stimulus", "Examples", "a visual stimulus of the kind 'Examples'"},
        {"Composed Stimuli", "Static", "a static composition"},
        {"Composed Stimuli", "Dynamic", "a dynamic sequence"},
        {"Composed Stimuli", "Timeline", "a timeline"},
        {"Composed Stimuli", "Conditional", "each shown under its own condition"},
        {"Composed Stimuli", "Association", "by the value of the variable <em>which</em>"},
        {"Multi-Elements", "RDK", "a random-dot kinematogram made of 3 element sets (signal, noise and mask)"},
        {"Multi-Elements", "MEF", "a multi-element field"},
        {"Multi-Elements", "SSS", "a shape sampled by elements"},
        {"Multimedia", "Text", "a text shown for 2 s"},
        {"Multimedia", "Sound", "a sound"},
        {"Misc Stimulus", "Audio", "a synthesised sound"},
    };
    for (const Case& row : cases) {
        // Without this, a warning from an earlier row would still be in the log and fail each row
        // after it.
        log.clear();
        const std::optional<QString> html =
            controller->generateReportForEvent(node(QString::fromUtf8(row.category), QString::fromUtf8(row.subKind)));
        // An assertion rather than an expectation, because the checks below dereference the
        // optional. It ends the whole test, so later rows are not tried after a row without a
        // report.
        ASSERT_TRUE(html) << row.category << " " << row.subKind;
        EXPECT_TRUE(html->contains(QString::fromUtf8(row.phrase))) << row.category << " " << row.subKind << "\n"
                                                                   << html->toStdString();
        // "$[" opens a placeholder or a test. One still in the text means the engine passed over
        // it, as it does with an unclosed placeholder or a test without a block.
        EXPECT_FALSE(html->contains("$[")) << row.category << " " << row.subKind;
        // This is the text the controller writes when it finds no template file, so a lost or
        // misnamed template shows up here even if its phrase check were loosened.
        EXPECT_FALSE(html->contains("Missing description")) << row.category << " " << row.subKind;
        // Undefined placeholders leave no "$[" behind, since they are replaced by their name in
        // red; the log is checked as well as the text for that reason.
        EXPECT_FALSE(log.contains("Warning in report")) << row.category << " " << row.subKind << "\n"
                                                        << log.lines().join('\n').toStdString();
        EXPECT_TRUE(test::reportProseFaults(*html).isEmpty())
            << test::reportProseFaults(*html).join(u'\n').toStdString() << "\n" << row.category << " " << row.subKind;
    }
    // The second argument names the template to use in place of the one the category would give.
    // Only the warnings are checked here; the wording of header and footer is covered by
    // ReportScopesFollowTheSelection.
    for (const char* forced : {"Header", "Footer"}) {
        log.clear();
        const std::optional<QString> html = controller->generateReportForEvent(node("Experiment", ""), forced);
        ASSERT_TRUE(html) << forced;
        EXPECT_FALSE(log.contains("Warning in report")) << forced;
    }
}

// Where a limit ends a staircase, or the steps an adjustment, the report says how its estimate then
// stands; nothing is said without such an end.
TEST_F(ReportTemplates, EndsThatLeaveAnEstimateNotReachedAreStated)
{
    // The changes are laid over the fixture's properties, so a row names only the entries that
    // make its case. A null sentence turns the check round: the report must then say nothing of
    // the kind.
    struct Case {
        const char* category;
        const char* subKind;
        Dictionary changes;
        const char* sentence;  // or null: no sentence of the kind
    };
    // The staircase limits quoted, 0 and 100, are the fixture's own. The two rows with 16 steps
    // differ only in AdjustAdaptive: without it the adjustment is "not set", with it the estimate
    // is "not reached". The rows without changes show that the plain fixtures set no such end.
    const Case cases[] = {
        {"Method", "Staircase", {{"MaximumMode", "Abort"}},
         "A staircase whose level would have gone above 100 ended there, its threshold marked as not reached."},
        {"Method", "Staircase", {{"MinimumMode", "Abort"}},
         "A staircase whose level would have gone below 0 ended there, its threshold marked as not reached."},
        {"Method", "Staircase", {}, nullptr},
        {"Procedure", "Adjust", {{"AdjustMaxTrials", "16"}},
         "An adjustment the subject had not confirmed within 16 steps was recorded as not set."},
        {"Procedure", "Adjust", {{"AdjustMaxTrials", "16"}, {"AdjustAdaptive", "Yes"}},
         "One that had fewer reversals within 16 steps had its estimate marked as not reached."},
        {"Procedure", "Adjust", {}, nullptr},
    };
    for (const Case& c : cases) {
        Dictionary properties = test::fixtureProperties(c.category, c.subKind);
        properties.addEntries(c.changes);
        const std::optional<QString> html = controller->generateReportForEvent(
            test::eventNode("Event", QString::fromUtf8(c.category), properties, true));
        ASSERT_TRUE(html);
        if (c.sentence) {
            EXPECT_TRUE(html->contains(QString::fromUtf8(c.sentence))) << html->toStdString();
        } else {
            // Both wordings are excluded for either kind of event, so a staircase cannot borrow
            // the adjustment's sentence unnoticed, nor the other way round.
            EXPECT_FALSE(html->contains("not reached") || html->contains("not set")) << html->toStdString();
        }
        EXPECT_TRUE(test::reportProseFaults(*html).isEmpty()) << test::reportProseFaults(*html).join(u'\n').toStdString();
    }
}

// Every number a stimulus's sentences give may be a variable of the run instead: its words take the
// number's place, and its unit follows them in brackets.
TEST_F(ReportTemplates, ValuesARunSetsAreWrittenInWords)
{
    // Entries that the loop below overwrites with a variable named after the key: "Duration"
    // becomes "[vDuration]", which the report shows as an emphasised vDuration. A stimulus entry
    // that newly appears as a number in a sentence should be added here.
    const char* const numbers[] = {"Duration", "PositionXR", "PositionYTheta", "Contrast", "CarrierSF",
                                   "CarrierOrientation", "CarrierPhase", "EnvelopRadius", "EnvelopSigma",
                                   "Radius", "SideSize", "Orientation", "TargetSize", "GroundSize"};
    // Six sub-kinds in two coordinate systems make 12 reports. The same 14 entries are set in
    // each, so one list serves for the whole loop.
    for (const char* subKind : {"Basic", "Advanced", "Checkerboard", "Custom", "Ishihara", "Examples"}) {
        for (const char* coordinates : {"Cartesian", "Polar"}) {
            Dictionary properties = test::fixtureProperties("Visual Stimulus", QLatin1String(subKind));
            // The two position entries serve both systems, but the sentence built from them
            // depends on this one, so both wordings have to be read with variables in place.
            properties.setValue("PositionCoordinates", coordinates);
            for (const char* key : numbers)
                properties.setValue(QLatin1String(key), QStringLiteral("[v%1]").arg(QLatin1String(key)));
            properties.setValue("EnvelopType", "Hard Edge");
            const QString html =
                *controller->generateReportForEvent(test::eventNode("Target", "Visual Stimulus", properties, false));
            EXPECT_TRUE(test::reportProseFaults(html).isEmpty())
            << test::reportProseFaults(html).join(u'\n').toStdString() << "\n" << subKind << " " << coordinates << "\n" << html.toStdString();
            // The unit stands in brackets after the variable because "50 %" has no counterpart in
            // words: the reader has to learn in which unit the run set the value.
            EXPECT_TRUE(html.contains("with a contrast given by the variable <em>vContrast</em> (in %)")) << subKind;
            EXPECT_TRUE(html.contains("It was shown for a time given by the variable <em>vDuration</em> (in s).")) << subKind;
        }
    }
    Dictionary experiment = test::experimentProperties();
    // Only the horizontal position becomes a variable. The vertical one keeps its number, so the
    // sentence expected below mixes both forms: the variable with "(in deg)", then a plain "0
    // deg".
    experiment.setValue("FixationXPos", "[XFIXPOS]");
    const QString settings = *controller->generateReportForEvent(test::eventNode("E", "Experiment", experiment, true));
    EXPECT_TRUE(settings.contains("was drawn the variable <em>XFIXPOS</em> (in deg) right and 0 deg above"))
        << settings.toStdString();
    EXPECT_TRUE(test::reportProseFaults(settings).isEmpty()) << test::reportProseFaults(settings).join(u'\n').toStdString();

    Dictionary grating = test::fixtureProperties("Visual Stimulus", "Advanced");
    // A value that is more than one bracketed name is announced as "the expression" instead of
    // "the variable". The variable inside it is still emphasised, and the unit follows the whole
    // expression.
    grating.setValue("CarrierOrientation", "90 - 90*sign([Coherence])");
    const QString html = *controller->generateReportForEvent(test::eventNode("G", "Visual Stimulus", grating, false));
    EXPECT_TRUE(html.contains("its orientation given by the expression 90 - 90*sign(<em>Coherence</em>) (in deg)"))
        << html.toStdString();
}

// Template names come from stored properties, so they may hold anything. "Header" is a template
// that exists, which makes "../Header" a useful name: a lookup that followed the path could find a
// file instead of reporting it missing.
TEST_F(ReportTemplates, AMissingOrForeignTemplateNameGivesTheMissingDescription)
{
    // The single entry "X" is needed: an event whose properties are empty gives no report at all,
    // and the test would never come to the template lookup.
    const TreeNode::Ptr foreign = test::eventNode("Odd", "../Header", Dictionary{{"X", "1"}}, false);
    // The fallback still names the category and the event, so that the reader of a report can tell
    // which event lacks its description.
    EXPECT_EQ(controller->generateReportForEvent(foreign),
              "<p><small><strong>'../Header' event 'Odd'</strong></small></p><p><small>Missing description...</small></p>");
    EXPECT_TRUE(log.contains("Can't find ../Header.html in Templates folder!"));

    // A sub-kind the catalogue does not know names no template of its own.
    Dictionary properties = test::fixtureProperties("Visual Stimulus", "Basic");
    // For a visual stimulus the sub-kind is stored in VisualName, while the category stays valid.
    // The report therefore does not fall back to "Missing description" but uses the general
    // sentence that "Examples" gets too.
    properties.setValue("VisualName", "../../Header");
    const TreeNode::Ptr visual = test::eventNode("Shape", "Visual Stimulus", properties, false);
    EXPECT_TRUE(controller->generateReportForEvent(visual)->contains("a visual stimulus of the kind '../../Header'"));
}

// The methods' sentences say how their estimates are read: the Bayesian trials counted apart from
// the training trials before them, and an estimate outside the levels tested flagged.
TEST_F(ReportTemplates, MethodsSayWhichTrialsTheirEstimatesCameFromAndWhatIsFlagged)
{
    // As in the limits test, the changes are laid over the fixture of the sub-kind; a row without
    // changes checks what the fixture alone gives.
    struct Case {
        const char* subKind;
        Dictionary changes;
        const char* phrase;
    };
    // With NbTrials 12 and NbTraining 2 the report must say 12 scored trials, not 10 or 14: the
    // training trials are neither taken from that number nor added to it. The rows with a count of
    // 1 pin the singular forms, "its one scored trial" and "its response was".
    const Case cases[] = {
        {"Bayesian", {{"NbTrials", "12"}, {"NbTraining", "2"}},
         "of each of 12 scored trials, assuming a Weibull psychometric function"},
        {"Bayesian", {{"NbTrials", "12"}, {"NbTraining", "2"}},
         "2 training trials at random levels came first; their responses were not used."},
        {"Bayesian", {{"NbTrials", "1"}, {"NbTraining", "1"}},
         "of its one scored trial, assuming"},
        {"Bayesian", {{"NbTraining", "1"}}, "One training trial at a random level came first; its response was not used."},
        {"Bayesian", {},
         "The estimates came from the scored trials alone; one outside the levels they tested, or from responses "
         "never above chance, was flagged as such."},
        {"Constant Stimuli", {{"FittingName", "Weibull"}},
         "the threshold was the level giving 75 % correct responses. A threshold outside the levels tested, or a fit "
         "to responses never above chance, was flagged as such."},
    };
    for (const Case& c : cases) {
        // Several rows share a sub-kind, so the phrase is what tells them apart when a check in
        // the loop fails.
        SCOPED_TRACE(c.phrase);
        Dictionary properties = test::fixtureProperties("Method", QLatin1String(c.subKind));
        properties.addEntries(c.changes);
        const QString html = *controller->generateReportForEvent(test::eventNode("M", "Method", properties, true));
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.phrase))) << html.toStdString();
        EXPECT_TRUE(test::reportProseFaults(html).isEmpty()) << test::reportProseFaults(html).join(u'\n').toStdString();
    }
    Dictionary untrained = test::fixtureProperties("Method", "Bayesian");
    // A count of 0 has to drop the sentence altogether, not say that no training trials came
    // first. The bare word "training" is searched for, so any rewording of that sentence is
    // caught.
    untrained.setValue("NbTraining", "0");
    EXPECT_FALSE(controller->generateReportForEvent(test::eventNode("M", "Method", untrained, true))->contains("training"));
}

// An event that adds nothing gives nullopt, which differs from the "Missing description"
// paragraph: a caller can leave the event out instead of printing a gap.
TEST_F(ReportTemplates, EventsThatAddNothing)
{
    EXPECT_EQ(controller->generateReportForEvent(nullptr), std::nullopt);
    // The same Text fixture under the name "Event" is described in the template table above, so it
    // is the name "Instructions" that silences this one.
    EXPECT_EQ(controller->generateReportForEvent(node("Multimedia", "Text", "Instructions")), std::nullopt);
    // The category is a valid one; the missing properties alone stop the report, and unlike the
    // two cases above this is expected to leave a line in the log.
    const TreeNode::Ptr empty = test::eventNode("Empty", "Visual Stimulus", Dictionary(), false);
    EXPECT_EQ(controller->generateReportForEvent(empty), std::nullopt);
    EXPECT_TRUE(log.contains("Empty Properties!!!"));
}

// One tree is read under three scopes while the selection moves from a stimulus to the procedure
// above it and then to nothing. The scope decides how far around the selected node the report
// reaches.
TEST_F(ReportTemplates, ReportScopesFollowTheSelection)
{
    const TreeNode::Ptr tree = SimpleTreeNode::treeFromDictionary(test::experimentTreeEntry());
    const TreeNode::Ptr stimulus = test::findNode(tree, "Target grating");
    // The controller is handed no tree, only this selection. That the whole experiment is still
    // reported from a stimulus deep in the outline shows that it climbs to the root by itself.
    designer.selected = stimulus;

    const QString whole = controller->assembleReport(ReportController::WholeExperiment);
    const qsizetype header = whole.indexOf("<h1>Contrast detection</h1>");
    const qsizetype apparatus = whole.indexOf("<h3>Apparatus</h3>");
    const qsizetype method = whole.indexOf("<strong>Staircase.</strong>");
    const qsizetype target = whole.indexOf("<strong>Target grating</strong>");
    const qsizetype footer = whole.indexOf("This description was written by");
    // indexOf gives -1 for a text not found. A header at 0 or above followed by strictly growing
    // positions therefore proves both that the five parts are present and that they come in this
    // order.
    EXPECT_TRUE(header >= 0 && header < apparatus && apparatus < method && method < target && target < footer)
        << whole.toStdString();
    EXPECT_TRUE(whole.contains("the display Lab screen"));
    EXPECT_TRUE(whole.contains("a mean luminance of 50.5 cd/m&sup2;"));
    EXPECT_FALSE(whole.contains("Press a key")) << "the instructions are not described";

    // The stimulus is still selected, so its branch starts at the stimulus: the staircase above it
    // must not be drawn in.
    const QString branch = controller->assembleReport(ReportController::SelectedBranch);
    EXPECT_TRUE(branch.contains("<strong>Target grating</strong>"));
    EXPECT_FALSE(branch.contains("Staircase"));
    // From the procedure, the branch takes in the stimulus below it, while the single event leaves
    // it out. The pair of checks tells the two scopes apart, which a selected stimulus without
    // descendants could not do.
    designer.selected = test::findNode(tree, "2AFC");
    EXPECT_TRUE(controller->assembleReport(ReportController::SelectedBranch).contains("<strong>Target grating</strong>"));
    EXPECT_FALSE(controller->assembleReport(ReportController::SelectedEvent).contains("Target grating"));

    // Without a selection there is no way to a tree, so even the whole experiment comes out as an
    // empty text, with no header or footer around nothing.
    designer.selected = nullptr;
    EXPECT_EQ(controller->assembleReport(ReportController::WholeExperiment), "");
    EXPECT_EQ(controller->assembleReport(ReportController::SelectedEvent), "");
}

// A copied demo as the sheets leave it: numbers formatted by the sheets, the description a new
// experiment starts with, a title that is no longer the outline's name, and feedback sounds of
// which the sound folders hold only one.
TEST_F(ReportTemplates, ADemoLikeExperimentReadsAsPlainProse)
{
    auto environment = std::make_unique<test::FakeReportEnvironment>();
    // With "right" as the one sound found, its sentence is expected below, while those about
    // "wrong" and about the sound marking each interval must be absent: a sound that could not be
    // played is not described.
    environment->sounds = {QStringLiteral("right")};
    ReportController report(designer, std::move(environment));
    report.startReport(false, QuotedEquations);

    Dictionary experiment = test::experimentProperties();
    // Laid over the usual experiment. The pixel size expected below follows from these numbers:
    // 46.728695 degrees over 1920 pixels, times 3600, is 87.616 seconds of arc, written 87.6. The
    // widths and frequency are cut to two decimals, so 27.316296 reads 27.32.
    experiment.addEntries(Dictionary{
        {"ExpTitle", "Demo - Gabor detection, staircase"},
        {"ExpDescription", "Put here anything useful to you or to the end-users, like a description of the "
                           "experiment, its requirements, etc."},
        {"DisplayWidth", "1920"}, {"DisplayHeight", "1080"}, {"DisplayViewingDistance", "600.000000"},
        {"FOVWidthDeg", "46.728695"}, {"FOVHeightDeg", "27.316296"}, {"NyquistSF", "20.540000"},
        {"SndIndicator", "auditory"}});
    Dictionary tree = test::experimentTreeEntry();
    tree.setValue("Properties", experiment);
    // "Group" holds the name in the outline, which now ends in "copy" while ExpTitle does not. The
    // heading has to follow the outline.
    tree.setValue("Group", "Demo - Gabor detection, staircase copy");
    designer.selected = SimpleTreeNode::treeFromDictionary(tree);

    const QString html = report.assembleReport(ReportController::WholeExperiment);
    const char* const sentences[] = {
        "<h1>Demo - Gabor detection, staircase copy</h1>",
        "The subject viewed the display from 600 mm, at which it covered 46.73 &times; 27.32 degrees of visual "
        "angle; one pixel subtended 87.6 seconds of arc; the highest spatial frequency the display could show "
        "was 20.54 cycles per degree.",
        "starting at 50 and kept between 0 and 100.",
        "The threshold was the arithmetic mean of the",
        "with a contrast of 50 %",
        "The sound 'right' followed correct responses.",
        "A sound told the subject whether each response was correct.",
    };
    for (const char* sentence : sentences)
        EXPECT_TRUE(html.contains(QString::fromUtf8(sentence))) << sentence << "\n" << html.toStdString();
    // The old title is searched for with its closing tag, because without it the text would also
    // match the start of the new title. "Arithmetic" with a capital would be the stored name put
    // unchanged into a sentence, and "000" a number left as the sheets formatted it, like
    // 600.000000.
    const char* const absent[] = {
        "Put here anything", "Demo - Gabor detection, staircase</h1>", "The sound 'wrong'", "A sound marked each interval",
        "Arithmetic", "000", "$[", "Missing description",
    };
    for (const char* text : absent)
        EXPECT_FALSE(html.contains(QString::fromUtf8(text))) << text << "\n" << html.toStdString();
}

// Calls the number formatting directly, without a template, so a failure here points at the digits
// and not at the filling of placeholders.
TEST_F(ReportTemplates, NumbersAreWrittenWithTheirMeaningfulDigits)
{
    struct Case {
        const char* key;
        // Numbers reach the function both as text, as sheets store them, and as doubles, as
        // computed values are; the rows cover both.
        Value value;
        const char* text;
    };
    // The key decides as much as the value. "1.0" under ExpVersion and "2.50" under Name stay as
    // written because they are not quantities, while "12.50" under Contrast loses its zero.
    // PIXEL_ARCSEC keeps one decimal where FOVWidthDeg keeps two. The sum 0.1 + 0.2 is slightly
    // above 0.3 as a double and must not show it.
    const Case cases[] = {
        {"DisplayViewingDistance", "600.000000", "600"}, {"InitValue", "50.", "50"}, {"MinimumValue", "0.", "0"},
        {"Contrast", "12.50", "12.5"}, {"EnvelopSigma", ".5", "0.5"}, {"FixationXPos", "-0.0", "0"},
        {"Duration", "2", "2"}, {"FOVWidthDeg", "46.728695", "46.73"}, {"FOVHeightDeg", "30.000000", "30"},
        {"PIXEL_ARCSEC", 87.616303125, "87.6"}, {"Radius", 0.1 + 0.2, "0.3"},
        {"ExpVersion", "1.0", "1.0"}, {"Name", "2.50", "2.50"}, {"FixationColor", "1.0;1.0;1.0;1.0", "1.0;1.0;1.0;1.0"},
        {"ExpID", "AB12C", "AB12C"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(reportValueText(QString::fromLatin1(row.key), row.value), QString::fromUtf8(row.text)) << row.key;
}
