#pragma once
// What the editors' panes ask of the designer that opens them. The designer implements it (on its
// controller) and hands it to each pane when it makes the pane; a pane keeps the reference for its
// life and never outlives the designer. Tests hand a recording fake instead.
//
// Every pane of src/editors follows one pattern: a plain logic class (no widget header) holding the
// pane's state, rules and texts, tested alone, and a thin Qt Widgets pane over it that shows the
// logic's values and hands the user's edits to it. A pane reaches the designer only through this
// interface, the application's preferences only through AppServices (model/services), and files
// only through the FileChooser (editors/base/FileChooser.h). Main thread only.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace tp {

class CalibrationController;
class GLSLView;
class MathEditorPanel;
class Shader;

// Where a run starts a variable: its value, and the words that say where it is set ("where
// 'Staircase' starts").
struct VariableStart {
    QString value;
    QString source;
};

class DesignerServices {
public:
    virtual ~DesignerServices() = default;

    // ---- Previews ----
    // Stores the open property sheet into the edited event (as OK would), then runs the event alone
    // in a window as a temporary "Preview" experiment: size in pixels, scaling as the pane's
    // scaling factor. With a file name the frames are captured and written as a movie at the frame
    // rate with the codec (four-character code) and quality; without one (frame rate 0, no codec,
    // quality or file name) nothing is written. The outcome goes to the designer log.
    virtual void runEventPreview(int size, float scaling, float frameRate, const QString& codec,
                                 std::optional<long> quality, const QString& fileName) = 0;
    // The colour text ("r;g;b;a", 0 to 1) of the background under previews: the edited event's
    // "ClearColor" when it clears the screen, else the experiment's "DisplayBackgroundColor", else
    // the default background preference.
    virtual QString getCurrentBackgroundColor() const = 0;
    // The chromatic-mode code of the edited experiment, else of the preferences.
    virtual int getChromaticMode() const = 0;

    // ---- The edited event ----
    // The duration text of the event being edited, which panes that show a duration keep current.
    virtual void setEventDuration(const QString& duration) = 0;
    virtual QString getEventDuration() const = 0;
    // Whether the property sheet's lock is on: the element and variable editors then refuse edits.
    virtual bool arePropertiesLocked() const = 0;

    // ---- Variables ----
    // The user variables of the edited experiment, and the system variables in their fixed order
    // ("TIME", "DURATION", "SELECTION", "TRIAL", ..., "YMOUSEDEG").
    virtual QStringList getTheVariablesList() const = 0;
    virtual QStringList getSystemVariablesList() const = 0;
    // The value a run starts the user variable with, as the edited event's experiment sets it (the
    // start of the method whose level it is, a value the experiment gives it); none when the
    // experiment leaves it to the run.
    virtual std::optional<VariableStart> startOfVariable(const QString& name) const
    {
        (void)name;
        return std::nullopt;
    }
    // The designer's one expression editor; not owned.
    virtual MathEditorPanel* getMathEditor() = 0;

    // ---- Windows and helpers of the designer ----
    // Shows the view in a small window attached to the sending control when none is open, and
    // closes the open one otherwise.
    virtual void toggleAttachedProperties(QWidget* sender, QWidget* view) = 0;
    // The calibration controller of the application; not owned, null when there is none.
    virtual CalibrationController* getCalibrationController() = 0;
    // An error line in the designer log (bold red), copied to the application log.
    virtual void LogError(const QString& text) = 0;
    // The application's progress indicator, shown and turning while a pane works on the main thread
    // (a movie being written), hidden again after.
    virtual void setProgressShown(bool shown) = 0;

    // ---- The GLSL preview window ----
    // The view of the designer's GLSL preview window; not owned.
    virtual GLSLView* glslWindowedView() = 0;
    // Shows the window (the view first takes the shader when one is given, owning it) and starts its
    // animation, or stops it, empties the view and hides the window.
    virtual void showGLSLPreviewWindow(bool show, std::unique_ptr<Shader> shader) = 0;
    virtual bool isGLSLPreviewWindowShown() const = 0;
};

}  // namespace tp
