/*
 * Runs one event through a throwaway runner and turns captured frames into files.
 * runEventPreview() takes the selected node from the property sheets, has previewExperiment() wrap
 * a copy of it, runs that and passes the frames to writeMovie() if a file is named. The saving
 * half works on other frames, those of the runner that RunHandOff keeps, and reaches the same
 * writeMovie() through the save panel's end handler. Its methods fetch these frames anew at each
 * step, since a dialog lies between the steps.
 */
#include "app/run/EventPreview_p.h"

#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerLog.h"
#include "app/outline/NodeArchive_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/run/RunHost_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/structure/ExperimentVariables.h"
#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/tree/ParentExperimentNode.h"
#include "model/values/PropertyListIO.h"
#include "presentation/media/MoviePreview.h"
#include "runner/experiment/Experiment.h"
#include "widgets/forms/SheetForm.h"

#include <QApplication>
#include <QBuffer>
#include <QUrl>
#include <QWidget>

namespace tp {

namespace {

// The quality a movie is written at when the caller chose none: the writer's lossless end.
constexpr long kDefaultQuality = 1024;
// A movie of captured frames is always written at this rate, the frames' own.
constexpr int kCapturedFrameRate = 60;

const QString keyPreviewSession = QStringLiteral("Session");
const QString keyDevices = QStringLiteral("Devices");

// The node's own data alone, its properties an independent copy.
std::shared_ptr<SimpleTreeNode> copyWithoutChildren(const SimpleNodeData& data)
{
    auto copy = SimpleTreeNode::create(
        SimpleNodeData::groupDataWithName(data.name(), data.kind(), data.isProtected(), data.isValid()));
    // The preview completes settings and drops keys on its experiment; with shared properties
    // those edits would reach the stored experiment.
    copy->simpleData()->setProperties(data.properties().deepMutableCopy());
    return copy;
}

std::shared_ptr<SimpleTreeNode> newPreviewExperiment(RunHost& designer)
{
    auto experiment = SimpleTreeNode::create(
        SimpleNodeData::groupDataWithName(QStringLiteral("Preview"), QStringLiteral("Experiment"), false, -1));
    // The properties must exist before the sheet writes its defaults into them; without a sheet
    // they stay empty.
    experiment->simpleData()->setProperties(Dictionary());
    // The experiment sheet loaded from the empty node and written back gives its defaults.
    if (ExperimentSheet* sheet = designer.experimentSheet())
        sheet->writeSheetDefaults(experiment);
    return experiment;
}

// The designer log is heard again and the edited node's display described again on every way out
// of a preview.
class PreviewScope {
public:
    explicit PreviewScope(RunHost& designer) : designer(designer) {}
    // Runs after the return value is made, on early returns as well. On the normal way out the log
    // is already audible again, and setting it twice does no harm.
    ~PreviewScope()
    {
        designer.designerLog().setAllowLogMessages(true);
        designer.propertySheets().initPsychDisplay();
    }
    PreviewScope(const PreviewScope&) = delete;
    PreviewScope& operator=(const PreviewScope&) = delete;

private:
    RunHost& designer;
};

// An empty array means that the encoding failed; saveFramePanelDidEnd() tests for it before it
// writes anything.
QByteArray tiffOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "TIFF"))
        return {};
    return bytes;
}

}  // namespace

// The kind alone decides for the first two; composed stimuli also need a fitting sub-kind. A
// "Composed Stimuli" node with the ComposeName "Static" gives true, one without a listed name
// gives false, and so does a null node.
bool hasEventPreview(const SimpleNodeData* data)
{
    if (!data)
        return false;
    const QString kind = data->kind();
    if (kind == QLatin1String("Visual Stimulus") || kind == QLatin1String("Multi-Elements"))
        return true;
    if (kind != QLatin1String("Composed Stimuli"))
        return false;
    static const QStringList previewed{QStringLiteral("Dynamic"), QStringLiteral("Static"),
                                       QStringLiteral("Timeline")};
    return previewed.contains(data->properties().stringValue(QStringLiteral("ComposeName")));
}

TreeNode::Ptr previewExperiment(RunHost& designer, const TreeNode::Ptr& event)
{
    // One event goes in, so exactly one copy must come out; otherwise the null result makes
    // runEventPreview() stop before a runner is made.
    const std::optional<TreeNode::List> copies = outline::deepCopy({event});
    if (!copies || copies->size() != 1)
        return {};
    std::shared_ptr<SimpleTreeNode> experiment;
    if (const SimpleNodeData* parent = simpleNodeData(findParentExperimentNode(event)))
        experiment = copyWithoutChildren(*parent);
    else
        experiment = newPreviewExperiment(designer);
    experiment->insertChild(copies->front(), 0);

    SimpleNodeData* data = experiment->simpleData();
    Dictionary properties = data->properties();
    // Incomplete display settings do not stop a preview: the problem goes to the application log
    // and the run is still tried.
    if (ExperimentSheet* sheet = designer.experimentSheet())
        if (const std::optional<QString> problem = sheet->completeExperimentSettings(properties, data->name()))
            appLog(QStringLiteral("Warning: the preview's display settings: %1").arg(*problem));
    // Removed after the completion, so that step cannot bring either key back.
    properties.remove(keyPreviewSession);
    properties.remove(keyDevices);
    return experiment;
}

// The factor is the inverse of the pane's scaling: a scaling of 4 gives 10 / 4 = 2.5, and 10 gives
// 1. The scaling must not be zero.
Dictionary previewInformation(int size, float scaling, bool createMovie)
{
    return Dictionary{{QStringLiteral("Size"), size},
                      {QStringLiteral("ScalingFactor"), double(10.0f / scaling)},
                      {QStringLiteral("CreateMovie"), createMovie}};
}

EventPreview::EventPreview(RunHost& designer, DesignerDialogs& dialogs) : designer(designer), dialogs(dialogs)
{
}

EventPreview::~EventPreview()
{
    // The pointer is null if the parent window has already destroyed the panel, and deleting null
    // does nothing; a panel that still exists is destroyed here.
    delete panel.data();
}

void EventPreview::setWindow(QWidget* window)
{
    // Held weakly: once the window is destroyed this reads as null, and the movie sheet attaches
    // to the active window instead. A panel made earlier keeps the parent it was made with.
    sheetWindow = window;
}

// ---- The preview ----

bool EventPreview::writeBackOpenSheet(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!hasEventPreview(data))
        return false;
    PropertySheets& sheets = designer.propertySheets();
    const SheetOperations* operations = sheets.operationsFor(data->kind());
    // True without writing: when the kind has no write-back, or another kind's sheet is open, the
    // preview uses the properties the node already holds.
    if (!operations || !operations->writeBack || sheets.currentPropertiesSheet() != data->kind())
        return true;
    // The chosen tab is stored first, so that the write-back after it finds the node already
    // marked with that sub-kind.
    if (data->kind() == QLatin1String("Multi-Elements") && operations->form)
        data->properties().setValue(QStringLiteral("MEName"), operations->form->selectedTab());
    operations->writeBack(node);
    return true;
}

// An empty result means that no runner was started. Once one has run, its code is returned even if
// it reports an error or the movie could not be written.
std::optional<int> EventPreview::runEventPreview(int size, float scaling, float frameRate, const QString& codec,
                                                 std::optional<long> quality, const QString& fileName)
{
    PreviewScope scope(designer);
    designer.designerLog().setAllowLogMessages(false);
    // Ends the editing in progress, so that the sheet holds what was typed.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();

    // Read after the focus was cleared, so that an edit committed by that step is included in the
    // write-back.
    const TreeNode::Ptr node = designer.propertySheets().currentSelectedNode();
    if (!node || !writeBackOpenSheet(node))
        return std::nullopt;
    const TreeNode::Ptr experiment = previewExperiment(designer, node);
    if (!experiment)
        return std::nullopt;

    // Cleared first, so that variables of the experiment used before do not mix with the
    // preview's. RunHandOff loads its own set again before each run.
    designer.variables().clear();
    designer.variables().getVariablesFromSingleNode(experiment);

    // A runner apart from the one RunHandOff keeps, so a preview leaves the last ordinary run's
    // frames available to saveLastFrame(). It is destroyed on return, and its frames with it.
    auto runner = std::make_unique<Experiment>();
    runner->attachCalibrationController(designer.getCalibrationController());
    if (frameClock)
        runner->setWindowFrameClock(frameClock);
    // The run's log goes to the application log only: the designer log stays quiet meanwhile.
    const int code =
        runner->processExperiment(experiment, false, nullptr, previewInformation(size, scaling, !fileName.isEmpty()), 0);
    if (code != 0)
        appLog(QStringLiteral("Warning: [previewExperiment processExperiment: ...] returned error %1!").arg(code));
    // Only the number outlives the runner. It is taken after a failed run too, and the frames
    // captured up to then still go into a movie.
    previewFrames = int(runner->openglImages()->size());

    // The movie's outcome is the experimenter's to read.
    designer.designerLog().setAllowLogMessages(true);
    if (!fileName.isEmpty())
        writeMovie(*runner->openglImages(), frameRate, codec, quality, fileName);
    return code;
}

void EventPreview::writeMovie(const QList<QImage>& frames, float rate, const QString& codec,
                              std::optional<long> quality, const QString& fileName)
{
    // The indicator is switched off at the end of this method, so a return added in between would
    // leave it showing.
    dialogs.setProgressShown(true);
    const QString path = paths::resolve(fileName);
    const Dictionary metadata =
        getPreviewMetaData(QString(), QString(), QString(), QString(), QString(), QString());
    // Without a chosen quality the movie is written at 1024. A false result is only logged; the
    // callers are not told.
    const bool written = createMoviePreview(&frames, rate, codec, quality.value_or(kDefaultQuality),
                                            QUrl::fromLocalFile(path), &metadata);
    if (written)
        designer.designerLog().LogMessage(QStringLiteral("Movie entitled '%1' has been successfully created").arg(path));
    else
        designer.designerLog().LogError(QStringLiteral("Creation of movie entitled '%1' has failed").arg(path));
    designer.designerLog().LogMessage(QStringLiteral("# exported OpenGL frames: %1").arg(frames.size()));
    dialogs.setProgressShown(false);
}

// ---- Saving the last run's frames ----

const QList<QImage>* EventPreview::lastRunFrames() const
{
    // The list belongs to the kept runner and dies when the next run replaces it, so the pointer
    // must not be held across a dialog. Null when there is no runner.
    Experiment* runner = designer.runHandOff().experiment();
    return runner ? runner->openglImages() : nullptr;
}

void EventPreview::saveLastFrame(const QString& senderTitle)
{
    const QList<QImage>* frames = lastRunFrames();
    if (!frames || frames->isEmpty()) {
        dialogs.beep();
        dialogs.runAlert(QStringLiteral("There is no screenshot to save as image or movie!"),
                         QStringLiteral("Please, run an experiment and abort it by pressing ESC at the time of the "
                                        "screenshot you want to save and holding it until the end of the sequence "
                                        "you like to grab..."),
                         {QStringLiteral("Continue")});
        return;
    }
    // The titles are compared literally, and a title that is neither "Image" nor "Movie" does
    // nothing.
    if (senderTitle == QLatin1String("Image")) {
        const QString path = dialogs.runSavePanel(paths::desktop(), QString(), QStringLiteral("tif"));
        // The save panel reports a cancel as an empty path, which becomes code 0 and ends the save
        // without a message.
        saveFramePanelDidEnd(path.isEmpty() ? 0 : 1, path);
    } else if (senderTitle == QLatin1String("Movie")) {
        SavePreviewPanel& sheet = savePreviewPanel();
        sheet.setMovieMode();
        // The first frame's size stands for the whole movie in the panel.
        sheet.setMovieModeWithSize(QSizeF(frames->first().size()), false, kCapturedFrameRate, false);
        openSaveMovieScreenshotPanel();
    }
}

void EventPreview::saveFramePanelDidEnd(int returnCode, const QString& fileName)
{
    // Fetched again rather than passed in, because the frames may have been replaced while the
    // save panel was open.
    const QList<QImage>* frames = lastRunFrames();
    if (returnCode != 1 || fileName.isEmpty() || !frames || frames->isEmpty())
        return;
    const QString path = paths::resolve(fileName);
    const QByteArray tiff = tiffOf(frames->first());
    // Collects the reason from either step, encoding or writing; if it is still empty after both,
    // the file was written and nothing is logged.
    QString error;
    if (tiff.isEmpty())
        error = QStringLiteral("the frame could not be encoded as TIFF");
    else
        plist::writeFileAtomically(path, tiff, &error);
    if (!error.isEmpty())
        designer.designerLog().LogError(QStringLiteral("Error in saveLastFrame: '%1' could not be written: %2").arg(path, error));
}

SavePreviewPanel& EventPreview::savePreviewPanel()
{
    // The sheet belongs to the window it is attached to once shown; it goes with that window.
    if (!panel)
        panel = new SavePreviewPanel(sheetWindow.data());
    return *panel;
}

void EventPreview::openSaveMovieScreenshotPanel()
{
    QWidget* window = sheetWindow ? sheetWindow.data() : QApplication::activeWindow();
    beginSheet(&savePreviewPanel(), window, [this](int code) { saveMoviePanelDidEnd(code); });
}

void EventPreview::saveMoviePanelDidEnd(int returnCode)
{
    // The panel is hidden before its choices are read, which works because hiding a widget does
    // not destroy it.
    SavePreviewPanel& sheet = savePreviewPanel();
    sheet.hide();
    if (returnCode != 1) {
        dialogs.beep();
        return;
    }
    const QString fileName = sheet.getPreviewFileName();
    const QList<QImage>* frames = lastRunFrames();
    // A panel left in image mode writes nothing here, nor does one whose runner is gone by now.
    if (sheet.getImageMode() || !frames)
        return;
    writeMovie(*frames, float(sheet.getPreviewFramerate()), sheet.getPreviewCodec(), sheet.getPreviewQuality(),
               fileName);
}

}  // namespace tp
