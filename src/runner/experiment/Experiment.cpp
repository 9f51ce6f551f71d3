/*
 * Takes one experiment node through a whole run and returns a single exit code. processExperiment
 * sets up the display, devices and variables, builds the events, waits for the start key, runs the
 * trials, then closes the devices and writes the session's files. The work is done by part objects
 * built in the constructor, which share the run log and, for several of them, the run state; most
 * methods here only forward to them. sessionEnding gathers how the run ended, and endRun turns it
 * into the code. A failed set-up is undone by failSetUp, while anything after a successful set-up
 * must pass through closeExperiment.
 */
#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/input/X11Input.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"
#include "runner/experiment/ExperimentControlSettings_p.h"
#include "runner/experiment/ExperimentDevices_p.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/experiment/ExperimentFactory_p.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/ExperimentReport_p.h"
#include "runner/session/ExperimentResults_p.h"
#include "runner/experiment/ExperimentTrialLoop_p.h"
#include "runner/experiment/ExperimentTriggers_p.h"
#include "runner/experiment/ExperimentWaits.h"
#include "runner/experiment/LogoAnimation.h"
#include "runner/session/ResultsView.h"
#include "runner/session/RunCodes.h"
#include "runner/session/RunVariables_p.h"
#include "runner/session/SessionFiles.h"
#include "runner/session/SessionInformationSource.h"
#include "runner/session/SessionJournal.h"
#include "runner/startup/RunCloseHooks.h"
#include "runner/trial/stimulusTrial.h"

#include <QFileInfo>

#include <cstdlib>
#include <ctime>

namespace tp {
namespace {

// Every event that runs trials and had not finished when the run stopped states what it has.
void tellUnfinishedEvents(const EventList& events, EarlyEnd how)
{
    // Walks the tree depth first, an event before its children, and skips null entries at every
    // level.
    for (const auto& event : events) {
        if (!event)
            continue;
        // An event's adjustment trials are asked for only when it has no trial method, so at most
        // one of the two is told for each event.
        LevelTrials* trials = event->trialMethod();
        if (!trials)
            trials = event->adjustmentTrials();
        // Finished events are left alone: told again, they would be treated as cut short although
        // they had reached their end.
        if (trials && !trials->isEventFinished())
            trials->runEndedEarly(how);
        // Children are visited even when the parent runs no trials or has finished, since a group
        // can be done with its own part while an event under it is not.
        if (const EventList* children = event->getChildrenEventList())
            tellUnfinishedEvents(*children, how);
    }
}

// The applications stopped for a session; resumed once, at the latest when the call returns.
class SuspendedApplications {
public:
    // With suspend false nothing is listed or stopped, and resume then does nothing either, so
    // processExperiment can create the object for every run.
    explicit SuspendedApplications(bool suspend) : suspended(suspend)
    {
        if (!suspended)
            return;
        AppServices& app = appServices();
        // The list is kept as it stands now, because resume must hand back exactly the
        // applications stopped here and not those running at the end.
        stopped = app.getRunningApps(app.getSuspendPercentResources());
        app.addSuspendAppsList(stopped);
    }
    // Covers the early returns of processExperiment, a failed set-up and events that could not be
    // built, where resume is not called by hand.
    ~SuspendedApplications() { resume(); }
    // A copy would carry its own flag and list, and the same applications would be resumed twice.
    SuspendedApplications(const SuspendedApplications&) = delete;
    SuspendedApplications& operator=(const SuspendedApplications&) = delete;

    void resume()
    {
        if (!suspended)
            return;
        // Cleared before the call, so the destructor that follows an explicit resume returns at
        // once.
        suspended = false;
        appServices().setRunningApps(stopped);
    }

private:
    bool suspended;
    Array stopped;
};

}  // namespace

// The parts hold references to one another, so the order matters: the log and display come before
// the logo, the logo before the waits, and controls before trialLoop, whose arguments call
// controls->nextTrial(). Members are initialised in the order the class declares them, not in the
// order written here, so the declarations must keep the same sequence.
Experiment::Experiment()
    : runLog(std::make_unique<ExperimentLog>()),
      eventsReport(std::make_unique<ExperimentReport>(*runLog)),
      journal(std::make_unique<SessionJournal>(*runLog)),
      variables(std::make_unique<RunVariables>(*runLog, state)),
      display(std::make_unique<ExperimentDisplay>(*runLog, state)),
      logo(std::make_unique<LogoAnimation>(*display)),
      devices(std::make_unique<ExperimentDevices>(*runLog, *display)),
      waits(std::make_unique<ExperimentWaits>(*runLog, state, *display, *logo)),
      triggers(std::make_unique<ExperimentTriggers>(*variables, *runLog)),
      controls(std::make_unique<ExperimentControlSettings>(*runLog, *display, *variables)),
      trialLoop(std::make_unique<ExperimentTrialLoop>(state, *runLog, *variables, controls->nextTrial(), *waits,
                                                      *display, *journal, *eventsReport)),
      results(std::make_unique<ExperimentResults>(*variables)),
      factory(std::make_unique<ExperimentFactory>(*this, *runLog, *variables))
{
}

Experiment::~Experiment()
{
    // cleanUp runs in the destructor's body, while every part still exists; the members are
    // destroyed only afterwards.
    appLog(QStringLiteral("dealloc Experiment"));
    cleanUp();
}

// Empties the parts but keeps the part objects themselves. The display is released last, after the
// waits, controls and devices, which were built with a reference to it.
void Experiment::cleanUp()
{
    runLog->forgetLastMessages();
    // The trial loop holds the default trial that initExperiment gave it; a null pointer replaces
    // it.
    trialLoop->setDefaultTrial(nullptr);
    waits->release();
    variables->clearTags();
    variables->clearDependentVariables();
    controls->release();
    results->clear();
    grabbedImages.clear();
    devices->forgetOpenedDevices();
    display->release();
}

// A null node, or one without simple node data, gives an empty dictionary, so callers can look up
// keys without checking the node first.
Dictionary Experiment::experimentProperties(const ExperimentNode& node)
{
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    return data ? data->properties() : Dictionary();
}

// Returns 0 when the run is ready and a non-zero code otherwise. Each failure leaves through
// failSetUp, so the caller has nothing to undo. The steps depend on one another: the journal needs
// the report, the display values need the display, and the default trial is made by the devices
// opened before it.
int Experiment::initExperiment(const ExperimentNode& node, bool withFullScreen)
{
    // The clock counts whole seconds, so two runs set up within the same second get the same seed
    // and the same random() sequence.
    srandom(unsigned(std::time(nullptr)));
    InitStartTime();
    // Tags of an earlier run must go before the trial number and the display variables are set
    // further down; clearing later would wipe those too.
    variables->clearTags();
    if (!state.preview)
        LogTitle(QStringLiteral("SETUP SUMMARY"));
    const Dictionary properties = experimentProperties(node);
    const Value session = properties.value(QStringLiteral("Session"));
    // Must come before openJournal, which asks the events report whether it is writing live.
    initEventsReport(session);
    // Before the display is taken: a session whose trials could not be kept costs the subject nothing.
    if (!openJournal(node, properties, session))
        return failSetUp(node, withFullScreen, runcode::sessionFilesRefused);

    // Zero means success for every step written in this form; any other value is passed on
    // unchanged as the reason for the failure.
    if (const int code = initDisplay(node, withFullScreen))
        return failSetUp(node, withFullScreen, code);

    setTrialWith(Value(0));
    setnFCIndexWith(Value(0));
    // These four values are read from the display, so they can be set only once initDisplay has
    // succeeded. Events and parameters evaluated later find them under the bracketed names.
    setVariableWithFloatValue(QStringLiteral("[NYQ]"), getDisplayNyquist());
    setVariableWithFloatValue(QStringLiteral("[FRATE]"), float(getDisplayFrameRate()));
    setVariableWithFloatValue(QStringLiteral("[WFOV]"), getFOVWidthDeg());
    setVariableWithFloatValue(QStringLiteral("[HFOV]"), getFOVHeightDeg());

    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("INITIALIZE I/O DEVICES"));
    appLog(QStringLiteral(" "));
    if (withFullScreen)
        ShowMessage("Checking I/O Devices...");
    if (const int code = devices->openExperimentDevices(properties.arrayValue(QStringLiteral("Devices"))))
        return failSetUp(node, withFullScreen, code);
    if (const int code = waits->attachEscapeKeyboards())
        return failSetUp(node, withFullScreen, code);

    // The returned code alone does not tell the user where to look, so the message is logged here;
    // a refused journal has already logged its own in openJournal.
    if (const int code = setControlSettings(node)) {
        LogError(QStringLiteral(
            "The Control Settings of the experiment have not been correctly set up: Select the Experiment and press "
            "Ctrl+I!"));
        return failSetUp(node, withFullScreen, code);
    }
    // The member setDefaultTrial only builds the trial; this call moves its ownership to the trial
    // loop, which getDefaultTrial reads from.
    trialLoop->setDefaultTrial(setDefaultTrial(node));
    // The experiment's parameters are added before the subject's. In testing mode Session is not a
    // dictionary and the experiment's parameters are the only ones.
    addSessionVariables(properties.value(QStringLiteral("Parameters")));
    if (session.isDictionary())
        addSessionVariables(session.toDictionary()
                                .dictionaryValue(QStringLiteral("Subject"))
                                .value(QStringLiteral("Parameters")));
    // Done before buildEvents creates this run's events, so neither results nor dependent
    // variables of an earlier run are mixed with the new ones.
    results->clear();
    variables->clearDependentVariables();
    return 0;
}

// Undoes a set-up that stopped at any step and hands the code back, so a caller can return it in
// one statement. It also runs when the journal was refused, before the display or the devices were
// touched, so the calls below must cope with nothing having been opened.
int Experiment::failSetUp(const ExperimentNode& node, bool fullScreen, int code)
{
    // Devices are closed before the display is given back, the same order as in closeExperiment.
    closeIODevices(node);
    restoreDisplay(fullScreen);
    closeLiveEventsReport();
    // True is what closeExperiment passes when the session's files are whole. No trial has run at
    // this point, so the journal has nothing to keep.
    journal->close(true);
    return code;
}

// restoreDisplay calls this before it gives the display back, so that the waits, controls and
// trial loop drop what they hold of the window first.
void Experiment::forgetWindowDevices()
{
    waits->forgetWindowDevices();
    controls->forgetWindowDevices();
    trialLoop->forgetWindow();
}

// There are three ways out. A failed set-up has already been undone by failSetUp and returns
// directly; events that could not be built, and a run that got as far as the start key, both go
// through closeExperiment. Each return passes through endRun.
int Experiment::processExperiment(const ExperimentNode& node, bool withFullScreen, QTextDocument* withLogView,
                                  const std::optional<Dictionary>& withPreviewInfo, int withOptions)
{
    beginRun(withFullScreen, withLogView, withPreviewInfo);
    // Taken before the set-up, so both the initialization time logged by waitForStart and the
    // duration given to LogFinish include it.
    const MonotonicTime start = MonotonicClock::now();
    logRunHeader(node);
    // Lives until the method returns. Previews never suspend applications, whatever the setting
    // says.
    SuspendedApplications suspended(!state.preview && appServices().isSuspendingApps());

    if (const int code = initExperiment(node, withFullScreen)) {
        // Stored before endRun, which asks sessionEnding for the final code. Refused session files
        // are told apart from other set-up failures because they have their own way of ending.
        sessionEnding.setUpCode = code;
        return endRun(code == runcode::sessionFilesRefused ? SessionEnding::Way::Refused
                                                           : SessionEnding::Way::SetUpFailed);
    }
    const std::optional<EventList> events = buildEvents(node);
    // Only a missing list is a failure; an empty list is a valid result and goes on to the start
    // key.
    if (!events) {
        // The set-up succeeded, so the running status, display and journal have to be released by
        // closeExperiment; the null list says that there are no events to collect from.
        closeExperiment(node, nullptr, withFullScreen);
        x11input::ringBell();
        return endRun(SessionEnding::Way::FailedOnError);
    }
    const bool started = waitForStart(start);
    initDefaultGL();
    appLog(QStringLiteral("List of Variables: %1").arg(describe(variables->tagsList())));
    if (started)
        runTrials(*events, withOptions);
    initDefaultGL();
    // Must precede closeExperiment: it shows the closing message, which needs the display that
    // closeExperiment gives back.
    endTrials(started);
    if (!state.preview)
        LogTitle(QStringLiteral("SESSION SUMMARY"));
    // Judged by how the trials ended. An error logged later, such as a data file that cannot be
    // written, does not change it, and that is what lets the two cases be told apart below.
    const bool ranToItsEnd = started && !state.preview && sessionEnding.way == SessionEnding::Way::Ended;
    closeExperiment(node, &*events, withFullScreen);
    if (!state.preview) {
        // Resumed only after closeExperiment has written the session's files; the destructor then
        // finds nothing left to do.
        suspended.resume();
        LogFinish(start);
    }
    // An ending already settled by endTrials, for example StoppedByUser, wins over whatever
    // happened to the files.
    if (sessionEnding.way != SessionEnding::Way::Ended)
        return endRun(sessionEnding.way);
    // A session that ran to its end and then could not write its data file did not stop: its trials
    // wait in its journal.
    if (ranToItsEnd && sessionEnding.dataFile == SessionEnding::DataFile::Unwritten
        && !sessionEnding.journalNote.isEmpty())
        return endRun(SessionEnding::Way::EndedWithoutDataFile);
    // Errors are asked for again because closing can add some. If the trials ended well but the
    // data file is unwritten and the journal left no note, endTrials had said Ended, yet IsError
    // is now true and the run returns FailedOnError.
    return endRun(IsError() ? SessionEnding::Way::FailedOnError : SessionEnding::Way::Ended);
}

// Clears what an earlier run of the same object left behind. The presence of preview information
// is what makes a run a preview, so even an empty dictionary counts.
void Experiment::beginRun(bool fullScreen, QTextDocument* logView, const std::optional<Dictionary>& previewInfo)
{
    // Set before anything is logged, so that the whole run goes to the new view.
    setLogView(logView);
    grabbedImages.clear();
    sessionEnding = SessionEnding();
    state.fullScreen = fullScreen;
    state.preview = previewInfo.has_value();
    if (previewInfo)
        setPreviewSize(previewInfo->intValue(QStringLiteral("Size")),
                       previewInfo->floatValue(QStringLiteral("ScalingFactor")));
}

void Experiment::logRunHeader(const ExperimentNode& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    // A preview does not go through LogClean. A node without data gives an empty name.
    if (!state.preview)
        LogClean(data ? data->name() : QString());
    logSessionSummary(experimentProperties(node).value(QStringLiteral("Session")));
}

std::optional<EventList> Experiment::buildEvents(const ExperimentNode& node)
{
    if (!state.preview) {
        // Paired with the false set by closeExperiment, which processExperiment reaches both when
        // building fails and after the trials.
        appServices().setRunningStatus(true);
        LogTitle(QStringLiteral("PRECOMPUTING SUMMARY"));
        ShowMessage("Precomputing...");
    }
    // runTrials and endTrials look at the abort state to decide how the session ended, so an abort
    // of an earlier run must not survive into this one.
    setHasAborted(false);
    return processGroupEvent(node);
}

// Returns whether trials may run. A preview starts at once, without a message or a key.
bool Experiment::waitForStart(MonotonicTime start)
{
    if (state.preview)
        return true;
    // Logged before the wait, so the time the user takes to press the key is not counted as
    // initialization.
    LogMsg(QString::asprintf("Initialization took: %0.3f seconds", GetSecsSince(start)));
    initDefaultGL();
    const bool started = InitWithMessage("Press the ESC key to start.");
    LogTitle(QStringLiteral("RUN-TIME"));
    // The 30 seconds are only text here; the limit itself is kept by the waits, and the two must
    // agree. This is a plain message and not an error, so a session nobody started still counts as
    // Ended.
    if (!started)
        LogMsg(QStringLiteral("The session did not start: Escape was not pressed within 30 seconds of \"Press the ESC "
                              "key to start.\". No trial was run; run the experiment again to start a session."));
    return started;
}

// Called only when waitForStart returned true. After the loop, unfinished events are told why they
// stopped; when the user aborted and an error was logged as well, they are told StoppedByUser, the
// same precedence as in endTrials.
void Experiment::runTrials(const EventList& events, int options)
{
    trialLoop->runTrials(events, options);
    // A session cut short keeps what its methods had: their standing goes to the data file.
    if (!state.preview && (state.aborted || IsError()))
        tellUnfinishedEvents(events, state.aborted ? EarlyEnd::StoppedByUser : EarlyEnd::StoppedByError);
}

// Chooses one ending when several apply: the user's abort first, then a journal failure, then a
// logged error. A session aborted after two logged errors is therefore StoppedByUser, not
// FailedOnError. The abort and the journal count only for a started session; previews and
// unstarted sessions depend on IsError alone.
void Experiment::endTrials(bool started)
{
    using Way = SessionEnding::Way;
    // True for real trials that began, in testing mode too; it says nothing about a Session
    // dictionary being present.
    const bool session = started && !state.preview;
    if (session && state.aborted)
        sessionEnding.way = Way::StoppedByUser;
    else if (session && journal->failedDuringSession())
        sessionEnding.way = Way::StoppedByJournal;
    else
        sessionEnding.way = IsError() ? Way::FailedOnError : Way::Ended;
    if (!session)
        return;
    // The text depends on the way of ending, so that has to be settled first.
    CloseWithMessage(closingMessage(sessionEnding.way));
    if (sessionEnding.way == Way::StoppedByUser)
        appLog(QStringLiteral("error when abortion: logerror = %1 logwarning = %2")
                   .arg(int(IsError()))
                   .arg(int(IsWarning())));
}

// Completes sessionEnding and gives the exit code. The warnings, finished trials and first error
// are read here, at the very end, so that those added while closing are included.
int Experiment::endRun(SessionEnding::Way way)
{
    sessionEnding.way = way;
    sessionEnding.warned = IsWarning();
    sessionEnding.finishedTrials = trialLoop->finishedTrials();
    sessionEnding.firstError = runLog->firstErrorText();
    return sessionEnding.code();
}

void Experiment::logSessionSummary(const Value& session)
{
    // A session dictionary is described even in a preview. Without one, a real run is announced as
    // testing mode and a preview logs nothing.
    if (session.isDictionary()) {
        const Dictionary description = session.toDictionary();
        LogTitle(QStringLiteral("EXPERIMENT SUMMARY"));
        LogMsg(QStringLiteral("Session #%1").arg(description.value(QStringLiteral("Session")).toString()));
        LogMsg(QStringLiteral("Subject: %1")
                   .arg(description.dictionaryValue(QStringLiteral("Subject")).stringValue(QStringLiteral("Name"))));
        LogMsg(QStringLiteral("Group: %1").arg(description.value(QStringLiteral("Group")).toString()));
        appLog(QStringLiteral("Session description '%1'").arg(describe(session)));
    } else if (!state.preview) {
        LogTitle(QStringLiteral("TESTING MODE (no data saved on disk)"));
    }
}

// Ends a run whose set-up succeeded. The hardware is released first, then reports and results are
// collected, then files are written, and only then is the journal closed, since its fate depends
// on how the writing went. withEventList is null when the events could not be built.
void Experiment::closeExperiment(const ExperimentNode& node, const EventList* withEventList, bool withFullScreen)
{
    if (!state.preview)
        appServices().setRunningStatus(false);
    closeIODevices(node);
    restoreDisplay(withFullScreen);
    // Has to come before the journal is closed, because that step asks whether the events report
    // is whole.
    const Array collected = closeEventsReport(withEventList);
    const Dictionary reports = resultsOutlineView ? resultsOutlineView->generateReport(collected) : Dictionary();
    // Fills the results list that decides below between a session with data and one without.
    collectResults(withEventList);

    const Dictionary properties = experimentProperties(node);
    const Value sessionValue = properties.value(QStringLiteral("Session"));
    const bool hasSession = sessionValue.isDictionary();
    // Meaningful only with hasSession. Each use below is guarded by it or by InPlace, which cannot
    // be reached without it.
    const Dictionary session = sessionValue.toDictionary();
    using DataFile = SessionEnding::DataFile;
    // A reference into sessionEnding, so the outcome set here is what processExperiment examines
    // after the close. None means that no data file was due, either for lack of results or for
    // lack of a session, and it does not hold the journal back.
    DataFile& dataFile = sessionEnding.dataFile;
    dataFile = DataFile::None;
    if (results->getResultsList().isEmpty()) {
        // Without results the session's information is cleaned instead of being tied to files;
        // testing mode has none to clean.
        if (hasSession && sessionInformationController)
            sessionInformationController->cleanSessionInformation();
        if (!state.preview)
            LogMsg(QStringLiteral("No data was produced during this session!"));
    } else {
        if (hasSession)
            dataFile = writeSessionDataFile(node, session) ? DataFile::InPlace : DataFile::Unwritten;
        // The view gets the results even when the data file could not be written or the run was a
        // test; only the SessionPath entry depends on the file.
        if (resultsOutlineView) {
            Dictionary header = sessionHeader(properties, sessionValue);
            // A session whose data file is in place can be read again from its files.
            if (dataFile == DataFile::InPlace)
                header.setValue(QStringLiteral("SessionPath"), sessionFilesBase(session));
            resultsOutlineView->setResultsListWith(results->getResultsList(), header, reports);
        }
        // The text copy does not depend on the data file: it is attempted even when that one is
        // Unwritten, as long as there is a path for it.
        if (hasSession && resultsOutlineView && appServices().saveTextDataFile()) {
            const QString textPath = sessionFilePath(session, QStringLiteral("txt"));
            if (!textPath.isEmpty())
                resultsOutlineView->saveSessionDataForPath(textPath);
        }
    }
    // Until both files are whole in place the journal is what keeps the session's trials.
    journal->close(dataFile != DataFile::Unwritten && eventsReport->isWhole());
    // Read after the close, which decides whether the journal stays. A note that is not empty
    // later lets processExperiment return EndedWithoutDataFile instead of a plain failure.
    sessionEnding.journalNote = journal->keptNote();
    if (!sessionEnding.journalNote.isEmpty())
        LogMsg(sessionEnding.journalNote);
    const QString report = hasSession ? sessionFilePath(session, QStringLiteral("rtspx")) : QString();
    // An empty file does not count as a report, so one that was created but never filled is not
    // announced.
    if (!report.isEmpty() && QFileInfo(report).isFile() && QFileInfo(report).size() > 0)
        sessionEnding.eventsReportOnDisk = report;
    // Last, so the hooks find the files written and the journal closed. A failed set-up does not
    // come this way and runs no hooks.
    runCloseHooks();
}

// Returns false only when a journal was due and could not be opened. Previews, tests and sessions
// without a folder return true, because they have no files to protect.
bool Experiment::openJournal(const ExperimentNode& node, const Dictionary& properties, const Value& session)
{
    if (state.preview || !session.isDictionary())
        return true;
    // A session that names no folder has no files to keep (its close says so).
    const bool hasFolder = !sessionFilesBase(session.toDictionary()).isEmpty();
    if (hasFolder && !journal->open(session.toDictionary(), sessionHeader(properties, session), node,
                                    eventsReport->isWritingLive())) {
        // The path is asked of the journal after the failed open, so the message can name both the
        // folder and the file that was refused.
        const QString path = journal->path();
        const QString folder = QFileInfo(path).absolutePath();
        LogError(QStringLiteral("The session cannot be kept in the folder '%1': its journal '%2' cannot be written "
                                "(%3). No trial was run. Make room in that folder, or choose another data folder "
                                "in the session sheet, then run the session again.")
                     .arg(folder, QFileInfo(path).fileName(), journal->failure()));
        return false;
    }
    // The session is reported as begun at its first recorded trial, not at set-up, so one that
    // fails earlier or is never started is not reported. The controller is looked up when the
    // callback runs and may be null then. Capturing this is sound because the trial loop belongs
    // to this object.
    trialLoop->setFirstTrialRecorded([this] {
        if (sessionInformationController)
            sessionInformationController->sessionBegan();
    });
    return true;
}

// Writes the collected results and logs the reason on failure. This member hides the free function
// of the same name, so the call below needs its tp:: prefix; without it the name would resolve to
// this method, whose parameters do not match.
bool Experiment::writeSessionDataFile(const ExperimentNode& node, const Dictionary& session)
{
    const QString path = sessionFilePath(session, QStringLiteral("dtspx"));
    QString error;
    // A session whose data cannot be kept is a failed run, never a silent success.
    if (!tp::writeSessionDataFile(path, node, results->getResultsList(), &error)) {
        LogError(QStringLiteral("The session data file '%1' could not be written: %2").arg(path, error));
        return false;
    }
    return true;
}

// The calls the parts answer.

void Experiment::setLogView(QTextDocument* document) { runLog->setLogView(document); }
QTextDocument* Experiment::getLogView() const { return runLog->getLogView(); }

void Experiment::LogClean(const QString& experimentName) { runLog->LogClean(experimentName); }
void Experiment::LogTitle(const QString& message) { runLog->LogTitle(message); }
void Experiment::LogMsg(const QString& message) { runLog->LogMsg(message); }
void Experiment::LogError(const QString& message) { runLog->LogError(message); }
void Experiment::LogWarning(const QString& message) { runLog->LogWarning(message); }
void Experiment::LogPresentationWarning(const QString& message) { runLog->LogPresentationWarning(message); }
// The number of grabbed images is added here, because the images are held by this object and not
// by the log.
void Experiment::LogFinish(MonotonicTime start) { runLog->LogFinish(start, grabbedImages.size()); }
void Experiment::appendTextToLog(const QString& text, const QColor& color, bool isBold)
{
    runLog->appendTextToLog(text, color, isBold);
}
bool Experiment::IsError() const { return runLog->IsError(); }

bool Experiment::IsWarning() const { return runLog->IsWarning(); }
int Experiment::errorCount() const { return runLog->errorCount(); }
int Experiment::warningCount() const { return runLog->warningCount(); }

void Experiment::initEventsReport(const Value& session) { eventsReport->initEventsReport(session); }
int Experiment::whenToCreateEventsReport() const { return eventsReport->whenToCreateEventsReport(); }
QIODevice* Experiment::getEventReportFile() const { return eventsReport->getEventReportFile(); }
// Each entry goes to both the report and the journal, so the journal can still supply the trials
// when the report does not end up whole.
void Experiment::LogReport(const Dictionary& entry)
{
    eventsReport->LogReport(entry);
    journal->append(entry);
}
Array Experiment::createReport(const EventList& events, bool saveToFile)
{
    return eventsReport->createReport(events, saveToFile);
}
// Used by failSetUp, where no events exist yet; closeExperiment calls closeEventsReport instead,
// which takes the events and returns the collected reports.
void Experiment::closeLiveEventsReport() { eventsReport->closeLiveEventsReport(); }
Array Experiment::closeEventsReport(const EventList* events) { return eventsReport->closeEventsReport(events); }

std::optional<Dictionary> Experiment::getVariableFormat(const Value& text)
{
    return variables->getVariableFormat(text);
}
int Experiment::whatVariableTag(const QString& text) { return variables->whatVariableTag(text); }
QString Experiment::addDependentVariable(const QString& name, const QString& forDeclaringEvent)
{
    return variables->addDependentVariable(name, forDeclaringEvent);
}
void Experiment::removeDependentVariable(const QString& key) { variables->removeDependentVariable(key); }
bool Experiment::isUninitializedDependentVariable(const QString& key) const
{
    return variables->isUninitializedDependentVariable(key);
}
void Experiment::setTrialWith(const Value& number) { variables->setTrialWith(number); }
Value Experiment::getTrial() const { return variables->getTrial(); }
void Experiment::setnFCWith(const Value& number) { variables->setnFCWith(number); }
Value Experiment::getnFC() const { return variables->getnFC(); }
void Experiment::setnFCIndexWith(const Value& object) { variables->setnFCIndexWith(object); }
void Experiment::setSelectionWith(const Value& object) { variables->setSelectionWith(object); }
Value Experiment::getSelection() const { return variables->getSelection(); }
Value Experiment::getTag(const QString& key) const { return variables->getTag(key); }
float Experiment::getCopyVariable(const QString& name) { return variables->getCopyVariable(name); }
float Experiment::getFloatVariable(const QString& name) { return variables->getFloatVariable(name); }
QString Experiment::getStringVariable(const QString& key) const { return variables->getStringVariable(key); }
void Experiment::setVariableWithFloatValue(const QString& name, float value)
{
    variables->setVariableWithFloatValue(name, value);
}
void Experiment::setVariableWithStringValue(const QString& name, const QString& text)
{
    variables->setVariableWithStringValue(name, text);
}
void Experiment::addSessionVariables(const Value& entries) { variables->addSessionVariables(entries); }
bool Experiment::addVariable(const QString& name, const QString& withValue)
{
    return variables->addVariable(name, withValue);
}
float Experiment::fixationDuration() const { return variables->fixationDuration(); }
float Experiment::fixationProbability() const { return variables->fixationProbability(); }
Dictionary Experiment::tagsList() const { return variables->tagsList(); }
Dictionary Experiment::dependentVariablesList() const { return variables->dependentVariablesList(); }

void Experiment::attachCalibrationController(CalibrationSource* controller)
{
    display->attachCalibrationController(controller);
}
CalibrationSource* Experiment::getCalibrationController() const { return display->getCalibrationController(); }
GLWindow* Experiment::getGLWindow() const { return display->getGLWindow(); }
int Experiment::getDisplayIndex() const { return display->getDisplayIndex(); }
double Experiment::getFrameDuration() const { return display->getFrameDuration(); }
int Experiment::getDisplayWidth() const { return display->getDisplayWidth(); }
int Experiment::getDisplayHeight() const { return display->getDisplayHeight(); }
long Experiment::getRenderingMode() const { return display->getRenderingMode(); }
long Experiment::getChromaticMode() const { return display->getChromaticMode(); }
void Experiment::getBackColor(float* rgba) const { display->getBackColor(rgba); }
QPointF Experiment::windowOrigin() const { return display->windowOrigin(); }
// The display is given the node's properties and not the node, so a null node reaches it as an
// empty dictionary. The gamma, device and control settings are passed on in the same way.
int Experiment::setDisplaySettings(const ExperimentNode& node)
{
    return display->setDisplaySettings(experimentProperties(node));
}
void Experiment::useDisplayMode(int display, int width, int height, int bitsPerPixel, int frameRate,
                                long chromaticMode)
{
    // The parameter display, a number, hides the member of the same name, so this-> is required to
    // reach the part.
    this->display->useDisplayMode(display, width, height, bitsPerPixel, frameRate, chromaticMode);
}
int Experiment::openWindow(bool fullScreen) { return display->openWindow(fullScreen, openglImages() != nullptr); }
int Experiment::initDisplay(const ExperimentNode& node, bool withFullScreen)
{
    // The colour spaces named under the node must be known before the display is initialised on
    // the next line.
    display->useColourSpaces(colourSpacesNamedUnder(node));
    return display->initDisplay(experimentProperties(node), withFullScreen, openglImages() != nullptr);
}
void Experiment::restoreDisplay(bool fullScreen)
{
    // This order must stay: the parts let go of the window's devices before the display that they
    // belong to is restored.
    forgetWindowDevices();
    display->restoreDisplay(fullScreen);
}
void Experiment::blankMainDisplay(const std::optional<RGBAColor>& colour) { display->blankMainDisplay(colour); }
void Experiment::initGL() { display->initGL(); }
void Experiment::initDefaultGL() { display->initDefaultGL(); }
void Experiment::setupLogoAnimationRenderTimer() { logo->start(); }
void Experiment::updateLogoAnimation() { logo->update(); }
void Experiment::stopLogoAnimationRenderTimer() { logo->stop(); }
bool Experiment::isLogoAnimationRunning() const { return logo->isRunning(); }
void Experiment::setWindowFrameClock(FrameClock* clock) { display->setWindowFrameClock(clock); }
float Experiment::getDisplayWidthMM() const { return display->getDisplayWidthMM(); }
float Experiment::getDisplayHeightMM() const { return display->getDisplayHeightMM(); }
float Experiment::getViewingDistance() const { return display->getViewingDistance(); }
float Experiment::getFOVWidthDeg() const { return display->getFOVWidthDeg(); }
float Experiment::getFOVHeightDeg() const { return display->getFOVHeightDeg(); }
float Experiment::getDisplayNyquist() const { return display->getDisplayNyquist(); }
int Experiment::getDisplayFrameRate() const { return display->getDisplayFrameRate(); }
int Experiment::getDisplayBitsPerPixel() const { return display->getDisplayBitsPerPixel(); }
bool Experiment::isCursorShown() const { return display->isCursorShown(); }
QWindow* Experiment::getMainScreenWindow() const { return display->getMainScreenWindow(); }
int Experiment::setGammaSettings(const ExperimentNode& node)
{
    return display->setGammaSettings(experimentProperties(node));
}
void Experiment::ShowMessage(const char* message) { display->ShowMessage(message); }

QStringList Experiment::getIODevicesList() const { return devices->getIODevicesList(); }
void Experiment::closeIODevices(const ExperimentNode& node) { devices->closeIODevices(experimentProperties(node)); }
// Despite its name it stores nothing: it builds a trial from the node's properties and the caller
// owns it. initExperiment passes it to the trial loop, and a caller that drops the result destroys
// the trial.
std::unique_ptr<stimulusTrial> Experiment::setDefaultTrial(const ExperimentNode& node)
{
    return devices->makeDefaultTrial(experimentProperties(node));
}

InputOutput* Experiment::GetKeyboardHID() { return waits->GetKeyboardHID(); }
bool Experiment::InitWithMessage(const char* message) { return waits->InitWithMessage(message); }
bool Experiment::CloseWithMessage(const char* message) { return waits->CloseWithMessage(message); }
bool Experiment::WaitEscape(float timeout) { return waits->WaitEscape(timeout); }
int Experiment::attachEscapeKeyboards() { return waits->attachEscapeKeyboards(); }
bool Experiment::isEscapeDown() { return waits->isEscapeDown(); }
void Experiment::WaitEscape() { waits->WaitEscape(); }
void Experiment::WaitEscapeRelease() { waits->WaitEscapeRelease(); }
bool Experiment::checkEscape() { return waits->checkEscape(); }
void Experiment::WaitSpecial() { waits->WaitSpecial(); }
double Experiment::WaitUntilEvent(InputOutput* device) { return waits->WaitUntilEvent(device); }
void Experiment::WaitDuration(float seconds) { waits->WaitDuration(seconds); }
void Experiment::DisplayPatch(int size, const float* backColor, const float* foreColor)
{
    waits->DisplayPatch(size, backColor, foreColor);
}

std::optional<Dictionary> Experiment::getEvaluatedTriggerInfo(const std::optional<Dictionary>& settings,
                                                              TrialContext* trial, float duration,
                                                              EventContext* event)
{
    return triggers->getEvaluatedTriggerInfo(settings, *this, trial, duration, event);
}
Value Experiment::evaluateVariableFormat(const QString& text, TrialContext* trial, float duration,
                                         EventContext* event)
{
    return triggers->evaluateVariableFormat(text, trial, duration, event);
}

int Experiment::setControlSettings(const ExperimentNode& node)
{
    return controls->setControlSettings(experimentProperties(node));
}
char Experiment::CheckFixationMark(const QString& text) { return controls->CheckFixationMark(text); }
std::optional<QByteArray> Experiment::CheckMultipleFixationMarks(const QString& text)
{
    return controls->CheckMultipleFixationMarks(text);
}
void Experiment::recordMousePosition(InputOutput* device) { controls->recordMousePosition(device); }
void Experiment::initSound(const Dictionary& properties) { controls->initSound(properties); }
void Experiment::playSound(const QString& key) { controls->playSound(key); }
const SoundPlayer* Experiment::getSound(const QString& key) const { return controls->getSound(key); }
long Experiment::getNextTrialMode() const { return controls->nextTrial().mode; }
InputOutput* Experiment::getNextTrialHID() const { return controls->nextTrial().device; }
// Refers to text held by the controls, so a caller that needs it beyond the next change of the
// control settings must take a copy.
const QString& Experiment::getNextTrialInput() const { return controls->nextTrial().input; }
const WaitGenericInputEvent& Experiment::getNextTrialInputEvent() const { return controls->nextTrial().event; }

stimulusTrial* Experiment::getDefaultTrial() const { return trialLoop->getDefaultTrial(); }
// The short form runs the events with neither data nor information of their own.
Array Experiment::Run(const EventList& events) { return trialLoop->Run(events, std::nullopt, std::nullopt); }
Array Experiment::Run(const EventList& events, const std::optional<Dictionary>& withData,
                      const std::optional<Dictionary>& withInfo)
{
    return trialLoop->Run(events, withData, withInfo);
}
void Experiment::WaitNextTrial() { trialLoop->WaitNextTrial(); }

// The pointer may be null, as when closeExperiment follows events that could not be built;
// createResults takes a reference and needs a real list.
void Experiment::collectResults(const EventList* events) { results->collectResults(events); }
void Experiment::createResults(const EventList& events) { results->createResults(events); }
void Experiment::collectRTs(const Array& reports) { results->collectRTs(reports); }
void Experiment::collectSelection(const Array& reports, const RunEvent& withEvent)
{
    results->collectSelection(reports, withEvent);
}
void Experiment::collectData(const Array& reports, const RunEvent& withEvent)
{
    results->collectData(reports, withEvent);
}
Array Experiment::getResultsList() const { return results->getResultsList(); }

// The form used for the whole experiment: no data is passed down, and the null pointer means that
// the caller does not ask whether the group manages itself. A result without a value means that
// the events could not be built, which processExperiment turns into FailedOnError.
std::optional<EventList> Experiment::processGroupEvent(const std::shared_ptr<TreeNode>& node)
{
    return factory->processGroupEvent(node, std::nullopt, nullptr);
}
std::optional<EventList> Experiment::processGroupEvent(const std::shared_ptr<TreeNode>& node,
                                                       const std::optional<Array>& withData, bool* isSelfManaged)
{
    return factory->processGroupEvent(node, withData, isSelfManaged);
}
void Experiment::TerminateEvents(const EventList& events) { factory->TerminateEvents(events); }

}  // namespace tp
