#pragma once
// The operations every stimulus editor of a "Visual Stimulus" event answers, whatever it draws, and
// what they share: the visual properties pane, the preview save sheet with its save flow, the copy of
// the preview and the OpenGL preview run by the designer.
//
// The designer keeps one editor per kind for its life, picks it by the event's "VisualName"
// (editorKindForVisualName) and drives it in a fixed order: loadEvent when the event is shown,
// storeEvent when its sheet closes, copyPreview for its "Copy Preview" action. A new editor derives
// from this class (or from ShaderStimulus when it has a GLSL preview; PatternStimulus and
// DrawnStimulus hold what the contrast patterns and the drawn stimuli share), builds its pane in its
// constructor, answers the pure virtual operations and hands previewImageView() and
// previewScaleValue() to the save flow. Main thread only.

#include "editors/visual/StimulusController_p.h"
#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>
#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

class QImage;
class QLabel;
class QSlider;
class QLayout;
class QMenu;

namespace tp {

class DesignerServices;
class PaneForm;
class SavePreviewPanel;
class VisualProperties;

// The editors, by the "VisualName" of the events they edit.
enum class StimulusEditorKind { Shape, Grating, Checkerboard, Custom, Plate };
// "Basic", "Advanced", "Checkerboard", "Custom", "Ishihara"; none for any other name.
std::optional<StimulusEditorKind> editorKindForVisualName(const QString& visualName);

class StimulusEditor : public QWidget, public StimulusController {
    Q_OBJECT

public:
    // The preview scale slider's steps per unit of log10 magnification.
    static constexpr int kScaleSteps = 10;

    // The editor embeds a visual properties pane and owns a save sheet; the designer outlives it.
    explicit StimulusEditor(DesignerServices& designer, QWidget* parent = nullptr);
    ~StimulusEditor() override;

    // ---- The designer's order ----
    // setDefaultGUI(true), prepareForEvent(), setDefault, setProperties.
    void loadEvent(Dictionary& event);
    // getProperties, then finishEditing().
    void storeEvent(Dictionary& event);
    // updateStimulusPreview(nullptr), then doCopyPreviewToPasteBoard().
    void copyPreview();

    // ---- The editor's own operations ----
    // Resets the pane (every control to its default when all is set), then the common part.
    virtual void setDefaultGUI(bool all) = 0;
    // Adds every missing key with its default, never replacing a present value (an empty text counts
    // as present), then the common keys, then "TextureMode".
    virtual void setDefault(Dictionary& event) = 0;
    // Shows the event in the controls and applies the control rules.
    virtual void setProperties(Dictionary& event) = 0;
    // Writes the controls into the event, then the common keys.
    virtual void getProperties(Dictionary& event) = 0;
    // The action of every control of the pane: its partner follows, its rule applies, the preview
    // is redrawn. A control the pane does not know is logged and changes nothing. The typing is
    // taken first; a pane whose rules are more than its registered actions has its own.
    virtual void updateStimulusParameter(QObject* sender);
    // Redraws the preview; the sender is the control that asked, or null.
    virtual void updateStimulusPreview(QObject* sender) = 0;
    // Computes the still preview of size x size pixels and shows it; with a file name also writes it
    // there as TIFF. The save flow sends it with the sheet's size and file; an editor whose preview
    // is drawn rather than computed (a shape) answers it with its own drawing.
    virtual void createStimulusPreview(int size, const QString& fileName) = 0;
    // Writes the stimulus over its duration as a movie; false (logged) when it cannot. An editor
    // without movies logs the failure line only.
    virtual bool createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                                    const QString& fileName);
    // The modulation types the editor offers to the visual properties pane, in order.
    virtual QStringList modulationTypes() const = 0;

    // ---- The preview's menu and the save flow ----
    // Commits typed text and puts the shown preview on the clipboard as TIFF, the only type.
    void doCopyPreviewToPasteBoard();
    // Asks the designer to run the edited event: default preview size, scaling
    // (scale slider + 1.1) x 10, no frame rate, codec, quality or file.
    void doPreview();
    void doSaveImageAs();
    void doSaveMovieAs();
    // Runs the save sheet on the editor's window; its end comes to savepreviewSheetDidEnd.
    void openSavePreviewPanel();
    // Code 1: the image, or the movie under the progress indicator, at the sheet's choices; any other
    // code beeps and writes nothing.
    void savepreviewSheetDidEnd(int returnCode);
    // Attaches to the preview image the menu "My Context Menu": "Copy", "Save Image As...", "Save
    // Movie As...", "OpenGL Preview" (only the first two for an editor of still stimuli); or
    // removes it.
    enum class PreviewMenuItems { All, ImageOnly };
    void setPreviewMenu(bool attached, PreviewMenuItems items = PreviewMenuItems::All);
    QMenu* previewContextMenu() const { return previewMenu; }
    // Lets the preview image take the focus and answer the standard Cut, Copy and Paste keys while it
    // has it: Copy puts the shown image on the clipboard as doCopyPreviewToPasteBoard does, Cut
    // also clears the view, Paste shows the clipboard's image. Once, when the preview is built.
    void allowPreviewCutCopyPaste();
    // What sounds when a save is cancelled (the system beep).
    void setBeep(std::function<void()> sound) { beep = std::move(sound); }

    // ---- StimulusController ----
    // The visual properties pane's request; none is followed while loadEvent resets the pane, which
    // shows no event yet.
    void updateStimulusPreview() override
    {
        if (!resetting)
            updateStimulusPreview(nullptr);
    }

    // ---- Parts, for the designer and the tests ----
    VisualProperties* visualProperties() const { return visual; }
    // Whether the last preview could not be made and shows the "Caution" image.
    bool showsCaution() const { return cautionShown; }
    // The note under the preview (null until the preview column is made).
    QLabel* runTimeNoteView() const { return runTimeNoteLabel; }
    SavePreviewPanel* savePreviewPanel() const { return savePanel; }
    virtual QLabel* previewImageView() const = 0;

protected:
    // The side of the on-screen preview, in pixels.
    static constexpr int kPreviewSize = 128;
    // The value of the preview's scale slider (log10 of the magnification).
    virtual double previewScaleValue() const = 0;
    // The magnification of a still preview or a movie: 10^scale, times size div kPreviewSize (at
    // least 1) with a file.
    float previewMagnification(int size, const QString& fileName) const;
    // The designer's background, RGBA.
    std::array<float, 4> previewBackground() const;

    // What became of one frame of a preview movie: made (in the picture), left out, or not made,
    // which ends the movie with the frames made so far.
    enum class MovieFrame { Made, LeftOut, NotMade };
    using MovieFrameMaker = std::function<MovieFrame(float time, QImage& picture)>;
    // Writes the movie of a stimulus lasting duration seconds to fileName (tilde expanded, put in
    // place only when complete): frames one refresh of the stimulus display apart whatever the
    // file's frame rate, round(duration / frame) of them, each made at its time, shown as it is
    // made and encoded at once, so that one frame at a time is held. A missing codec is "None" and a
    // missing quality lossless. Logs "Creation of movie entitled '%1' has failed" and, when
    // reportSuccess is set, "Movie entitled '%1' has been successfully created".
    bool writePreviewMovie(int size, float frameRate, const QString& codec, std::optional<long> quality,
                           const QString& fileName, double duration, const MovieFrameMaker& makeFrame,
                           bool reportSuccess = true);
    // Before setDefault in loadEvent; after getProperties in storeEvent.
    virtual void prepareForEvent() {}
    virtual void finishEditing() {}
    // Ends any typing so the controls hold what the user sees (the panel's first responder).
    void commitEditing();
    // The shared part of setDefaultGUI and setDefault.
    void resetVisualProperties();
    void completeVisualProperties(Dictionary& event);
    void showVisualProperties(Dictionary& event);
    void writeVisualProperties(Dictionary& event);
    // "TextureMode" "GL_REPLACE" when missing: last of every setDefault.
    static void addTextureMode(Dictionary& event);

    // The rules of updateStimulusParameter, one per control: a pane registers each control's rule
    // once, and runAction runs the sender's (false, logged "Error: unknown action for <operation>",
    // for a control without one).
    void onAction(QObject* control, std::function<void()> rule);
    bool runAction(QObject* sender, const char* operation = "updateStimulusParameter");
    // Writes a picture as TIFF to fileName (tilde expanded), whole or not at all.
    static bool writeTIFFPicture(const QImage& picture, const QString& fileName);
    // The square view of a preview, side pixels wide, framed, its picture scaled to it.
    static QLabel* previewView(QWidget* parent, const QString& name, int side);
    // The zoom slider under a preview: kScaleSteps steps either way of 1, reporting only when let go.
    static QSlider* zoomSlider(QWidget* parent);
    // Each control of the pane's keys, and each partner of a field, runs updateStimulusParameter for
    // itself when the user changes it, with its action registered: a choice's rule from rules, and
    // nothing more for a field or a partner (they have followed each other before).
    using ChoiceRules = std::initializer_list<std::pair<const char*, std::function<void()>>>;
    void bindPane(PaneForm& pane, ChoiceRules rules = {});
    // Bit 4 of a preview's flags: the preview could not be made and shows the "Caution" image.
    void showCaution(long flags);
    // The edited values as a preview draws them: the controls written into a copy of their own, in
    // which each run variable without a default has its stand-in (RunTimeStandIns_p.h), named in
    // the note under the preview.
    Dictionary previewProperties();
    // A preview's flags as the pane shows them: with a stand-in strength the overflow (bit 1) is the
    // stand-in's, not the event's, and is left out.
    long shownPreviewFlags(long flags) const { return strengthStoodIn ? flags & ~1L : flags; }
    // The note under the preview that names the values only a run knows and what the preview shows
    // for them; hidden while there are none. Made on the first call, for the preview column.
    QLabel* runTimeNote(QWidget* parent);
    // The editor's layout: its controls, with the preview column and the visual properties pane
    // under it beside them. The boxes form the controls, stacked at the top; a layout of controls is
    // taken as it is, over the page's whole height.
    void layOutWithPreview(std::initializer_list<QWidget*> boxes, QWidget* preview);
    void layOutWithPreview(QLayout* controls, QWidget* preview);

    DesignerServices& designer;

private:
    // The image shown in the preview on the clipboard as TIFF, the only type; false when none is shown.
    bool putPreviewOnClipboard();
    void pasteIntoPreview();

    VisualProperties* visual;
    SavePreviewPanel* savePanel;
    QMenu* previewMenu = nullptr;
    std::function<void()> beep;
    QHash<QObject*, std::function<void()>> actions;
    QLabel* runTimeNoteLabel = nullptr;
    bool strengthStoodIn = false;
    bool resetting = false;
    bool cautionShown = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
