// One session or preview from start to end: the run call sets the run up, builds the events, waits
// for the start key, runs the trial loop under real-time scheduling, and closes the run with its
// results, session data file and report. Whatever way the call ends, the applications stopped for it
// are resumed and the thread's scheduling is restored.

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "presentation/input/X11Input.h"
#include "runner/events/RunEvent.h"
#include "runner/experiment/ExperimentTrialLoop.h"
#include "runner/experiment/ResultsView.h"
#include "runner/experiment/RunVariables.h"
#include "runner/experiment/SessionFiles.h"
#include "runner/experiment/SessionInformationSource.h"
#include "runner/startup/RunCloseHooks.h"

#include <QDateTime>

namespace tp {
namespace {

// Results of processExperiment other than 0, which stands for a run without errors or warnings. A
// failed set-up returns its own code instead, for example 5 when a device cannot be attached.
constexpr int kStoppedByUser = 0xFF00;
constexpr int kWarnings = 0xFF01;
constexpr int kFailed = 0xFFFF;

// The applications stopped for a session; resumed once, at the latest when the call returns.
class SuspendedApplications {
public:
    // With suspend false nothing is stopped, and resume and the destructor then do nothing.
    explicit SuspendedApplications(bool suspend) : suspended(suspend)
    {
        if (!suspended)
            return;
        AppServices& app = appServices();
        // The list is taken once and kept, so the applications resumed later are the very ones
        // stopped here, whatever else has started since.
        stopped = app.getRunningApps(app.getSuspendPercentResources());
        app.addSuspendAppsList(stopped);
    }
    ~SuspendedApplications() { resume(); }
    SuspendedApplications(const SuspendedApplications&) = delete;
    SuspendedApplications& operator=(const SuspendedApplications&) = delete;

    // May be called more than once: the first call resumes the applications, later ones return at
    // the flag. The destructor relies on this after the explicit call in processExperiment.
    void resume()
    {
        if (!suspended)
            return;
        suspended = false;
        appServices().setRunningApps(stopped);
    }

private:
    // True as long as the stopped applications still have to be resumed.
    bool suspended;
    Array stopped;
};

}  // namespace

// The order of the steps decides the result: set-up failures return early with their own code,
// events that cannot be built give kFailed, and from then on closeExperiment runs before the log
// is asked for errors and warnings.
int Experiment::processExperiment(const ExperimentNode& node, bool withFullScreen, QTextDocument* withLogView,
                                  const std::optional<Dictionary>& withPreviewInfo, int withOptions)
{
    setLogView(withLogView);
    grabbedImages.clear();
    state.fullScreen = withFullScreen;
    // The mere presence of preview info makes the run a preview. The helpers below read this flag,
    // so it is set before any of them is called.
    state.preview = withPreviewInfo.has_value();
    if (withPreviewInfo)
        setPreviewSize(withPreviewInfo->intValue(QStringLiteral("Size")),
                       withPreviewInfo->floatValue(QStringLiteral("ScalingFactor")));

    const SimpleNodeData* data = simpleNodeData(node);
    const MonotonicTime start = MonotonicClock::now();
    // A node without data is logged under an empty name; previews leave the log as it is.
    if (!state.preview)
        LogClean(data ? data->name() : QString());
    logSessionSummary(experimentProperties(node).value(QStringLiteral("Session")));
    // Declared before the set-up so that each early return below also resumes the applications
    // through the destructor. Previews stop none.
    SuspendedApplications suspended(!state.preview && appServices().isSuspendingApps());

    // initExperiment has already undone its own work when it returns a code, so closeExperiment is
    // not called here. The running status has not been set yet either.
    if (const int code = initExperiment(node, withFullScreen))
        return code;
    if (!state.preview) {
        appServices().setRunningStatus(true);
        LogTitle(QStringLiteral("PRECOMPUTING SUMMARY"));
        ShowMessage("Precomputing...");
    }
    setHasAborted(false);
    // No value means that the events could not be built, which is not the same as an empty list.
    // The run is then closed with a null event list, which closeExperiment passes on to the report
    // and the results.
    const std::optional<EventList> events = processGroupEvent(node);
    if (!events) {
        closeExperiment(node, nullptr, withFullScreen);
        x11input::ringBell();
        return kFailed;
    }

    // Stays true for a preview, which has no start key to wait for.
    bool started = true;
    if (!state.preview) {
        LogMsg(QString::asprintf("Initialization took: %0.3f seconds", GetSecsSince(start)));
        initDefaultGL();
        started = InitWithMessage("Press the ESC key to start.");
        LogTitle(QStringLiteral("RUN-TIME"));
    }
    initDefaultGL();
    appLog(QStringLiteral("List of Variables: %1").arg(describe(variables->tagsList())));
    // When the start message returns false the trials are left out, but the run is still closed
    // below like any other.
    if (started)
        trialLoop->runTrials(*events, withOptions);

    initDefaultGL();
    int status = 0;
    // Only a real session shows an end message and can get kStoppedByUser. An aborted preview
    // leaves status at 0, so its result comes from the log alone.
    if (started && !state.preview) {
        if (!state.aborted) {
            CloseWithMessage("Experiment ended. Press the ESC key.");
        } else {
            CloseWithMessage("Experiment aborted. Press the ESC key.");
            appLog(QStringLiteral("error when abortion: logerror = %1 logwarning = %2")
                       .arg(int(IsError()))
                       .arg(int(IsWarning())));
            status = kStoppedByUser;
        }
    }
    if (!state.preview)
        LogTitle(QStringLiteral("SESSION SUMMARY"));
    // Closing comes before the result is worked out because it can log errors itself: a data file
    // that cannot be written turns an otherwise good run into kFailed.
    closeExperiment(node, &*events, withFullScreen);
    if (!state.preview) {
        // Resumed here rather than at the return, so that the applications are running again
        // before the final log entry.
        suspended.resume();
        LogFinish(start);
    }
    // An abort outranks errors, and errors outrank warnings. A run with one error and two warnings
    // returns 0xFFFF; the same run aborted by the user returns 0xFF00.
    if (status == kStoppedByUser)
        return kStoppedByUser;
    if (IsError())
        return kFailed;
    return IsWarning() ? kWarnings : 0;
}

// A session dictionary is logged for previews too. Without one, a real run is announced as testing
// mode and a preview logs nothing.
void Experiment::logSessionSummary(const Value& session)
{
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

// Called after the trials and also when the events could not be built; withEventList is null in
// the second case. Devices and displays are released first, so that the results are handled with
// the screen given back.
void Experiment::closeExperiment(const ExperimentNode& node, const EventList* withEventList, bool withFullScreen)
{
    if (!state.preview)
        appServices().setRunningStatus(false);
    closeIODevices(node);
    restoreDisplay(withFullScreen);
    const Array collected = closeEventsReport(withEventList);
    const Array reports = resultsOutlineView ? resultsOutlineView->generateReport(collected) : collected;
    // The results are collected before resultsList is tested below, since an empty list decides
    // that no files are written.
    collectResults(withEventList);

    const Dictionary properties = experimentProperties(node);
    const Value sessionValue = properties.value(QStringLiteral("Session"));
    // The session dictionary is used below only where this is true.
    const bool hasSession = sessionValue.isDictionary();
    const Dictionary session = sessionValue.toDictionary();
    if (resultsList.isEmpty()) {
        if (hasSession && sessionInformationController)
            sessionInformationController->cleanSessionInformation();
        if (!state.preview)
            LogMsg(QStringLiteral("No data was produced during this session!"));
    } else {
        // The data file depends only on the session. The text copy further down also needs a
        // results view and the user's setting.
        if (hasSession)
            writeSessionDataFile(node, session);
        if (resultsOutlineView)
            resultsOutlineView->setResultsListWith(resultsList, sessionHeader(properties, sessionValue), reports);
        if (hasSession && resultsOutlineView && appServices().saveTextDataFile()) {
            // An empty path just leaves out the text copy, whereas for the main data file it is an
            // error.
            const QString textPath = sessionFilePath(session, QStringLiteral("txt"));
            if (!textPath.isEmpty())
                resultsOutlineView->saveSessionDataForPath(textPath);
        }
    }
    // The hooks come last, when the displays are restored and the session's files have been dealt
    // with.
    runCloseHooks();
}

void Experiment::writeSessionDataFile(const ExperimentNode& node, const Dictionary& session)
{
    const QString path = sessionFilePath(session, QStringLiteral("dtspx"));
    // This text is used when the path is empty: the test below then stops before writeFile, which
    // would otherwise supply the reason.
    QString error = QStringLiteral("the session names no folder");
    const Dictionary content{{"Experiment", arrayFromItems({node}).first()}, {"Data", resultsList}};
    // A session whose data cannot be kept is a failed run, never a silent success.
    if (path.isEmpty() || !plist::writeFile(path, content, plist::Format::Xml, &error))
        LogError(QStringLiteral("The session data file '%1' could not be written: %2").arg(path, error));
}

// Both branches fill the same four keys, so a reader of the header need not know whether a session
// was recorded. Testing mode gets fixed texts and the current time in place of the stored date.
Dictionary Experiment::sessionHeader(const Dictionary& properties, const Value& session)
{
    Dictionary header;
    if (session.isDictionary()) {
        const Dictionary description = session.toDictionary();
        header.setValue(QStringLiteral("Subject"),
                        description.dictionaryValue(QStringLiteral("Subject")).value(QStringLiteral("Name")));
        header.setValue(QStringLiteral("Group"), description.value(QStringLiteral("Group")));
        header.setValue(QStringLiteral("Session"), description.value(QStringLiteral("Session")));
        header.setValue(QStringLiteral("Date"), description.value(QStringLiteral("Date")));
    } else {
        header.setValue(QStringLiteral("Subject"), QStringLiteral("Testing Mode"));
        header.setValue(QStringLiteral("Group"), QStringLiteral("None"));
        header.setValue(QStringLiteral("Session"), QStringLiteral("0"));
        header.setValue(QStringLiteral("Date"), QDateTime::currentDateTime());
    }
    header.setValue(QStringLiteral("ExpID"), properties.value(QStringLiteral("ExpID")));
    header.setValue(QStringLiteral("ExpTitle"), properties.value(QStringLiteral("ExpTitle")));
    return header;
}

}  // namespace tp
