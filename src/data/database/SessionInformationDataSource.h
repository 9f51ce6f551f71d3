#pragma once
// The session information sheet's controller. Every recorded run passes here: the experimenter
// picks a subject and a group of the subject database, sees the proposed session index and the
// data folder, notes the session and gives the subject-specific parameter values. The check
// registers the session (and, when new, the experiment) in the database at once; the session
// dictionary then names the folders, which are made on disk, and goes to the runner. The sheet's
// fields are held here as plain values, which this class puts into the sheet's form and takes the
// user's typing back from (SessionInformationSheet shows the form); questions go through the
// dialog service. It also keeps the
// experiment-identifier generator of the designer. Main thread only.

#include "data/database/DatabaseEntries_p.h"
#include "runner/session/SessionInformationSource.h"
#include "widgets/forms/SheetForm.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tp {

class DataController;
class KeyedRowsModel;

class SessionInformationDataSource : public QObject, public SessionInformationSource, public FormObserver {
    Q_OBJECT

public:
    // Who asked updateSessionInformation: the subject pop-up, the group pop-up, or neither.
    enum class Sender { None, SubjectPopUp, GroupPopUp };
    // checkSessionInformation's answers.
    static constexpr int sessionRegistered = 0;
    static constexpr int subjectOrGroupMissing = 1;
    static constexpr int databaseUnwritable = 2;
    static constexpr int indexInUse = 3;
    // Files of the session's index are already in its folder: the session would replace them.
    static constexpr int filesInUse = 4;

    // The default data folder, as stored.
    static constexpr const char* defaultDataFolder = "~/Desktop/MyExperiments/";

    // The database; null means none (no entry blocks an identifier, no session can be registered).
    // Not owned.
    explicit SessionInformationDataSource(DataController* database = nullptr, QObject* parent = nullptr);
    ~SessionInformationDataSource() override;

    DataController* dataController() const { return database; }
    // The identifiers of the designer's experiments, which new identifiers avoid.
    void setExperimentIDList(std::function<QStringList()> list) { experimentIDList = std::move(list); }

    // Experiment identifiers are five base-36 digits ("0"-"9", "A"-"Z"), the most significant
    // first. Counts up from fromID (its first five characters taken in upper case, right-aligned;
    // 00001 when it is missing, not ASCII or holds another character) until the identifier is
    // neither in inUse (exact comparison) nor the identifier of a database entry; after ZZZZZ comes
    // 00000.
    QString getNewExpID(const QStringList& inUse, const QString& fromID) const;

    // ---- The sheet's steps ----
    // Settles the data folder: the preference "defaultdirectory" when it names a folder, else the
    // default folder, made when missing, else "~/Desktop/"; the choice is stored as the preference.
    // The subject-folder switch is then fixed.
    void awakeFromNib();
    // Fills the sheet for one experiment: {"ExpID", "ExpTitle", "DisplayViewingDistance",
    // "ExpParameters"}.
    void setSessionInformation(const Dictionary& information);
    // The subject or group changed: subject rows, their stored values, the notes shown and the
    // session index.
    void updateSessionInformation(Sender sender);
    // The proposed index: 1 + the highest index of the subject's sessions of the experiment, or the
    // next one after it whose files are not in the session folder yet, nor in its declined-sessions
    // folder (a session that kept no entry, such as one declined or one whose start was never
    // given, keeps its files and its number).
    void updateSessionIndex();
    // The next-identifier button: the first free identifier from the one shown.
    void generateNewExpID();
    // The run button: checks and registers the session. On success the sheet ends
    // (sessionInformationValidated); otherwise the user is told why and the sheet stays.
    int validateSessionInformation();
    int checkSessionInformation();
    // The session dictionary for the runner; the experiment and subject folders are made here.
    // None when a folder cannot be made.
    std::optional<Dictionary> getSessionInformation();
    // Deletes the database entry of the current session (a run that stopped, failed or made no
    // data); nothing without one.
    void cleanSessionInformation() override;
    void sessionBegan() override;
    // Adds a line to the notes of the current session's entry, or puts it in place of the line
    // `replaced` when the notes end with that one (not saved here); nothing without an entry.
    void noteCurrentSession(const QString& line, const QString& replaced = QString());
    std::optional<SessionEntry> getCurrentSession() const { return currentSession; }
    // The experiment rows: a text gives {"varName": text, "valueName": "0.", "lockName": NO}, a
    // dictionary is taken as it is, anything else is skipped with a log line.
    void setExperimentControlParameters(const Value& rows);
    // ---- The experiment-parameter table of the experiment's property sheet ----
    // The drag type of its rows.
    static constexpr const char* parametersDragType = "MyParametersTableViewDataType";
    // A new array holding the experiment rows themselves.
    Array getExperimentControlParameters() const { return Array(experimentValues.values()); }
    // Appends {"varName": "unnamed <n>" (the smallest n from 1 not in use), "valueName": "0.",
    // "lockName": YES}; answers its row.
    int addSubjectParameter();
    // Removes the row; a row outside the table removes nothing.
    void removeSubjectParameter(int selectedRow);
    // Moves the dragged rows (in any order) to the drop row: rows moved up land before the row at
    // the drop position, rows moved down after it, rows dropped past the end are appended in their
    // order. False for the drop row -1.
    bool acceptParametersDrop(QList<int> draggedRows, int dropRow);
    // The rows' values by column identifier ("varName", "valueName", "lockName").
    int numberOfExperimentRows() const { return int(experimentValues.count()); }
    Value experimentValue(const QString& column, int row) const;
    void setExperimentValue(const Value& value, const QString& column, int row);
    // The subject rows from the experiment rows: the unlocked ones, with their values
    // ("undefined value" when empty).
    void addSubjectParametersList(const Array& rows);
    // Each subject row takes the value of the first stored row of the same name.
    void setParametersWith(const Array& stored);
    // Merges rows into a subject dictionary's "Parameters": values of rows of the same name are
    // copied, new rows appended, the others kept.
    static void UpdateSubject(Dictionary subject, const Array& rows);
    void resetNotes() { setNotes(QString()); }
    // The folder chooser of the data folder ("Choose folder", starting in the folder shown), and
    // its end (returnCode 1: a folder was chosen).
    void selectDataFolder();
    void openPanelPath();
    void pathChosenInPanel(int returnCode, const QString& path);
    // The next index judged from the files in the session folder instead of the database.
    quint64 getProbableSessionIndex();

    // ---- The sheet's form ----
    // Puts the sheet's fields into its form: the texts, the chosen subject and group by their
    // identifiers, the notes tab in front, the warning mark, and the switch and button that may be off.
    void showIn(SheetForm& form) const;
    // The identifier, index and notes fields are taken at each change of their text.
    void textFieldDidChange(SheetForm& form, const QString& control) override;
    void textFieldDidEndEditing(SheetForm&, const QString&) override {}

    // ---- The sheet's fields ----
    QString getDataFolder() const { return dataFolder; }
    QString getSessionIndex() const { return sessionIndex; }
    void setSessionIndex(const QString& text) { sessionIndex = text; }
    QString getExperimentID() const { return experimentID; }
    // A typed identifier; the next-identifier button then counts from it.
    void setExperimentID(const QString& text);
    QString getExperimentTitle() const { return experimentTitle; }
    QString getViewingDistance() const { return viewingDistance; }
    QString getNotes() const { return notes; }
    void setNotes(const QString& text);
    bool isSubjectFolderOn() const { return subjectFolder; }
    void setSubjectFolderOn(bool on);
    bool isSubjectFolderEnabled() const { return subjectFolderEnabled; }
    bool isWarningShown() const { return warningShown; }
    bool isNextIDEnabled() const { return nextIDEnabled; }
    // The notes tab in front, "Group" or "Subject", and the notes it shows.
    QString getNotesTab() const { return notesTab; }
    QString getGroupNotes() const { return groupNotes; }
    QString getSubjectNotes() const { return subjectNotes; }
    // The pop-ups' choice (none: no entry chosen).
    std::optional<qint64> selectedSubjectID() const { return currentlySelectedSubject; }
    std::optional<qint64> selectedGroupID() const { return currentlySelectedGroup; }
    void selectSubject(std::optional<qint64> id);
    void selectGroup(std::optional<qint64> id);
    std::optional<SubjectEntry> selectedSubject() const;
    std::optional<GroupEntry> selectedGroup() const;
    std::optional<ExperimentEntry> selectedExperiment() const { return currentlySelectedExperiment; }
    // The selected subject's age, gender and handedness.
    QString getSubjectAge() const;
    QString getSubjectGender() const;
    QString getSubjectHandedness() const;
    // The experiment rows and the sheet's subject rows {"varName", "valueName", "lockName"}.
    Array getExperimentValues() const { return experimentValues; }
    KeyedRowsModel& subjectValues() const { return *subjectRows; }

Q_SIGNALS:
    // A field changed: the sheet shows them again.
    void sheetChanged();
    // The check registered the session: the sheet ends with a recording run.
    void sessionInformationValidated();

private:
    QString experimentFolder() const;
    QString subjectFolderIn(const QString& folder) const;
    // The folder the session's files go to, as getSessionInformation settles it, nothing made.
    QString sessionFolder() const;
    // The first index from `from` whose files are neither in folder nor in its declined-sessions
    // folder.
    quint64 firstIndexWithoutFiles(const QString& folder, quint64 from) const;
    QString subjectName() const;
    QString sessionPathFor(const QString& folder) const;
    std::optional<QString> makeFolder(const QString& path, const char* icon, const QString& failureLine,
                                      const QString& notFolderLine) const;
    int refuse(int code, const QString& reason);
    void showNotes(Sender sender);

    DataController* database;
    std::function<QStringList()> experimentIDList;
    Array experimentValues;
    KeyedRowsModel* subjectRows;
    QString dataFolder;
    QString sessionIndex;
    QString experimentID;
    QString experimentTitle;
    QString viewingDistance;
    QString notes;
    QString refusal;  // why the last check gave databaseUnwritable
    QString notesTab = QStringLiteral("Subject");
    QString groupNotes;
    QString subjectNotes;
    bool subjectFolder = true;
    bool subjectFolderEnabled = true;
    bool warningShown = false;
    bool nextIDEnabled = false;
    std::optional<qint64> currentlySelectedSubject;
    std::optional<qint64> currentlySelectedGroup;
    std::optional<ExperimentEntry> currentlySelectedExperiment;
    std::optional<SessionEntry> currentSession;
};

}  // namespace tp
