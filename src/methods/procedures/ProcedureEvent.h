#pragma once
// The base of the trial procedures (n-alternative forced choice, yes/no, discrimination,
// adjustment): the settings they share (feedback, inter-stimulus interval, response window,
// reaction-time collection with its pre-stimulus delay, temporal envelope, fixation mark), the
// procedure's private trial into which its child stimuli are started, the binding of the response
// device and of one input per response alternative, the filling of the presentation records, and
// the report entry that every trial ends with.
//
// A procedure owns its child events and its trial. The trial names the procedure as its controller,
// so stimuli started into it never replace the procedure's response settings. Everything outside
// the run's variables and logs (presentations, the window, devices, waits, sounds) is reached
// through ProcedureServices. Everything runs on the run's thread.

#include "methods/procedures/ProcedureServices.h"
#include "methods/procedures/ProcedureTrialInfo_p.h"
#include "presentation/loop/FrameLoop.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"

#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

namespace tp {

class KeyboardEvent;
class stimulusTrial;

class ProcedureEvent : public RunEvent, public MultipleResponseCollector, public TrialProcedure {
public:
    ~ProcedureEvent() override;

    // A procedure is run by the trial loop with its method's data (TrialProcedure); the stand-alone
    // presentation of the event interface presents nothing.
    using RunEvent::Run;
    using TrialProcedure::Run;

    // ---- the event interface
    // Procedures have no stimulus duration of their own and no time-varying parameter.
    float getStimDuration() const final { return 0.0f; }
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) final {}
    // The own variables, then each child's not yet listed, a child's copy form "[$x]" listed as
    // "[x]". Without a child list only the own ones (with a console line).
    QStringList getVarsList() const override;
    // Logs the current value of each own variable except "[SELECTION]".
    void updateVarList() override;
    const EventList* getChildrenEventList() const override;
    void setEventFinished() override { isprocedurefinished = true; }
    bool isEventFinished() const override { return isprocedurefinished; }
    FinishableEvent* finishableEvent() override { return this; }
    TrialProcedure* trialProcedure() override { return this; }
    // Keeps the statistics of the last presentation's multiple responses for the report.
    void setMultiplecollection(const Dictionary& collection) override;
    MultipleResponseCollector* multipleResponseCollector() override { return this; }

    // ---- response devices and trial set-up
    // Binds the response device ("ResponseDevice") and the inputs of nbRelations alternatives (the
    // first entries of the array under relationType). An input that names nothing, a list shorter
    // than the alternatives (0x802) or a device the window lacks (0x801) sets the fatal error and
    // goes to the run log.
    void setResponceDevice(const Dictionary& properties, unsigned nbRelations, const QString& relationType);
    // The number (1 to n) of the first alternative whose input the response device last answered,
    // 0 for none; its input's name becomes lastIntervalInput.
    unsigned inputSelectedInterval(unsigned n);
    // The position of a spatial location code (1 left, then clockwise in steps of 45 degrees to 8
    // lower left) at the radius; a code outside 1 to 8 gives (0, 0) and returns 0.
    int getLocation(int location, float radius, QPointF* xy) const;
    // Empties the trial's lists for m presentations of every child; logs 0x905 or 0x906 for an
    // association or conditional interval that has no event for the current condition.
    void initTrialwithNbInstances(int m, bool deleteTextures);
    // Starts every child into the trial, in order; triggers fire only for index 0. The reference
    // point is the caller's to set on the trial (point and keepTexture have no effect).
    void startStimuliAtIndex(unsigned index, QPointF point, bool keepTexture);
    // Procedures never combine their stimuli into one image, so there is nothing to finish.
    void completeStimuliWithBackColor(const float* backColor);
    // Fills the presentation records from the procedure, its trial and the stimulus window.
    void setTrialInfo(ProcedureTrialInfo* info, const float* backColor, bool collectRT);
    // Runs the random pre-stimulus delay, watching the response: the alternative chosen in it (1 to
    // n) or 0. Responses after the stimulus only: a response in the delay does not count.
    unsigned preStimulusRTDurationWithTrialInfo(ProcedureTrialInfo info, int n);

    // ---- the stimulation loop
    // Presents the trial's drawable records, prepared for one interval or one whole trial, and
    // answers the presentation's result. Records with response settings of their own (input-based)
    // get their devices; a leading input-based record is shown alone until its answer, the others
    // then from the first frame of a second presentation; other mixes are shown one record at a
    // time, each from its first frame. The result of several presentations is the last one's with
    // the first one's onset. Presentation errors go to the run log, late frames as a warning when
    // the run reports timing. The trial holds only drawable records: the other counts are 0, and
    // nbGenEv is at least 1.
    TimingResult ComplexAction(ProcedureTrialInfo info, unsigned nbSeq, unsigned nbTex, unsigned nbDotSet,
                               unsigned nbGenEv);

    // ---- report entries
    // Fills the trial's entry, adds it to the report, writes it to the events report and clears
    // "[SELECTION]" for the next trial. A null input, variables or decision leave their key out.
    void logEventReport(Dictionary& entry, long response, const QString& input,
                        const std::optional<Dictionary>& variables, const std::optional<Value>& decision);
    // The settings all procedures share, for their settings dump.
    void DefaultLog() const;

protected:
    // What every subclass constructor runs first: takes the children out of the record, reads the
    // shared properties and sets the trial up. The record's run must be given; children may be
    // absent; services null uses the run's standard services.
    ProcedureEvent(long type, EventCreation& creation, ProcedureServices* services = nullptr);

    ProcedureServices& services() const { return *procedureServices; }

    // ---- steps of a subclass's set-up
    // Whether the property named key is "Yes".
    static bool isYes(const Dictionary& properties, const char* key);
    // The level variable named by "NameLevel", bracketed and listed as the procedure's variable; an
    // empty name is the fatal error 0x403 on the run log (false).
    bool readLevelVariable(const Dictionary& properties, QString& variableName);
    // The last step: a fatal error recorded so far goes to the run log, else the response device
    // and the inputs of nbRelations alternatives are bound. False when the procedure cannot run.
    bool bindResponsesUnlessFailed(const Dictionary& properties, unsigned nbRelations, const QString& relationType);

    // One response alternative's input: a key set (keyboard, keypad) or a button mask.
    struct AlternativeInput {
        std::shared_ptr<const KeyboardEvent> keys;
        long mask = 0;
        QString text;  // as the properties give it
    };

    int DisplayIndex = 0;
    float FrameDuration = 0.0f;  // seconds
    std::unique_ptr<stimulusTrial> trial;
    bool Feedback = false;
    float ISI = 0.0f;  // seconds
    bool ResponseTimeLimited = false;
    float ResponseTime = 0.0f;  // seconds; 0 when not limited
    bool ResponseEndStimulus = false;
    bool ResponsePostStimulus = true;
    bool isprocedurefinished = false;
    std::optional<Dictionary> tagISI;
    std::optional<Dictionary> tagResponseTime;
    QString theElements;  // the keyboard alternatives' key strings, comma-joined
    std::vector<AlternativeInput> inputEventforInterval;
    QString lastIntervalInput;  // null when no alternative was chosen
    bool CollectRT = false;
    long RTdelayType = 0;  // 0 none, 1 uniform, 2 Gaussian
    float RTdelayMean = 0.0f;
    float RTdelayRange = 0.0f;    // half-range (uniform) or standard deviation (Gaussian)
    float preRTduration = 0.0f;   // this trial's pre-stimulus delay
    double prestimulusRT = -1.0;  // a response in the delay, from its start; -1 none
    double stimulusRT = -1.0;     // from the stimulus onset; -1 none, -2 Escape
    double poststimulusRT = -1.0;
    long MultipleResponseCollectionProperties = 0;  // bits: 1 durations, 2 counts, 4 mean and SD, 8 releases
    std::optional<Dictionary> MultipleResponseCollectionReport;
    double StartTime = 0.0;  // seconds since the run's start time
    double EndTime = 0.0;

    // ---- steps of a trial that the procedures share
    // Clears the three reaction times and the pre-stimulus delay for a new trial.
    void resetReactionTimes();
    // "ResponseTime" and "ISI" for this trial; level is the trial's level variable (may be empty).
    void evaluateResponseTiming(const QString& level);
    // The pause before a presentation: the window cleared with clearTag when half the inter-stimulus
    // interval lasts at least a frame, then two waits of part with the auditory indicator between.
    void waitBeforePresentation(float part, long clearTag);
    // The pause before a trial: a quarter of the interval on each side of the auditory indicator,
    // the pre-fixation mark shown and, in full screen, the frame kept.
    void waitBeforeTrial();
    // Closes the report entries of the children that report their presentations.
    void endChildren(const TimingResult& result);
    // Escape in one of the three response periods: logs which, aborts the run and reports the input
    // "ESC"; true then.
    bool abortOnEscape();
    // Plays a feedback sound when feedback is on.
    void feedbackSound(const char* name);
    // One presentation of count records from first, reported on the run log.
    TimingResult present(const ProcedureTrialInfo& info, GenericEvent* first, unsigned count,
                         const WaitGenericInputEvent& input);

private:
    void readSharedSettings(const Dictionary& properties);
    void setUpTrial(const Dictionary& properties);
    void readReactionTimeSettings(const Dictionary& properties);
    // Sets the fatal error and logs its message on the run log.
    void refuse(long code, const Value& info);
    void bindKeys(const Array& entries, unsigned n, const QString& deviceText);
    void bindButtons(const Array& entries, unsigned n, const QString& deviceText, int deviceKind);
    void addReactionTimes(Dictionary& entry) const;
    void addStimuliVariables(Dictionary& entry, const std::optional<Dictionary>& variables);
    void addMultipleInputs(Dictionary& entry) const;
    TimingResult presentLeadingRecord(const ProcedureTrialInfo& info, GenericEvent* events, unsigned n);
    TimingResult presentSequentially(const ProcedureTrialInfo& info, GenericEvent* events, unsigned n);
    // The number of records a child adds to the trial; logs an interval that has none for the
    // condition.
    int countRecords(RunEvent& child);

    std::unique_ptr<ProcedureServices> ownedServices;
    ProcedureServices* procedureServices;
    std::optional<EventList> childrenEventList;
};

// Blocks until the seconds have passed since the call, checking every millisecond.
void WaitInterval(float seconds);

}  // namespace tp
