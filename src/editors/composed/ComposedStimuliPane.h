#pragma once
// The composed-stimuli pane of the designer's sheet: one page per table (static, dynamic,
// conditional, association), each with its table and, for the static and dynamic tables, the
// preview view with its context menu, the scale slider and the duration and frequency controls.
// The controls are rows of one form. Its logic is EventsDataSource: the pane fills the form from the
// logic's values after every change and hands it the user's edits; a text typed and not yet ended is
// handed over when the logic asks for the sheet's typing. The designer fills the logic, picks the
// page of the event's kind and reads the logic back.

#include "editors/composed/EventsDataSource.h"
#include "editors/visual/TypedEdits_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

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

namespace tp {

class ComposedTableModel;
class DesignerServices;
class PreviewPictureView;
class SavePreviewPanel;
struct FormRow;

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
    QCheckBox* staticCompositionBox() const;
    QCheckBox* dynamicCompositionBox() const;
    QSlider* staticScaleSlider() const;
    QSlider* dynamicScaleSlider() const;
    QLineEdit* staticDurationField() const;
    QLabel* staticDurationWarningIcon() const;
    QComboBox* flickerModePopUp() const;
    QLineEdit* temporalFrequencyField() const;
    QLineEdit* dynamicDurationField() const;
    QPushButton* adjustStimuliDurationButton() const;
    SavePreviewPanel* savePreviewPanel() const { return savePanel; }

private:
    QWidget* buildStaticPage();
    QWidget* buildDynamicPage();
    // The table with the preview, its scale and its check box beside it; answers the grid under
    // them, for the page's rows.
    QGridLayout* layOutPage(QWidget* page, QTableView* view, PreviewPictureView* preview, const FormRow& scale,
                            const FormRow& check);
    QWidget* makeStaticDuration(QWidget* parent);
    QWidget* makeFrequency(QWidget* parent);
    QWidget* makeDynamicDuration(QWidget* parent);
    // The up and down arrows of a dynamic field: a click hands the logic one step of the sender's.
    QWidget* makeArrows(QWidget* parent, const QString& name, int EventsDataSource::DynamicControls::*stepper,
                        EventsDataSource::DynamicSender sender);
    QWidget* buildTablePage(ComposedTable table, std::vector<std::pair<const char*, const char*>> columns);
    QTableView* makeTable(ComposedTable table, std::vector<std::pair<const char*, const char*>> columns);
    QMenu* previewMenu(const char* title, bool withImageItems);
    void menuItemChosen(const PreviewMenuItem& item);
    void showControls();
    void commitTyping();
    // Hands the logic the text typed in a field of the form.
    void takeTyped(const QString& name);

    EventsDataSource logic;
    SheetForm form;
    SheetSteppers steppers{form};
    TypedEdits typing{[this](const QString& name) { takeTyped(name); }};
    SheetBinder binder{form, &typing};
    QStackedWidget* pages;
    QTableView* tables[4] = {};
    ComposedTableModel* models[4] = {};
    PreviewPictureView* staticPreview;
    PreviewPictureView* dynamicPreview;
    SavePreviewPanel* savePanel;
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
