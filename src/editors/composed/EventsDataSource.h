#pragma once
// The composed-stimuli editor without its widgets: the four tables of the designer's composed-stimuli
// sheet (static, dynamic, conditional and association), filled from a composed event's children
// when the sheet opens and read back when it is confirmed, with the previews that go with them.
//
// Static rows keep each child's picture (ComposedPreviews_p.h) and its operation and strength; the
// static view shows the composition of all rows or the selected child. Dynamic rows keep each
// child's frame count and its normal and contrast-reversed pictures, made when the table is filled
// or rescaled; the mode, frequency, frame counts and duration are kept consistent through
// updateTemporalFrequency, and the dynamic view is animated by a timer of one display frame
// (dynamicAnimation only picks one of the pictures made before). Conditional rows pick a child per
// condition; association rows give each child its value.
//
// The rows share the children's property dictionaries (the value model shares them). The pane
// (ComposedStimuliPane) shows the controls' values kept here and hands the user's edits back; it is
// told of changes through the signals. Main thread only.

#include "editors/composed/ComposedPreviews_p.h"
#include "model/services/ConnectionScope.h"
#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace tp {

class DesignerServices;
class Image;
class SavePreviewSettings;
struct DynamicMode;

enum class ComposedTable { Static, Dynamic, Conditional, Association };

// A menu item of the preview views' context menus: its menu's title and its own.
struct PreviewMenuItem {
    QString menuTitle;
    QString title;
};

class EventsDataSource : public QObject {
    Q_OBJECT
public:
    struct StaticRow {
        Dictionary properties;               // the child's own
        std::shared_ptr<Image> previewImage;  // none when no preview could be made
        QString stimulusName;
        int operationName = 0;  // index in the operation titles
        double strengthName = 100.0;  // percent
        double stepperName = 100.0;
    };
    struct DynamicRow {
        Dictionary properties;
        QString stimulusName;
        QImage previewImage;  // null when none could be made
        QImage inversePreviewImage;
        std::vector<StaticRow> eventsInfo;  // a static composed child's own children
        int nbFrameName = 1;
        bool enableStepper = true;
    };
    struct ConditionalRow {
        QString conditionName;
        int stimulusName = -1;  // index of the chosen child, -1 for none
    };
    struct AssociationRow {
        QString stimulusName;
        Value valueName;
    };

    // The senders of updateTemporalFrequency.
    enum class DynamicSender { FlickerMode, Frequency, FrequencyStepper, Duration, DurationStepper, AdjustDuration, Other };

    // The context menus of the two views and their items.
    static constexpr const char* kStaticMenu = "Static Menu";
    static constexpr const char* kDynamicMenu = "Dynamic Menu";
    static constexpr const char* kCopy = "Copy";
    static constexpr const char* kSaveImage = "Save Image As...";
    static constexpr const char* kOpenGLPreview = "OpenGL Preview";
    static constexpr const char* kSaveMovie = "Save OpenGL Movie As...";

    explicit EventsDataSource(DesignerServices& designer, QObject* parent = nullptr);
    ~EventsDataSource() override;

    // Ends any typing in the sheet, so that typed values are committed (set by the pane).
    std::function<void()> endEditing;

    // ---- Static table ----
    void FillTableWithStaticEvents(const TreeNode::List& children);
    QStringList UpdateEventsWithOperationTable() const;
    std::vector<double> UpdateEventsWithStrengthTable() const;
    // The duration field (true) or its stepper (false) changed.
    void updateStaticDuration(bool fromField);
    void previewStaticComposing();
    void scaleUpdateStaticComposing(float scale);
    std::unique_ptr<Image> previewImageWithProperties(const Dictionary& properties, float scale, int size) const;
    std::unique_ptr<Image> previewImageWithProperties(const Dictionary& properties, float scale) const;
    static std::unique_ptr<Image> CreateComposedImage(const std::vector<StaticRow>& rows);
    // Writes the composition at size pixels as TIFF to the path ("~" expanded), atomically; false
    // when nothing was written.
    bool createStimulusPreview(int size, const QString& fileName);

    // ---- Dynamic table ----
    void FillTableWithDynamicEvents(const TreeNode::List& children, float frameRate);
    std::vector<double> UpdateEventsWithDynamicTable() const;
    void updateTemporalFrequency(DynamicSender sender);
    // The check box of the animation changed (its state is dynamicComposition).
    void previewDynamicComposing();
    // One tick of the animation; with reset the state goes back to its start instead.
    void dynamicAnimation(bool tick);
    void stopDynamicAnimation();
    void scaleUpdateDynamicComposing(float scale);
    bool isAnimating() const { return dynamicTimer != nullptr; }
    QTimer* animationTimer() const { return dynamicTimer; }

    // ---- Conditional and association tables ----
    void FillTableWithConditionalEvents(const std::optional<Dictionary>& conditions, const TreeNode::List& children,
                                        const QStringList& conditionsList);
    Dictionary UpdateEventsWithConditionalTable() const;
    void FillTableWithAssociationEvents(const std::optional<Array>& associations, const TreeNode::List& children);
    Array UpdateEventsWithAssociationTable() const;
    // The items of the conditional table's child pop-up.
    const QStringList& conditionalChoices() const { return childNames; }

    // ---- All tables ----
    int numberOfRows(ComposedTable table) const;
    Value objectValue(ComposedTable table, const QString& column, int row) const;
    void setObjectValue(ComposedTable table, const Value& value, const QString& column, int row);
    // Whether a cell may be edited now (the dynamic frame counts follow the mode and the row).
    bool isCellEditable(ComposedTable table, const QString& column, int row) const;
    void tableViewAction(ComposedTable table);
    int selectedRow(ComposedTable table) const;
    void selectRow(ComposedTable table, int row);

    // ---- Previews and saving ----
    void doOpenGLPreview(const PreviewMenuItem& item);
    // The pane puts the save panel into image or movie mode, opens it and hands its end here.
    void savepreviewSheetDidEnd(const SavePreviewSettings& panel, int returnCode, const PreviewMenuItem& item);
    // The picture the static view shows now.
    const QImage& staticViewImage() const { return staticPicture; }
    // The picture the dynamic view shows now; null for none.
    const QImage* dynamicViewImage() const { return dynamicPicture; }

    // ---- The controls' values ----
    struct StaticControls {
        QString durationText;
        double durationStepper = 0.0;
        bool durationWarningShown = false;
        bool composition = true;
        float previewScale = 0.0f;
    } staticControls;
    struct DynamicControls {
        QString mode = QStringLiteral("None");
        QString frequencyText;
        int frequencyStepper = 0;
        bool frequencyEnabled = true;
        bool frequencyStepperEnabled = true;
        bool frequencyShown = true;  // the field, its stepper and its label
        bool frequencyUnreliableShown = false;
        QString durationText;
        int durationStepper = 0;
        bool durationStepperEnabled = true;
        bool adjustDurationShown = false;
        bool composition = false;
        float previewScale = 0.0f;
        bool frameCellsEnabled = true;  // off in "Fused"
    } dynamicControls;

    // ---- The rows, for the pane and the tests ----
    const std::vector<StaticRow>& staticRows() const { return staticEvents; }
    const std::vector<DynamicRow>& dynamicRows() const { return dynamicEvents; }
    const std::vector<ConditionalRow>& conditionalRows() const { return conditionalEvents; }
    const std::vector<AssociationRow>& associationRows() const { return associationEvents; }
    float getFrameDuration() const { return frameDuration; }
    // The animation's state: the row shown, the ticks left on it, and +1 / -1 for normal / reversed.
    int animationIndex() const { return eventindex; }
    int animationReversal() const { return reversalcounter; }

Q_SIGNALS:
    void tableReloaded(tp::ComposedTable table);
    void rowSelected(tp::ComposedTable table, int row);
    void staticViewChanged();
    void dynamicViewChanged();
    void controlsChanged();

private:
    StaticRow staticRowOf(const TreeNode::Ptr& child, float scale, const char* failure) const;
    bool remakeStaticPreviews(std::vector<StaticRow>& rows, float scale, int size, const char* failure) const;
    void showStaticComposition();
    void showDynamicRow();
    void endSheetEditing() const;
    float sliderOf(const PreviewMenuItem& item) const;

    // Dynamic rules, one per sender role.
    void recomputeMode();
    void frequencyTyped(const DynamicMode& mode);
    void frequencyStepped(const DynamicMode& mode);
    void durationStepped(const DynamicMode& mode);
    void durationTyped(const DynamicMode& mode);
    void rememberDurationChange();
    void setEnabledFrames(int frames);
    int sumOfFrames() const;
    bool makeDynamicPictures(DynamicRow& row, float scale) const;
    void reload(ComposedTable table);

    DesignerServices& appController;
    std::vector<StaticRow> staticEvents;
    std::vector<DynamicRow> dynamicEvents;
    std::vector<ConditionalRow> conditionalEvents;
    std::vector<AssociationRow> associationEvents;
    QStringList childNames;
    int selection[4] = {-1, -1, -1, -1};
    float frameDuration = 1.0f / 60.0f;
    QString dynamicPreviousDuration;
    QTimer* dynamicTimer = nullptr;
    int eventindex = -1;
    int framecounter = 0;
    int reversalcounter = 1;
    QImage staticPicture;
    const QImage* dynamicPicture = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
