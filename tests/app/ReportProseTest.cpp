// The reports a user makes of what the application gives them read as prose: every demo it ships,
// and the experiments its new-experiment wizard builds for each of its choices, described whole
// with no empty slot, doubled word, undefined placeholder or variable name where a value belongs,
// and with no sentence the experiment contradicts: its intervals, its answers, its display and the
// parts of its calibration that were measured.

#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardBuilder.h"
#include "methods/trialmethods/BlockDesignMethod.h"
#include "data/reports/ReportController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "runner/experiment/Experiment.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/data/ReportContradictions.h"
#include "support/data/ReportFixtures.h"
#include "support/data/ReportProse.h"
#include "support/TestEnvironment.h"
#include "model/tree/SimpleTreeNode.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

using namespace tp;
using namespace tp::test;

namespace {

// Stands in for the application's services. Construction registers the object through
// setAppServices and destruction clears the registration whatever is registered by then, so two of
// these must not overlap in one process. The fixture holds one as a member, which gives each test
// its own registration for as long as the controller lives.
class Workstation : public AppServices {
public:
    Workstation() { setAppServices(this); }
    ~Workstation() override { setAppServices(nullptr); }
    QStringList getValidInputDevicesList() const override { return {"Keyboard", "Mouse"}; }
};

// Wires an AppController and a report designer to the same fake workstation, so that what a report
// says of the display can be compared with what a run would take. Tests get an experiment from the
// store, the wizard or a fixture, turn it into HTML with report(), and read that HTML back for
// faults of prose and for contradictions.
class ReportProse : public ::testing::Test {
protected:
    ReportProse()
    {
        // The demos come from the store this call fills; the tests read them later as the children
        // of its storage node.
        designer.loadExperimentsAtSetUp();
        // The name, the number 0 and the mode given here are the key under which contradictions()
        // and the measured-display test retrieve this calibration again. Change one and those
        // lookups, which dereference their result at once, no longer match.
        workstation.current = workstation.addCalibration("Lab", 0, kMode1024);
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
        reportDesigner.calibrations = &workstation;
        // Display settings go through the designer, so a report on an experiment that has not been
        // run describes the display its run would take. The lambda holds this; reportDesigner is
        // declared after designer and so is destroyed before it.
        reportDesigner.runDisplaySettings = [this](const Dictionary& properties) {
            return designer.displaySettingsAsRun(properties);
        };
    }

    // Each call gives a fresh controller with its own environment, so nothing that startReport
    // sets on one report carries over to the next. The controllers do share reportDesigner, and
    // with it the selected experiment and the calibrations.
    ReportController makeController()
    {
        // The environment supplies a small picture and three named sounds, so reports can be
        // assembled without drawing stimuli or reading sound files. It has to be filled before the
        // move below, which hands its ownership to the controller.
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
        // assembleReport is given a scope and no experiment: the selection names the one to
        // describe. It stays set after the call, so a later use of reportDesigner still sees this
        // experiment until another is selected.
        reportDesigner.selected = experiment;
        return controller.assembleReport(ReportController::WholeExperiment);
    }

    // The wizard's experiment for the choices, with the variable names its sheet proposes.
    TreeNode::Ptr wizardExperiment(const QString& method, const QString& procedure, const QString& stimulus,
                                   bool interleaving = false, bool conditional = false)
    {
        // The two parameter names, "level" and "condition", are the variable names a faulty report
        // would print where a value belongs, so they are kept the same for every combination of
        // method, procedure and stimulus.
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
        // The filler completes a node as the experiment's sheet would. The defaults are written
        // first and the device list after them, so the single default keyboard replaces whatever
        // device entry the defaults may bring.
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
        // A std::function and not an auto lambda, because the body calls visit by name to descend
        // the tree. Its captures are references to locals and parameters, which holds because it
        // is run within this call and not kept.
        std::function<void(const TreeNode::Ptr&)> visit = [&](const TreeNode::Ptr& node) {
            const SimpleNodeData* data = simpleNodeData(node);
            if (data->kind() == QLatin1String("Method")) {
                // The method's paragraph is generated alone, by a controller of its own, so that a
                // sentence found there belongs to this method and not to another part of the whole
                // report.
                ReportController controller = makeController();
                controller.startReport(false, ReportController::itemTag(QStringLiteral("equationFormat"), 1));
                // The name is a field of the node and not one of its properties, yet the check
                // wants both in one dictionary. It is added to a deep copy, so that checking an
                // experiment does not change it for the reports made later.
                Dictionary method = data->properties().deepMutableCopy();
                method.setValue("Name", data->name());
                Dictionary procedure;
                // Takes the first child procedure that has properties: once procedure is filled,
                // the isEmpty test turns the later ones away. A method without such a child is
                // checked against an empty dictionary.
                for (const TreeNode::Ptr& child : node->children())
                    if (simpleNodeData(child)->kind() == QLatin1String("Procedure") && procedure.isEmpty())
                        procedure = simpleNodeData(child)->properties();
                // An event for which no text is generated is read as an empty string, so the check
                // still runs and can complain of what is missing instead of the test stopping on
                // an empty optional.
                found << methodContradictions(controller.generateReportForEvent(node).value_or(QString()), method, procedure);
            }
            // The four kinds of node that put something on the screen by themselves. Compositions
            // are not in the list, but the stimuli they hold are reached as the visit descends. A
            // node named "Instructions" is left out below, so an experiment with no other stimulus
            // needs no Stimuli heading.
            const bool shown = data->kind() == QLatin1String("Visual Stimulus") || data->kind() == QLatin1String("Multimedia")
                               || data->kind() == QLatin1String("Multi-Elements") || data->kind() == QLatin1String("Misc Stimulus");
            if (shown && data->name() != QLatin1String("Instructions") && !html.contains("<h3>Stimuli</h3>"))
                found << QStringLiteral("'%1' is described without a Stimuli heading").arg(data->name());
            // The onset sentence is asked for when the parent is composed as a Timeline and the
            // node carries both onset properties; in other compositions a leftover onset is
            // ignored. The parent is tested before use, since the visit may start at the root of a
            // tree. The number is matched as the text stored: an onset of "0.2" needs "On its
            // timeline it began 0.2 s", and "0.20" would not match it.
            const SimpleNodeData* parent = simpleNodeData(node->nodeParent());
            if (parent && data->properties().contains("Onset") && data->properties().contains("OnsetMode")
                && parent->properties().stringValue("ComposeName") == QLatin1String("Timeline")
                && !html.contains(QStringLiteral("On its timeline it began %1 s").arg(data->properties().stringValue("Onset"))))
                found << QStringLiteral("the onset of '%1' on its timeline is not given").arg(data->name());
            // Procedures are read like methods, from a paragraph generated for them alone and
            // against a deep copy that carries the node's name.
            if (data->kind() == QLatin1String("Procedure")) {
                ReportController controller = makeController();
                controller.startReport(false, ReportController::itemTag(QStringLiteral("equationFormat"), 1));
                Dictionary procedure = data->properties().deepMutableCopy();
                procedure.setValue("Name", data->name());
                found << procedureContradictions(controller.generateReportForEvent(node).value_or(QString()), procedure);
            }
            // Children come after their parent, so the contradictions are listed in the order of
            // the tree, which makes a failure message easy to follow beside the report.
            for (const TreeNode::Ptr& child : node->children())
                visit(child);
        };
        visit(experiment);
        // What the apparatus paragraph must agree with: the 1024 by 768 mode and the calibration
        // named "Lab", fetched anew at each call so that changes a test makes to it are taken into
        // account. The dereference relies on the constructor having added that calibration.
        DisplayTruth display{1024, 768, 60, QStringLiteral("570"), QStringLiteral("Lab"),
                             *workstation.RetrieveCalibration(QStringLiteral("Lab"), 0, kMode1024)};
        // The apparatus is described once for the whole experiment, so it is checked after the
        // visit and not at each node.
        found << apparatusContradictions(html, display);
        return found;
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The temporary home, the log capture and the services are in place before the
    // AppController exists and outlast it, and dialogs must come before designer, which is
    // constructed from it.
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
    // Guards the loop below: with an empty store it would run zero times and the test would pass
    // without having read a report.
    ASSERT_GE(demos.size(), 7u);
    for (const TreeNode::Ptr& demo : demos) {
        const QString name = simpleNodeData(demo)->name();
        const QString html = report(demo);
        // The file name is made from what follows the first hyphen of the demo's name, with spaces
        // turned to hyphens and commas and slashes dropped: "Demo - Motion direction, random dots"
        // is kept as "report-Motion-direction-random-dots". A slash left in would read as a
        // folder.
        keepReport(html, QStringLiteral("report-") + name.section(u'-', 1).simplified().replace(u' ', u'-').remove(u',').remove(u'/'));
        EXPECT_TRUE(html.contains("<h3>Design and procedure</h3>")) << name.toStdString();
        // EXPECT and not ASSERT, so one faulty demo does not hide the faults of the next. The
        // second call, in the message, is evaluated when the check fails and costs nothing
        // otherwise.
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
    // A date on the geometry part alone marks the size as measured and leaves the luminance
    // response and the primaries unmeasured, which is the mix the expected sentence describes. The
    // write relies on Dictionary values sharing their contents: it must reach the calibration held
    // by the workstation through the local lab. The date itself changes from run to run and so is
    // not part of the expected text.
    lab.dictionaryValue("GeometryCalibration").setValue("Date", QDateTime::currentDateTimeUtc());
    for (const TreeNode::Ptr& demo : designer.experimentsStore().storageNode()->children()) {
        const QString html = report(demo);
        EXPECT_TRUE(html.contains("The display was calibrated with the calibration 'Lab': its size was measured. Its "
                                  "luminance response and its primaries were not measured."))
            << html.toStdString();
        EXPECT_TRUE(contradictions(demo, html).isEmpty()) << contradictions(demo, html).join(u'\n').toStdString();
        // The display settings are worked out for the report as for a run, but must stay out of
        // the experiment's own properties. A DisplayWidth found here would mean that describing a
        // demo had altered it.
        EXPECT_FALSE(simpleNodeData(demo)->properties().contains("DisplayWidth")) << "the report stores nothing";
    }
}

// The screen's size as the preferences hold it (typed, or reported by the display) gives the field
// of view a demo's report states, as its run takes it, not the square the calibration started with,
// which was made from the width alone (260 x 195 mm here).
TEST_F(ReportProse, TheFieldOfViewFollowsTheScreenSizeOfThePreferences)
{
    // The expected angles follow from these sizes in mm, as twice the arctangent of half the size
    // over the distance: 2 atan(173.5 / 600) = 32.26 degrees across and 2 atan(95 / 600) = 17.99
    // degrees down. A change to a size or to the distance needs both numbers worked out again.
    workstation.screen = QSizeF(347.0, 190.0);
    workstation.distance = 600.0f;
    const TreeNode::Ptr demo = designer.experimentsStore().storageNode()->children().front();
    EXPECT_TRUE(report(demo).contains("at which it covered 32.26 &times; 17.99 degrees")) << report(demo).toStdString();
}

// Covers the wizard without building every possible combination, which would multiply methods,
// procedures and stimuli. Each menu is varied while the rest is held fixed, and the two options,
// interleaving and conditional, get one case each.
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
    // Every method is paired with every procedure, since their paragraphs depend on each other: a
    // method's sentences are checked against the procedure under it. The stimulus stays a Grating
    // throughout.
    for (const QString& method : wizardMethodTitles())
        for (const QString& procedure : wizardProcedureTitles())
            choices.append({method, procedure, QStringLiteral("Grating")});
    // Every stimulus on offer is taken once, under a single method and procedure. The titles come
    // from the wizard's own menus, so an item added there is tested without a change here.
    for (const WizardStimulusMenu& menu : wizardStimulusMenus(true))
        for (const QString& stimulus : menu.items)
            choices.append({QStringLiteral("Staircase"), QStringLiteral("Yes/No"), stimulus});
    choices.append({QStringLiteral("Constant Stimuli"), QStringLiteral("n-Forced Choice"), QStringLiteral("Shape"), true});
    choices.append({QStringLiteral("Bayesian"), QStringLiteral("Discrimination"), QStringLiteral("Checkerboard"), false, true});

    for (const Choice& choice : choices) {
        // The title serves the failure messages and the file name. For the file, spaces are
        // removed and slashes become hyphens, including the one inside a procedure's title:
        // "Staircase / Yes/No / Grating" is kept as "report-wizard-Staircase-Yes-No-Grating".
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

namespace {

// The prose of a report as one text, tags and line breaks gone.
QString proseOf(const QString& html)
{
    // Lines are joined with a single space, so an expected text may run over several sentences or
    // from one line of the report into the next, as "It was shown for 0.5 s. On its timeline it
    // began 0 s" does.
    return reportProseLines(html).join(u' ');
}

// Callers count on an entry of more replacing one of the same name: the duration given to shape()
// has to win over the one its fixture brings. They pass a newly made dictionary as the first
// argument, so no shared fixture is altered by the addition.
Dictionary withEntries(Dictionary properties, const Dictionary& more)
{
    properties.addEntries(more);
    return properties;
}

// A shape of the fixture shown for its own duration, at an onset on its timeline when one is given.
Dictionary shape(const char* name, const char* duration, const Dictionary& onset = {})
{
    // Without an onset the stimulus gets neither Onset nor OnsetMode, which is how the static and
    // dynamic compositions below use it.
    return eventEntry(QLatin1String(name), "Visual Stimulus",
                      withEntries(fixtureProperties("Visual Stimulus", "Basic"),
                                  withEntries(Dictionary{{"Duration", duration}}, onset)),
                      {}, false);
}

Dictionary onset(const char* seconds, const char* mode = "0", const char* linked = nullptr)
{
    Dictionary entries{{"Onset", seconds}, {"OnsetMode", mode}};
    if (linked)
        entries.setValue("SOAEvent", QString::fromLatin1(linked));
    return entries;
}

// The duration is the composition's own. On a timeline the rows set it to differ from the time the
// last stimulus ends, so that the report shows which of the two it states; a static or dynamic
// composition does last that long.
Dictionary composition(const char* compose, const char* duration, const Array& children)
{
    return eventEntry(QStringLiteral("Composed"), "Composed Stimuli",
                      withEntries(fixtureProperties("Composed Stimuli", compose), Dictionary{{"Duration", duration}}),
                      children);
}

// A multi-element interval of one element set, "element", shown for duration.
Dictionary elements(const char* kind, const char* duration, const Dictionary& row)
{
    // The row's StimulusName must equal the name of the child made below, as it is what ties the
    // element set to its stimulus. The child's own 0.5 s is set apart from the field's duration on
    // purpose: a report that says 0.5 s has read the wrong one.
    const Dictionary properties{{"MEName", kind}, {"Duration", duration},
                                {"ElementList", Array{withEntries(Dictionary{{"StimulusName", "element"}}, row)}}};
    return eventEntry(QStringLiteral("Field"), "Multi-Elements", properties, {shape("element", "0.5")});
}

// A small experiment whose constant stimuli's yes/no shows the stimulus.
TreeNode::Ptr fixtureExperiment(const Dictionary& stimulus)
{
    // The tree is built from the inside out, each entry taking its children ready made: the
    // stimulus in the procedure, the procedure in the method, the method in the experiment.
    const Dictionary procedure = eventEntry("Yes/No", "Procedure", fixtureProperties("Procedure", "Yes/No"), {stimulus});
    const Dictionary method = eventEntry("Levels", "Method", fixtureProperties("Method", "Constant Stimuli"), {procedure});
    return SimpleTreeNode::treeFromDictionary(eventEntry("Fixture", "Experiment", experimentProperties(), {method}));
}

}  // namespace

// Each sentence of duration, count and condition says what the run does: a timeline lasts until its
// last stimulus ends, an element of a field or of a static composition is shown as long as it, the
// stimuli of a dynamic sequence are told no duration of their own (it draws them in turns), a
// random-dot set gives its dots, speed and coherence from the row the run reads, a plate's
// conditions name their colours' coordinates, a setting is told in words, and a yes/no's scoring
// and floor say what the method counts.
TEST_F(ReportProse, EverySentenceOfTimeCountAndConditionIsTheRuns)
{
    // One case of the table. The experiment is a function and not a node, so each is built when
    // its turn comes. Every text in expected must occur in the prose and none of those in
    // forbidden may; the forbidden ones are mostly what a report would say if it read the wrong
    // property.
    struct Row {
        const char* what;
        std::function<TreeNode::Ptr()> experiment;
        QStringList expected;
        QStringList forbidden;
    };
    // Finds a demo by its exact name. An unknown name gives a null pointer, which the assertion in
    // the loop turns into a failure naming the row.
    const auto demo = [this](const char* name) {
        return [this, name] {
            for (const TreeNode::Ptr& each : designer.experimentsStore().storageNode()->children())
                if (simpleNodeData(each)->name() == QLatin1String(name))
                    return each;
            return TreeNode::Ptr();
        };
    };
    const auto wizard = [this](const char* method, const char* procedure, const char* stimulus) {
        return [=, this] { return wizardExperiment(method, procedure, stimulus); };
    };
    // The dictionary is captured by value, since the one passed in is a temporary that is gone by
    // the time the row is run.
    const auto fixture = [](const Dictionary& stimulus) { return [=] { return fixtureExperiment(stimulus); }; };
    // Raw settings and the phrasings that carried them, such as "Random order" or "of the type '".
    // Several rows forbid the whole list, as a setting must be told in words and not copied from
    // its menu.
    const QStringList settingWords{"spacing)", "Random order", "Preorder order", "of the type '", "drawn as '"};
    const Row rows[] = {
        {"a timeline of two stimuli of 0.5 s from its start, its own duration 1 s",
         fixture(composition("Timeline", "1", {shape("A", "0.5", onset("0")), shape("B", "0.5", onset("0"))})),
         {"a timeline of the stimuli described below, lasting 0.5 s.", "It was shown for 0.5 s.",
          "On its timeline it began 0 s after the timeline's start."},
         {"lasting 1 s"}},
        {"a timeline of linked onsets ends with its last stimulus",
         fixture(composition("Timeline", "1", {shape("A", "0.5", onset("0.2")), shape("B", "0.3", onset("0.1", "0", "A")),
                                               shape("C", "0.2", onset("0.05", "1", "B"))})),
         {"lasting 0.85 s."},
         {"lasting 1 s"}},
        {"a timeline whose stimulus lasts a variable's time",
         fixture(composition("Timeline", "1", {shape("A", "[D]", onset("0")), shape("B", "0.5", onset("0"))})),
         {"a timeline of the stimuli described below, lasting until its last stimulus ended."},
         {"lasting 1 s"}},
        {"the wizard's timeline, its stimuli of 0.5 s as their sheet writes them",
         [this] {
             // The wizard's own timeline, with its durations written by hand: 1 s for the timeline
             // and 0.5 s for every stimulus on it. As they begin at 0 s, the last one ends at 0.5
             // s, and that is the length the report must give.
             const TreeNode::Ptr experiment = wizardExperiment("Staircase", "Yes/No", "Timeline");
             const TreeNode::Ptr timeline = findNode(experiment, "Timeline");
             simpleNodeData(timeline)->properties().setValue("Duration", "1");
             for (const TreeNode::Ptr& child : timeline->children())
                 simpleNodeData(child)->properties().setValue("Duration", "0.5");
             return experiment;
         },
         {"lasting 0.5 s.", "It was shown for 0.5 s. On its timeline it began 0 s after the timeline's start."},
         {"lasting 1 s"}},
        {"a stimulus without a duration is shown for a second",
         fixture(eventEntry("A", "Visual Stimulus", [] {
             // The fixture's duration is removed, not emptied, so that the report has to fall back
             // on the second a stimulus lasts by default.
             Dictionary properties = fixtureProperties("Visual Stimulus", "Basic");
             properties.remove("Duration");
             return properties;
         }(), {}, false)),
         {"It was shown for 1 s."}, {}},
        {"a static composition shows its stimuli as long as itself",
         fixture(composition("Static", "1", {shape("A", "0.3")})), {"It was shown for 1 s."}, {"shown for 0.3 s"}},
        {"a dynamic sequence draws its stimuli in turns, their own durations unread",
         fixture(composition("Dynamic", "1", {shape("A", "0.3"), shape("B", "0.3")})),
         {"a dynamic sequence of the stimuli described below, fused, in the order listed, repeated until its end, "
          "lasting 1 s."},
         {"It was shown for", "for 0.3 s"}},
        {"a multi-element field shows its element as long as itself",
         fixture(elements("MEF", "1", Dictionary{{"NbElements", "20"}, {"PercentElements", "100"}})),
         {"a multi-element field made of 1 element set (element), shown for 1 s.", "It was shown for 1 s.",
          "In its multi-element field, 20 elements were of this stimulus"},
         {"shown for 0.5 s"}},
        {"a sampled shape shows its element as long as itself",
         fixture(elements("SSS", "1", Dictionary{{"NbElements", "12"}})),
         {"a shape sampled by elements made of 1 element set (element), shown for 1 s.", "It was shown for 1 s.",
          "In its sampled shape, 12 elements were of this stimulus"},
         {"shown for 0.5 s"}},
        {"the wizard's field", wizard("Staircase", "Yes/No", "MEF"), {"It was shown for 1 s."}, {"shown for 0.5 s"}},
        {"the dots demo's set, from the row its run reads", demo("Demo - Motion direction, random dots"),
         {"150 dots of this stimulus moved at 5 deg/s, a share of them given by the expression abs(Coherence) (in %) "
          "coherently in a direction given by the expression 90 - 90*sign(Coherence) (in deg), each living throughout."},
         {"The coherence varied as"}},
        {"the plates' conditions are colours", demo("Demo - Colour plates"),
         {"'Protan' (4 trials): the figure's colour at CIE xy (0.362, 0.3205) and the ground's colour at CIE xy "
          "(0.2634, 0.3377).",
          "Its figure and its ground were drawn at the same luminance, 40 %, each in the colour its condition set.",
          "The trials followed a design of 2 conditions, the condition of each trial drawn at random among those with "
          "trials left and the trials of a condition in random order."},
         QStringList{"FigureX", "GroundY", "light one", "dark one", "condition blocks"} + settingWords},
        {"a plate of two set colours at two luminances",
         fixture(eventEntry(QStringLiteral("Plate"), "Visual Stimulus",
                            withEntries(fixtureProperties("Visual Stimulus", "Ishihara"),
                                        Dictionary{{"ContrastLuminanceType", "Light Luminance"},
                                                   {"LightLuminance", "40"},
                                                   {"LightLuminanceColorSpace",
                                                    Dictionary{{"Name", "xyY"}, {"Val1", "0.36"}, {"Val2", "0.32"}, {"Val3", "0.4"}}},
                                                   {"DarkLuminance", "30"},
                                                   {"DarkLuminanceColorSpace",
                                                    Dictionary{{"Name", "xyY"}, {"Val1", "0.26"}, {"Val2", "0.34"}, {"Val3", "0.4"}}}}),
                            {}, false)),
         {"Its figure was drawn in CIE xy (0.36, 0.32) at a luminance of 40 %, and its ground in CIE xy (0.26, 0.34) at "
          "a luminance of 30 %."},
         {"light one", "0.4"}},
        {"a plate whose colours are not given",
         fixture(eventEntry(QStringLiteral("Plate"), "Visual Stimulus",
                            withEntries(fixtureProperties("Visual Stimulus", "Ishihara"),
                                        Dictionary{{"ContrastLuminanceType", "Dark Luminance"},
                                                   {"LightLuminance", "40"},
                                                   {"DarkLuminance", "40"}}),
                            {}, false)),
         {"Its figure and its ground were drawn at the same luminance, 40 %."},
         {"light one", "()"}},
        {"the constant stimuli's yes/no names what a hit is once", wizard("Constant Stimuli", "Yes/No", "Grating"),
         {"was fitted to the proportions of hits (yes answers where a yes was correct; floor"},
         {") (", "% hits (yes answers"}},
        {"a text tells what it shows",
         fixture(eventEntry(QStringLiteral("Cue"), "Multimedia",
                            withEntries(fixtureProperties("Multimedia", "Text"),
                                        Dictionary{{"Duration", "1"},
                                                   {"TextList", Array{Dictionary{{"textName", "Press [1] for <yes>"}}}}}),
                            {}, false)),
         {"Cue was a text, \u201CPress [1] for <yes>\u201D, shown for 1 s."},
         {"was a text shown"}},
        {"the constant stimuli's levels", demo("Demo - Orientation discrimination, constant stimuli"),
         {", equally spaced,"}, settingWords},
        {"the Bayesian grid", demo("Demo - Gabor detection, Bayesian"), {"each equally spaced."}, settingWords},
        {"the wizard's dot is filled", wizard("Staircase", "Yes/No", "RDK"), {", filled."}, settingWords},
        {"the Bayesian yes/no counts hits", wizard("Bayesian", "Yes/No", "Grating"),
         {"with a floor of 50 %", "the level giving 75 % hits (yes answers where a yes was correct).",
          "Only hits counted as successes: a trial where a yes was not correct counted as a failure whatever the "
          "answer."},
         {"guess rate"}},
    };
    for (const Row& row : rows) {
        const TreeNode::Ptr experiment = row.experiment();
        // Stops the test here because the report below needs a node; the other checks are
        // expectations, so one run lists every sentence that is wrong in every row.
        ASSERT_TRUE(experiment) << row.what;
        const QString html = report(experiment);
        const QString prose = proseOf(html);
        for (const QString& sentence : row.expected)
            EXPECT_TRUE(prose.contains(sentence)) << row.what << ": lacks " << sentence.toStdString() << "\n"
                                                  << prose.toStdString();
        for (const QString& wrong : row.forbidden)
            EXPECT_FALSE(prose.contains(wrong)) << row.what << ": reads " << wrong.toStdString() << "\n"
                                                << prose.toStdString();
        EXPECT_TRUE(reportProseFaults(html).isEmpty()) << row.what << "\n" << reportProseFaults(html).join(u'\n').toStdString();
    }
}

// What the plates' report says of the order of its conditions is what their run does, read from the
// run's own trial list: blocks for the orders that keep a condition's trials together, a mix for the
// others. Drawn at random ("Random"), a run of two conditions of four trials comes out in two blocks
// one time in eight; its report tells the draw, never blocks.
TEST_F(ReportProse, ThePlatesReportTellsTheConditionOrderItsRunTakes)
{
    TreeNode::Ptr experiment;
    for (const TreeNode::Ptr& each : designer.experimentsStore().storageNode()->children())
        if (simpleNodeData(each)->name() == QLatin1String("Demo - Colour plates"))
            experiment = each;
    ASSERT_TRUE(experiment);
    // The properties are taken without a copy, on purpose: the condition order set in the loop
    // below has to reach both the experiment that is reported and the design from which the trial
    // list is drawn. With a deep copy the report would keep describing the demo's original order.
    Dictionary design = simpleNodeData(findNode(experiment, "Plates"))->properties();
    // Changes of condition from trial to trial in the run's list: 1 for two blocks.
    const auto changesOfCondition = [&design] {
        // Each call builds a new run and a new method, so a trial list is drawn afresh from the
        // current seed. The run is declared before the method that is created with its address,
        // and therefore outlives it.
        Experiment run;
        EventCreation creation{design, "Method", "Plates", std::nullopt, &run, nullptr, std::nullopt};
        const std::unique_ptr<BlockDesignMethod> method = BlockDesignMethod::createEvent(creation);
        int changes = 0;
        QString last;
        for (const Value& trial : method->getTrialsList()) {
            const QString condition = trial.toDictionary().stringValue("ConditionName");
            // The first trial has no predecessor and is not counted. With eight trials of two
            // conditions, A A A A B B B B gives 1 change and A B A B A B A B gives 7, the most
            // there can be.
            changes += !last.isEmpty() && condition != last;
            last = condition;
        }
        return changes;
    };
    // For each condition order, the words its report must hold and the exact set of change counts
    // its runs may show. The orders that keep a condition's trials together allow 1 and nothing
    // else.
    const struct {
        const char* order;
        const char* said;
        std::set<int> changes;  // over the runs
    } cases[] = {
        {"Preorder", "a design of 2 condition blocks, the conditions taken in the order listed", {1}},
        {"RandomOnce", "a design of 2 condition blocks, the conditions taken in one random order", {1}},
        {"RandomEach", "a design of 2 condition blocks, the conditions taken in a new random order", {1}},
        {"Interleaved", "a design of 2 conditions, the conditions interleaved, a trial of each in turn", {7}},
        {"Random", "a design of 2 conditions, the condition of each trial drawn at random among those with trials left",
         {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        design.setValue("ConditionOrder", c.order);
        const QString prose = proseOf(report(experiment));
        EXPECT_TRUE(prose.contains(QLatin1String(c.said))) << prose.toStdString();
        // The set is sorted, so rbegin is its largest count. It equals 1 when blocks are the sole
        // outcome, and then the prose must speak of condition blocks. "Random" can also give 1,
        // but its largest is 7, so its report must not mention them.
        EXPECT_EQ(prose.contains("condition blocks"), *c.changes.rbegin() == 1) << prose.toStdString();
        std::set<int> changes;
        // Fixed seeds make the outcome repeatable. There are 200 because "Random" has to show each
        // count from 1 to 7: with the two conditions equally likely at each draw, perfect
        // alternation, the rarest, comes up 2 times in 128, or about 3 times in 200 runs.
        for (unsigned seed = 1; seed <= 200; ++seed) {
            srandom(seed);
            changes.insert(changesOfCondition());
        }
        // Equality works both ways: a count outside the set fails the test, and so does a listed
        // count that no seed produced.
        EXPECT_EQ(changes, c.changes);
    }
}

// The checker itself: each kind of fault a user met in a report is found, and sound prose passes.
TEST(ReportProseFaults, FindTheFaultsUsersMet)
{
    // One fragment of a report for each kind of fault: an empty slot, a variable name where a
    // value belongs, a placeholder left in, a plural after 1, a list with stray commas, a setting
    // copied as it is stored, a range of zero. A new rule in the checker needs its own fragment
    // here.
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
        "<p>A Weibull function was fitted to the proportions of hits (yes answers where a yes was correct) (floor 50 "
        "%, lapse rate 2 %); the threshold was the level giving 75 % hits (yes answers where a yes was correct).</p>",
    };
    // Asks that something be found, not which fault it was. A fragment with two faults would go on
    // passing after the rule for one of them had stopped working, so it is best to keep one fault
    // in each.
    for (const char* html : faulty)
        EXPECT_FALSE(reportProseFaults(QString::fromUtf8(html)).isEmpty()) << html;
    // The counterpart of the faulty list, with close neighbours of its entries: a variable's name
    // is accepted where the text introduces it as a variable, and "2 consecutive" where "1
    // consecutive" is refused. Comparing with an empty list, instead of asking whether the result
    // is empty, prints the faults wrongly found.
    EXPECT_EQ(reportProseFaults("<h1>Demo</h1><p>The stimulus level (the variable <em>Contrast</em>) went down after "
                                "2 consecutive correct responses and up after each wrong response, starting at 20. "
                                "The background was gray, with a mean luminance of 50.5 cd/m&sup2;.</p>"),
              QStringList());
}
