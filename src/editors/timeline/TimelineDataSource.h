#pragma once
// The timeline editor without its widgets: one row per child of a "Timeline" composed stimulus,
// each with an onset and a duration on one time axis, its onset counted from the start or linked to
// another child's onset (SOA) or offset (ISI). The editor follows the links to each row's link
// offset, keeps the whole duration at least as long as the latest end and a whole number of display
// frames, snaps typed and dragged times to frames, and asks the designer for OpenGL previews and
// movies of the timeline.
//
// A time is a number, or a text that is one number; any other text (a variable, a list, an
// expression, "undefined") is kept as typed and counts as 0.5 s. The pane (TimelinePane) shows the
// values kept here and hands the user's edits back; it is told of changes through the signals.
// Main thread only.

#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tp {

class DesignerServices;
class SavePreviewSettings;

class TimelineDataSource : public QObject {
    Q_OBJECT
public:
    struct Row {
        int orderName = 0;
        QString stimulusName;
        Value onsetName;     // seconds, or the text as typed
        Value durationName;  // seconds, or the text as typed
        int soaName = 0;     // 0: no link; k + 1: linked to row k
        int modeName = 0;    // 0 SOA, 1 ISI
        double soaValue = 0.0;
    };

    static constexpr const char* kOpenGLPreview = "OpenGL Preview";
    static constexpr const char* kSaveMovie = "Save OpenGL Movie As...";
    // What a text time counts for.
    static constexpr double kTextTime = 0.5;

    // The frame duration comes from the application's display rate (60 Hz when it gives none).
    explicit TimelineDataSource(DesignerServices& designer, QObject* parent = nullptr);

    // Ends any typing in the editor's window (set by the pane).
    std::function<void()> endEditing;

    // ---- What the designer calls ----
    // The whole-duration field holds the timeline's stored "Duration" before the fill.
    void FillTableWithTimelineEvents(const TreeNode::List& children, float frameRate);
    Array UpdateEventsWithTimelineTable() const;
    // Writes row k into child k as the designer saves the sheet: "Duration" (for an RSVP child the
    // duration of one image), "Onset", "SOAEvent" (removed without a link) and "OnsetMode".
    void storeRowsIntoChildren(const TreeNode::List& children) const;

    // ---- The user's edits ----
    void ChangeWholeDuration(double value);
    void ChangeOnsetName(const QString& text);
    void ChangeDurationName(const QString& text);
    void tableViewAction();
    void selectRow(int row);
    int selectedRow() const { return selection; }
    void selectPreviewMode(const QString& title);
    void doOpenGLPreview();
    // The pane puts its save panel into movie mode and opens it, then hands its end here.
    void savepreviewSheetDidEnd(const SavePreviewSettings& panel, int returnCode);

    // ---- Table ----
    int numberOfRows() const { return int(timelineEvents.size()); }
    Value objectValue(const QString& column, int row) const;
    void setObjectValue(const Value& value, const QString& column, int row);
    // The link pop-up's items: "NA", then "%d: %@" per row.
    QStringList linkChoices() const;
    static QStringList modeChoices() { return {QStringLiteral("SOA"), QStringLiteral("ISI")}; }

    // ---- Internal operations, open for tests ----
    double getMaxDuration() const;
    void UpdateWholeDuration(double duration);
    double getSOAValueAtIndex(int row) const;
    void UpdateEvents();
    bool checkLoop(int row) const;
    // A value's time: its number, or kTextTime for a text.
    static double timeOf(const Value& value);
    static bool isNumeric(const Value& value);

    // ---- Values shown ----
    const std::vector<Row>& rows() const { return timelineEvents; }
    double getFrameDuration() const { return frameDuration; }
    double wholeDuration() const { return maxwholeduration; }
    QString timelineDuration;   // the whole-duration field
    double timelineDurationStepper = 1.0;
    QString timelineOnset;      // onset of the selected row
    QString timelineStimDuration;
    bool stimDurationEnabled = true;
    bool onsetEnabled = true;
    float timelinePreviewScale = 0.0f;

Q_SIGNALS:
    void tableReloaded();
    void controlsChanged();
    void selectionCleared();

private:
    double rowEnd(const Row& row) const;
    double snapped(double value) const;
    void reload();

    DesignerServices& appController;
    double frameDuration;
    double maxwholeduration = 1.0;
    std::vector<Row> timelineEvents;
    int selection = -1;
};

}  // namespace tp
