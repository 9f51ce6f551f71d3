// Opening a stimulus sheet must feel immediate (well under 100 ms): the framework fills the sheet
// (the editor's defaults and controls, the stimulus-control palette), the editor draws its first
// preview, the sheet's window shows, and the palette opens from the disclosure button.
#include "app/designer/AppController.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/SheetEditors.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlPalette.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/sheets/stimulus/StimulusSheetWidget.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/store/ExperimentsStore.h"
#include "editors/stimuli/GratingStimulus.h"
#include "GuiApplication.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QToolButton>

#include <cstdlib>

namespace {

using namespace tp;

// Holds a designer whose tree starts with one experiment and its single event of the given kind,
// with the sheets' windows built on a shown page. The member order matters: the temporary home
// exists before the designer loads anything, and the dialogs and the designer outlive the page,
// which is destroyed before them.
struct StimulusSheetFixture {
    StimulusSheetFixture(const char* kind, const char* subKindKey, const char* subKind)
    {
        designer.loadExperimentsAtSetUp();
        const auto set = SimpleTreeNode::treeFromDictionary(
            test::setOf({test::experimentEntry("Study", "00001", {test::leafEntry("Event", kind)})}));
        // The list is copied out before the set is emptied, so the nodes stay alive and have left
        // their old parent when the designer's tree takes them in.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // Insertion at 0 puts the study first whatever the set-up loaded, so the path 0, 0 leads
        // to its event.
        event = designer.treeData()->childAtIndex(0)->childAtIndex(0);
        Dictionary properties = simpleNodeData(event)->properties();
        properties.setValue(QString::fromLatin1(subKindKey), QString::fromLatin1(subKind));
        properties.setValue("RenderMode", "Add");
        properties.setValue("Termination", "Duration");
        // The selection is asked for anew at each call and captures this, so the fixture must stay
        // at one address while the designer lives.
        designer.propertySheets().setSelection([this] { return TreeNode::List{event}; });
        page.resize(900, 700);
        page.show();
        windows = new StimulusSheetWindows(designer, page);
    }

    // Opens the sheet, draws the editor's preview, shows the palette, then cancels.
    void openOnce(StimulusSheetWidget* sheet, const QString& tab)
    {
        designer.propertySheets().openPropertiesSheet();
        // Only the "Advanced" tab has its preview drawn by a direct call; for "Image" the
        // condition is false and the step is skipped.
        if (auto* grating = sheet->findChild<GratingStimulus*>(); grating && tab == QLatin1String("Advanced"))
            grating->updateStimulusPreview(nullptr);
        // Handles the events that the opening has queued, so that their cost falls inside the
        // timed iteration and before the palette's click.
        QCoreApplication::processEvents();
        sheet->disclosureButton(tab)->click();
        QCoreApplication::processEvents();
        // Cancelling ends each round, so the next one opens the sheet again; the events that
        // follow from it are timed too.
        designer.propertySheets().theSheetCancel();
        QCoreApplication::processEvents();
    }

    test::TemporaryHome home;
    test::ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
    QWidget page;
    StimulusSheetWindows* windows = nullptr;
    TreeNode::Ptr event;
};

// Must run before the application is made, since Qt chooses its platform plugin at that point. The
// last argument, 0, keeps a platform already set in the environment, so a run on a real display
// remains possible.
void offscreen()
{
    if (!QCoreApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

}  // namespace

// The application is made before the fixture because widgets need one, and it is destroyed after
// it. "Advanced" serves both as the event's VisualName and as the tab whose disclosure button is
// clicked.
static void BM_OpenGratingSheetWithPalette(benchmark::State& state)
{
    offscreen();
    const auto application = bench::makeGuiApplication();
    StimulusSheetFixture fixture("Visual Stimulus", "VisualName", "Advanced");
    for (auto _ : state)
        fixture.openOnce(fixture.windows->visualSheet(), QStringLiteral("Advanced"));
}
BENCHMARK(BM_OpenGratingSheetWithPalette)->Unit(benchmark::kMillisecond);

static void BM_OpenMultimediaSheetWithPalette(benchmark::State& state)
{
    offscreen();
    const auto application = bench::makeGuiApplication();
    StimulusSheetFixture fixture("Multimedia", "MultimediaName", "Image");
    for (auto _ : state)
        fixture.openOnce(fixture.windows->multimediaSheet(), QStringLiteral("Image"));
}
BENCHMARK(BM_OpenMultimediaSheetWithPalette)->Unit(benchmark::kMillisecond);
