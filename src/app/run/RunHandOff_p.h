#pragma once
// The run hand-off: one experiment of the designer's tree taken to the runner and back. It checks
// the selection, asks for the session through the session sheet (a full-screen run), sends standard
// error to the session's log, makes a new runner, runs it with the designer log as the run's log,
// reacts to how the run ended (RunReactions: log line, question, the session's database entry, a new
// check of the tree), names the session's files in the log and gives standard error back to the
// application log. The buttons and the selection are the designer's (RunControls). Everything runs
// on the main thread; the runner call blocks until the run has ended.

#include "model/tree/SimpleTreeNode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tp {

class RunHost;
struct RunReaction;
struct SessionEnding;
class DataController;
class DesignerDialogs;
class Experiment;
class FrameClock;
class ResultsView;
class SessionInformationDataSource;

// What the hand-off needs of the designer's window.
class RunControls {
public:
    virtual ~RunControls() = default;
    virtual TreeNode::List selectedNodes() const = 0;
    // The display-mode button: on, runs are windowed test runs.
    virtual bool isWindowed() const = 0;
    virtual void setWindowed(bool windowed) = 0;
    // The run button, a two-state button that a click switches on: stepped on by the menu command,
    // back at every end of the hand-off.
    virtual void setRunButtonOn(bool on) = 0;
    // The outline shows the nodes' validity again.
    virtual void reloadOutline() = 0;
};

class RunHandOff : public QObject {
    Q_OBJECT

public:
    RunHandOff(RunHost& designer, DesignerDialogs& dialogs, SessionInformationDataSource& sessions,
               QObject* parent = nullptr);
    ~RunHandOff() override;

    // The designer's window; none (a designer without a window, in tests) runs the tree's nodes as
    // they are given, full screen.
    void setControls(RunControls* controls) { this->controls = controls; }
    RunControls* runControls() const { return controls; }
    // The runs' links: the analysis window's results view, asked for as each run starts (the source
    // makes the window when it is not made yet, so that every session arrives in it; none, or a
    // source that gives none, leaves the run its results), and the refresh that paces the runs'
    // windows (none: the display's own). The calibration list is the host's
    // (RunHost::getCalibrationController).
    void setResultsViewSource(std::function<ResultsView*()> source) { resultsSource = std::move(source); }
    void setFrameClock(FrameClock* clock) { frameClock = clock; }

    // ---- The three ways in ----
    void runExperiment();
    // The titles of the chosen item and of the submenus above it, up to the title under which the
    // Experiments menu hangs in the main menu (dropped).
    void runExperimentFromMenu(const QStringList& titlePath);
    void startExperiment(const TreeNode::Ptr& node, bool withSheet);
    // The critical alert's button: 1 the settings of the experiment that was to run (its sheet
    // opens on its display tab), 0 the calibration panel, -1 the display preferences.
    void sheetCriticalAlertDidDismiss(int returnCode, const TreeNode::Ptr& node);

    // ---- The session sheet ----
    void collectSessionInformation(const TreeNode::Ptr& node, bool withSheet);
    // The sheet's codes: 1 a recording run, 2 a test run, 3 a test run repeated until aborted (the
    // test-run button with Control held), 0 cancelled.
    static int theSessionSheetOK(bool testRunButton, bool controlHeld);
    static int theSessionSheetCancel() { return 0; }
    void sessionSheetDidEnd(int returnCode, const TreeNode::Ptr& node);
    // The session dictionary of the sheet, its log file set up; none when a folder could not be
    // made (the session's entry is then deleted).
    std::optional<Dictionary> setSessionInformation();

    // ---- The run ----
    // Returns the runner's code.
    int startExperimentSession(std::optional<Dictionary> session, const TreeNode::Ptr& node, int options);
    Experiment* experiment() const { return runner.get(); }
    // What the designer does once a run has ended, read off its ending alone (RunReactions): the
    // log line, the alert or question, the session's entry and its note, a new check of the tree.
    void reactTo(const SessionEnding& ending, const std::optional<Dictionary>& session, const TreeNode::Ptr& node);
    bool isRunning() const { return running; }

    bool getPresentationMode() const;
    void setPresentationMode(bool windowed);
    TreeNode::Ptr findSelectedNodeWitheName(const QString& name) const;

Q_SIGNALS:
    // The experiment's property sheet should open on its display settings.
    void propertiesSheetRequested(const TreeNode::Ptr& node);
    void calibrationPanelRequested();
    void preferencesRequested();
    // A run ended; the designer may be shown again.
    void runEnded(int code);

private:
    bool isFullScreenMode() const;
    // Completes the experiment's display settings, offering to repair inconsistent ones; false when
    // the run does not start.
    bool completeDisplaySettings(const TreeNode::Ptr& node, Dictionary properties);
    // A windowed run only warns about inconsistent display settings.
    void completeSettingsForWindowedRun(const TreeNode::Ptr& node);
    void stepRunButtonBack();
    // The chosen node run at full screen (asking for the session first when withSheet) or in a window,
    // as the designer is set; a node that is no experiment steps the Run button back.
    void runNode(const TreeNode::Ptr& node, bool withSheet);
    // "Would you like to keep the Session data?" after the user stopped a recording run.
    void askToKeepStoppedSession(const RunReaction& reaction, const SessionEnding& ending,
                                 const std::optional<Dictionary>& session);
    // The session's entry notes each estimate its run did not reach, as the analysis window says it.
    void noteEstimatesNotReached(const SessionEnding& ending);
    // The session's entry takes the note (in place of the replaced note when they end with it), or,
    // without a note (nothing of the session on disk), is deleted.
    void keepNotedSession(const QString& note, const SessionEnding& ending, const QString& replacedNote);
    // A session the user declined to keep: no entry, not listed in the analysis window, its files
    // moved whole into the declined-sessions folder beside them.
    void declineSession(const std::optional<Dictionary>& session);
    void nameSessionFiles(const std::optional<Dictionary>& session);

    RunHost& designer;
    DesignerDialogs& dialogs;
    SessionInformationDataSource& sessions;
    RunControls* controls = nullptr;
    std::function<ResultsView*()> resultsSource;
    FrameClock* frameClock = nullptr;
    std::unique_ptr<Experiment> runner;
    bool running = false;
};

}  // namespace tp
