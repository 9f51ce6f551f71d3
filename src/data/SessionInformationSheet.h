#pragma once
// The session information sheet: a window-modal dialog over the designer that shows and edits the
// fields of a SessionInformationDataSource. It ends with the designer's codes: 0 Cancel, 1 a
// recording run (once the session is registered), 2 a test run, 3 a test run repeated until
// aborted (the test-run button with Control held).

#include "model/services/ConnectionScope.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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

    QLineEdit* experimentIDField() const { return experimentID; }
    QLineEdit* experimentTitleField() const { return experimentTitle; }
    QLineEdit* viewingDistanceField() const { return viewingDistance; }
    QPushButton* nextIDButton() const { return nextID; }
    QComboBox* subjectPopUp() const { return subjectName; }
    QComboBox* groupPopUp() const { return groupName; }
    QLineEdit* subjectAgeField() const { return subjectAge; }
    QLineEdit* subjectGenderField() const { return subjectGender; }
    QLineEdit* subjectHandednessField() const { return subjectHandedness; }
    QLineEdit* sessionIndexField() const { return sessionIndex; }
    QLabel* warningMark() const { return sessionError; }
    QLineEdit* dataFolderField() const { return dataFolder; }
    QPushButton* chooseFolderButton() const { return chooseFolder; }
    QCheckBox* subjectFolderSwitch() const { return subjectFolder; }
    QLineEdit* notesField() const { return notes; }
    QTabWidget* notesTabs() const { return notesTabView; }
    QTableView* subjectValuesTable() const { return subjectValues; }
    QPushButton* runButton() const { return run; }
    QPushButton* testRunButton() const { return testRun; }
    QPushButton* cancelButton() const { return cancel; }

private:
    QWidget* makeExperimentBox();
    QWidget* makeSubjectBox();
    QWidget* makeSessionBox();
    void connectFields();
    // Shows the data source's fields; a field being typed in keeps its text and cursor.
    void refresh();
    void runClicked();

    SessionInformationDataSource& source;
    QLineEdit* experimentID = nullptr;
    QLineEdit* experimentTitle = nullptr;
    QLineEdit* viewingDistance = nullptr;
    QPushButton* nextID = nullptr;
    QComboBox* subjectName = nullptr;
    QComboBox* groupName = nullptr;
    QLineEdit* subjectAge = nullptr;
    QLineEdit* subjectGender = nullptr;
    QLineEdit* subjectHandedness = nullptr;
    QLineEdit* sessionIndex = nullptr;
    QLabel* sessionError = nullptr;
    QLineEdit* dataFolder = nullptr;
    QPushButton* chooseFolder = nullptr;
    QCheckBox* subjectFolder = nullptr;
    QLineEdit* notes = nullptr;
    QPushButton* resetNotes = nullptr;
    QTabWidget* notesTabView = nullptr;
    QPlainTextEdit* groupNotes = nullptr;
    QPlainTextEdit* subjectNotes = nullptr;
    QTableView* subjectValues = nullptr;
    QPushButton* run = nullptr;
    QPushButton* testRun = nullptr;
    QPushButton* cancel = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
