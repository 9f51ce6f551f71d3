#pragma once
// The timeline pane of the designer's composed-stimulus sheet: the table of children with their bars
// on the common time axis (TimelineEventCell), link and mode pop-ups, the whole-duration field and
// stepper, the selected row's onset and duration fields, the preview scale and the preview pop-up.
// Its logic is TimelineDataSource; the pane shows the logic's values after every change and hands
// it the user's edits.

#include "editors/timeline/TimelineDataSource.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QTableView;

namespace tp {

class DesignerServices;
class SavePreviewPanel;
class TimelineEventCell;
class TimelineTableModel;
class SheetBinder;

class TimelinePane : public QWidget {
    Q_OBJECT
public:
    explicit TimelinePane(DesignerServices& designer, QWidget* parent = nullptr);
    ~TimelinePane() override;

    TimelineDataSource& dataSource() { return logic; }

    void doSaveOpenGLMovieAs();
    void openSavePreviewPanel();

    // ---- The controls, for the tests ----
    QTableView* tableView() const { return table; }
    TimelineTableModel* tableModel() const { return model; }
    TimelineEventCell* eventCell() const { return cell; }
    QLineEdit* wholeDurationField() const { return wholeDuration; }
    QLineEdit* onsetField() const { return onset; }
    QLineEdit* durationField() const { return duration; }
    QComboBox* previewModePopUp() const { return previewMode; }
    SavePreviewPanel* savePreviewPanel() const { return savePanel; }

private:
    void makeTable();
    // The whole duration with its stepper, the preview scale, the selected row's onset and duration
    // and the preview pop-up, as rows of the pane's form under the table.
    void makeFields(QGridLayout* fields);
    QWidget* makeTimesRow(QWidget* parent);
    void connectControls();
    // The stimulus and link columns as wide as their texts, within bounds that leave the timeline
    // its room; again only when a name or a link changes, so that a width the user gives stays.
    void fitNameColumns();
    void showControls();
    void commitTyping();

    TimelineDataSource logic;
    SheetForm form;
    SheetSteppers steppers{form};
    SheetBinder* binder;
    QTableView* table;
    TimelineTableModel* model;
    TimelineEventCell* cell;
    QLineEdit* wholeDuration;
    QLineEdit* onset;
    QLineEdit* duration;
    QComboBox* previewMode;
    SavePreviewPanel* savePanel;
    bool showing = false;
    QStringList fittedTexts;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
