/*
 * Keeps lists of subjects, groups and sessions in step with a database, and carries out the edits,
 * deletions, imports and start-up recovery that change it. Operations get the store from
 * managedObjectContext(), which opens it on first use and answers null when it cannot. A change
 * goes to the store first and is shown afterwards, by reloading the lists or by replacing one row.
 * The session list follows the subject selection, so reloading the subjects also reloads the
 * sessions. databaseError holds the text of the last failure, and some methods also read it to
 * tell a failed query from an empty result.
 */
#include "data/database/DataController.h"

#include "data/database/GroupListModel.h"
#include "data/database/SessionEstimateNotes_p.h"
#include "data/database/SessionImportTarget_p.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/database/SessionListModel_p.h"
#include "data/database/SubjectAge_p.h"
#include "data/database/SubjectDatabase.h"
#include "data/database/SubjectListModel.h"
#include "runner/session/SessionJournal.h"
#include "runner/experiment/SessionRecovery.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace tp {

namespace {

const QString fetchErrorLine = QStringLiteral("The following error occurred while fetching a 'Experiment' entry: %1");

// Turns the selected rows into ids in table order, as a selection model promises no order of its
// own. Rows clicked as 5, then 2, give the id of row 2 first and that of row 5 second.
QList<qint64> idsOfRows(const QItemSelectionModel& selection, const std::function<qint64(int)>& idOfRow)
{
    QList<int> rows;
    for (const QModelIndex& index : selection.selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (const int row : rows)
        ids.append(idOfRow(row));
    return ids;
}

// Makes the given rows the whole selection. A negative row stands for an id that is no longer
// listed and is skipped, so callers can pass on what rowOf() answers without a check: {3, -1, 5}
// selects rows 3 and 5, and {-1} leaves nothing selected.
void selectRows(QItemSelectionModel& selection, const QList<int>& rows)
{
    QAbstractItemModel& model = *selection.model();
    QItemSelection chosen;
    for (const int row : rows)
        if (row >= 0)
            chosen.select(model.index(row, 0), model.index(row, model.columnCount() - 1));
    // One call for the whole set, so that listeners get a single selectionChanged instead of one
    // for each row.
    selection.select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A folder that took the data file's name is no data file.
bool hasDataFile(const SessionEntry& session)
{
    // A stored path has no extension; each file of a session is that path with its own suffix. The
    // empty path is refused first, because with the suffix added it would still name a file.
    return !session.path.isEmpty() && QFileInfo(paths::resolve(session.path) + QStringLiteral(".dtspx")).isFile();
}

// The import alert's message for importDataFile's answer.
QString importProblem(int code, const QString& path)
{
    if (code == SessionImportTarget::fileUnreadable)
        return QStringLiteral("File does not exist:\n%1\nIt may be that no data was created for this session.").arg(path);
    if (code == SessionImportTarget::fileMalformed)
        return QStringLiteral("File does not have valid content:\n%1").arg(path);
    // A code that is neither of the two above still gets a message, so no failed import passes
    // without a reason shown.
    return QStringLiteral("File with unknown problem:\n%1").arg(path);
}

}  // namespace

// Members are initialised in the order in which the class declares them, whatever the order
// written here, and the selection models need their list models to exist already. The clock is a
// stored function, so ages and session dates take their time from one place, in UTC.
DataController::DataController(QObject* parent)
    : QObject(parent),
      estimateNotes(std::make_unique<SessionEstimateNotes>()),
      subjects(new SubjectListModel(*this, this)),
      groups(new GroupListModel(*this, this)),
      sessions(new SessionListModel(*this, this)),
      parameterRows(new KeyedRowsModel({QStringLiteral("varName"), QStringLiteral("valueName")}, this)),
      subjectSelection(new QItemSelectionModel(subjects, this)),
      groupSelection(new QItemSelectionModel(groups, this)),
      sessionSelection(new QItemSelectionModel(sessions, this)),
      now([] { return QDateTime::currentDateTimeUtc(); })
{
    parameterRows->setColumnTitles({{QStringLiteral("varName"), QStringLiteral("Parameter")},
                                    {QStringLiteral("valueName"), QStringLiteral("Value")}});
    parameterRows->setEditableColumns({QStringLiteral("varName"), QStringLiteral("valueName")});
    // Each edit writes the whole parameter table back to the subject it was loaded from.
    // lambdaScope is the context object of these connections: once it is destroyed, the lambdas
    // are no longer called.
    connect(parameterRows, &QAbstractItemModel::dataChanged, &lambdaScope, [this] { storeEditedParameters(); });
    // reloadSubjects() raises the flag while it swaps the rows and restores the selection. It then
    // loads the parameters and the sessions itself, once the selection is final, so the signal has
    // nothing to do.
    connect(subjectSelection, &QItemSelectionModel::selectionChanged, &lambdaScope, [this] {
        if (reloading)
            return;
        tableViewAction();
        reloadSessions();
    });
}

DataController::~DataController()
{
    // A failed checkpoint can still ask the session sheet for its session and show an alert, so
    // both the sheet and the dialog service have to be alive when the controller is destroyed.
    saveManagedObjectContext();
}

// ---- Store and lifecycle ----

QString DataController::applicationSupportFolder()
{
    const QString folder = paths::applicationSupport();
    if (folder.isEmpty()) {
        dialogService().runAlert(QStringLiteral("Alert"), QStringLiteral("Can't find application support folder"),
                                 {QStringLiteral("Quit")});
        // quit() returns, so the empty folder still reaches the caller, which has to handle it;
        // managedObjectContext() does so by answering null.
        QCoreApplication::quit();
    }
    return folder;
}

// Works in two passes: first the sessions that have an entry, then the journals in the data folder
// that no entry led to. The answer holds the sessions recovered and those whose data could not be
// written; other outcomes are left out.
std::vector<RecoveredSession> DataController::recoverInterruptedSessions(const QString& dataFolder)
{
    std::vector<RecoveredSession> recovered;
    // Both lists describe this start alone. The first pass fills them, and tellSessionsNotFound()
    // makes one alert of them at the end.
    notFoundAtStart.clear();
    removedAtStart.clear();
    if (SubjectDatabase* db = managedObjectContext()) {
        QList<qint64> subjectIDs;
        for (const SubjectRow& row : db->subjectsWithSessionCounts())
            subjectIDs.append(row.subject.id);
        // An entry without a path has no files to look for, so it is neither changed nor told.
        for (const SessionRow& row : db->sessionsOfSubjects(subjectIDs))
            if (!row.session.path.isEmpty())
                lookAtSessionFiles(row, recovered);
    }
    // A journal kept in the look above is not tried, nor told, twice.
    QStringList looked;
    // Canonical paths are compared, so a journal reached through a link or by another spelling of
    // its path counts as the same file.
    for (const RecoveredSession& outcome : recovered)
        looked.append(QFileInfo(outcome.journalPath).canonicalFilePath());
    for (const QString& journal : findSessionJournals(paths::resolve(dataFolder), 2)) {
        if (looked.contains(QFileInfo(journal).canonicalFilePath()))
            continue;
        RecoveredSession outcome = recoverSessionJournal(journal);
        if (outcome.status == RecoveredSession::Status::NotWritten)
            recovered.push_back(outcome);
        if (outcome.status != RecoveredSession::Status::Recovered)
            continue;
        // Gives no answer: the session is returned as recovered even when no entry could be made
        // for it.
        registerRecoveredSession(outcome);
        recovered.push_back(outcome);
    }
    tellSessionsNotFound();
    return recovered;
}

// One entry at start: its journal recovered, its files found, or, when nothing of it is on disk,
// removed only if its run never recorded a trial; any other entry stays, to be told.
void DataController::lookAtSessionFiles(const SessionRow& row, std::vector<RecoveredSession>& recovered)
{
    // The order of the tests below matters. A journal comes first, then data files already on
    // disk, then the pending mark; only an entry that none of them settles is told as not found.
    const QString base = paths::resolve(row.session.path);
    const QString folder = QFileInfo(base).absolutePath();
    // The extension is kept without its dot, which is added here and counted again where
    // registerRecoveredSession() takes the suffix off.
    const QString journal = base + u'.' + QLatin1String(SessionJournal::extension);
    if (QFileInfo::exists(journal)) {
        RecoveredSession outcome = recoverSessionJournal(journal);
        // An empty journal removes the entry only when there is no data file either. If there is
        // one, the tests below end the look without touching the entry.
        if (outcome.status == RecoveredSession::Status::Empty && !QFileInfo::exists(outcome.dataPath)) {
            // As at the close of a run that made no data: no entry is kept without its files.
            appLog(QStringLiteral("Session #%1 of '%2' removed: it ended before its first trial")
                       .arg(row.session.index)
                       .arg(row.subjectName));
            // The session is told as removed only if the store did remove it; after a failure the
            // entry is still there.
            if (deleteSession(row.session))
                removedAtStart.push_back(row);
            return;
        }
        // The failure is passed on to the caller, while the entry stays as it was, pending mark
        // included.
        if (outcome.status == RecoveredSession::Status::NotWritten)
            recovered.push_back(outcome);
        if (outcome.status != RecoveredSession::Status::Recovered)
            return;
        SessionEntry marked = row.session;
        const QString note = QStringLiteral("Recovered after an interrupted run: %1 trials.").arg(outcome.trials);
        // Its journal is gone: the notes no longer say its trials are there.
        const QString notes = SessionJournal::withoutKeptSentence(marked.notes);
        // Notes of 'second visit' become that text, a line break and the new sentence. If nothing
        // is left once the old sentence is taken out, the new one stands alone, without an empty
        // line above it.
        marked.notes = notes.isEmpty() ? note : notes + u'\n' + note;
        // From now on a start that finds none of the files keeps the entry and tells the user,
        // where a pending entry would be removed.
        marked.pending = false;
        changeSession(marked);
        recovered.push_back(outcome);
        return;
    }
    if (QFileInfo::exists(base + QStringLiteral(".dtspx")) || QFileInfo::exists(base + QStringLiteral(".rtspx"))) {
        // A copy, since markSessionBegun() writes to its argument and the row is const. For an
        // entry that is no longer pending the call does nothing.
        SessionEntry begun = row.session;
        markSessionBegun(begun);
        return;
    }
    if (row.session.pending) {
        // Registered by the session sheet, its run recorded no trial: the session never began. Its
        // log, which tells how far the start got, is left where it is.
        const QString log = base + QStringLiteral(".ltspx");
        const QString left = QFileInfo::exists(log)
                                 ? QStringLiteral("; its session log is left at '%1'").arg(log)
                                 : QStringLiteral(" and nothing of it is in '%1'").arg(folder);
        // The last two texts go in through one arg() call, which fills both places in a single
        // pass. With separate calls, a subject named 'A%3' would receive the ending inside its own
        // name.
        appLog(QStringLiteral("Session #%1 of '%2' removed: its run recorded no trial%3")
                   .arg(row.session.index)
                   .arg(row.subjectName, left));
        if (deleteSession(row.session))
            removedAtStart.push_back(row);
        return;
    }
    logWarning(QStringLiteral("DataController"),
               QStringLiteral("Session #%1 of '%2' is kept, but its files are not found: nothing is at '%3'")
                   .arg(row.session.index)
                   .arg(row.subjectName, base));
    notFoundAtStart.push_back(row);
}

// Finds or makes what the journal names, subject and group first, then looks up the experiment and
// stores a session that points at the recovered files. There is no rollback: a subject or group
// made here stays even if the session then gets no entry.
void DataController::registerRecoveredSession(const RecoveredSession& outcome)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return;
    // Names are compared without regard to case, so a journal that says 'S01' goes to a stored
    // 's01' instead of making a second subject. If several match, the last one listed is taken.
    // Groups follow the same rule below.
    const QString subjectKey = outcome.subject.toCaseFolded();
    std::optional<SubjectEntry> subject;
    for (const SubjectRow& row : db->subjectsWithSessionCounts())
        if (row.subject.name.toCaseFolded() == subjectKey)
            subject = row.subject;
    if (!subject) {
        SubjectEntry entry;
        // A journal without a subject name gets a generated one, in the form 'unnamed subject #1'.
        entry.name = outcome.subject.isEmpty() ? nextSubjectName() : outcome.subject;
        entry.age = subjectAgeText(entry.birthyear, now());
        subject = db->insertSubject(entry);
    }
    const QString groupKey = outcome.group.toCaseFolded();
    std::optional<GroupEntry> group;
    for (const GroupRow& row : db->groupsWithSessionCounts())
        if (row.group.name.toCaseFolded() == groupKey)
            group = row.group;
    if (!group) {
        GroupEntry entry;
        entry.name = outcome.group.isEmpty() ? nextGroupName() : outcome.group;
        group = db->insertGroup(entry);
    }
    const Dictionary attributes{{"expid", outcome.expid}, {"name", outcome.experiment}};
    // The exact lookup also answers nothing when several experiments share the identifier; the
    // fallback then takes the first one the store returns.
    std::optional<ExperimentEntry> experiment = fetchExperimentWithAttributes(attributes);
    // An experiment renamed since: its sessions go on under its identifier.
    if (!experiment)
        experiment = fetchExperimentWithID(outcome.expid);
    // Turns the journal's path into the session's base path by cutting off the extension and its
    // dot: for an extension of three letters, four characters go.
    QString base = outcome.journalPath;
    base.chop(qsizetype(qstrlen(SessionJournal::extension)) + 1);
    if (!subject || !group || !experiment) {
        logWarning(QStringLiteral("DataController"),
                   QStringLiteral("The session recovered at '%1' has no entry in the subject database, and none "
                                  "could be made: %2")
                       .arg(base, db->lastError()));
        return;
    }
    // These are the keys that createNewSessionWithSubject() reads. The index also goes into its
    // search for an existing session; toLongLong() gives 0 for a value that is not a number.
    const Dictionary session{
        {"index", outcome.session.toLongLong()},
        {"notes", QStringLiteral("Recovered after an interrupted run: %1 trials. Its entry was missing and was made "
                                 "from its journal.")
                      .arg(outcome.trials)},
        {"path", base}};
    std::optional<SessionEntry> created = createNewSessionWithSubject(*subject, *group, *experiment, session);
    if (!created) {
        appLog(QStringLiteral("The session recovered at '%1' has no entry of its own: its index is in use").arg(base));
        return;
    }
    // createNewSessionWithSubject() stores its entries as pending. This one has trials on disk
    // already, so the mark comes off at once.
    markSessionBegun(*created);
    appLog(QStringLiteral("Session #%1 of '%2' recovered at '%3' was given an entry in the subject database")
               .arg(created->index)
               .arg(subject->name, base));
}

// Takes the pending mark off in the store, then in the caller's entry and in the list. False does
// not always mean a failure: it is also the answer for an entry that was not pending.
bool DataController::markSessionBegun(SessionEntry& session)
{
    SubjectDatabase* db = managedObjectContext();
    if (!session.pending || !db)
        return false;
    // The change is tried on a copy, so that after a failed update the caller's entry still says
    // pending, as the store does.
    SessionEntry begun = session;
    begun.pending = false;
    // During a run: a failure is logged, never shown over the stimulus.
    if (!db->updateSession(begun)) {
        logWarning(QStringLiteral("markSessionBegun"),
                   QStringLiteral("session #%1 stays marked as not begun: %2").arg(session.index).arg(db->lastError()));
        return false;
    }
    session = begun;
    showSessionChange(begun);
    return true;
}

namespace {

QString sessionLine(const SessionRow& row)
{
    return QStringLiteral("\u2022 subject '%1', experiment %2 '%3', session %4: '%5'")
        .arg(row.subjectName, row.expid, row.experimentName)
        .arg(row.session.index)
        .arg(paths::resolve(row.session.path));
}

// The store as the user knows it: its path, and the file it reaches when it is a link.
QString storeNamed(const SubjectDatabase& store)
{
    if (!QFileInfo(store.path()).isSymLink())
        return QStringLiteral("'%1'").arg(store.path());
    return QStringLiteral("'%1' (a link to '%2')").arg(store.path(), store.filePath());
}

// Where a store's files went, naming only those that exist: the file with what SQLite kept beside
// it, or those alone when the file was missing.
QString setAsideWhere(const QString& aside, const QStringList& files)
{
    // With the file set aside as 'd.old' and the names {'d.old', 'd.old-wal'}, the text gives the
    // first as the whole file and the second as what was beside it. With {'d.old-wal'} alone the
    // database file itself was missing, and the last sentence is used.
    QStringList companions = files;
    companions.removeAll(aside);
    const QString besides = companions.isEmpty() ? QString() : u'\'' + companions.join(QStringLiteral("', '")) + u'\'';
    if (files.contains(aside))
        return companions.isEmpty() ? QStringLiteral("it was set aside as '%1'").arg(aside)
                                    : QStringLiteral("it was set aside whole as '%1', with what SQLite kept beside "
                                                     "it as %2")
                                          .arg(aside, besides);
    return QStringLiteral("what SQLite kept of it was set aside as %1").arg(besides);
}

}  // namespace

void DataController::tellSessionsNotFound()
{
    if (notFoundAtStart.empty() && removedAtStart.empty())
        return;
    QStringList told;
    if (!notFoundAtStart.empty()) {
        told.append(QStringLiteral("These sessions are kept in the subject database, but nothing is found at their "
                                   "paths; the Subjects panel marks them \"not found\":"));
        for (const SessionRow& row : notFoundAtStart)
            told.append(sessionLine(row));
        told.append(QStringLiteral("\nIf their files were moved, put them back, or import the session from the "
                                   "Subjects panel and choose \"Locate Session\".\n"));
    }
    if (!removedAtStart.empty()) {
        told.append(QStringLiteral("These sessions were registered but their runs recorded no trial; their entries "
                                   "were removed:"));
        for (const SessionRow& row : removedAtStart)
            told.append(sessionLine(row));
    }
    // Sessions not found decide the title when both lists have entries, as they are the ones the
    // user can act on. The first part ends in a line break to set it apart from the second;
    // trimmed() drops it when no second part follows.
    dialogService().runAlert(notFoundAtStart.empty() ? QStringLiteral("Sessions that never began were removed")
                                                     : QStringLiteral("The files of some sessions are not found"),
                             told.join(u'\n').trimmed(), {QStringLiteral("OK")});
}

// Returns the open store, which the controller keeps owning. Null means that it could not be
// opened and that the reporting is done, so callers just leave. The call that opens the store also
// reloads the lists, so even a plain query can reset the models the first time.
SubjectDatabase* DataController::managedObjectContext()
{
    if (database && database->isOpen())
        return database.get();
    const QString folder = applicationSupportFolder();
    if (folder.isEmpty())
        return nullptr;
    if (!QDir().mkpath(folder)) {
        openFailed(QStringLiteral("the folder '%1' cannot be created").arg(folder));
        return nullptr;
    }
    // The new store stays local until open() has succeeded. A failed one is thrown away here, and
    // the next call starts again with a fresh one.
    auto store = std::make_unique<SubjectDatabase>(QDir(folder).filePath(QLatin1String(storeFileName)));
    // The user learns where the files went, by the names they now have; a damaged one's entries are
    // not in the new database.
    const auto tellSetAside = [&store](SubjectDatabase::SetAsideCause cause, const QString& aside,
                                       const QString& reason, const QStringList& files) {
        // The cause sets the tone: damage is logged as an error, and its alert adds that the old
        // entries are not carried over, while an unreadable file gives a warning only.
        const bool damaged = cause == SubjectDatabase::SetAsideCause::Damaged;
        const QString line =
            (damaged ? QStringLiteral("%1 is damaged (%2): %3")
                     : QStringLiteral("%1 could not be read as a subject database of this program (%2): %3"))
                .arg(storeNamed(*store), reason, setAsideWhere(aside, files))
            + QStringLiteral(", and a new, empty database is made.");
        if (damaged)
            logError(QStringLiteral("DataController"), line);
        else
            logWarning(QStringLiteral("DataController"), line);
        dialogService().runAlert(
            damaged ? QStringLiteral("The subject database is damaged")
                    : QStringLiteral("The subject database could not be read"),
            damaged ? line + QStringLiteral("\n\nThe subjects, groups and sessions it held are not in the new "
                                            "database; the session files in the data folder are untouched.")
                    : line,
            {QStringLiteral("OK")});
    };
    const SubjectDatabase::OpenResult opened = store->open(tellSetAside);
    if (opened.outcome == SubjectDatabase::OpenOutcome::Failed) {
        openFailed(opened.error);
        return nullptr;
    }
    // The member has to be set before the reload, which reads the store through it and does
    // nothing while it is null. The reload can also come back to this method through
    // tableViewAction() and subject(), and must then find the store open.
    database = std::move(store);
    databaseError.clear();
    reloadLists();
    return database.get();
}

void DataController::openFailed(const QString& failure)
{
    appLog(QStringLiteral("error in managedObjectContext"));
    logError(QStringLiteral("DataController"), failure);
    // Recorded at every failed try, even when no alert follows: createNewSessionWithSubject()
    // takes a non-empty databaseError as a failed lookup.
    databaseError = failure;
    // Every use tries the open again; the user is told once a start, not at each of them.
    if (std::exchange(openFailureTold, true))
        return;
    dialogService().runAlert(QStringLiteral("The subject database cannot be opened"),
                             QStringLiteral("%1\n\nNo subject, group or session can be stored until it opens.")
                                 .arg(failure),
                             {QStringLiteral("OK")});
}

// Edits are stored as they are made, so all that is left to do here is a checkpoint. Without an
// open store there is nothing to save, which counts as success. After a failure the answer is
// false, whatever the user chooses in the alert.
bool DataController::saveManagedObjectContext()
{
    appLog(QStringLiteral("Saving Session Database..."));
    if (!database || !database->isOpen() || database->checkpoint())
        return true;
    appLog(QStringLiteral("Problem with database saving!!!"));
    logError(QStringLiteral("DataController"), database->lastError());
    // The alert names the session by its index. Without a session sheet, or a session in it, there
    // is none to name and the failure is only logged.
    const std::optional<SessionEntry> current = sessionSheet ? sessionSheet->getCurrentSession() : std::nullopt;
    if (!current)
        return false;
    const QString message =
        QStringLiteral("The following error occurred: %1").arg(database->lastError())
        + QStringLiteral("\n\nIt is HIGHLY recommended to verify that all session files have been created "
                         "(*.dtspx, *.ltspx, *.rtspx) and to make a backup of these files!");
    const int answer = dialogService().runAlert(
        QStringLiteral("Sorry, the last session (#%1) could not be saved into the database!").arg(current->index),
        message, {QStringLiteral("Show session files in the file manager"), QStringLiteral("Skip Warning...")});
    // runAlert() answers with the position of the button in the list it was given, so 0 is the
    // file manager.
    if (answer == 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(current->path).absolutePath()));
    return false;
}

// Always answers false, so that a failing method can record the error and leave in one statement,
// as deleteSession() does. Call it right after the store call that failed, because it takes its
// text from lastError().
bool DataController::storeFailure(const QString& operation)
{
    databaseError = database ? database->lastError() : QStringLiteral("the database is not open");
    logError(QStringLiteral("DataController"), operation + QStringLiteral(": ") + databaseError);
    return false;
}

// The text says what could not be done and databaseError says why, so the failure has to be
// recorded, as by storeFailure(), before this is called.
void DataController::showStoreError(const QString& text)
{
    dialogService().runAlert(QStringLiteral("The subject database could not be changed"),
                             QStringLiteral("%1\n\n%2").arg(text, databaseError), {QStringLiteral("OK")});
}

// Null takes the target away again: importSessions() then logs a warning and imports nothing. The
// signal goes out even if the target is the same as before.
void DataController::setPlottingOutlineView(SessionImportTarget* target)
{
    plottingTarget = target;
    Q_EMIT importTargetsChanged();
}

void DataController::setAnalyzingTableView(SessionImportTarget* target)
{
    analyzingTarget = target;
    Q_EMIT importTargetsChanged();
}

// ---- Queries and changes ----

std::optional<ExperimentEntry> DataController::fetchExperimentWithID(const QString& expID)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return std::nullopt;
    const std::vector<ExperimentEntry> found = db->experimentsWithID(expID, 1);
    // An empty result alone does not tell a failed query from an unknown identifier. databaseError
    // makes the difference for the caller: it is cleared only when the query worked.
    if (!db->lastError().isEmpty()) {
        storeFailure(QStringLiteral("fetchExperimentWithID"));
        appLog(fetchErrorLine.arg(db->lastError()));
        return std::nullopt;
    }
    databaseError.clear();
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// An identifier is meant to stand for one experiment under one name. With 'E1' stored as 'Gabor',
// asking for 'E1' as 'Dots' gives nothing and creates nothing, even with doCreateNew; a new
// experiment is made only for an identifier that is not stored at all.
std::optional<ExperimentEntry> DataController::fetchExperimentWithAttributes(const Dictionary& attributes,
                                                                             bool doCreateNew)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return std::nullopt;
    const QString expid = attributes.stringValue(QStringLiteral("expid"));
    const QString name = attributes.stringValue(QStringLiteral("name"));
    // fetchExperimentWithID() is content with one match, but here duplicates have to be seen so
    // that they can be refused.
    const std::vector<ExperimentEntry> found = db->experimentsWithID(expid, -1);
    if (!db->lastError().isEmpty()) {
        storeFailure(QStringLiteral("fetchExperimentWithAttributes"));
        appLog(fetchErrorLine.arg(db->lastError()));
        return std::nullopt;
    }
    databaseError.clear();
    if (found.size() > 1) {
        appLog(QStringLiteral("Error in DataController: Several experiment entries (%1) with the same ID have "
                              "been found. The database is corrupted!!!").arg(found.size()));
        return std::nullopt;
    }
    if (found.size() == 1)
        return found.front().name == name ? std::optional(found.front()) : std::nullopt;
    if (!doCreateNew)
        return std::nullopt;
    std::optional<ExperimentEntry> created = db->insertExperiment(expid, name);
    if (!created) {
        storeFailure(QStringLiteral("fetchExperimentWithAttributes"));
        appLog(QStringLiteral("Error in DataController: Could not create a new 'Experiment' entry!"));
    }
    return created;
}

std::vector<SessionEntry> DataController::fetchSessionWithAttributes(const std::optional<Dictionary>& attributes,
                                                                     const SubjectEntry& subject,
                                                                     const std::optional<GroupEntry>& group,
                                                                     const ExperimentEntry& experiment)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return {};
    // The group and the index narrow the search only when they are given. A group without a name
    // counts as no group, and attributes without 'index' leave the index open.
    std::optional<QString> groupName;
    if (group && !group->name.isEmpty())
        groupName = group->name;
    std::optional<qint64> index;
    if (attributes && attributes->contains(QStringLiteral("index")))
        index = attributes->longLongValue(QStringLiteral("index"));
    std::vector<SessionEntry> found = db->matchingSessions(subject.id, experiment, groupName, index);
    // The caller gets an empty list both after a failure and when no session matches;
    // databaseError tells it which of the two happened.
    if (!db->lastError().isEmpty())
        storeFailure(QStringLiteral("fetchSessionWithAttributes"));
    else
        databaseError.clear();
    return found;
}

// Answers one more than the largest index in use, without filling gaps: after sessions 1, 2 and 5
// comes 6. The first session gets 1, as does a subject without a given experiment, for which the
// store is not asked. Since indexes given out here start at 1, 0 can mean that the store failed.
quint64 DataController::fetchNextSessionIndexwithSubject(const SubjectEntry& subject,
                                                         const std::optional<ExperimentEntry>& experiment)
{
    if (!experiment)
        return 1;
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return 0;
    const std::optional<qint64> largest = db->largestSessionIndex(subject.id, *experiment);
    if (!db->lastError().isEmpty()) {
        storeFailure(QStringLiteral("fetchNextSessionIndexwithSubject"));
        return 0;
    }
    databaseError.clear();
    return largest ? quint64(*largest) + 1 : 1;
}

// Never replaces a session: it answers nothing when a matching one exists, when the lookup failed
// or when the insertion failed. On success the returned entry is the one the store made, and the
// lists have been reloaded.
std::optional<SessionEntry> DataController::createNewSessionWithSubject(const SubjectEntry& subject,
                                                                        const GroupEntry& group,
                                                                        const ExperimentEntry& experiment,
                                                                        const Dictionary& attributes)
{
    const std::vector<SessionEntry> existing = fetchSessionWithAttributes(attributes, subject, group, experiment);
    // The error is tested as well as the list, since a failed lookup also answers with an empty
    // list and would otherwise pass for a free index.
    if (!databaseError.isEmpty() || !existing.empty())
        return std::nullopt;
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return std::nullopt;
    SessionEntry entry;
    entry.subject = subject.id;
    entry.group = group.id;
    entry.experiment = experiment.id;
    entry.index = attributes.longLongValue(QStringLiteral("index"));
    entry.date = now();
    entry.notes = attributes.stringValue(QStringLiteral("notes"));
    entry.path = attributes.stringValue(QStringLiteral("path"));
    // The mark stays until markSessionBegun() takes it off. If a later start finds the mark but no
    // journal, .dtspx or .rtspx file, it removes the entry.
    entry.pending = true;
    std::optional<SessionEntry> created = db->insertSession(entry);
    if (!created) {
        storeFailure(QStringLiteral("createNewSessionWithSubject"));
        return std::nullopt;
    }
    // The subject and group rows carry session counts, so a new session changes more than its own
    // list.
    reloadLists();
    return created;
}

// Asks no question and shows no alert, as it also runs during the look at start; a failure is
// logged and answered with false.
bool DataController::deleteSession(const SessionEntry& session)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return false;
    if (!db->removeSessions({session.id}))
        return storeFailure(QStringLiteral("deleteSession"));
    databaseError.clear();
    reloadLists();
    return true;
}

bool DataController::renameExperiment(const ExperimentEntry& experiment, const QString& name)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return false;
    if (!db->renameExperiment(experiment.id, name)) {
        storeFailure(QStringLiteral("renameExperiment"));
        showStoreError(QStringLiteral("The experiment '%1' could not be renamed '%2'.").arg(experiment.name, name));
        return false;
    }
    databaseError.clear();
    // The session rows carry the experiment's name, so they have to be read again.
    reloadLists();
    return true;
}

// ---- Entries of the panel ----

QString DataController::nextSubjectName()
{
    // Uses the store only if it is open already, so that asking for a name never opens it or
    // raises an alert.
    SubjectDatabase* db = database && database->isOpen() ? database.get() : nullptr;
    QString name;
    // The counter goes on from call to call and passes over names in use: standing at 2, with
    // 'unnamed subject #3' taken, it answers 'unnamed subject #4'.
    do
        name = QStringLiteral("unnamed subject #%1").arg(++subjectCounter);
    while (db && db->isSubjectNameTaken(name, 0));
    return name;
}

QString DataController::nextGroupName()
{
    SubjectDatabase* db = database && database->isOpen() ? database.get() : nullptr;
    QString name;
    do
        name = QStringLiteral("group #%1").arg(++groupCounter);
    while (db && db->isGroupNameTaken(name, 0));
    return name;
}

// True means that the name may be used. It is also the answer without a store, when there is
// nothing to compare with.
bool DataController::validateSubjectName(const QString& name, qint64 subject)
{
    SubjectDatabase* db = managedObjectContext();
    return !db || !db->isSubjectNameTaken(name, subject);
}

bool DataController::validateGroupName(const QString& name, qint64 group)
{
    SubjectDatabase* db = managedObjectContext();
    return !db || !db->isGroupNameTaken(name, group);
}

std::optional<SubjectEntry> DataController::addSubject()
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return std::nullopt;
    SubjectEntry entry;
    entry.name = nextSubjectName();
    entry.handedness = QStringLiteral("Right");
    entry.age = subjectAgeText(entry.birthyear, now());
    std::optional<SubjectEntry> created = db->insertSubject(entry);
    if (!created) {
        storeFailure(QStringLiteral("addSubject"));
        showStoreError(QStringLiteral("The new subject could not be stored."));
        return std::nullopt;
    }
    reloadSubjects();
    // The reload restores the old selection, so the new subject is selected after it. The
    // selection signal then brings up its parameters and its sessions.
    selectRows(*subjectSelection, {subjects->rowOf(created->id)});
    return created;
}

std::optional<GroupEntry> DataController::addGroup()
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return std::nullopt;
    GroupEntry entry;
    entry.name = nextGroupName();
    std::optional<GroupEntry> created = db->insertGroup(entry);
    if (!created) {
        storeFailure(QStringLiteral("addGroup"));
        showStoreError(QStringLiteral("The new group could not be stored."));
        return std::nullopt;
    }
    reloadGroups();
    // The new group has a row only after the reload. Asked earlier, rowOf() would not find it, and
    // selectRows() would just empty the selection.
    selectRows(*groupSelection, {groups->rowOf(created->id)});
    return created;
}

std::optional<SubjectEntry> DataController::subject(qint64 id)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return std::nullopt;
    // A null age is filled in on the returned entry, not in the store. A caller that writes the
    // entry back, as storeSubjectParameters() does, stores the filled age along with its own
    // change. An age that is empty but not null counts as set.
    std::optional<SubjectEntry> entry = db->subject(id);
    if (!db->lastError().isEmpty())
        storeFailure(QStringLiteral("subject"));
    else if (entry && entry->age.isNull())
        entry->age = subjectAgeText(entry->birthyear, now());
    return entry;
}

std::optional<GroupEntry> DataController::group(qint64 id)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return std::nullopt;
    // No value means a failed query or an unknown id; changeRefused() tells them apart by
    // lastError().
    std::optional<GroupEntry> entry = db->group(id);
    if (!db->lastError().isEmpty())
        storeFailure(QStringLiteral("group"));
    return entry;
}

// Takes a copy because the name and the age may be adjusted before they are stored. True means
// that the entry was stored, though not always under the name asked for: a taken name is replaced
// by a generated one, and the user is told.
bool DataController::changeSubject(SubjectEntry changed)
{
    const std::optional<SubjectEntry> stored = subject(changed.id);
    if (!stored)
        return changeRefused(QStringLiteral("The subject '%1' could not be changed.").arg(changed.name));
    if (changed.name != stored->name && !validateSubjectName(changed.name, changed.id)) {
        changed.name = nextSubjectName();
        dialogService().runAlert(QStringLiteral("Name already in use"),
                                 QStringLiteral("Please provide a different name for this subject!"),
                                 {QStringLiteral("Retry")});
    }
    // The age follows the birth year. An age entered by hand is kept, unless the birth year
    // changes in the same edit.
    if (changed.birthyear != stored->birthyear || changed.age.isNull())
        changed.age = subjectAgeText(changed.birthyear, now());
    // The member can be used without a check, because subject() found the entry through an open
    // store.
    if (!database->updateSubject(changed)) {
        storeFailure(QStringLiteral("changeSubject"));
        showStoreError(QStringLiteral("The subject '%1' could not be changed.").arg(stored->name));
        // Puts the stored values back into the row, so that the list does not show an edit the
        // store refused.
        subjects->updateRow(*stored);
        return false;
    }
    subjects->updateRow(changed);
    return true;
}

bool DataController::changeGroup(GroupEntry changed)
{
    const std::optional<GroupEntry> stored = group(changed.id);
    if (!stored)
        return changeRefused(QStringLiteral("The group '%1' could not be changed.").arg(changed.name));
    // A taken name does not cancel the edit: it goes on under a generated name such as 'group #4',
    // and the other changes are stored with it.
    if (changed.name != stored->name && !validateGroupName(changed.name, changed.id)) {
        changed.name = nextGroupName();
        dialogService().runAlert(QStringLiteral("Group already in use"),
                                 QStringLiteral("Please provide a different name for this group!"),
                                 {QStringLiteral("Retry")});
    }
    if (!database->updateGroup(changed)) {
        storeFailure(QStringLiteral("changeGroup"));
        showStoreError(QStringLiteral("The group '%1' could not be changed.").arg(stored->name));
        groups->updateRow(*stored);
        return false;
    }
    groups->updateRow(changed);
    reloadSessions();
    return true;
}

bool DataController::changeSession(const SessionEntry& session)
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return false;
    if (!db->updateSession(session)) {
        storeFailure(QStringLiteral("changeSession"));
        showStoreError(QStringLiteral("The session #%1 could not be changed.").arg(session.index));
        // Nothing was stored, so the list is read again to show what the store still holds.
        reloadSessions();
        return false;
    }
    // The list still has the old entry at this point, which is how a new path is noticed. A
    // session that is not listed gives a negative row and goes on to showSessionChange(), which
    // ignores it.
    const int row = sessions->rowOf(session.id);
    if (row >= 0 && sessions->rows()[std::size_t(row)].session.path != session.path)
        reloadSessions();  // found again, or lost, at its new path
    else
        showSessionChange(session);
    return true;
}

bool DataController::storeSubjectParameters(qint64 subjectID, const Array& rows)
{
    const QString refusal = QStringLiteral("The subject's parameters could not be stored.");
    // The entry is read afresh, so the update changes the parameters and leaves the other fields
    // as the store has them.
    std::optional<SubjectEntry> entry = subject(subjectID);
    if (!entry)
        return changeRefused(refusal);
    // A deep copy, so that later edits in the table do not reach this entry through shared rows.
    entry->parameters = rows.deepMutableCopy();
    if (!database->updateSubject(*entry)) {
        storeFailure(QStringLiteral("storeSubjectParameters"));
        showStoreError(refusal);
        return false;
    }
    return true;
}

bool DataController::changeRefused(const QString& text)
{
    // A store that does not open has told the user already.
    if (!database || !database->isOpen())
        return false;
    // A lookup that found nothing and left no error means that the id is gone, so a reason is
    // supplied here. Otherwise databaseError already has the one recorded by subject() or group().
    if (database->lastError().isEmpty())
        databaseError = QStringLiteral("the entry is no longer in the database");
    showStoreError(text);
    return false;
}

void DataController::storeEditedParameters()
{
    // Zero means that the table does not stand for a single subject, because none or several are
    // selected; there is then nowhere to store an edit.
    if (parametersSubject != 0)
        storeSubjectParameters(parametersSubject, parameterRows->rows());
}

// ---- User actions of the subjects panel ----

bool DataController::confirmDeletion(const QString& what, int count)
{
    // A count of -1 is the caller's way to say that the sessions themselves are to be erased, so
    // the message mentions no associated ones.
    const QString message =
        count == -1 ? QStringLiteral("If you choose Yes, you cannot recover the %1.").arg(what)
                    : QStringLiteral("Note that there are %1 sessions associated with the selection. If you "
                                     "choose Yes, you cannot recover the %2 or these sessions.")
                          .arg(count)
                          .arg(what);
    const int answer = dialogService().runAlert(
        QStringLiteral("Are you sure you want to erase the selected %1?").arg(what), message,
        {QStringLiteral("Yes"), QStringLiteral("Cancel")});
    // Cancel is the button at position 1, and only that answer stops the deletion.
    return answer != 1;
}

void DataController::deleteSelectedSessions()
{
    // Ids are held across the question, not rows, so a list that is reloaded meanwhile cannot
    // shift the choice to other sessions.
    const QList<qint64> ids = selectedSessionIDs();
    SubjectDatabase* db = managedObjectContext();
    if (!db || ids.isEmpty() || !confirmDeletion(QStringLiteral("sessions"), -1))
        return;
    if (!db->removeSessions(ids)) {
        storeFailure(QStringLiteral("deleteSelectedSessions"));
        showStoreError(QStringLiteral("The sessions could not be removed."));
    }
    // Also done after a failed removal, so that the lists show what the store still holds.
    reloadLists();
}

void DataController::deleteSelectedGroups()
{
    const QList<qint64> ids = selectedGroupIDs();
    SubjectDatabase* db = managedObjectContext();
    if (!db || ids.isEmpty())
        return;
    // The count decides whether to ask. Groups without sessions go at once, while two groups with
    // 3 and 4 sessions bring up a question about 7. A failed count ends the deletion, as its value
    // might otherwise pass for 0 and skip the question.
    const int total = db->sessionCountOfGroups(ids);
    if (!db->lastError().isEmpty()) {
        storeFailure(QStringLiteral("deleteSelectedGroups"));
        showStoreError(QStringLiteral("The groups' sessions could not be counted."));
        return;
    }
    if (total != 0 && !confirmDeletion(QStringLiteral("groups"), total))
        return;
    if (!db->removeGroups(ids)) {
        storeFailure(QStringLiteral("deleteSelectedGroups"));
        showStoreError(QStringLiteral("The groups could not be removed."));
    }
    reloadLists();
}

void DataController::deleteSelectedSubjects()
{
    const QList<qint64> ids = selectedSubjectIDs();
    SubjectDatabase* db = managedObjectContext();
    if (!db || ids.isEmpty())
        return;
    const int total = db->sessionCountOfSubjects(ids);
    if (!db->lastError().isEmpty()) {
        storeFailure(QStringLiteral("deleteSelectedSubjects"));
        showStoreError(QStringLiteral("The subjects' sessions could not be counted."));
        return;
    }
    if (total != 0 && !confirmDeletion(QStringLiteral("subjects"), total))
        return;
    if (!db->removeSubjects(ids)) {
        storeFailure(QStringLiteral("deleteSelectedSubjects"));
        showStoreError(QStringLiteral("The subjects could not be removed."));
    }
    // Removed subjects have no row any more, so they drop out of the restored selection, and the
    // session list, which follows it, loses their sessions.
    reloadLists();
}

void DataController::switchSessionsStatus()
{
    SubjectDatabase* db = managedObjectContext();
    if (!db)
        return;
    // Each session's own mark is inverted, so a selection marked on, off becomes off, on. This
    // stored mark, not the selection in the table, decides what importSessions() takes.
    for (const QModelIndex& index : sessionSelection->selectedRows()) {
        SessionEntry session = sessions->sessionAt(index.row());
        session.selected = !session.selected;
        // The first failure ends the loop; sessions switched before it stay switched.
        if (!db->updateSession(session)) {
            storeFailure(QStringLiteral("switchSessionsStatus"));
            showStoreError(QStringLiteral("The session #%1 could not be changed.").arg(session.index));
            break;
        }
        showSessionChange(session);
    }
}

void DataController::importSessions(ImportSender sender)
{
    SessionImportTarget* target = sender == ImportSender::PlotButton ? plottingTarget : analyzingTarget;
    if (!target) {
        logWarning(QStringLiteral("DataController"), QStringLiteral("no table takes imported sessions"));
        return;
    }
    // The listed sessions as they were: a session deleted on the way is not visited again.
    const std::vector<SessionRow> listed = sessions->rows();
    // Goes from the last listed row to the first, so of the marked rows 0, 2 and 5 the target
    // receives row 5 first.
    for (auto row = listed.rbegin(); row != listed.rend(); ++row)
        if (row->session.selected)
            importSession(*target, row->session);
    // importSession() can remove an entry or change its path without touching the lists; one
    // reload at the end shows it all.
    reloadLists();
}

// Tries the import once and, on a problem, lets the user go on, remove the entry or point to
// another folder. The store is used without a check because the session comes from a list that was
// filled from it.
void DataController::importSession(SessionImportTarget& target, const SessionEntry& session)
{
    const int code = target.importDataFile(session.path);
    if (code == 0)
        return;
    appLog(QStringLiteral("Problem occurred while importing data file: %1 for session: %2")
               .arg(session.path)
               .arg(session.index));
    const int answer = dialogService().runAlert(
        QStringLiteral("Sorry, a problem occurred while importing some session data!"),
        importProblem(code, session.path),
        {QStringLiteral("Continue"), QStringLiteral("Delete Session"), QStringLiteral("Locate Session")});
    if (answer == 1) {
        if (!database->removeSessions({session.id})) {
            storeFailure(QStringLiteral("importSessions"));
            showStoreError(QStringLiteral("The session #%1 could not be removed.").arg(session.index));
        }
        return;
    }
    if (answer != 2)
        return;
    const QFileInfo old(session.path);
    const QString folder = dialogService().runFolderPanel(old.absolutePath(), QStringLiteral("Choose"));
    if (folder.isEmpty())
        return;
    SessionEntry located = session;
    // Only the folder is chosen; the file name stays. A session at 'a/s3' located in 'b' gets the
    // path 'b/s3'.
    located.path = QDir(folder).filePath(old.fileName());
    if (!database->updateSession(located)) {
        storeFailure(QStringLiteral("importSessions"));
        showStoreError(QStringLiteral("The new folder of session #%1 could not be stored.").arg(session.index));
    }
    // The import is tried again even if the new path could not be stored. Its code is not looked
    // at, so the user is asked at most once for each session.
    target.importDataFile(located.path);
}

void DataController::tableViewAction()
{
    // Cleared first and set again only once a single subject has been read, so an edit in the
    // table cannot go to the subject shown before. With none, several or an unreadable one
    // selected, the table is empty.
    parametersSubject = 0;
    Array rows;
    const QList<qint64> selected = selectedSubjectIDs();
    if (selected.size() == 1) {
        if (const std::optional<SubjectEntry> entry = subject(selected.front())) {
            parametersSubject = entry->id;
            if (entry->parameters)
                rows = *entry->parameters;
        }
    }
    parameterRows->setRows(rows);
}

void DataController::lockunlockCalibration(bool buttonOn)
{
    // The button's state is applied first, and a refused authorization takes an unlocking back, so
    // listeners may see unlocked and then locked. Locking itself never asks for the password.
    setLocking(buttonOn);
    if (appServices().isPasswordSet() && !buttonOn)
        setLocking(!appServices().checkUnlockAuthorization());
}

void DataController::setLocking(bool locked)
{
    // A repeated value ends here without a signal, which also stops a control that sends each
    // change back.
    if (locking == locked)
        return;
    locking = locked;
    Q_EMIT lockingChanged(locked);
}

void DataController::awakeFromNib()
{
    setLocking(appServices().isPasswordSet());
    // The answer is not needed: the call is made to open the store, which fills the lists.
    managedObjectContext();
}

// ---- Lists ----

QList<qint64> DataController::selectedSubjectIDs() const
{
    return idsOfRows(*subjectSelection, [this](int row) { return subjects->subjectAt(row).id; });
}

QList<qint64> DataController::selectedGroupIDs() const
{
    return idsOfRows(*groupSelection, [this](int row) { return groups->groupAt(row).id; });
}

QList<qint64> DataController::selectedSessionIDs() const
{
    return idsOfRows(*sessionSelection, [this](int row) { return sessions->sessionAt(row).id; });
}

void DataController::reloadLists()
{
    // The sessions are not named here because reloadSubjects() ends by reloading them.
    reloadSubjects();
    reloadGroups();
}

void DataController::reloadSubjects()
{
    // Does not open the store itself, since managedObjectContext() reaches this method at the end
    // of opening. Without an open store the list stays as it is.
    if (!database || !database->isOpen())
        return;
    // The selection is remembered by id, as row numbers may shift in the reload: the subject at
    // row 2 may come back at row 3. An id that is gone finds no row and is left out.
    const QList<qint64> selected = selectedSubjectIDs();
    std::vector<SubjectRow> rows = database->subjectsWithSessionCounts();
    if (!database->lastError().isEmpty())
        storeFailure(QStringLiteral("reloadSubjects"));
    for (SubjectRow& row : rows)
        if (row.subject.age.isNull())
            row.subject.age = subjectAgeText(row.subject.birthyear, now());
    // Restoring the selection can raise selectionChanged, and its handler would load parameters
    // and sessions before this method does so itself.
    reloading = true;
    subjects->setRows(std::move(rows));
    QList<int> kept;
    for (const qint64 id : selected)
        kept.append(subjects->rowOf(id));
    selectRows(*subjectSelection, kept);
    reloading = false;
    // The flag held the handler back, so its two steps are taken here, once, for the final
    // selection.
    tableViewAction();
    reloadSessions();
}

void DataController::reloadGroups()
{
    if (!database || !database->isOpen())
        return;
    const QList<qint64> selected = selectedGroupIDs();
    std::vector<GroupRow> rows = database->groupsWithSessionCounts();
    if (!database->lastError().isEmpty())
        storeFailure(QStringLiteral("reloadGroups"));
    // Needs no flag like the one for subjects, because the controller has connected nothing to the
    // group selection.
    groups->setRows(std::move(rows));
    QList<int> kept;
    for (const qint64 id : selected)
        kept.append(groups->rowOf(id));
    selectRows(*groupSelection, kept);
}

void DataController::reloadSessions()
{
    if (!database || !database->isOpen())
        return;
    const QList<qint64> selected = selectedSessionIDs();
    // The list holds the sessions of the selected subjects, so the subject selection has to be
    // restored before this runs.
    std::vector<SessionRow> rows = database->sessionsOfSubjects(selectedSubjectIDs());
    if (!database->lastError().isEmpty())
        storeFailure(QStringLiteral("reloadSessions"));
    // The disk is looked at for each listed session before the rows go to the model, so they
    // arrive complete.
    for (SessionRow& row : rows)
        readSessionFiles(row);
    sessions->setRows(std::move(rows));
    QList<int> kept;
    for (const qint64 id : selected)
        kept.append(sessions->rowOf(id));
    selectRows(*sessionSelection, kept);
}

void DataController::readSessionFiles(SessionRow& row)
{
    row.filesFound = hasDataFile(row.session);
    // Cleared first, because the row may be a copy with notes from a data file that has since
    // gone.
    row.estimateNotes.clear();
    if (row.filesFound)
        row.estimateNotes = estimateNotes->notesOf(paths::resolve(row.session.path) + QStringLiteral(".dtspx"));
}

void DataController::showSessionChange(const SessionEntry& session)
{
    const int row = sessions->rowOf(session.id);
    if (row < 0)
        return;
    // Starts from the listed row to keep what a SessionEntry does not carry, such as the subject's
    // name, and those parts are not looked up again. A session that is not listed has nothing to
    // show and was turned away above.
    SessionRow changed = sessions->rows()[std::size_t(row)];
    changed.session = session;
    readSessionFiles(changed);
    sessions->replaceRow(row, std::move(changed));
}

void DataController::lookAgainAtListedFiles()
{
    // The list is held by reference while rows in it are replaced. That relies on replaceRow()
    // exchanging one row for one, so that the size and the positions stay the same during the
    // loop.
    const std::vector<SessionRow>& listed = sessions->rows();
    for (std::size_t row = 0; row < listed.size(); ++row) {
        SessionRow looked = listed[row];
        readSessionFiles(looked);
        // Only a row whose files or notes differ is replaced, so unchanged files cause no update
        // in the view. The database is not asked at all.
        if (looked.filesFound != listed[row].filesFound || looked.estimateNotes != listed[row].estimateNotes)
            sessions->replaceRow(int(row), std::move(looked));
    }
}

}  // namespace tp
