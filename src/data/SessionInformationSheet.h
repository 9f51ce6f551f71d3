#pragma once
// The session information sheet: a window-modal dialog over the designer that shows and edits the
// fields of a SessionInformationDataSource. Its rows are declared as a form, which the data source
// fills and takes the user's typing back from. It ends with the designer's codes: 0 Cancel, 1 a
// recording run (once the session is registered), 2 a test run, 3 a test run repeated until
// aborted (the test-run button with Control held).

#include "model/services/ConnectionScope.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tp {

class SessionInformationDataSource;

class SessionInformationSheet : public QDialog {
    Q_OBJECT

public:
    enum Code { Cancelled = 0, RecordingRun = 1, TestRun = 2, RepeatedTestRun = 3 };

    explicit SessionInformationSheet(SessionInformationDataSource& source, QWidget* parent = nullptr);

    QLineEdit* experimentIDField() const;
    QLineEdit* experimentTitleField() const;
    QLineEdit* viewingDistanceField() const;
    QPushButton* nextIDButton() const;
    QComboBox* subjectPopUp() const;
    QComboBox* groupPopUp() const;
    QLineEdit* subjectAgeField() const;
    QLineEdit* subjectGenderField() const;
    QLineEdit* subjectHandednessField() const;
    QLineEdit* sessionIndexField() const;
    QLabel* warningMark() const;
    QLineEdit* dataFolderField() const;
    QPushButton* chooseFolderButton() const;
    QCheckBox* subjectFolderSwitch() const;
    QLineEdit* notesField() const;
    QTabWidget* notesTabs() const;
    QTableView* subjectValuesTable() const { return subjectValues; }
    QPushButton* runButton() const { return run; }
    QPushButton* testRunButton() const { return testRun; }
    QPushButton* cancelButton() const { return cancel; }

private:
    QWidget* makeExperimentBox();
    QWidget* makeSubjectBox();
    QWidget* makeSessionBox();
    QLayout* makeButtons();
    // A pop-up of the database's subjects or groups (their names), showing the entry the form names by
    // identifier; none listed without a database.
    FormRow entryRow(const char* label, const char* name, QAbstractItemModel* list, int nameColumn,
                     const char* placeholder, void (SessionInformationDataSource::*select)(std::optional<qint64>));
    QWidget* makeAttributes(QWidget* parent);
    QWidget* makeNotesTabs(QWidget* parent);
    // A button beside a field that runs the data source's action; the form enables it by its name.
    std::function<QWidget*(QWidget*)> actionButton(const char* title, void (SessionInformationDataSource::*action)(),
                                                   const char* name);
    // Shows the data source's fields; a field being typed in keeps its text and cursor.
    void refresh();
    void runClicked();

    SessionInformationDataSource& source;
    SheetForm form;
    SheetBinder binder;
    FormRows rows{binder};
    QTableView* subjectValues = nullptr;
    QPushButton* run = nullptr;
    QPushButton* testRun = nullptr;
    QPushButton* cancel = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
