/*
 * Carries a chosen experiment through its checks into the runner and settles what the run leaves
 * behind. Both entry methods meet in runNode(): a windowed run goes straight to
 * startExperimentSession(), a full-screen one first passes the display check, the calibration
 * question and the session sheet. startExperimentSession() blocks in the runner, then reactTo()
 * carries out the alerts and database steps that the ending calls for. The optional session
 * travels along the whole path, and its absence means a run that records none. The runner is kept
 * until the next start, so its results and frames can still be read.
 */
#include "app/run/RunHandOff_p.h"

#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerLog.h"
#include "app/preferences/Preferences_p.h"
#include "app/run/RunHost_p.h"
#include "app/run/RunReactions_p.h"
#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/ExperimentVariables.h"
#include "data/database/DataController.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/results/EstimateNotes.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/files/StandardError.h"
#include "model/services/AppServices.h"
#include "model/tree/ParentExperimentNode.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/session/ResultsView.h"
#include "runner/session/SessionEnding.h"
#include "runner/session/SessionFiles.h"

#include <QFile>
#include <QFileInfo>

namespace tp {

namespace {

const QString keyHandOffSession = QStringLiteral("Session");
const QString keyExpID = QStringLiteral("ExpID");
const QString keyNewExpID = QStringLiteral("NewExpID");
const QString lastLogFileKey = QStringLiteral("LastLogFile");

// False for a null node too, so callers can pass a failed lookup straight in.
bool isExperimentNode(const TreeNode::Ptr& node)
{
    return node && ExperimentsStore::isExperiment(simpleNodeData(node));
}

QString nameOf(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    return data ? data->name() : QString();
}

// Standard error goes back to the application log however the run call is left.
class ApplicationLogOnExit {
public:
    ~ApplicationLogOnExit()
    {
        // Standard error leaves the session log first; only then is that file's size tested, when
        // this program's diagnostics no longer go into it.
        if (!appendStandardErrorTo(paths::applicationLog()))
            logWarning(QStringLiteral("startExperimentSession"),
                       QStringLiteral("the application log '%1' could not be reopened").arg(paths::applicationLog()));
        if (emptyLogToRemove.isEmpty() || !QFileInfo(emptyLogToRemove).isFile())
            return;
        // A refused session leaves no empty file; a log that holds lines tells how far its start got.
        if (QFileInfo(emptyLogToRemove).size() == 0 && QFile::remove(emptyLogToRemove))
            appLog(QStringLiteral("The empty session log '%1' of the refused session was removed")
                       .arg(emptyLogToRemove));
        else
            appLog(QStringLiteral("The session log '%1' of the refused session is kept: it tells how far its start "
                                  "got")
                       .arg(emptyLogToRemove));
    }
    // The session log of a session refused before its first trial.
    QString emptyLogToRemove;
};

}  // namespace

RunHandOff::RunHandOff(RunHost& designer, DesignerDialogs& dialogs, SessionInformationDataSource& sessions,
                       QObject* parent)
    : QObject(parent), designer(designer), dialogs(dialogs), sessions(sessions)
{
}

RunHandOff::~RunHandOff() = default;

// Full screen is the fallback: with no controls attached, getPresentationMode() gives false and
// this gives true.
bool RunHandOff::isFullScreenMode() const
{
    return !getPresentationMode();
}

bool RunHandOff::getPresentationMode() const
{
    return controls && controls->isWindowed();
}

void RunHandOff::setPresentationMode(bool windowed)
{
    if (controls)
        controls->setWindowed(windowed);
}

// Called on the ways out that start no run as well as after a run, so that the button does not
// stay pressed.
void RunHandOff::stepRunButtonBack()
{
    if (controls)
        controls->setRunButtonOn(false);
}

// Searches the top level only, not inside groups. The first experiment with the name wins, and
// null means none was found.
TreeNode::Ptr RunHandOff::findSelectedNodeWitheName(const QString& name) const
{
    const std::shared_ptr<SimpleTreeNode> root = designer.treeData();
    if (!root)
        return {};
    for (const TreeNode::Ptr& child : root->children())
        if (isExperimentNode(child) && nameOf(child) == name)
            return child;
    return {};
}

// Unlike the full-screen path, this asks nothing: settings that cannot be completed give a warning
// in the log and the windowed run goes on.
void RunHandOff::completeSettingsForWindowedRun(const TreeNode::Ptr& node)
{
    ExperimentSheet* sheet = designer.experimentSheet();
    if (!sheet)
        return;
    if (const std::optional<QString> message = sheet->completeExperimentSettings(propertiesOf(node), nameOf(node)))
        designer.designerLog().LogWarning(*message);
}

// ---- The three ways in ----

void RunHandOff::runExperiment()
{
    // Without controls the selection is empty, which ends in the same error as choosing nothing.
    const TreeNode::List selection = controls ? controls->selectedNodes() : TreeNode::List();
    if (selection.size() != 1) {
        dialogs.beep();
        designer.designerLog().LogError(QStringLiteral("Error: Cannot run empty or multiple selections"));
        stepRunButtonBack();
        return;
    }
    TreeNode::Ptr node = selection.front();
    if (!isExperimentNode(node)) {
        dialogs.beep();
        const TreeNode::Ptr experiment = findParentExperimentNode(node);
        if (experiment) {
            const int answer = dialogs.runAlert(
                QStringLiteral("'%1' cannot be run as an Experiment!").arg(nameOf(node)),
                QStringLiteral("Would you like to run its root experiment entitled '%1'?").arg(nameOf(experiment)),
                {QStringLiteral("Yes"), QStringLiteral("Cancel")});
            // Only "Yes" replaces the node. After "Cancel", or for an event outside an experiment,
            // the node stays as it was, and runNode() turns it down and puts the button back.
            if (answer == 0)
                node = experiment;
        } else {
            designer.designerLog().LogError(
                QStringLiteral("Error: event '%1' is not a part of an Experiment, and cannot be run!").arg(nameOf(node)));
        }
    }
    runNode(node, true);
}

void RunHandOff::runExperimentFromMenu(const QStringList& titlePath)
{
    // The path lists the innermost title first, and its last entry is dropped before the search.
    // From {"Exp", "Group", "Root"} the loop looks for "Group" under the tree's root and then for
    // "Exp" under that group.
    QStringList titles = titlePath;
    if (!titles.isEmpty())
        titles.removeLast();
    TreeNode::Ptr node = designer.treeData();
    for (qsizetype i = titles.size() - 1; i >= 0 && node; --i) {
        TreeNode::Ptr match;
        for (const TreeNode::Ptr& child : node->children())
            if (nameOf(child) == titles[i]) {
                // Among siblings of the same name the first one is taken.
                match = child;
                break;
            }
        // A title that is not found makes the node null, which also ends the outer loop.
        node = match;
    }
    // With no titles left the loop never ran and the node is still the root, so the empty list
    // needs its own test.
    if (!node || titles.isEmpty())
        return;
    // A menu command has not pressed the run button, so it is set here to show the run like one
    // started from the button.
    if (controls)
        controls->setRunButtonOn(true);
    runNode(node, false);
}

void RunHandOff::runNode(const TreeNode::Ptr& node, bool withSheet)
{
    // The one gate for both entry methods: whatever they pass on, null included, only an
    // experiment gets past it.
    if (!isExperimentNode(node)) {
        stepRunButtonBack();
        return;
    }
    if (isFullScreenMode()) {
        startExperiment(node, withSheet);
        return;
    }
    designer.SaveExperiments();
    completeSettingsForWindowedRun(node);
    // A windowed run has no session and no options, so nothing is asked about a subject and no
    // session files are named afterwards.
    startExperimentSession(std::nullopt, node, 0);
}

// The checks run in a fixed order: display, other settings, calibration, session sheet. The sheet
// comes last, so a run stopped by an earlier check has registered no session.
void RunHandOff::startExperiment(const TreeNode::Ptr& node, bool withSheet)
{
    designer.SaveExperiments();
    const Dictionary properties = propertiesOf(node);
    if (!completeDisplaySettings(node, properties))
        return;
    if (ExperimentSheet* sheet = designer.experimentSheet())
        sheet->completeSettingsBesideDisplay(properties, nameOf(node));
    // Compared in upper case, so "Default" and "default" both raise the question.
    if (properties.stringValue(QStringLiteral("CalibrationName")).toUpper() == QLatin1String("DEFAULT")) {
        dialogs.beep();
        const int answer = dialogs.runAlert(
            QStringLiteral("Default Calibration Configuration in Use"),
            QStringLiteral("You are using a 'Default' calibration configuration. Is it still OK to run the "
                           "experiment?"),
            {QStringLiteral("Continue"), QStringLiteral("Abort")});
        // Anything but "Continue" stops the run, so an alert closed without a choice does not
        // start it unless it reports 0.
        if (answer != 0) {
            designer.designerLog().LogError(QStringLiteral("The experiment was aborted by the user because a 'Default' "
                                             "calibration configuration is in use."));
            stepRunButtonBack();
            return;
        }
    }
    collectSessionInformation(node, withSheet);
}

// True means that the run may go on, either at once or after a repair. On false the run button is
// already back and the user has been told why.
bool RunHandOff::completeDisplaySettings(const TreeNode::Ptr& node, Dictionary properties)
{
    ExperimentSheet* sheet = designer.experimentSheet();
    std::optional<QString> message = sheet ? sheet->setDefaultExperimentDisplaySettings(properties) : std::nullopt;
    // A message can exist only if there is a sheet, which is why the sheet is used below without
    // another null test. With no sheet the check counts as passed.
    if (!message)
        return true;
    dialogs.beep();
    QString question = QStringLiteral("Would you prefer to run it with the settings from the Display Preferences and "
                                      "its default calibration, or abort to inspect the settings?");
    // A mode that no display here offers is why the run cannot keep the experiment's settings.
    const std::optional<QString> mode = sheet->displaySettings().modeOfferedByNoDisplay(properties);
    if (mode)
        question.prepend(QStringLiteral("The experiment's display mode %1 of display %2 is not available on this "
                                        "computer's displays.\n\n")
                             .arg(*mode, properties.stringValue(QStringLiteral("DisplayIndex"))));
    const int answer = dialogs.runAlert(
        QStringLiteral("Some inconsistencies in the experiment display settings have been detected!"), question,
        {QStringLiteral("Run"), QStringLiteral("Abort")});
    const bool repairTried = answer == 0;
    // "Run" repairs once: the Display Preferences are written into the experiment and the check is
    // repeated. The second result replaces the first message, so the last alert names what is
    // still wrong after the repair.
    if (repairTried) {
        sheet->writeDisplayPreferences(node);
        message = sheet->setDefaultExperimentDisplaySettings(properties);
        if (!message)
            return true;
    } else {
        designer.designerLog().LogWarning(*message);
    }
    stepRunButtonBack();
    // Nothing ran: the title says so and why, as the settings were when the run stopped.
    QString title;
    // A tried repair takes precedence over a missing mode: after a failed "Run" the title blames
    // the preferences, even if the first alert named a mode.
    if (repairTried)
        title = QStringLiteral("The experiment was not run: the Display Preferences do not complete its display "
                               "settings");
    else if (mode)
        title = QStringLiteral("The experiment was not run: its display mode %1 is not available on this computer")
                    .arg(*mode);
    else
        title = QStringLiteral("The experiment was not run: its display settings are inconsistent");
    // The buttons give the codes 1 (the experiment's settings), 0 (the calibration panel) and -1
    // (the display preferences).
    const int choice = dialogs.runAlert(
        title,
        QStringLiteral("%1\n\nYou should either modify/check the experiment display settings, the display preferences "
                       "or the calibration configurations.")
            .arg(*message),
        {QStringLiteral("Experiment Settings"), QStringLiteral("Calibration"), QStringLiteral("Display Prefs")});
    // Maps the button's position to its code: the third button, index 2, gives -1. The range test
    // below keeps an alert closed without a choice from being used as an index.
    constexpr int codes[] = {1, 0, -1};
    if (choice >= 0 && choice < 3)
        sheetCriticalAlertDidDismiss(codes[choice], node);
    return false;
}

// Only sends signals; the receivers open the sheet or panel. The numbers are the codes listed in
// completeDisplaySettings(), and an unknown one does nothing.
void RunHandOff::sheetCriticalAlertDidDismiss(int returnCode, const TreeNode::Ptr& node)
{
    switch (returnCode) {
    case 1:
        // The experiment that was to run, whatever the outline shows chosen now.
        propertiesOf(node).setValue(QStringLiteral("SettingsName"), QStringLiteral("Display"));
        Q_EMIT propertiesSheetRequested(node);
        break;
    case 0:
        Q_EMIT calibrationPanelRequested();
        break;
    case -1:
        Q_EMIT preferencesRequested();
        break;
    default:
        break;
    }
}

// ---- The session sheet ----

void RunHandOff::collectSessionInformation(const TreeNode::Ptr& node, bool withSheet)
{
    const Dictionary properties = propertiesOf(node);
    Dictionary information{{"ExpID", properties.value(keyExpID)},
                           {"ExpTitle", properties.value(QStringLiteral("ExpTitle"))},
                           {"DisplayViewingDistance", properties.value(QStringLiteral("DisplayViewingDistance"))},
                           {"ExpParameters", properties.value(QStringLiteral("Parameters"))}};
    // The experiment's values must be in the data source before the sheet runs, because the sheet
    // is given that source and not the node.
    sessions.setSessionInformation(information);
    sessionSheetDidEnd(dialogs.runSessionSheet(sessions, withSheet), node);
}

// Code 1 starts a recorded session, 2 a test run without one, and 3 a test run with option 1.
// Control counts only together with the test button: without it the result is 1 either way.
int RunHandOff::theSessionSheetOK(bool testRunButton, bool controlHeld)
{
    if (!testRunButton)
        return 1;
    return controlHeld ? 3 : 2;
}

// Code 0 cancels; of the others only 1 prepares a session. Code 2 falls to the default and starts
// with no session and options 0, while 3 differs from it by options 1.
void RunHandOff::sessionSheetDidEnd(int returnCode, const TreeNode::Ptr& node)
{
    std::optional<Dictionary> session;
    int options = 0;
    switch (returnCode) {
    case 0:
        dialogs.beep();
        stepRunButtonBack();
        return;
    case 1:
        session = setSessionInformation();
        if (!session) {
            const int answer = dialogs.runAlert(
                QStringLiteral("The experiment failed to start because the data folder indicated in Session "
                               "Information could not be created!"),
                QStringLiteral("Make sure to select a valid destination. Check it now?"),
                {QStringLiteral("No"), QStringLiteral("Yes")});
            // The button is put back before the question's answer is used, so a "No" leaves
            // nothing pressed. A "Yes" starts over at runExperiment(), which reads the outline's
            // selection afresh and repeats the checks.
            stepRunButtonBack();
            if (answer == 1)
                runExperiment();
            return;
        }
        break;
    case 3:
        options = 1;
        break;
    default:
        break;
    }
    startExperimentSession(session, node, options);
}

// Empty when the session could not be set up. Otherwise standard error may now go to the session's
// log, and it stays there until startExperimentSession(), which must follow, sends it back on
// leaving.
std::optional<Dictionary> RunHandOff::setSessionInformation()
{
    std::optional<Dictionary> session = sessions.getSessionInformation();
    if (!session) {
        // The sheet registered the session before its folders were made: no entry without files.
        sessions.cleanSessionInformation();
        return std::nullopt;
    }
    const QString logPath = sessionFilePath(*session, QStringLiteral("ltspx"));
    const Preferences* preferences = designer.preferences();
    // Without preferences the log is kept, so the missing object does not cost the diagnostics of
    // a run.
    const bool keepLogFiles = preferences ? preferences->keepLogFiles() : true;
    if (keepLogFiles && !logPath.isEmpty()) {
        // Remembers this log as the latest one; declineSession() changes the entry if the file is
        // moved.
        appServices().setPrefsObject(logPath, lastLogFileKey);
        // A session's number comes back after a run that kept nothing: its log starts afresh rather
        // than after the lines of that run.
        if (!restartStandardErrorIn(logPath))
            logWarning(QStringLiteral("setSessionInformation"),
                       QStringLiteral("the session log '%1' could not be opened: the diagnostics stay in the "
                                      "application log")
                           .arg(logPath));
    }
    return session;
}

// ---- The run ----

int RunHandOff::startExperimentSession(std::optional<Dictionary> session, const TreeNode::Ptr& node, int options)
{
    // Declared first and so destroyed last: standard error returns to the application log only
    // after the alerts, the database steps and runEnded are done.
    ApplicationLogOnExit applicationLog;
    Dictionary properties = propertiesOf(node);
    if (session) {
        // The new number must be copied before the next line removes it. With NewExpID 7 the
        // experiment gets ExpID 7, and the session stored in it no longer has a NewExpID.
        properties.setValue(keyExpID, session->value(keyNewExpID));
        session->remove(keyNewExpID);
        properties.setValue(keyHandOffSession, *session);
    } else {
        // A session left in the experiment by an earlier run would otherwise be taken for this
        // one's.
        properties.remove(keyHandOffSession);
    }
    designer.variables().clear();
    designer.variables().getVariablesFromSingleNode(node);

    // The old runner is destroyed before the new one is made; the assignment alone would let both
    // exist for a moment.
    runner.reset();
    runner = std::make_unique<Experiment>();
    // The results window may have no source set, in which case the runner is given null.
    runner->attachResultsTableView(resultsSource ? resultsSource() : nullptr);
    runner->attachCalibrationController(designer.getCalibrationController());
    runner->attachSessionInformatioController(&sessions);
    if (frameClock)
        runner->setWindowFrameClock(frameClock);

    // True just while the runner blocks. It is lowered before the alerts, which wait for the user
    // outside the run.
    running = true;
    const int code = runner->processExperiment(node, isFullScreenMode(), designer.designerLog().document(),
                                               std::nullopt, options);
    running = false;
    // The runner keeps its results; the designer's log is the designer's again.
    runner->setLogView(nullptr);
    if (controls)
        controls->reloadOutline();
    // A copy: the alerts wait for the user, who may start another run meanwhile.
    const SessionEnding ending = runner->ending();
    reactTo(ending, session, node);
    // The session's files were written after the session sheet listed its entry.
    DataController* database = sessions.dataController();
    if (session && database)
        database->lookAgainAtListedFiles();
    // Only marks the log; the test of its size and the removal wait for the guard's destructor,
    // when standard error has left the file.
    if (ending.way == SessionEnding::Way::Refused && session)
        applicationLog.emptyLogToRemove = sessionFilePath(*session, QStringLiteral("ltspx"));
    // Comes after reactTo(), which may have moved a declined session's files: those are no longer
    // at their old paths and are not listed.
    nameSessionFiles(session);
    stepRunButtonBack();
    Q_EMIT runEnded(code);
    return code;
}

void RunHandOff::reactTo(const SessionEnding& ending, const std::optional<Dictionary>& session,
                         const TreeNode::Ptr& node)
{
    // runReaction() makes the decisions and this method carries them out in order: log line, tree
    // check, alert, database. A new kind of ending is therefore handled there first.
    const RunReaction reaction = runReaction(ending, session.has_value());
    if (reaction.line == RunReaction::Line::Error)
        designer.designerLog().LogError(reaction.text);
    else if (reaction.line == RunReaction::Line::Warning)
        designer.designerLog().LogWarning(reaction.text);
    if (reaction.recheckTree)
        designer.checkGroupEvent(node);
    if (reaction.alert == RunReaction::Alert::RunFailed)
        dialogs.runAlert(reaction.alertTitle, reaction.alertText, {QStringLiteral("OK")});
    // Answer 0 sends the user to the experiment's display settings; other answers leave them
    // alone. The run is not repeated in either case.
    if (reaction.alert == RunReaction::Alert::DisplayModeInvalid) {
        const int answer = dialogs.runAlert(reaction.alertTitle, reaction.alertText,
                                            {QStringLiteral("Change Settings"), QStringLiteral("Abort")});
        if (answer == 0) {
            propertiesOf(node).setValue(QStringLiteral("SettingsName"), QStringLiteral("Display"));
            Q_EMIT propertiesSheetRequested(node);
        }
    }
    switch (reaction.database) {
    case RunReaction::Database::Save:
        // The notes go in before the save, so that one save stores both them and the session.
        noteEstimatesNotReached(ending);
        if (DataController* database = sessions.dataController())
            database->saveManagedObjectContext();
        break;
    // The choice between the two lies in the note: keepNotedSession() removes the entry when the
    // note is empty.
    case RunReaction::Database::NoteOrDelete:
        keepNotedSession(reaction.note, ending, QString());
        break;
    case RunReaction::Database::AskKeep:
        askToKeepStoppedSession(reaction, ending, session);
        break;
    }
}

void RunHandOff::askToKeepStoppedSession(const RunReaction& reaction, const SessionEnding& ending,
                                         const std::optional<Dictionary>& session)
{
    // Should the program end while the question is shown, the entry already says what is known.
    const bool noted = !reaction.unansweredNote.isEmpty() && sessions.getCurrentSession();
    // The interim note is saved before the alert opens, not with the answer, so that it is already
    // stored while the question waits.
    if (noted) {
        sessions.noteCurrentSession(reaction.unansweredNote);
        if (DataController* database = sessions.dataController())
            database->saveManagedObjectContext();
    }
    // Keeping is the default: a Return pressed on the way out of the run never drops a session.
    const int answer =
        dialogs.runAlert(reaction.alertTitle, reaction.alertText, {QStringLiteral("Yes"), QStringLiteral("No")});
    // Only answer 1 drops the session; any other value, also from an alert closed without a
    // choice, keeps it. The interim note is handed on as the one to replace, or an empty string if
    // none was written.
    if (answer == 1)
        declineSession(session);
    else
        keepNotedSession(reaction.note, ending, noted ? reaction.unansweredNote : QString());
}

void RunHandOff::noteEstimatesNotReached(const SessionEnding& ending)
{
    // Needs the kept runner for its results, a data file in place and a current session; if one is
    // missing, no note is added.
    if (!runner || !ending.dataFileInPlace() || !sessions.getCurrentSession())
        return;
    // Each note is added to the entry separately. Saving is left to the caller.
    for (const QString& note : estimatesNotReachedNotes(runner->getResultsList()))
        sessions.noteCurrentSession(note);
}

// Settles the current session's entry by the note: empty removes it, a text is added and saved.
// The replaced note is the interim one from askToKeepStoppedSession(), or empty.
void RunHandOff::keepNotedSession(const QString& note, const SessionEnding& ending, const QString& replacedNote)
{
    // A run without a session has no entry, so neither the removal nor the log message applies.
    if (!sessions.getCurrentSession())
        return;
    // Without its data file, a session is kept only while its trials are on disk (in its journal or
    // its live events report), until the next start writes its files or the user removes it.
    if (note.isEmpty()) {
        sessions.cleanSessionInformation();
        return;
    }
    sessions.noteCurrentSession(note, replacedNote);
    if (DataController* database = sessions.dataController())
        database->saveManagedObjectContext();
    // The message promises the finished trials only if the data file is in place; otherwise it
    // speaks of the entry alone.
    designer.designerLog().LogMessage(
        note + (ending.dataFileInPlace()
                    ? QStringLiteral(" Its data file and its entry in the subject database keep its finished trials.")
                    : QStringLiteral(" Its entry in the subject database is kept.")));
}

// Undoes a session in three places: the database entry, the results window, then the files. The
// entry goes first, so it is gone even if the files cannot be moved.
void RunHandOff::declineSession(const std::optional<Dictionary>& session)
{
    sessions.cleanSessionInformation();
    const QString base = session ? sessionFilesBase(*session) : QString();
    // Without a session or a file base there is nothing to take off the results window or to move.
    if (base.isEmpty())
        return;
    // Gone from the analysis window at once, and from the sessions it reads again at the next start.
    if (ResultsView* view = resultsSource ? resultsSource() : nullptr)
        view->removeSession(base);
    QString error;
    const std::optional<QStringList> moved = moveDeclinedSessionFiles(base, &error);
    // No list means that the move failed, and the log says where the files stay. An empty list is
    // a success: there were no files to move.
    if (!moved) {
        designer.designerLog().LogWarning(
            QStringLiteral("The session was not kept: its database entry was removed, but its files could not be "
                           "moved aside (%1) and stay in '%2'.")
                .arg(error, QFileInfo(base).path()));
        return;
    }
    // The log's path before the move. The remembered path is changed only if it still equals this
    // one, so an entry naming another session's log is left as it is.
    const QString log = base + QStringLiteral(".ltspx");
    for (const QString& path : *moved) {
        // The feedback window attaches the last session log where it now is.
        if (path.endsWith(QLatin1String(".ltspx"))
            && appServices().getPrefsForKey(lastLogFileKey).toString() == log)
            appServices().setPrefsObject(path, lastLogFileKey);
    }
    // The folder is read from the first moved file, which exists only in the branch for a list
    // that is not empty.
    designer.designerLog().LogMessage(
        moved->isEmpty()
            ? QStringLiteral("The session was not kept: its database entry was removed; it had no files.")
            : QStringLiteral("The session was not kept: its database entry was removed and its files were moved "
                             "to '%1', where the analysis window does not list them.")
                  .arg(QFileInfo(moved->constFirst()).path()));
}

void RunHandOff::nameSessionFiles(const std::optional<Dictionary>& session)
{
    // Names only the files that exist: a session with just its data and log files gives two lines,
    // and a run without a session gives none.
    if (session) {
        for (const char* extension : {"dtspx", "rtspx", "ltspx", "txt"}) {
            const QString path = sessionFilePath(*session, QString::fromLatin1(extension));
            if (!path.isEmpty() && QFileInfo(path).isFile())
                designer.designerLog().LogMessage(QStringLiteral("Session file: %1").arg(path));
        }
    }
    // Done for runs without a session as well, so that the last lines about the ending are in
    // view.
    designer.designerLog().LogScrollToEnd();
}

}  // namespace tp
