/*
 * Prepares a session: it fills the sheet with experiment, subject and group data, proposes a
 * session index, checks the input, registers the session and builds the dictionary describing it.
 * setSessionInformation loads an experiment; selecting a subject or group then refills the
 * parameter rows and the index. validateSessionInformation registers the entry kept in
 * currentSession, which getSessionInformation, noteCurrentSession, sessionBegan and
 * cleanSessionInformation work on afterwards. Subject and group are held as identifiers and looked
 * up at each use. Folder and file names derive from experimentID, the subject's name and
 * sessionIndex, so changing these can change which indices are free.
 */
#include "data/database/SessionInformationDataSource.h"

#include "data/database/DataController.h"
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/settings/PreferenceNames.h"
#include "runner/session/SessionFiles.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace tp {

namespace {

// An identifier is a number below 36^5 = 60,466,176, written as five digits from 0 to Z: 0 is
// "00000", 35 is "0000Z" and 36 is "00010".
constexpr int kDigits = 5;
constexpr int kBase = 36;
// Every identifier there is: once all of them were tried, the search has nowhere left to go.
constexpr qint64 kIdentifierCount = qint64(kBase) * kBase * kBase * kBase * kBase;

// Gives 0 to 35 for the characters 0 to 9 and A to Z, and -1 for others. Lower case is among the
// others, so text has to be in upper case before it comes here.
int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The reverse of digitValue: 9 gives '9', 10 gives 'A', 35 gives 'Z'. The value is not checked;
// the caller has to keep it from 0 to 35, as a remainder of a division by kBase is.
QChar digitChar(int value)
{
    return value < 10 ? QChar(u'0' + value) : QChar(u'A' + value - 10);
}

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// The start value of the count, as an integer below kIdentifierCount.
qint64 startValue(const QString& fromID)
{
    constexpr qint64 kFirst = 1;
    // Tested before the change to upper case, which can turn other letters into plain ones: "ß"
    // would become "SS" and count as two digits.
    if (fromID.isEmpty() || !isPlainAscii(fromID))
        return kFirst;
    const QString upper = fromID.toUpper();
    // Only the first five characters count: "STUDY12" starts from "STUDY". A shorter text is read
    // as a number with leading zeros.
    const qsizetype n = std::min<qsizetype>(upper.size(), kDigits);
    qint64 value = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int digit = digitValue(upper[i]);
        // One character that is no digit, among those read, drops the whole text: "AB-1" starts
        // the count at 1, not at "AB".
        if (digit < 0)
            return kFirst;
        // For "AB" the value goes from 10 to 10 * 36 + 11 = 371. With at most five digits it stays
        // below kIdentifierCount.
        value = value * kBase + digit;
    }
    return value;
}

QString identifierText(qint64 value)
{
    // Starts as all zeros and is filled from the last digit back, so small numbers get five digits
    // too: 371 leaves 11 (B), then 10 (A), and gives "000AB".
    QString text(kDigits, u'0');
    for (int i = kDigits - 1; i >= 0; --i) {
        text[i] = digitChar(int(value % kBase));
        value /= kBase;
    }
    return text;
}

// Keys of a parameter row. The parameters stored with a subject use them too, and are matched by
// name through them, so under a changed key the values stored before would no longer be found.
const QString varName = QStringLiteral("varName");
const QString valueName = QStringLiteral("valueName");
const QString lockName = QStringLiteral("lockName");
// Shown for a parameter without a value. It is ordinary text to the rest of this code: a row left
// untouched is stored and handed to the session with these words.
const QString undefinedValue = QStringLiteral("undefined value");
const QString incompleteTitle = QStringLiteral("The Session Information is Incomplete!");

Dictionary parameterRow(const QString& name, const QString& value, bool locked)
{
    return Dictionary{{varName, name}, {valueName, value}, {lockName, locked}};
}

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

}  // namespace

SessionInformationDataSource::SessionInformationDataSource(DataController* database, QObject* parent)
    : QObject(parent), database(database), subjectRows(new KeyedRowsModel({varName, valueName}, this))
{
    subjectRows->setColumnTitles({{varName, QStringLiteral("Parameter")}, {valueName, QStringLiteral("Value")}});
    // Names come from the experiment and are the key by which stored values are found again, so
    // only the value may be edited.
    subjectRows->setEditableColumns({valueName});
}

SessionInformationDataSource::~SessionInformationDataSource() = default;

// Counts up from fromID, itself the first candidate, until an identifier is neither in the list
// nor in the database. With "000AB" taken it tries "000AC"; after "ZZZZZ" it goes on at "00000".
// Without a database the list alone decides.
QString SessionInformationDataSource::getNewExpID(const QStringList& inUse, const QString& fromID) const
{
    const QSet<QString> used(inUse.begin(), inUse.end());
    qint64 value = startValue(fromID);
    for (qint64 tried = 0; tried < kIdentifierCount; ++tried) {
        const QString candidate = identifierText(value);
        const bool inDatabase = database && database->fetchExperimentWithID(candidate).has_value();
        if (!used.contains(candidate) && !inDatabase)
            return candidate;
        value = (value + 1) % kIdentifierCount;
    }
    // All identifiers were tried, so the value is back at its start and the caller gets one that
    // is in use. checkSessionInformation recognises such a repeat and gives up.
    return identifierText(value);
}

// ---- Step 1: the data folder ----

void SessionInformationDataSource::awakeFromNib()
{
    // A stored folder is kept only while a folder is there. Otherwise the standard folder, or the
    // fallback, takes its place in the preferences too.
    const QString stored = appServices().getPrefsForKey(QLatin1String(preference::defaultDirectory)).toString();
    if (!stored.isEmpty() && isFolder(paths::resolve(stored))) {
        dataFolder = stored;
    } else {
        // Used when the standard folder cannot be made or when a file already has its name.
        const QString fallback = QStringLiteral("~/Desktop/");
        const QString standard = QLatin1String(defaultDataFolder);
        const QString expanded = QDir::cleanPath(paths::resolve(standard));
        const QFileInfo info(expanded);
        if (!info.exists()) {
            // A new account may have no desktop folder yet: the whole path is made.
            if (QDir().mkpath(expanded)) {
                SetCustomIconForFileOrFolder(paths::resource(QStringLiteral("TessaphorineFolder.icns")), expanded);
                dataFolder = standard;
            } else {
                appLog(QStringLiteral("Error in SessionInformationDataSource:addDataSet: Cannot create the "
                                      "experiment folder '%1'!").arg(standard));
                dataFolder = fallback;
            }
        } else if (!info.isDir()) {
            appLog(QStringLiteral("Error in creating Data folder in SessionInformationDataSource:addDataSet: "
                                  "filename '%1' already exists but is not a folder!!!").arg(standard));
            dataFolder = fallback;
        } else {
            dataFolder = standard;
        }
        // Stored as written, so a path such as "~/Desktop/" has to go through paths::resolve at
        // each use on disk.
        appServices().setPrefsObject(dataFolder, QLatin1String(preference::defaultDirectory));
    }
    subjectFolderEnabled = false;
    Q_EMIT sheetChanged();
}

// ---- Step 2: filling the sheet ----

void SessionInformationDataSource::setSessionInformation(const Dictionary& information)
{
    experimentID = information.stringValue(QStringLiteral("ExpID"));
    experimentTitle = information.stringValue(QStringLiteral("ExpTitle"));
    // Shown as the experimenter reads a distance: the settings store it with six decimals.
    const QString distance = information.stringValue(QStringLiteral("DisplayViewingDistance"));
    // Ten significant digits drop the trailing zeros: "570.000000" is shown as "570" and
    // "573.250000" as "573.25". Text that is no number is shown unchanged.
    bool isNumber = false;
    const double millimetres = distance.trimmed().toDouble(&isNumber);
    viewingDistance = isNumber ? QString::number(millimetres, 'g', 10) : distance;
    currentlySelectedExperiment.reset();
    if (database)
        currentlySelectedExperiment = database->fetchExperimentWithAttributes(
            Dictionary{{"expid", experimentID}, {"name", experimentTitle}}, false);
    // Each session names its subject anew: the last run's subject is never taken for granted.
    currentlySelectedSubject.reset();
    // The group, unlike the subject, stays chosen from one session to the next, but only while the
    // database still finds it.
    if (currentlySelectedGroup && !selectedGroup())
        currentlySelectedGroup.reset();
    // The experiment's rows have to be in place first: updateSessionInformation builds the
    // subject's table from them.
    setExperimentControlParameters(information.value(QStringLiteral("ExpParameters")));
    updateSessionInformation(Sender::None);
    nextIDEnabled = false;
    // Sender::None left the notes and their tab as they were, so the notes are loaded here. The
    // subject was reset above, so its notes come out empty.
    const std::optional<GroupEntry> group = selectedGroup();
    const std::optional<SubjectEntry> subject = selectedSubject();
    groupNotes = group ? group->notes : QString();
    subjectNotes = subject ? subject->notes : QString();
    Q_EMIT sheetChanged();
}

// ---- Step 3: subject or group changed ----

void SessionInformationDataSource::updateSessionInformation(Sender sender)
{
    // The table is rebuilt from the experiment's rows before the subject's stored values go over
    // them. Otherwise a parameter for which the new subject has no value would keep the previous
    // subject's.
    addSubjectParametersList(experimentValues);
    const std::optional<SubjectEntry> subject = selectedSubject();
    if (subject && subject->parameters)
        setParametersWith(*subject->parameters);
    else
        appLog(QStringLiteral("No subject-specific parameters"));
    showNotes(sender);
    updateSessionIndex();
}

void SessionInformationDataSource::showNotes(Sender sender)
{
    // Only the pop-up that changed brings its tab forward and reloads its notes; Sender::None
    // leaves both notes and the tab alone.
    if (sender == Sender::GroupPopUp) {
        notesTab = QStringLiteral("Group");
        const std::optional<GroupEntry> group = selectedGroup();
        groupNotes = group ? group->notes : QString();
    } else if (sender == Sender::SubjectPopUp) {
        notesTab = QStringLiteral("Subject");
        const std::optional<SubjectEntry> subject = selectedSubject();
        subjectNotes = subject ? subject->notes : QString();
    }
}

void SessionInformationDataSource::selectSubject(std::optional<qint64> id)
{
    // Set before the update, which reads the parameters, notes and next index through this
    // selection. An empty id clears the selection, and the table goes back to the experiment's
    // values.
    currentlySelectedSubject = id;
    updateSessionInformation(Sender::SubjectPopUp);
    Q_EMIT sheetChanged();
}

void SessionInformationDataSource::selectGroup(std::optional<qint64> id)
{
    currentlySelectedGroup = id;
    updateSessionInformation(Sender::GroupPopUp);
    Q_EMIT sheetChanged();
}

// Looked up by identifier at each call, so there is no copy here that could fall behind the
// database. The result is empty without a database or a selection, and checkSessionInformation
// relies on that.
std::optional<SubjectEntry> SessionInformationDataSource::selectedSubject() const
{
    if (!database || !currentlySelectedSubject)
        return std::nullopt;
    return database->subject(*currentlySelectedSubject);
}

std::optional<GroupEntry> SessionInformationDataSource::selectedGroup() const
{
    if (!database || !currentlySelectedGroup)
        return std::nullopt;
    return database->group(*currentlySelectedGroup);
}

QString SessionInformationDataSource::getSubjectAge() const
{
    const std::optional<SubjectEntry> subject = selectedSubject();
    return subject ? subject->age : QString();
}

QString SessionInformationDataSource::getSubjectGender() const
{
    const std::optional<SubjectEntry> subject = selectedSubject();
    return subject ? subject->gender : QString();
}

QString SessionInformationDataSource::getSubjectHandedness() const
{
    const std::optional<SubjectEntry> subject = selectedSubject();
    return subject ? subject->handedness : QString();
}

// ---- Step 4: the session index ----

void SessionInformationDataSource::updateSessionIndex()
{
    warningShown = false;
    const std::optional<SubjectEntry> subject = selectedSubject();
    // Two sources decide the number: the database's next index for this subject and experiment,
    // then the files on disk. If the database says 3 but files of 3 and 4 exist, 5 is proposed.
    // Without a subject or a database the search starts at 1.
    quint64 index =
        database && subject ? database->fetchNextSessionIndexwithSubject(*subject, currentlySelectedExperiment) : 1;
    // An index of 0 marks a failure: it is logged, and the number already on the sheet stays.
    if (index == 0) {
        appLog(QStringLiteral("Error in updateSessionIndex: there is a potential problem with the creation of "
                              "destination folders for Session data!"));
    } else {
        const QString folder = sessionFolder();
        const quint64 free = firstIndexWithoutFiles(folder, index);
        if (free != index)
            appLog(QStringLiteral("Session %1 of '%2' has files in '%3' already: session %4 is proposed")
                       .arg(index)
                       .arg(subjectName(), folder)
                       .arg(free));
        sessionIndex = QString::number(free);
    }
    Q_EMIT sheetChanged();
}

// ---- The sheet's form ----

void SessionInformationDataSource::showIn(SheetForm& form) const
{
    // Subject and group go to the form as their database identifiers in decimal, with empty text
    // for no selection.
    const auto identifier = [](std::optional<qint64> id) { return id ? QString::number(*id) : QString(); };
    const std::pair<const char*, QString> texts[] = {{"experimentID", experimentID},
                                                     {"experimentTitle", experimentTitle},
                                                     {"viewingDistance", viewingDistance},
                                                     {"subject", identifier(currentlySelectedSubject)},
                                                     {"group", identifier(currentlySelectedGroup)},
                                                     {"subjectAge", getSubjectAge()},
                                                     {"subjectGender", getSubjectGender()},
                                                     {"subjectHandedness", getSubjectHandedness()},
                                                     {"sessionIndex", sessionIndex},
                                                     {"dataFolder", dataFolder},
                                                     {"notes", notes},
                                                     {"groupNotes", groupNotes},
                                                     {"subjectNotes", subjectNotes},
                                                     {"notesTab", notesTab}};
    for (const auto& [control, text] : texts)
        form.setText(QLatin1String(control), text);
    form.setEnabled(QStringLiteral("nextID"), nextIDEnabled);
    form.setVisible(QStringLiteral("sessionError"), warningShown);
    form.setChecked(QStringLiteral("subjectFolder"), subjectFolder);
    form.setEnabled(QStringLiteral("subjectFolder"), subjectFolderEnabled);
}

void SessionInformationDataSource::textFieldDidChange(SheetForm& form, const QString& control)
{
    using Setter = void (SessionInformationDataSource::*)(const QString&);
    // The controls that the user types in, each with the setter that takes its text. A control
    // missing from this table is ignored, so a new typed field needs a row here as well as in
    // showIn.
    static constexpr std::pair<const char*, Setter> typed[] = {
        {"experimentID", &SessionInformationDataSource::setExperimentID},
        {"sessionIndex", &SessionInformationDataSource::setSessionIndex},
        {"notes", &SessionInformationDataSource::setNotes}};
    for (const auto& [name, set] : typed)
        if (control == QLatin1String(name))
            (this->*set)(form.text(control));
}

// ---- Step 5: experiment identifiers ----

void SessionInformationDataSource::setExperimentID(const QString& text)
{
    // Neither the identifier nor the session index is checked while the user types:
    // checkSessionInformation looks at both later.
    experimentID = text;
    nextIDEnabled = true;
    Q_EMIT sheetChanged();
}

void SessionInformationDataSource::generateNewExpID()
{
    // The list function may be unset; the database is then the only source of identifiers in use.
    const QStringList inUse = experimentIDList ? experimentIDList() : QStringList();
    experimentID = getNewExpID(inUse, experimentID);
    // Has to follow the new identifier: the files that decide which index is free lie in the
    // folder named after it.
    updateSessionIndex();
    nextIDEnabled = false;
    Q_EMIT sheetChanged();
}

// ---- Step 6: validation ----

int SessionInformationDataSource::validateSessionInformation()
{
    // Success is announced by the signal alone. For a failure the code picks the alert's text;
    // databaseUnwritable and filesInUse show the reason that refuse left in the member refusal.
    const int result = checkSessionInformation();
    if (result == sessionRegistered) {
        Q_EMIT sessionInformationValidated();
        return result;
    }
    QString message;
    if (result == subjectOrGroupMissing)
        message = QStringLiteral("A subject and an experimental group have to be selected before running a "
                                 "session. If none is available, go to the 'Subjects' panel and create subject "
                                 "and group entries.");
    else if (result == indexInUse)
        message = QStringLiteral("A previous session with same Index has been found. Your database may be "
                                 "corrupted!!!");
    else
        message = refusal;
    dialogService().runAlert(incompleteTitle, message, {QStringLiteral("Check again")});
    return result;
}

// Keeps the reason for the alert of validateSessionInformation, logs it and hands the code back,
// so that a failed check can end in a single return.
int SessionInformationDataSource::refuse(int code, const QString& reason)
{
    refusal = reason;
    logError(QStringLiteral("checkSessionInformation"), reason);
    return code;
}

int SessionInformationDataSource::checkSessionInformation()
{
    // Emptied first, so that the reason of an earlier attempt cannot show up in a later alert.
    refusal.clear();
    const std::optional<SubjectEntry> subject = selectedSubject();
    const std::optional<GroupEntry> group = selectedGroup();
    // Both lookups are empty without a database, so past this test the database pointer is not
    // null and is used below without a check.
    if (!subject || !group)
        return subjectOrGroupMissing;

    // The experiment's entry, made when new; an identifier that the database holds for another
    // title is replaced by a free one. Each identifier is tried once: when the count comes back to
    // one already tried, no identifier is left.
    currentlySelectedExperiment.reset();
    QSet<QString> tried;
    while (!currentlySelectedExperiment) {
        currentlySelectedExperiment = database->fetchExperimentWithAttributes(
            Dictionary{{"expid", experimentID}, {"name", experimentTitle}});
        if (currentlySelectedExperiment)
            break;
        // An empty result has two causes. With an error text the database failed, and another
        // identifier would not help; without one the identifier belongs to another title, and the
        // loop goes on.
        if (!database->lastDatabaseError().isEmpty())
            return refuse(databaseUnwritable, QStringLiteral("The subject database cannot register the "
                                                             "experiment: %1").arg(database->lastDatabaseError()));
        tried.insert(experimentID);
        // This also computes the session index anew, since the new identifier names another
        // folder, and so replaces an index typed before.
        generateNewExpID();
        appLog(QStringLiteral("Warning: a new Exp ID has been generated!!!"));
        if (tried.contains(experimentID))
            return refuse(databaseUnwritable, QStringLiteral("No free experiment identifier is left."));
    }

    // A session never replaces the files of another, whatever the database holds.
    const quint64 index = sessionIndex.toULongLong();
    // The search from this index on gives the index itself only when no file carries it: with
    // files of session 4 present, 4 gives 5 or more and is refused.
    if (firstIndexWithoutFiles(sessionFolder(), index) != index)
        return refuse(filesInUse, QStringLiteral("The files of session %1 of '%2' are already in '%3' (or in its "
                                                 "folder \"%4\"): this session would take their number. Choose "
                                                 "another session index.")
                                      .arg(sessionIndex, subjectName(), sessionFolder(),
                                           QLatin1String(kDeclinedSessionsFolder)));

    // Nothing is made on disk yet: the path names the folders that getSessionInformation makes.
    const QString folder = subjectFolder ? subjectFolderIn(experimentFolder()) : experimentFolder();
    const Dictionary attributes{{"index", sessionIndex.toLongLong()}, {"notes", notes}, {"path", sessionPathFor(folder)}};
    currentSession = database->createNewSessionWithSubject(*subject, *group, *currentlySelectedExperiment, attributes);
    if (currentSession)
        return sessionRegistered;
    // Here too the error text tells the causes apart: with one the database failed, without one
    // the index counts as taken.
    if (!database->lastDatabaseError().isEmpty())
        return refuse(databaseUnwritable, QStringLiteral("The subject database cannot register the session: %1")
                                              .arg(database->lastDatabaseError()));
    return indexInUse;
}

// ---- Step 7: the session dictionary and the folders ----

QString SessionInformationDataSource::subjectName() const
{
    // The upper-case name goes into the folder name, the file stem and the session dictionary, so
    // "Anna" and "anna" share files and compete for the same indices.
    const std::optional<SubjectEntry> subject = selectedSubject();
    return subject ? subject->name.toUpper() : QString();
}

QString SessionInformationDataSource::experimentFolder() const
{
    // Follows the identifier and the data folder as they stand now, so it changes with either of
    // them. Nothing is created here.
    return QDir(paths::resolve(dataFolder)).filePath(QStringLiteral("Exp_") + safeFileName(experimentID));
}

QString SessionInformationDataSource::subjectFolderIn(const QString& folder) const
{
    return QDir(folder).filePath(QStringLiteral("Subject_") + safeFileName(subjectName()));
}

// The session's base path: its folder and the stem of its files, named as the runner names them.
QString SessionInformationDataSource::sessionPathFor(const QString& folder) const
{
    const Dictionary session{{"Path", folder},
                             {"Subject", Dictionary{{"Name", subjectName()}}},
                             {"Session", sessionIndex}};
    const QString extension = QStringLiteral("dtspx");
    QString path = sessionFilePath(session, extension);
    // sessionFilePath names a file, so its ending is cut off again: the five letters and the dot,
    // six characters for ".dtspx".
    path.chop(extension.size() + 1);
    return path;
}

// Three outcomes: the folder at the path, found or newly made; the data folder when a file has
// that name; nothing when the folder cannot be made. Callers must go on with the returned path,
// not with the one they asked for.
std::optional<QString> SessionInformationDataSource::makeFolder(const QString& path, const char* icon,
                                                                const QString& failureLine,
                                                                const QString& notFolderLine) const
{
    const QFileInfo info(path);
    if (!info.exists()) {
        // Only the last level: a data folder that has gone (an unmounted disk) is not made again
        // somewhere else.
        if (!QDir().mkdir(path)) {
            appLog(failureLine.arg(path));
            return std::nullopt;
        }
        SetCustomIconForFileOrFolder(paths::resource(QLatin1String(icon)), path);
        return path;
    }
    if (!info.isDir()) {
        appLog(notFolderLine);
        return QDir::cleanPath(paths::resolve(dataFolder));
    }
    return path;
}

std::optional<Dictionary> SessionInformationDataSource::getSessionInformation()
{
    const std::optional<SubjectEntry> subject = selectedSubject();
    const Array rows = subjectRows->rows();
    Dictionary subjectDictionary{{"Name", subjectName()},
                                 {"Age", getSubjectAge()},
                                 {"Gender", getSubjectGender()},
                                 {"Handedness", getSubjectHandedness()}};
    // The sheet's rows are merged into the subject's stored parameters for the database, so that
    // values belonging to other experiments are kept. Without stored parameters the rows become
    // the first ones.
    if (subject && subject->parameters) {
        subjectDictionary.setValue(QStringLiteral("Parameters"), subject->parameters->deepMutableCopy());
        UpdateSubject(subjectDictionary, rows);
    } else {
        subjectDictionary.setValue(QStringLiteral("Parameters"), rows.deepMutableCopy());
    }
    if (subject && database)
        database->storeSubjectParameters(subject->id, subjectDictionary.arrayValue(QStringLiteral("Parameters")));
    // The merged list was for the database; the session gets just the rows of the sheet. The store
    // above therefore has to come before this line.
    subjectDictionary.setValue(QStringLiteral("Parameters"), rows.deepMutableCopy());

    const std::optional<GroupEntry> group = selectedGroup();
    Dictionary session{{"Subject", subjectDictionary},
                       {"Group", group ? group->name : QString()},
                       {"Session", sessionIndex},
                       {"Notes", notes}};

    std::optional<QString> folder =
        makeFolder(experimentFolder(), "TessaphorineExpFolder.icns",
                   QStringLiteral("Error in getSessionInformation: Cannot create the experiment folder '%1'!"),
                   QStringLiteral("Error in creating Data folder: filename already exists but is not a folder!!!"));
    // Made inside whatever folder the first call gave. The order counts, because makeFolder
    // creates a single level.
    if (folder && subjectFolder)
        folder = makeFolder(subjectFolderIn(*folder), "TessaphorineSubjectFolder.icns",
                            QStringLiteral("Error in getSessionInformation: Cannot create the subject folder '%1'!"),
                            QStringLiteral("Error in creating Subject folder: filename already exists but is not "
                                           "a folder!!!"));
    if (!folder)
        return std::nullopt;

    // The entry names the files where they will lie, also when a fallback moved the folder.
    const QString path = sessionPathFor(*folder);
    // checkSessionInformation registered the path before the folders were made. currentSession
    // takes the new path only after the database accepted it, so that the two do not part.
    if (currentSession && database && currentSession->path != path) {
        SessionEntry moved = *currentSession;
        moved.path = path;
        if (database->changeSession(moved))
            currentSession = moved;
    }
    session.setValue(QStringLiteral("Path"), *folder);
    session.setValue(QStringLiteral("Date"), QDateTime::currentDateTime());
    session.setValue(QStringLiteral("Version"), QCoreApplication::applicationVersion());
    // May differ from the identifier that setSessionInformation was given: the user can type
    // another, and a taken one is replaced.
    session.setValue(QStringLiteral("NewExpID"), experimentID);
    return session;
}

// ---- Step 8: parameter rows ----

void SessionInformationDataSource::setExperimentControlParameters(const Value& rows)
{
    // Starts from an empty list, so no row of an earlier experiment stays. A bare name becomes an
    // unlocked row with the value "0."; a dictionary is taken over with its own value and lock.
    experimentValues = Array();
    for (const Value& item : rows.toArray()) {
        if (item.isString())
            experimentValues.append(parameterRow(item.toString(), QStringLiteral("0."), false));
        else if (item.isDictionary())
            experimentValues.append(item);
        else
            appLog(QStringLiteral("Error in setExperimentControlParameters: the class should be either NSString "
                                  "or NSDictionary!!!"));
    }
}

int SessionInformationDataSource::addSubjectParameter()
{
    QStringList used;
    for (const Value& item : experimentValues)
        used << item.toDictionary().stringValue(QStringLiteral("varName"));
    // Finds the lowest free number: with "unnamed 1" and "unnamed 3" present the new row is
    // "unnamed 2".
    int n = 1;
    while (used.contains(QStringLiteral("unnamed %1").arg(n)))
        ++n;
    // Locked, so addSubjectParametersList leaves the new row out of the subject's table until it
    // is unlocked. It goes to the end, hence the returned index of count - 1.
    experimentValues.append(parameterRow(QStringLiteral("unnamed %1").arg(n), QStringLiteral("0."), true));
    return int(experimentValues.count()) - 1;
}

void SessionInformationDataSource::removeSubjectParameter(int selectedRow)
{
    // A row number out of range, such as -1 for no selection, removes nothing.
    if (selectedRow >= 0 && selectedRow < experimentValues.count())
        experimentValues.removeAt(selectedRow);
}

bool SessionInformationDataSource::acceptParametersDrop(QList<int> draggedRows, int dropRow)
{
    if (dropRow < 0 || draggedRows.isEmpty())
        return false;
    std::sort(draggedRows.begin(), draggedRows.end());
    const qsizetype count = experimentValues.count();
    // Row numbers outside the list are dropped, since they are used for access below. The numbers
    // are sorted by now, so the first one left is the topmost row that moves.
    draggedRows.erase(std::remove_if(draggedRows.begin(), draggedRows.end(),
                                     [count](int row) { return row < 0 || row >= count; }),
                      draggedRows.end());
    if (draggedRows.isEmpty())
        return false;
    // Rows moved up go first to last, rows moved down last to first; each removal shifts the rows
    // still to move, which the walk of the drop position makes up for.
    const bool upward = dropRow < draggedRows.first();
    // With [A B C D E], D and E dropped at row 1 go up: D to 1, E to 2, giving [A D E B C]. A and
    // B dropped at row 3 go down: B to 3, then A to 2, giving [C D A B E].
    const int step = upward ? 1 : -1;
    int r = dropRow;
    // The rows are collected as values before anything moves, because each move puts the row
    // numbers out of date.
    QList<Value> moving;
    for (int row : draggedRows)
        moving << experimentValues.at(row);
    for (qsizetype i = 0; i < moving.size(); ++i) {
        const qsizetype at = upward ? i : moving.size() - 1 - i;
        // Searched by identity and not by content, since two rows may hold the same name and
        // value.
        const qsizetype from = experimentValues.indexOfIdentical(moving[at]);
        // Counted before the removal, so n - 1 is the length of the shortened list and the last
        // position at which a row can be inserted.
        const int n = int(experimentValues.count());
        experimentValues.removeAt(from);
        // Only a drop past the end comes here. With A and B of [A B C D E] dropped at 5, B is
        // appended and lies at 4; two steps back from 5 is 3, the place for A, and the result is
        // [C D E A B].
        if (r > n - 1) {
            experimentValues.append(moving[at]);
            r += 2 * step;
        } else {
            experimentValues.insert(r, moving[at]);
            r += step;
        }
    }
    return true;
}

Value SessionInformationDataSource::experimentValue(const QString& column, int row) const
{
    // A row out of range gives an empty value instead of an access outside the list.
    if (row < 0 || row >= experimentValues.count())
        return {};
    return experimentValues.at(row).toDictionary().value(column);
}

void SessionInformationDataSource::setExperimentValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= experimentValues.count())
        return;
    Dictionary rowValues = experimentValues.at(row).toDictionary();
    rowValues.setValue(column, value);
}

void SessionInformationDataSource::addSubjectParametersList(const Array& rows)
{
    // New rows are built instead of passing on the experiment's own, so values typed for a subject
    // do not reach the experiment's list.
    Array subjectValues;
    for (const Value& item : rows) {
        if (item.isString()) {
            subjectValues.append(parameterRow(item.toString(), undefinedValue, false));
        } else if (item.isDictionary()) {
            const Dictionary row = item.toDictionary();
            // A locked row does not enter the subject's table, and so is neither stored with the
            // subject from there nor put among the session's subject parameters.
            if (row.boolValue(lockName))
                continue;
            const QString value = row.stringValue(valueName);
            // Only an empty value is replaced by undefinedValue; "0." counts as a value and is
            // shown.
            subjectValues.append(parameterRow(row.stringValue(varName), value.isEmpty() ? undefinedValue : value, false));
        } else {
            appLog(QStringLiteral("Error in addSubjectParametersList: the class should be either NSString or "
                                  "NSDictionary!!!"));
        }
    }
    subjectRows->setRows(subjectValues);
}

void SessionInformationDataSource::setParametersWith(const Array& stored)
{
    for (const Value& item : subjectRows->rows()) {
        Dictionary row = item.toDictionary();
        const QString name = row.stringValue(varName);
        // The first stored row of the same name gives its value. A parameter that the subject has
        // no row for keeps the experiment's value, and stored rows of other names are passed over.
        for (const Value& storedItem : stored) {
            const Dictionary storedRow = storedItem.toDictionary();
            if (storedRow.stringValue(varName) == name) {
                row.setValue(valueName, storedRow.value(valueName));
                break;
            }
        }
    }
    subjectRows->setRows(subjectRows->rows());
}

// A row whose name is stored already gives its value to the stored row, and one with a new name is
// appended. Stored names that the sheet does not show are left alone, as they may belong to other
// experiments.
void SessionInformationDataSource::UpdateSubject(Dictionary subject, const Array& rows)
{
    if (!subject.contains(QStringLiteral("Parameters"))) {
        subject.setValue(QStringLiteral("Parameters"), rows);
        return;
    }
    Array stored = subject.arrayValue(QStringLiteral("Parameters"));
    // Fixed before the loop, so appended rows are not searched: two rows with the same new name
    // are both added.
    const qsizetype storedCount = stored.count();
    for (const Value& item : rows) {
        const Dictionary row = item.toDictionary();
        bool matched = false;
        // The search goes on after a match, so all stored rows of that name take the value, while
        // setParametersWith reads just the first.
        for (qsizetype i = 0; i < storedCount; ++i) {
            Dictionary storedRow = stored.at(i).toDictionary();
            if (storedRow.stringValue(varName) == row.stringValue(varName)) {
                storedRow.setValue(valueName, row.value(valueName));
                matched = true;
            }
        }
        if (!matched)
            stored.append(row.deepMutableCopy());
    }
}

// ---- Notes, switch and the data folder ----

void SessionInformationDataSource::setNotes(const QString& text)
{
    notes = text;
    Q_EMIT sheetChanged();
}

void SessionInformationDataSource::setSubjectFolderOn(bool on)
{
    // The proposed index stays as it is; checkSessionInformation tests it against the folder that
    // this switch selects.
    subjectFolder = on;
    Q_EMIT sheetChanged();
}

void SessionInformationDataSource::selectDataFolder()
{
    openPanelPath();
}

void SessionInformationDataSource::openPanelPath()
{
    const QString chosen =
        dialogService().runFolderPanel(paths::resolve(dataFolder), QStringLiteral("Choose folder"));
    // An empty path counts as no choice and is passed on as code 0, for which pathChosenInPanel
    // changes nothing.
    pathChosenInPanel(chosen.isEmpty() ? 0 : 1, chosen);
}

void SessionInformationDataSource::pathChosenInPanel(int returnCode, const QString& path)
{
    if (returnCode != 1)
        return;
    appServices().setPrefsObject(path, QLatin1String(preference::defaultDirectory));
    dataFolder = path;
    // The index proposed for the old folder may be taken in the new one. This call also emits
    // sheetChanged, so the new path needs no signal of its own.
    updateSessionIndex();
}

// ---- Step 11 ----

void SessionInformationDataSource::noteCurrentSession(const QString& line, const QString& replaced)
{
    if (!currentSession || !database)
        return;
    // The note is changed in a copy, which becomes currentSession only after the database accepted
    // it.
    SessionEntry noted = *currentSession;
    // The replaced text goes only when it is the whole note or its last line. When "old" is
    // replaced by "new", "a\nold" becomes "a\nnew", while "a\nvery old" keeps its lines and gets
    // another. The + 1 below removes the newline along with the text.
    if (!replaced.isEmpty() && noted.notes == replaced)
        noted.notes.clear();
    else if (!replaced.isEmpty() && noted.notes.endsWith(u'\n' + replaced))
        noted.notes.chop(replaced.size() + 1);
    noted.notes = noted.notes.isEmpty() ? line : noted.notes + u'\n' + line;
    if (database->changeSession(noted))
        currentSession = noted;
}

void SessionInformationDataSource::sessionBegan()
{
    if (currentSession && database)
        database->markSessionBegun(*currentSession);
}

void SessionInformationDataSource::cleanSessionInformation()
{
    // Takes back the entry that checkSessionInformation registered. currentSession is then
    // forgotten, so a second call does nothing.
    if (!currentSession)
        return;
    appLog(QStringLiteral("cleanSessionInformation..."));
    if (database)
        database->deleteSession(*currentSession);
    currentSession.reset();
}

// ---- Step 12 ----

quint64 SessionInformationDataSource::getProbableSessionIndex()
{
    // Looks at the disk alone, where updateSessionIndex asks the database too. A folder that does
    // not exist gives 1. A file in a folder's place gives 0 and turns the sheet's warning on, so a
    // caller has to treat 0 as no index.
    warningShown = false;
    QString folder = experimentFolder();
    QFileInfo info(folder);
    if (!info.exists())
        return 1;
    if (!info.isDir()) {
        appLog(QStringLiteral("Potential error when creating Data folder: experiment filename already exists but "
                              "is not a folder!!!"));
        warningShown = true;
        Q_EMIT sheetChanged();
        return 0;
    }
    // The files lie one level deeper with this switch on, so the subject's folder goes through the
    // same tests as the experiment's.
    if (subjectFolder) {
        folder = subjectFolderIn(folder);
        info = QFileInfo(folder);
        if (!info.exists())
            return 1;
        if (!info.isDir()) {
            appLog(QStringLiteral("Potential error when creating Subject folder: subject filename already exists "
                                  "but is not a folder!!!"));
            warningShown = true;
            Q_EMIT sheetChanged();
            return 0;
        }
    }
    return firstIndexWithoutFiles(folder, 1);
}

// Gives the first index, from the given one up, whose files are neither in the folder nor in its
// kDeclinedSessionsFolder. A folder that does not exist lists nothing, so the given index comes
// back unchanged.
quint64 SessionInformationDataSource::firstIndexWithoutFiles(const QString& folder, quint64 from) const
{
    // Folders, hidden and system entries are listed as well, so one of these under the session's
    // name takes the number too.
    constexpr QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // A declined session's files were moved aside, not given up: its number stays taken.
    const QStringList entries = QDir(folder).entryList(everything)
                                + QDir(QDir(folder).filePath(QLatin1String(kDeclinedSessionsFolder))).entryList(everything);
    const QString stem = safeFileName(subjectName()) + u'_';
    // With the stem "ANNA_", index 3 is taken when an entry is named "ANNA_3" or isSessionFileName
    // matches it to that name. The entries were read once, before the search, so the list is
    // finite and the loop below comes to an end.
    const auto taken = [&](quint64 k) {
        const QString name = stem + QString::number(k);
        for (const QString& entry : entries)
            if (entry == name || isSessionFileName(entry, name))
                return true;
        return false;
    };
    quint64 k = from;
    while (taken(k))
        ++k;
    return k;
}

QString SessionInformationDataSource::sessionFolder() const
{
    // As makeFolder settles it: a file standing where a folder should be sends the files to the data folder.
    const QString experiment = experimentFolder();
    const QFileInfo experimentInfo(experiment);
    if (experimentInfo.exists() && !experimentInfo.isDir())
        return QDir::cleanPath(paths::resolve(dataFolder));
    // The path is given even when no such folder exists yet: nothing is listed there then, and the
    // numbers count as free.
    if (!subjectFolder)
        return experiment;
    const QString subject = subjectFolderIn(experiment);
    const QFileInfo subjectInfo(subject);
    if (subjectInfo.exists() && !subjectInfo.isDir())
        return QDir::cleanPath(paths::resolve(dataFolder));
    return subject;
}

}  // namespace tp
