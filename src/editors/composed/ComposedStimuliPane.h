#pragma once
// The composed-stimuli pane of the designer's sheet: one page per table (static, dynamic,
// conditional, association), each with its table and, for the static and dynamic tables, the
// preview view with its context menu, the scale slider and the duration and frequency controls.
// Its logic is EventsDataSource; the pane shows the logic's values after every change and hands it
// the user's edits. The designer fills the logic, picks the page of the event's kind and reads the
// logic back.

#include "editors/composed/EventsDataSource.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace tp {

class ComposedTableModel;
class DesignerServices;
class PreviewPictureView;
class SavePreviewPanel;
class ValueStepper;

class ComposedStimuliPane : public QWidget {
    Q_OBJECT
public:
    explicit ComposedStimuliPane(DesignerServices& designer, QWidget* parent = nullptr);
    ~ComposedStimuliPane() override;

    EventsDataSource& dataSource() { return logic; }
    void showTable(ComposedTable table);

    // ---- Menu actions ----
    void doCopyPreviewToPasteBoard();
    void doSaveImageAs(const PreviewMenuItem& item);
    void doSaveOpenGLMovieAs(const PreviewMenuItem& item);
    void openSavePreviewPanel(const PreviewMenuItem& item);

    // ---- The controls, for the tests ----
    QTableView* tableView(ComposedTable table) const;
    ComposedTableModel* tableModel(ComposedTable table) const;
    PreviewPictureView* staticView() const { return staticPreview; }
    PreviewPictureView* dynamicView() const { return dynamicPreview; }
    QCheckBox* staticCompositionBox() const { return staticComposition; }
    QCheckBox* dynamicCompositionBox() const { return dynamicComposition; }
    QSlider* staticScaleSlider() const { return staticScale; }
    QSlider* dynamicScaleSlider() const { return dynamicScale; }
    QLineEdit* staticDurationField() const { return staticDuration; }
    QLabel* staticDurationWarningIcon() const { return staticWarning; }
    QComboBox* flickerModePopUp() const { return flickerMode; }
    QLineEdit* temporalFrequencyField() const { return temporalFrequency; }
    QLineEdit* dynamicDurationField() const { return dynamicDuration; }
    QPushButton* adjustStimuliDurationButton() const { return adjustDuration; }
    SavePreviewPanel* savePreviewPanel() const { return savePanel; }

private:
    QWidget* buildStaticPage();
    QWidget* buildDynamicPage();
    void connectDynamicControls();
    QGridLayout* layOutDynamicControls(QWidget* page);
    QWidget* buildTablePage(ComposedTable table, std::vector<std::pair<const char*, const char*>> columns);
    QTableView* makeTable(ComposedTable table, std::vector<std::pair<const char*, const char*>> columns);
    QMenu* previewMenu(const char* title, bool withImageItems);
    void menuItemChosen(const PreviewMenuItem& item);
    void showControls();
    void commitTyping();

    EventsDataSource logic;
    QStackedWidget* pages;
    QTableView* tables[4] = {};
    ComposedTableModel* models[4] = {};
    PreviewPictureView* staticPreview;
    PreviewPictureView* dynamicPreview;
    QCheckBox* staticComposition;
    QCheckBox* dynamicComposition;
    QSlider* staticScale;
    QSlider* dynamicScale;
    QLineEdit* staticDuration;
    ValueStepper* staticDurationStepper;
    QLabel* staticWarning;
    QComboBox* flickerMode;
    QLineEdit* temporalFrequency;
    QToolButton* frequencyUp;
    QToolButton* frequencyDown;
    QLabel* frequencyLabel;
    QLabel* frequencyUnreliable;
    QLineEdit* dynamicDuration;
    QToolButton* durationUp;
    QToolButton* durationDown;
    QPushButton* adjustDuration;
    SavePreviewPanel* savePanel;
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
