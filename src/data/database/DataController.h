#pragma once
// The subject database's controller: it holds the store (SubjectDatabase, opened on first use),
// answers the session sheet's and the designer's look-ups and changes, keeps the lists of the
// subjects panel (subjects, groups, the selected subjects' sessions and the selected subject's
// parameter rows) and carries out the panel's actions. Every change is committed as it is made;
// the save is a checkpoint of the store. Questions go through the dialog service. Main thread only.

#include "data/database/DatabaseEntries_p.h"
#include "model/services/ConnectionScope.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QItemSelectionModel;

namespace tp {

class GroupListModel;
class KeyedRowsModel;
class SessionImportTarget;
class SessionInformationDataSource;
struct RecoveredSession;
class SessionListModel;
class SessionEstimateNotes;
class SubjectDatabase;
class SubjectListModel;

class DataController : public QObject {
    Q_OBJECT

public:
    // The store's file in the application-support folder.
    static constexpr const char* storeFileName = "DefaultSubjects.stspx";

    // Which table the panel's import goes to: the analysis window's results outline (the plot
    // button) or the session comparison table (the analyse button).
    enum class ImportSender { PlotButton, AnalyseButton };

    explicit DataController(QObject* parent = nullptr);
    // Saves the store.
    ~DataController() override;

    // ---- Store and lifecycle ----
    // The store, opened on first use. A file that is not a subject database is set aside (and the
    // user told) before a new one is made; when the store cannot be opened, "error in
    // managedObjectContext" is logged, the error shown (once a start), and null returned: the
    // next call tries again.
    SubjectDatabase* managedObjectContext();
    // The application-support folder; when none can be located the user is told and the
    // application quits.
    static QString applicationSupportFolder();
    // Logs "Saving Session Database..." and checkpoints the store. A failure is logged and, while
    // the session sheet holds a session, shown with the advice to back up its files.
    bool saveManagedObjectContext();
    // The failure of the last look-up or change, empty after a success.
    const QString& lastDatabaseError() const { return databaseError; }

    // ---- Accessors used by other subsystems ----
    // The import targets of the panel: the analysis window's results outline and the session
    // comparison table. Not owned; null while they do not exist.
    SessionImportTarget* plottingOutlineView() const { return plottingTarget; }
    SessionImportTarget* analyzingTableView() const { return analyzingTarget; }
    void setPlottingOutlineView(SessionImportTarget* target);
    void setAnalyzingTableView(SessionImportTarget* target);
    SubjectListModel& getSubjectsController() const { return *subjects; }
    GroupListModel& getGroupsController() const { return *groups; }
    SessionListModel& getSubjectSessionsController() const { return *sessions; }
    // The selected subject's parameter rows {"varName", "valueName", "lockName"}.
    KeyedRowsModel& subjectValues() const { return *parameterRows; }
    QItemSelectionModel& subjectsSelection() const { return *subjectSelection; }
    QItemSelectionModel& groupsSelection() const { return *groupSelection; }
    QItemSelectionModel& sessionsSelection() const { return *sessionSelection; }
    // The session sheet, whose current session the save's failure names. Not owned.
    void setSessionInformationDataSource(SessionInformationDataSource* source) { sessionSheet = source; }

    // ---- Queries and changes ----
    // The first Experiment entry whose identifier matches regardless of case.
    std::optional<ExperimentEntry> fetchExperimentWithID(const QString& expID);
    // The entry of {"expid", "name"}: none matching the identifier gives a new entry when
    // doCreateNew is set; one gives it when its title is the same exactly; several are a damaged
    // store, logged. Otherwise none.
    std::optional<ExperimentEntry> fetchExperimentWithAttributes(const Dictionary& attributes,
                                                                 bool doCreateNew);
    std::optional<ExperimentEntry> fetchExperimentWithAttributes(const Dictionary& attributes)
    {
        return fetchExperimentWithAttributes(attributes, true);
    }
    // The subject's sessions of the experiment (identifier and title regardless of case), of the
    // group when it has a name, of the index in attributes' "index" when given.
    std::vector<SessionEntry> fetchSessionWithAttributes(const std::optional<Dictionary>& attributes,
                                                         const SubjectEntry& subject,
                                                         const std::optional<GroupEntry>& group,
                                                         const ExperimentEntry& experiment);
    // 1 + the largest index of the subject's sessions of the experiment, in any group; 1 without
    // an experiment or such a session.
    quint64 fetchNextSessionIndexwithSubject(const SubjectEntry& subject,
                                             const std::optional<ExperimentEntry>& experiment);
    // A new session from {"index", "notes", "path"}, committed; none (and nothing made) when the
    // subject has a session of that index for the experiment and group already.
    std::optional<SessionEntry> createNewSessionWithSubject(const SubjectEntry& subject,
                                                            const GroupEntry& group,
                                                            const ExperimentEntry& experiment,
                                                            const Dictionary& attributes);
    bool deleteSession(const SessionEntry& session);
    // Gives an experiment entry a new title (the designer renamed the experiment of its sessions);
    // a failure is shown.
    bool renameExperiment(const ExperimentEntry& experiment, const QString& name);

    // ---- Entries of the panel ----
    // A new subject or group with the next generated name, committed; a failure is shown.
    std::optional<SubjectEntry> addSubject();
    std::optional<GroupEntry> addGroup();
    // The next generated names, "unnamed subject #%d" and "group #%d": each call takes the next
    // number that no entry uses.
    QString nextSubjectName();
    QString nextGroupName();
    // Whether a name may be given to the entry: no other entry has it, regardless of case; an
    // empty name always may.
    bool validateSubjectName(const QString& name, qint64 subject);
    bool validateGroupName(const QString& name, qint64 group);
    // Commits an entry's new fields. A name in use is replaced by the next generated one and the
    // user told; a new date of birth gives a new age. A failure is shown.
    bool changeSubject(SubjectEntry subject);
    bool changeGroup(GroupEntry group);
    bool changeSession(const SessionEntry& session);
    // Stores the rows as the subject's parameters; a failure is shown.
    bool storeSubjectParameters(qint64 subject, const Array& rows);
    // The subject and group entries as stored now.
    std::optional<SubjectEntry> subject(qint64 id);
    std::optional<GroupEntry> group(qint64 id);

    // ---- User actions of the subjects panel ----
    void deleteSelectedSessions();
    void deleteSelectedGroups();
    void deleteSelectedSubjects();
    // Asks "Are you sure you want to erase the selected <what>?"; count -1 names no sessions. True
    // unless Cancel was chosen.
    bool confirmDeletion(const QString& what, int count);
    // Turns over the import flag of every selected session.
    void switchSessionsStatus();
    // Imports every flagged session listed, from the last to the first, into the target of the
    // sender; a failure asks whether to go on, delete the session or look for its folder.
    void importSessions(ImportSender sender);
    // The subjects table's action: the parameter rows of the one selected subject, else none.
    void tableViewAction();
    // The panel's lock button: unlocking asks for the preference password when one is set.
    void lockunlockCalibration(bool buttonOn);
    bool isLocked() const { return locking; }
    // Set-up: the panel starts locked when a preference password is set.
    void awakeFromNib();

    // Recovers, at start, the sessions whose run ended without its close (SessionRecovery.h): the
    // journals of the store's sessions, then those left in the data folder by sessions without an
    // entry. A recovered session keeps its entry, whose notes say it was recovered; one without an
    // entry is given one, made from its journal. An entry of which nothing is on disk is removed only
    // when its run recorded no trial (it is still marked pending); any other stays. The user is told
    // once of both. Answers the sessions recovered, and those whose journal is kept because a file
    // it feeds could not be put in place (status NotWritten, with the reason), each once.
    std::vector<RecoveredSession> recoverInterruptedSessions(const QString& dataFolder);
    // What the last look at start found: entries kept whose files are not found, entries removed.
    const std::vector<SessionRow>& sessionsNotFoundAtStart() const { return notFoundAtStart; }
    const std::vector<SessionRow>& sessionsRemovedAtStart() const { return removedAtStart; }
    // The session's run recorded its first trial: its entry is no longer pending. A failure is
    // logged only (a run may be on screen).
    bool markSessionBegun(SessionEntry& session);

    // Reads every list again from the store, keeping the selections.
    void reloadLists();
    // Looks again at the files of the listed sessions, each row staying where it is: a run writes
    // its files after the session sheet listed its entry, and the user may move them.
    void lookAgainAtListedFiles();

    // The clock of dates and ages; the current time unless a test sets another.
    void setClock(std::function<QDateTime()> clock) { now = std::move(clock); }

Q_SIGNALS:
    void lockingChanged(bool locked);
    void importTargetsChanged();

private:
    void openFailed(const QString& failure);
    bool storeFailure(const QString& operation);
    void showStoreError(const QString& text);
    // An entry to be changed could not be read first: the user is told, and the change refused.
    bool changeRefused(const QString& text);
    void reloadSubjects();
    void reloadGroups();
    void reloadSessions();
    // A listed session's entry changed: its row shows it, with its files looked at again.
    void showSessionChange(const SessionEntry& session);
    // Whether the row's data file is at its path, and the notes of its estimates.
    void readSessionFiles(SessionRow& row);
    QList<qint64> selectedSubjectIDs() const;
    QList<qint64> selectedGroupIDs() const;
    QList<qint64> selectedSessionIDs() const;
    void setLocking(bool locked);
    void importSession(SessionImportTarget& target, const SessionEntry& session);
    void lookAtSessionFiles(const SessionRow& row, std::vector<RecoveredSession>& recovered);
    // The entry of a session recovered from a journal that no entry named: its subject, group and
    // experiment found by name and identifier, or made.
    void registerRecoveredSession(const RecoveredSession& outcome);
    void tellSessionsNotFound();
    void storeEditedParameters();

    std::unique_ptr<SubjectDatabase> database;
    std::unique_ptr<SessionEstimateNotes> estimateNotes;
    SubjectListModel* subjects;
    GroupListModel* groups;
    SessionListModel* sessions;
    KeyedRowsModel* parameterRows;
    QItemSelectionModel* subjectSelection;
    QItemSelectionModel* groupSelection;
    QItemSelectionModel* sessionSelection;
    SessionImportTarget* plottingTarget = nullptr;
    SessionImportTarget* analyzingTarget = nullptr;
    SessionInformationDataSource* sessionSheet = nullptr;
    std::function<QDateTime()> now;
    QString databaseError;
    std::vector<SessionRow> notFoundAtStart;
    std::vector<SessionRow> removedAtStart;
    qint64 parametersSubject = 0;
    int subjectCounter = 0;
    int groupCounter = 0;
    bool locking = false;
    bool reloading = false;
    bool openFailureTold = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
