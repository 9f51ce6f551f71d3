#pragma once
// The session runner and the run-wide context that every event of a run reaches: the stimulus window
// and the display it shows on, the run's variables (the store that every event, method and procedure
// reads and writes by bracketed name) with the parser of property strings against them, the run log
// and the events report, the abort flag, the devices of the run, the default trial state, and the
// links to the rest of the application. One Experiment serves one run (a session, an OpenGL preview
// or a calibration run) and is destroyed after it. Everything runs on the run's thread.
//
// Ownership: the runner owns the stimulus window, the window over the main display, the Escape
// keyboard it makes, the default trial, the feedback sounds and the events report file, and releases
// them in cleanUp. The log document, the results view, the calibration and session-information
// sources, a keyboard of the window watched for Escape and the next-trial device are borrowed.

#include "model/parameters/PresentationRecords.h"
#include "model/services/RunServices.h"
#include "model/timing/Timing.h"
#include "model/values/PropertyList.h"
#include "runner/events/EventList.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class QFileDevice;
class QIODevice;
class QTextDocument;
class QTimer;
class QWindow;

namespace tp {

class CalibrationSource;
class EventContext;
class GLWindow;
class InputOutput;
class KeyboardEvent;
class ResultsView;
class SessionInformationSource;
class SoundPlayer;
class TrialContext;
class stimulusTrial;

class Experiment : public RunServices {
public:
    // An idle runner: no window, no log document, every flag and count cleared.
    Experiment();
    // Logs "dealloc Experiment" and releases what the runner owns (cleanUp).
    ~Experiment() override;
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    // Releases what the runner owns, in this order: the last error and warning texts, the default
    // trial, the Escape keyboard, the next-trial device, the variables, the declared dependent
    // variables, the feedback sounds, the results, the grabbed frames, the device names, the window
    // over the main display and the stimulus window.
    void cleanUp();

    // Links attached by the designer before the run (none is valid: a calibration run attaches none).
    void attachResultsTableView(ResultsView* view) { resultsOutlineView = view; }
    void attachCalibrationController(CalibrationSource* controller) { calibrationController = controller; }
    void attachSessionInformatioController(SessionInformationSource* source)
    {
        sessionInformationController = source;
    }
    ResultsView* getResultsView() const { return resultsOutlineView; }
    CalibrationSource* getCalibrationController() const { return calibrationController; }
    SessionInformationSource* getSessionInformationController() const { return sessionInformationController; }
    // The document the run log is written into, shown by the designer's log view; none writes the
    // run log to the application log only.
    void setLogView(QTextDocument* document) { logView = document; }
    QTextDocument* getLogView() const { return logView; }

    // ---- Accessors of the run ----
    GLWindow* getGLWindow() const { return window.get(); }
    int getDisplayIndex() const { return DisplayIndex; }
    // The window's frame duration in seconds; 0 without a window.
    double getFrameDuration() const;
    int getDisplayWidth() const { return DisplayWidth; }
    int getDisplayHeight() const { return DisplayHeight; }
    long getRenderingMode() const { return RenderingMode; }
    long getChromaticMode() const { return ChromaticMode; }
    bool isPreviewMode() const override { return PreviewMode; }
    void setPreviewMode(bool preview) { PreviewMode = preview; }
    // Frames grabbed by the frame loop (preview movies, screenshots).
    QList<QImage>* openglImages() { return &grabbedImages; }
    int getPreviewSize() const { return PreviewSize; }
    // The experiment's background colour, red, green, blue, alpha from 0 to 1, into rgba[0..3].
    void getBackColor(float* rgba) const;
    // The abort flag, set by Escape in the frame loop and by procedures; it stops the trial loop.
    void setHasAborted(bool aborted) { HasAborted = aborted; }
    bool hasAborted() const { return HasAborted; }
    // Late frames are reported as warnings only in full-screen runs.
    bool shouldReportTimingWarning() const { return FullScreenMode; }
    // The names of the non-HID devices opened for the run.
    QStringList getIODevicesList() const override { return IODevicesList; }
    // The keyboard watched for Escape.
    InputOutput* GetKeyboardHID() const { return escapeHID; }
    // The trial state of the stimuli run outside a procedure.
    stimulusTrial* getDefaultTrial() const { return defaultTrial.get(); }
    // Plays the feedback sound registered under the name ("right", "wrong", "auditory") from its
    // start; a name without a sound plays nothing.
    void playSound(const QString& name);

    // ---- Run log ----
    // Empties the log document and starts it with the bold header "Running Experiment '<name>'";
    // clears the error and warning flags, counts and last texts.
    void LogClean(const QString& experimentName);
    // A title line (black, not indented) and a message line (black, after a tab); each also goes to
    // the application log.
    void LogTitle(const QString& message);
    void LogMsg(const QString& message);
    // A run error (red) or warning (blue), after a tab, also on the application log, counted and
    // raising its flag. One equal to the last of its kind is dropped: not shown, counted or logged.
    // The first error stops the trial loop.
    void LogError(const QString& message) override;
    void LogWarning(const QString& message) override;
    // The closing summary: the running time from start, the grabbed frames and the bold counts.
    void LogFinish(MonotonicTime start);
    // Appends text in one colour, bold or not, at the end of the log document.
    void appendTextToLog(const QString& text, const QColor& color, bool isBold);
    bool IsError() const override { return logerror; }
    bool IsWarning() const { return logwarning; }
    int errorCount() const { return int(nberrors); }
    int warningCount() const { return int(nbwarnings); }

    // ---- Events report ----
    // Set-up of a session's report (session: the experiment's "Session" dictionary, or null for a
    // run without one): takes the mode from the application's preference and, in mode 1, opens the
    // file for writing at once. A file that cannot be opened gives a run-log warning naming it.
    void initEventsReport(const Value& session);
    // 1 live, 0 at the end of the run, other values no report file.
    int whenToCreateEventsReport() const { return whenCreateEventsReport; }
    // The open report file: in mode 1 from set-up to close, in mode 0 only while the run closes.
    QIODevice* getEventReportFile() const;
    // What every event's LogReport does: the entry's record goes to the open report file in mode 1,
    // otherwise "Report: <entry>" goes to the application log.
    void LogReport(const Dictionary& entry);
    // All report entries of the events and their descendants, in tree order (an event's own entries
    // before its children's); with saveToFile each is also written to the open report file.
    Array createReport(const EventList& events, bool saveToFile);
    // Closes the live report file, when one is open.
    void closeLiveEventsReport();
    // The report step of closing a run: with a session, mode 0 writes every entry of the list to the
    // report file (whole, then put in place), mode 1 closes the live file; the collected entries
    // are returned in every case. The list may be null.
    Array closeEventsReport(const EventList* events);

    // ---- Trigger and data output ----
    // The trigger information an event sends for one presentation: the settings' data texts
    // evaluated by the controller of their "Device", with "Device" copied; nothing without settings,
    // or with a run-log warning when the device is not ready.
    std::optional<Dictionary> getEvaluatedTriggerInfo(const std::optional<Dictionary>& settings, TrialContext* trial,
                                                      float duration, EventContext* event);
    // One data text: a reserved variable whose value is sent as stored ("[TRIAL]", "[SELECTION]",
    // ...) gives that object; "[DURATION]" the duration; another variable its current value (on the
    // trial's level variable, the pedestal, plus the value in the target interval); an expression its
    // value for the event and trial; numbers with "%f". Any other text is sent as written. A text
    // that raises the run's first error marks the event's node invalid.
    Value evaluateVariableFormat(const QString& text, TrialContext* trial, float duration,
                                 EventContext* event) override;

    // ---- Run variables ----
    // Parsing of property strings against the run's variables.
    std::optional<Dictionary> getVariableFormat(const Value& text) override;
    // The whatIsParameter code of a text, except that one bracketed variable gives 1 when it exists
    // and 2 when it does not; -1 (and a run error) for a null text.
    int whatVariableTag(const QString& text);

    // Declared dependent variables (a method's or procedure's level variable): a null string when
    // the name was free, else the message to log.
    QString addDependentVariable(const QString& name, const QString& forDeclaringEvent);
    void removeDependentVariable(const QString& key);
    bool isUninitializedDependentVariable(const QString& key) const;
    void addVariableTag(const QString& tag, int withStatus);

    // Reserved variables; a null value removes the variable.
    void setTrialWith(const Value& number);
    Value getTrial() const;
    void setnFCWith(const Value& number);
    Value getnFC() const;
    // Stores the object's text, whatever it is.
    void setnFCIndexWith(const Value& object);
    void setSelectionWith(const Value& object);
    Value getSelection() const;

    Value getTag(const QString& key) const override;
    float getCopyVariable(const QString& name) override;
    float getFloatVariable(const QString& name) override;
    QString getStringVariable(const QString& key) const override;
    void setVariableWithFloatValue(const QString& name, float value) override;
    void setVariableWithStringValue(const QString& name, const QString& text) override;

    // Loads session variables: an array of {"varName", "valueName"} entries; null does nothing.
    void addSessionVariables(const Value& entries);
    // Declares a variable for an association interval, keeping its earlier record beneath.
    bool addVariable(const QString& name, const QString& withValue);

    // The session's fixation duration and probability, for the stimulus window.
    float fixationDuration() const { return fixationDurationValue; }
    float fixationProbability() const { return fixationProbabilityValue; }

    Dictionary tagsList() const { return tags; }
    Dictionary dependentVariablesList() const { return dependentVariables; }

private:
    // Run log.
    void appendLine(const QString& prefix, const QString& message, const QColor& color);
    // An error or warning line, unless it repeats the last of its kind; counted and flagged.
    void logCounted(const QString& message, const QColor& color, QString& last, unsigned& count, bool& flag);
    // Events report.
    bool writeReportRecord(const Dictionary& entry);
    void reportNotWritten(const QString& applicationLogLine);
    void collectReport(const RunEvent& event, bool saveToFile, Array& entries);

    // Run variables.
    Value lookUp(const QString& key) const { return tags.value(key); }
    void setReserved(const QString& key, const Value& value);
    // The value of a format record, drawing where its type says; false when it has no value.
    bool evaluateRecord(const QString& name, const Dictionary& record, float* value);
    float drawMultiple(const Dictionary& record);
    float drawRange(const Dictionary& record);
    float evaluateExpressionRecord(const Dictionary& record);
    // A number, or the value of a nested format.
    float numericReading(const Value& part, int depth = 0);
    // Whether a "Probability" keeps the previous value this time.
    bool keepsPrevious(const Dictionary& record);

    // Stimulus window and preview.
    std::unique_ptr<GLWindow> window;
    bool FullScreenMode = false;
    bool PreviewMode = false;
    int PreviewSize = 0;
    float PreviewScaling = 0.0f;
    QList<QImage> grabbedImages;  // openglImages
    bool HasAborted = false;
    std::unique_ptr<InputOutput> escapeKeyboard;  // the Escape keyboard the runner made, if it made one
    InputOutput* escapeHID = nullptr;             // escapeKeyboard, or a keyboard of the window
    InputOutput* inputHID = nullptr;              // a second keyboard of the window watched for Escape
    long NextTrialMode = 0;                       // 0 at once, 1 after the next-trial input, 2 unless paused
    InputOutput* NextTrialHID = nullptr;          // a device of the window's list
    QString NextTrialInput;
    WaitGenericInputEvent NextTrialInputEvent;
    std::shared_ptr<const KeyboardEvent> NextTrialInputKeysEvent;
    QStringList IODevicesList;
    std::unique_ptr<QWindow> mainScreenWindow;  // covers the main display during a run on another
    QTextDocument* logView = nullptr;
    std::unique_ptr<QTimer> logoAnimationRenderTimer;
    unsigned logoAnimationTexture = 0;

    // Links to the rest of the application.
    ResultsView* resultsOutlineView = nullptr;
    CalibrationSource* calibrationController = nullptr;
    SessionInformationSource* sessionInformationController = nullptr;

    // Events report, trial state, variables, results, sounds.
    std::unique_ptr<QFileDevice> eventreportfp;
    int whenCreateEventsReport = 0;
    QString eventReportPath;  // empty for a run without a session
    bool reportFailureLogged = false;
    std::unique_ptr<stimulusTrial> defaultTrial;
    Array resultsList;
    Dictionary tags;  // tagsList
    Dictionary dependentVariables;
    std::map<QString, std::unique_ptr<SoundPlayer>> soundsList;  // "right", "wrong", "auditory"; null: none

    // Display.
    int DisplayIndex = 0;
    int ResolutionIndex = 0;
    int DisplayWidth = 0;
    int DisplayHeight = 0;
    int DisplayBitsPerPixel = 0;
    int DisplayFrameRate = 0;
    long ChromaticMode = 0;
    long RenderingMode = 0;
    float DisplayWidthMM = 0.0f;
    float DisplayHeightMM = 0.0f;
    float DisplayViewingDistance = 0.0f;
    float FOVWidthDeg = 0.0f;
    float FOVHeightDeg = 0.0f;
    float DisplayNyquist = 0.0f;
    float R = 0.0f, G = 0.0f, B = 0.0f, A = 0.0f;
    bool IsCursorShown = false;

    // Frame statistics.
    double OpenGL_meanduration = 0.0, OpenGL_stdduration = 0.0, OpenGL_framerate = 0.0;
    double BeamPos_meanduration = 0.0, BeamPos_stdduration = 0.0, BeamPos_framerate = 0.0;
    int preFetchSuccess = 0, preFetchFailure = 0;

    // Run log.
    bool logerror = false;
    bool logwarning = false;
    unsigned nberrors = 0;
    unsigned nbwarnings = 0;
    QString lasterrormsg;
    QString lastwarningmsg;

    float fixationDurationValue = 0.0f;
    float fixationProbabilityValue = 0.0f;
};

}  // namespace tp
