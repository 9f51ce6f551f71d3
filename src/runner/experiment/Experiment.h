#pragma once
// The session runner, and the run as every event of it reaches it (RunContext). One Experiment
// serves one run (a session, an OpenGL preview or a calibration run) and is destroyed after it.
// Everything runs on the run's thread.
//
// The runner owns the parts of a run and runs the session through them: the run's state (preview,
// full screen, abort flag), the run log (ExperimentLog) and the events report (ExperimentReport),
// the variables (RunVariables), the display with the stimulus window (ExperimentDisplay) and its
// waiting-screen animation (LogoAnimation), the devices (ExperimentDevices), the Escape keyboards
// and the waits (ExperimentWaits), trigger evaluation (ExperimentTriggers), the control settings
// with the feedback sounds (ExperimentControlSettings), the trial loop with the default trial
// (ExperimentTrialLoop), the result records (ExperimentResults) and the event factory
// (ExperimentFactory). Each part is given the few others it needs. The runner keeps the set-up, the
// run call and the close of a run, and every other call of its interface is answered by the part
// named beside it, whose header says what it does.
//
// Ownership: the parts and the grabbed frames are owned and released in cleanUp. The log document,
// the results view, and the calibration and session-information sources are borrowed.

#include "model/parameters/PresentationRecords.h"
#include "model/timing/Timing.h"
#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"
#include "presentation/loop/PresentationRun.h"
#include "runner/events/EventList_p.h"
#include "runner/events/RunContext.h"
#include "runner/session/RunState.h"
#include "runner/session/SessionEnding.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;
class QTextDocument;
class QWindow;

namespace tp {

class CalibrationSource;
class EventContext;
class ExperimentControlSettings;
class ExperimentDevices;
class ExperimentDisplay;
class ExperimentFactory;
class ExperimentLog;
class ExperimentReport;
class ExperimentResults;
class SessionJournal;
class ExperimentTrialLoop;
class ExperimentTriggers;
class ExperimentWaits;
class FrameClock;
class GLWindow;
class InputOutput;
class LogoAnimation;
class ResultsView;
class RunEvent;
class RunVariables;
class SessionInformationSource;
class SoundPlayer;
class TreeNode;
class TrialContext;
class stimulusTrial;

using ExperimentNode = std::shared_ptr<TreeNode>;

class Experiment : public RunContext {
public:
    // An idle runner: no window, no log document, every flag and count cleared.
    Experiment();
    // Logs "dealloc Experiment" and releases what the runner owns (cleanUp).
    ~Experiment() override;
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    // Releases what the runner holds, in this order: the last error and warning texts, the default
    // trial, the Escape keyboard, the variables and the declared dependent variables, the next-trial
    // device and the feedback sounds, the results, the grabbed frames, the device names, the window
    // over the main display and the stimulus window.
    void cleanUp();

    // Links attached by the designer before the run (none is valid: a calibration run attaches none).
    void attachResultsTableView(ResultsView* view) { resultsOutlineView = view; }
    void attachCalibrationController(CalibrationSource* controller);
    void attachSessionInformatioController(SessionInformationSource* source)
    {
        sessionInformationController = source;
    }
    ResultsView* getResultsView() const { return resultsOutlineView; }
    CalibrationSource* getCalibrationController() const;
    SessionInformationSource* getSessionInformationController() const { return sessionInformationController; }
    // The document the run log is written into, shown by the designer's log view; none writes the
    // run log to the application log only.
    void setLogView(QTextDocument* document);
    QTextDocument* getLogView() const;

    // ---- Accessors of the run ----
    GLWindow* getGLWindow() const override;
    int getDisplayIndex() const override;
    // The window's frame duration in seconds; 0 without a window.
    double getFrameDuration() const override;
    int getDisplayWidth() const override;
    int getDisplayHeight() const override;
    long getRenderingMode() const override;
    long getChromaticMode() const;
    bool isPreviewMode() const override { return state.preview; }
    void setPreviewMode(bool preview) { state.preview = preview; }
    // The preview's size in pixels and scaling factor (from the designer's preview information).
    void setPreviewSize(int size, float scaling)
    {
        state.previewSize = size;
        state.previewScaling = scaling;
    }
    void setFullScreenMode(bool fullScreen) { state.fullScreen = fullScreen; }
    PresentationRun* presentationRun() override { return this; }
    // Frames grabbed by the frame loop (preview movies, screenshots).
    QList<QImage>* openglImages() override { return &grabbedImages; }
    int getPreviewSize() const override { return state.previewSize; }
    // The experiment's background colour, red, green, blue, alpha from 0 to 1, into rgba[0..3].
    void getBackColor(float* rgba) const override;
    // The abort flag, set by Escape in the frame loop and by procedures; it stops the trial loop.
    void setHasAborted(bool aborted) override { state.aborted = aborted; }
    bool hasAborted() const override { return state.aborted; }
    // Late frames are reported as warnings only in full-screen runs.
    bool shouldReportTimingWarning() const override { return state.fullScreen; }
    // The names of the non-HID devices opened for the run.
    QStringList getIODevicesList() const override;
    // The keyboard watched for Escape.
    InputOutput* GetKeyboardHID() override;
    // The trial state of the stimuli run outside a procedure.
    stimulusTrial* getDefaultTrial() const;
    // The bottom-left corner of the stimulus window in global coordinates; (0, 0) without a window.
    QPointF windowOrigin() const override;

    // ---- The run call ----
    // Runs one session (or, with preview information {"Size", "ScalingFactor"}, an OpenGL preview in
    // a window) of the experiment tree: set-up, events, the start key, the trial loop, the close
    // with its results and files, and the run log. Options bit 0 runs the top-level list again and
    // again until the user aborts. Answers the code of how the run ended (ending().code(),
    // RunCodes): 0; 0xFF01 when warnings were logged; 0xFF00 when the user stopped a session (before
    // errors and warnings; never for a preview); 0xFFFF when the events could not be built or an
    // error was logged; or the code of a failed set-up, when nothing was built and no session file
    // written. Whatever way the call ends, the applications stopped for it are resumed.
    int processExperiment(const ExperimentNode& node, bool withFullScreen, QTextDocument* withLogView,
                          const std::optional<Dictionary>& withPreviewInfo, int withOptions);
    // How the last run ended, for whoever tells it (the designer's reactions, the session's entry).
    const SessionEnding& ending() const { return sessionEnding; }

    // ---- Run set-up ----
    // Prepares a run before its events are built: clock, random generator, variable store, live
    // events report, stimulus window and display, reserved display variables, devices, the Escape
    // keyboards, control settings, default trial and session variables. 0 when the run is ready,
    // else the code of the failing step (RunCodes; a session whose journal cannot be opened or
    // written in its folder is refused before anything is shown, its first run error naming the
    // folder and the system's error); the display is then restored, and the devices opened so far
    // and the live events report are closed.
    int initExperiment(const ExperimentNode& node, bool withFullScreen);
    // Closes the experiment's non-HID devices that this run opened (ExperimentDevices).
    void closeIODevices(const ExperimentNode& node);
    // A new trial state for the stimuli run outside a procedure (ExperimentDevices).
    std::unique_ptr<stimulusTrial> setDefaultTrial(const ExperimentNode& node);

    // ---- Results and session data file ----
    // Closes the run: devices, display, events report, results, the session data file (with a
    // session), the results view and the text data file; the list may be null.
    void closeExperiment(const ExperimentNode& node, const EventList* withEventList, bool withFullScreen);
    // The result records (ExperimentResults).
    void collectResults(const EventList* events);
    void createResults(const EventList& events);
    void collectRTs(const Array& reports);
    void collectSelection(const Array& reports, const RunEvent& withEvent);
    void collectData(const Array& reports, const RunEvent& withEvent);
    Array getResultsList() const;

    // ---- Event factory (ExperimentFactory) ----
    std::optional<EventList> processGroupEvent(const std::shared_ptr<TreeNode>& node);
    std::optional<EventList> processGroupEvent(const std::shared_ptr<TreeNode>& node,
                                               const std::optional<Array>& withData, bool* isSelfManaged);
    void TerminateEvents(const EventList& events);

    // ---- Trial loop (ExperimentTrialLoop) ----
    Array Run(const EventList& events);
    Array Run(const EventList& events, const std::optional<Dictionary>& withData,
              const std::optional<Dictionary>& withInfo);
    void WaitNextTrial();

    // ---- Display and stimulus window (ExperimentDisplay, LogoAnimation) ----
    int setDisplaySettings(const ExperimentNode& node);
    // The display, mode and chromatic mode of a run without experiment settings (ExperimentDisplay).
    void useDisplayMode(int display, int width, int height, int bitsPerPixel, int frameRate, long chromaticMode);
    // A framed preview captures its frames in a square when openglImages gives a list.
    int openWindow(bool fullScreen);
    int initDisplay(const ExperimentNode& node, bool withFullScreen);
    // The devices of the window's list are let go of before the window closes.
    void restoreDisplay(bool fullScreen);
    void blankMainDisplay(const std::optional<RGBAColor>& colour);
    void initGL();
    void initDefaultGL();
    int setGammaSettings(const ExperimentNode& node);
    void setupLogoAnimationRenderTimer();
    void updateLogoAnimation();
    void stopLogoAnimationRenderTimer();
    bool isLogoAnimationRunning() const;
    void setWindowFrameClock(FrameClock* clock);
    float getDisplayWidthMM() const;
    float getDisplayHeightMM() const;
    float getViewingDistance() const;
    float getFOVWidthDeg() const;
    float getFOVHeightDeg() const;
    float getDisplayNyquist() const;
    int getDisplayFrameRate() const;
    int getDisplayBitsPerPixel() const;
    bool isCursorShown() const;
    QWindow* getMainScreenWindow() const;

    // ---- Control settings, fixation marks and feedback sounds (ExperimentControlSettings) ----
    int setControlSettings(const ExperimentNode& node);
    char CheckFixationMark(const QString& text);
    std::optional<QByteArray> CheckMultipleFixationMarks(const QString& text);
    void recordMousePosition(InputOutput* device) override;
    void initSound(const Dictionary& properties);
    void playSound(const QString& key) override;
    const SoundPlayer* getSound(const QString& key) const;
    long getNextTrialMode() const;
    InputOutput* getNextTrialHID() const;
    const QString& getNextTrialInput() const;
    const WaitGenericInputEvent& getNextTrialInputEvent() const;

    // ---- Messages on the stimulus screen and waits (ExperimentDisplay, ExperimentWaits) ----
    void ShowMessage(const char* message);
    bool InitWithMessage(const char* message);
    bool CloseWithMessage(const char* message);
    void DisplayPatch(int size, const float* backColor, const float* foreColor);
    // Finds or adds the window's keyboard and watches it for Escape: 0, or deviceNotOpened without
    // a keyboard.
    int attachEscapeKeyboards();
    // One sample of the watched keyboards: Escape down, or termination requested.
    bool isEscapeDown();
    bool WaitEscape(float timeout);
    void WaitEscape();
    void WaitEscapeRelease();
    bool checkEscape();
    void WaitSpecial();
    double WaitUntilEvent(InputOutput* device);
    void WaitDuration(float seconds);

    // ---- Run log (ExperimentLog) ----
    void LogClean(const QString& experimentName);
    void LogTitle(const QString& message);
    void LogMsg(const QString& message);
    void LogError(const QString& message) override;
    void LogWarning(const QString& message) override;
    void LogPresentationWarning(const QString& message) override;
    // The closing summary, with the count of the grabbed frames.
    void LogFinish(MonotonicTime start);
    void appendTextToLog(const QString& text, const QColor& color, bool isBold);
    bool IsError() const override;
    bool IsWarning() const;
    int errorCount() const;
    int warningCount() const;

    // ---- Events report (ExperimentReport) ----
    void initEventsReport(const Value& session);
    int whenToCreateEventsReport() const;
    QIODevice* getEventReportFile() const;
    void LogReport(const Dictionary& entry) override;
    Array createReport(const EventList& events, bool saveToFile);
    void closeLiveEventsReport();
    Array closeEventsReport(const EventList* events);

    // ---- Trigger and data output (ExperimentTriggers) ----
    // The settings are evaluated by their device's controller for this run.
    std::optional<Dictionary> getEvaluatedTriggerInfo(const std::optional<Dictionary>& settings, TrialContext* trial,
                                                      float duration, EventContext* event) override;
    Value evaluateVariableFormat(const QString& text, TrialContext* trial, float duration,
                                 EventContext* event) override;

    // ---- Run variables (RunVariables) ----
    std::optional<Dictionary> getVariableFormat(const Value& text) override;
    int whatVariableTag(const QString& text) override;
    QString addDependentVariable(const QString& name, const QString& forDeclaringEvent);
    void removeDependentVariable(const QString& key);
    bool isUninitializedDependentVariable(const QString& key) const;
    void setTrialWith(const Value& number);
    Value getTrial() const;
    void setnFCWith(const Value& number) override;
    Value getnFC() const;
    void setnFCIndexWith(const Value& object) override;
    void setSelectionWith(const Value& object) override;
    Value getSelection() const override;
    Value getTag(const QString& key) const override;
    float getCopyVariable(const QString& name) override;
    float getFloatVariable(const QString& name) override;
    QString getStringVariable(const QString& key) const override;
    void setVariableWithFloatValue(const QString& name, float value) override;
    void setVariableWithStringValue(const QString& name, const QString& text) override;
    void addSessionVariables(const Value& entries);
    bool addVariable(const QString& name, const QString& withValue) override;
    float fixationDuration() const;
    float fixationProbability() const;
    Dictionary tagsList() const;
    Dictionary dependentVariablesList() const;

private:
    // The experiment node's property dictionary; empty without a node or properties.
    static Dictionary experimentProperties(const ExperimentNode& node);
    // Closes what the set-up opened so far and answers its failure code.
    int failSetUp(const ExperimentNode& node, bool fullScreen, int code);
    // Drops every reference into the window's device list, before the window closes.
    void forgetWindowDevices();
    // The steps of the run call, in order.
    void beginRun(bool fullScreen, QTextDocument* logView, const std::optional<Dictionary>& previewInfo);
    void logRunHeader(const ExperimentNode& node);
    void logSessionSummary(const Value& session);
    // Tells the application that a session runs, then builds the run-time events; none when they
    // cannot be built.
    std::optional<EventList> buildEvents(const ExperimentNode& node);
    // Waits for Escape on "Press the ESC key to start." (a preview starts at once); false when it
    // was not pressed in time.
    bool waitForStart(MonotonicTime start);
    void runTrials(const EventList& events, int options);
    // How the trials ended, told on the stimulus screen of a session that started.
    void endTrials(bool started);
    // How the run ended once it is closed; the rest of the ending is read off the run. Answers its code.
    int endRun(SessionEnding::Way way);
    bool writeSessionDataFile(const ExperimentNode& node, const Dictionary& session);
    // Starts the session's journal (a full session only, not a preview); false, with the run error
    // that names the folder, when it cannot be opened or written.
    bool openJournal(const ExperimentNode& node, const Dictionary& properties, const Value& session);

    // The parts, each made after those it is given.
    RunState state;
    std::unique_ptr<ExperimentLog> runLog;
    std::unique_ptr<ExperimentReport> eventsReport;
    std::unique_ptr<SessionJournal> journal;
    std::unique_ptr<RunVariables> variables;
    std::unique_ptr<ExperimentDisplay> display;
    std::unique_ptr<LogoAnimation> logo;
    std::unique_ptr<ExperimentDevices> devices;
    std::unique_ptr<ExperimentWaits> waits;
    std::unique_ptr<ExperimentTriggers> triggers;
    std::unique_ptr<ExperimentControlSettings> controls;
    std::unique_ptr<ExperimentTrialLoop> trialLoop;
    std::unique_ptr<ExperimentResults> results;
    std::unique_ptr<ExperimentFactory> factory;

    QList<QImage> grabbedImages;  // openglImages
    SessionEnding sessionEnding;

    // Links to the rest of the application.
    ResultsView* resultsOutlineView = nullptr;
    SessionInformationSource* sessionInformationController = nullptr;
};

}  // namespace tp
