#pragma once
// An event run alone in a window as a preview, and the frames of a run saved as an image or a
// movie. A preview writes the open property sheet back into the edited event, runs a temporary
// experiment holding a copy of that event only (no session, no devices) through a runner of its
// own, windowed, with every frame captured, and writes the captured frames as a movie when a file
// is named. The designer log is muted while the runner runs and the display description of the
// edited node is rebuilt afterwards, whatever way the run ends. The export reads the frames that
// the last ordinary run captured while Escape was held. Main thread only; the run blocks.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace tp {

class RunHost;
class DesignerDialogs;
class FrameClock;
class SavePreviewPanel;

// The temporary experiment of a preview: a copy of the experiment above the event without its
// other events, or a new experiment "Preview" with the experiment sheet's defaults when the event
// lies in none; its only child a copy of the event; its four groups of settings completed and its
// "Session" and "Devices" removed. The stored tree is not changed. Null when the event cannot be
// copied.
TreeNode::Ptr previewExperiment(RunHost& designer, const TreeNode::Ptr& event);

// The preview information handed to the runner: {"Size", "ScalingFactor" = 10 / scaling,
// "CreateMovie"}.
Dictionary previewInformation(int size, float scaling, bool createMovie);

// Whether a node of this kind and sub-kind is previewed: visual stimuli, multi-element stimuli and
// the static, dynamic and timeline compositions.
bool hasEventPreview(const SimpleNodeData* data);

class EventPreview {
public:
    EventPreview(RunHost& designer, DesignerDialogs& dialogs);
    ~EventPreview();
    EventPreview(const EventPreview&) = delete;
    EventPreview& operator=(const EventPreview&) = delete;

    // The refresh that paces the preview's window (none: the display's own), and the window the
    // export's sheets attach to (none: the active window).
    void setFrameClock(FrameClock* clock) { frameClock = clock; }
    void setWindow(QWidget* window);

    // ---- The preview ----
    // Previews the event whose sheet is open (size in pixels, the pane's scaling); with a file name
    // the frames are written as a movie at the frame rate with the codec and quality. The runner's
    // code, or nothing when the event has no preview.
    std::optional<int> runEventPreview(int size, float scaling, float frameRate, const QString& codec,
                                       std::optional<long> quality, const QString& fileName);
    // The frames the last preview captured (kept until the next preview).
    int lastPreviewFrameCount() const { return previewFrames; }

    // ---- Saving the last run's frames ----
    // "Image" asks for a TIFF file, "Movie" opens the save-preview sheet; without frames, the alert.
    void saveLastFrame(const QString& senderTitle);
    // Code 1 with a file name writes the first captured frame.
    void saveFramePanelDidEnd(int returnCode, const QString& fileName);
    void openSaveMovieScreenshotPanel();
    // Code 1 writes every captured frame with the sheet's choices.
    void saveMoviePanelDidEnd(int returnCode);
    // The save-preview sheet of the export, made on first use.
    SavePreviewPanel& savePreviewPanel();

private:
    // Writes the open sheet back into the node; false for a kind without preview.
    bool writeBackOpenSheet(const TreeNode::Ptr& node);
    const QList<QImage>* lastRunFrames() const;
    // Writes the frames, logs the outcome and the count, with the progress indicator shown.
    void writeMovie(const QList<QImage>& frames, float rate, const QString& codec, std::optional<long> quality,
                    const QString& fileName);

    RunHost& designer;
    DesignerDialogs& dialogs;
    FrameClock* frameClock = nullptr;
    QPointer<QWidget> sheetWindow;
    QPointer<SavePreviewPanel> panel;
    int previewFrames = 0;
};

}  // namespace tp
