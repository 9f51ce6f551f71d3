#pragma once
// The logic shared by the element-list editors (random-dot kinematograms, multi-element fields,
// sampled shapes): one row per eligible child of a multi-element event, the controls of the shown
// row written into the selected rows, the lifetime and the event's duration kept in seconds and in
// whole frames, the rows' positions for the layout preview, and the order in which the designer
// stores the rows into the event and its children. The members differ in a few points, held in
// ElementListTraits; each member states its keys and their controls as one table (ElementKeys_p.h)
// and adds what is its own by overriding the hooks.

#include "editors/base/NumberControl.h"
#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QPointF>
#include <QString>

#include <map>
#include <vector>

namespace tp {

class CoordinateModel;
class DesignerServices;
class SavePreviewSettings;

enum class ElementListKind { RandomDots, Field, SampledShapes };

// A member's table of keys (ElementKeys_p.h).
template <class Member>
struct ElementKey;

// Where the three members of the frame differ.
struct ElementListTraits {
    // "RDK", "MEF" or "SSS": the event's MEName and the key of a child's stored dictionary.
    const char* key;
    // Multimedia children whose MultimediaName is "Image" are element sets too.
    bool imagesAreEligible;
    // After a fill: the last row is selected (else row 0).
    bool selectLastRowAfterFill;
    // The duration's frame controls stay disabled while the properties are locked.
    bool durationHonoursLock;
    // A save also sets the child's own top-level "Duration" from its row.
    bool childTakesRowDuration;
    // A new selection rebuilds the layout preview (a preview that draws the selected rows filled
    // and is cheap to draw).
    bool selectionRedrawsPreview;
    // A row's older lifetime modes ("On-Off", "Field Update") are shown as their asynchronous ones.
    bool olderModesShownAsync;
};
const ElementListTraits& elementListTraits(ElementListKind kind);

// The frame duration of a display rate; a rate of 0 (or less) reads as 60 Hz.
float frameDurationOfRate(float frameRate);

// A time snapped to whole frames: n = lroundf(t / frameDuration), t' = n · frameDuration.
struct FrameSnap {
    long frames = 0;
    float seconds = 0.0f;
};
FrameSnap snapToFrames(float seconds, float frameDuration);

// True when the text is one number (a time); variable references, expressions and "infinity"
// are not.
bool isOneNumber(const QString& text);
// "∞", "inf" or "infinity" in any case.
bool isInfiniteLifetime(const QString& text);

// The lifetime-mode title shown for a stored one: the older "On-Off" and "Field Update" are their
// asynchronous modes.
QString lifetimeModeShown(const QString& stored);

// The position of a row in degrees: ("PositionXR", "PositionYTheta"), or for "Polar" coordinates
// (r cos θ, r sin θ) with θ in degrees, computed in double precision and given in single.
QPointF rowPosition(const Dictionary& row);

// The seconds and frames controls of one time: texts, stepper values and enabled states.
struct TimeControls {
    QString secsText;
    double secsStepper = 0.0;
    QString framesText;
    long framesStepper = 0;
    bool secsEnabled = true;
    bool secsStepperEnabled = true;
    bool framesEnabled = true;
    bool framesStepperEnabled = true;
};

// Which control of a time the user changed.
enum class TimeSender { SecsField, SecsStepper, FramesField, FramesStepper };

// Stores the pane into the event at a save: the pane's control values into the event's
// properties, "ElementList" = the rows, and row k's element keys (not "StimulusName") under the
// member's key of the k-th eligible child; for the random-dot member also the child's own
// "Duration". Ineligible children are passed over without shifting the pairing.
void storeElementRows(ElementListKind kind, Dictionary eventProperties, const Dictionary& paneValues,
                      const Array& rows, const TreeNode::List& children);

// True when the child is an element set of the member.
bool isEligibleChild(ElementListKind kind, const TreeNode::Ptr& child);

class ElementListFrame {
public:
    ElementListFrame(DesignerServices& designer, ElementListKind kind);
    virtual ~ElementListFrame() = default;
    ElementListFrame(const ElementListFrame&) = delete;
    ElementListFrame& operator=(const ElementListFrame&) = delete;

    ElementListKind kind() const { return listKind; }
    const ElementListTraits& traits() const { return elementListTraits(listKind); }

    // ---- Rows ----
    const Array& rows() const { return elementsEvents; }
    // A deep copy of the rows, for the designer's save.
    Array getElementsList() const { return elementsEvents.deepMutableCopy(); }
    // "Elements Type (n)".
    QString itemsNumberTitle() const;

    // Rebuilds the rows from the event's children (frame rate in Hz, duration in seconds, 0 when
    // the designer gives none), selects the member's row, rebuilds the preview and sets the
    // event's duration: a textual row duration wins, else the argument, else the largest number.
    void fillTable(const TreeNode::List& children, float frameRate, float duration);

    // ---- Selection ----
    // The selected rows and the one shown in the controls (the last one clicked), -1 for none.
    void setSelection(std::vector<int> selected, int shown);
    // The table's selection changed: the shown row goes into the controls (and the preview follows
    // where the member's preview draws the selection).
    void tableViewAction(std::vector<int> selected, int clicked);
    const std::vector<int>& selectedRows() const { return selection; }
    int shownRow() const { return shown; }
    // Writes a value into every selected row, from the highest index down.
    void writeToSelectedRows(const QString& key, const Value& value);

    // ---- Seconds and frames ----
    float frameDuration() const { return frameDurationSecs; }
    void setFrameRate(float frameRate) { frameDurationSecs = frameDurationOfRate(frameRate); }
    TimeControls lifetime;
    TimeControls duration;
    // A lifetime of "∞", "inf" or "infinity" never ends: no element is replotted, and its mode is
    // disabled.
    bool lifetimeModeEnabled = true;
    QString lifetimeModeTitle = QStringLiteral("On-Off Async");
    QString dynamicModeTitle = QStringLiteral("Async Dyn");
    // The user changed a lifetime control (its new text or value already in lifetime): the others
    // follow, numbers are snapped, and the selected rows take the seconds text.
    void updateLifetime(TimeSender sender);
    // The same for the duration; every row takes it and the designer is told.
    void updateDuration(TimeSender sender);
    // Shows a lifetime text: enabled as the lock allows, snapped when it is one number.
    void showLifetime(const QString& text);
    // Writes the lifetime and duration texts into a row.
    void storeTimes(Dictionary& row) const;
    // The defaults' tail: lifetime "infinity", the frame rate, duration "1.000".
    void setDefaultTimes(float frameRate);

    bool locked() const;

    // ---- Controls of keys ----
    // The control the frame keeps for a key that no rule of the member's reads (ElementKeys_p.h): a
    // number field's text and stepper, or a title or text. A key whose control the frame does not
    // keep is a fault of the program (model/files/ProgramFaults.h): it is reported, and a stand-in
    // control that no row stores answers instead.
    NumberControl& keyField(const char* key);
    const NumberControl& keyField(const char* key) const;
    // Makes the control of the key; it stays in place while the frame lives.
    NumberControl& keepKeyField(const char* key) { return keyFields[QLatin1String(key)]; }
    // Reports a key of the member that its table or controls refuse, with the reason.
    void refuseKey(const char* key, const char* reason) const;

    // ---- Layout preview scale, OpenGL preview and movie ----
    // The layout preview's items, rebuilt by updatePreview.
    const Array& previewItems() const { return preview; }
    // View points per degree of the layout preview, also handed to the OpenGL preview.
    float scalingFactor = 10.0f;
    // The scale slider moved: the layout preview is rebuilt at the new scale.
    void updateScalingFactor(float scale);
    // Runs the event as an OpenGL preview at the application's default preview size.
    void doPreview();
    // The movie save sheet ended: 1 records the movie with the panel's choices, image mode makes
    // nothing, any other code beeps.
    void savepreviewSheetDidEnd(const SavePreviewSettings& panel, int returnCode);

    // ---- Member hooks ----
    // Adds each missing element key with its default.
    virtual void setDefaultStimuli(Dictionary& row) const = 0;
    // Writes the controls into the row.
    virtual void getStimuliGUI(Dictionary& row) const = 0;
    // Shows the selected row in the controls.
    virtual void showRow(const Dictionary& row) = 0;
    // Rebuilds the layout preview from the rows.
    virtual void updatePreview() = 0;
    // Copies a child's stored dictionary into its new row: every key but "StimulusName".
    virtual void copyStoredKeys(const Dictionary& stored, Dictionary& row) const;

protected:
    // Shows a position in its view without writing it into the selected rows: the view tells its
    // member of every change, a row shown as an edit of the user's. The view drops the older
    // position keys from the dictionary.
    void showPosition(CoordinateModel& view, Dictionary& position);
    bool isShowingPosition() const { return showingPosition; }
    // Shows the row's lifetime, and its older lifetime mode as the member shows it (after the row's
    // own title is shown).
    void showLifetimeOf(const Dictionary& row);
    // Shows the row's duration, which every row and the event share.
    void showDurationOf(const Dictionary& row);

    DesignerServices& designer;
    Array preview;

private:
    void enableLifetimeFrames(bool enabled);
    void applyLifetimeModeRule();
    // The time shows n whole frames: its frames and seconds, as texts and in the steppers.
    void showFrames(TimeControls& time, long n) const;

    ElementListKind listKind;
    Array elementsEvents;
    std::vector<int> selection;
    int shown = -1;
    float frameDurationSecs = 1.0f / 60.0f;
    bool showingPosition = false;
    std::map<QString, NumberControl> keyFields;  // node-based: the panes hold their controls
    mutable NumberControl standInField;          // emptied at each refused key
};

}  // namespace tp
