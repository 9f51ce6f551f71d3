#pragma once
// The "Subjects" panel: the subjects and groups of the database, the parameters of the selected
// subject and the sessions of the selected subjects, with the notes drawer, the lock and the
// import buttons. The lists, their selections and every action belong to the DataController; this
// widget only shows them and passes the user's commands on.

#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tp {

class DataController;

class SubjectsPanel : public QWidget {
    Q_OBJECT

public:
    // The pop-up items of the subjects table's gender and handedness columns.
    static const QStringList genderItems;
    static const QStringList handItems;

    explicit SubjectsPanel(DataController& controller, QWidget* parent = nullptr);

    QTableView* subjectsTable() const { return subjects; }
    QTableView* groupsTable() const { return groups; }
    QTableView* parametersTable() const { return parameters; }
    QTableView* sessionsTable() const { return sessions; }
    QPushButton* addSubjectButton() const { return addSubject; }
    QPushButton* removeSubjectsButton() const { return removeSubjects; }
    QPushButton* addGroupButton() const { return addGroup; }
    QPushButton* removeGroupsButton() const { return removeGroups; }
    QPushButton* removeSessionsButton() const { return removeSessions; }
    QPushButton* switchStatusButton() const { return switchStatus; }
    QPushButton* plotButton() const { return plot; }
    QPushButton* analyseButton() const { return analyse; }
    QPushButton* lockButton() const { return lock; }
    QPushButton* drawerButton() const { return drawerToggle; }
    QPlainTextEdit* subjectNotesEdit() const { return subjectNotes; }
    QPlainTextEdit* groupNotesEdit() const { return groupNotes; }
    bool isDrawerOpen() const;

public Q_SLOTS:
    // Closes the notes drawer and turns its button off (the toolbar asks when the panel is left).
    void closeAllDrawer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shown again, the panel looks at the listed sessions' files again: they may have been moved.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeListsArea();
    QWidget* makeSessionsArea();
    QWidget* makeDrawer();
    void connectActions();
    void awakeFromNib();
    void applyLocking(bool locked);
    void editName(QTableView* table, int row, int column);
    void showNotes();
    // Stores the text of that notes control ("subjectNotes" or "groupNotes") in its entry.
    void storeNotes(const QString& notes);

    DataController& controller;
    QTableView* subjects = nullptr;
    QTableView* groups = nullptr;
    QTableView* parameters = nullptr;
    QTableView* sessions = nullptr;
    QPushButton* addSubject = nullptr;
    QPushButton* removeSubjects = nullptr;
    QPushButton* addGroup = nullptr;
    QPushButton* removeGroups = nullptr;
    QPushButton* removeSessions = nullptr;
    QPushButton* switchStatus = nullptr;
    QPushButton* plot = nullptr;
    QPushButton* analyse = nullptr;
    QPushButton* lock = nullptr;
    QPushButton* drawerToggle = nullptr;
    QWidget* drawer = nullptr;
    // The drawer's two notes, as the form holds them while they are typed.
    SheetForm notesForm;
    SheetBinder binder{notesForm, nullptr};
    QPlainTextEdit* subjectNotes = nullptr;
    QPlainTextEdit* groupNotes = nullptr;
    qint64 notesSubject = 0;
    qint64 notesGroup = 0;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
