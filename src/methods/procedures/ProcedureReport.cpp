// The report entry every procedure trial ends with, and the settings dump all procedures share.

#include "methods/procedures/ProcedureEvent.h"

#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {
namespace {

// "MultipleInputs" keys by bit of the collection properties: per input name, which statistics.
struct MultipleInputKey {
    // Tested with a bitwise and against MultipleResponseCollectionProperties, so several
    // statistics can be asked for at once.
    long bit;
    const char* statistic;
};

// Two rows share bit 4, so asking for it reports the mean and the standard deviation together.
// With properties 5, an input named "A" gets "A Duration", "A MeanDuration" and "A StdDuration",
// while bit 2 is unset and "A NbPressed" is left out.
constexpr MultipleInputKey kMultipleInputKeys[] = {
    {1, "Duration"}, {2, "NbPressed"}, {4, "MeanDuration"}, {4, "StdDuration"},
};

// A row applies when its type equals the trial's getTempModType(). A type that has no row logs no
// envelope line.
struct EnvelopeLine {
    long type;
    const char* format;  // takes the flat duration, then the sigma or ramp
};

// DefaultLog passes two doubles whatever the row. printf-style formatting ignores surplus
// arguments, so a format may use none, one or both of them, but a third conversion would read an
// argument that was not passed.
constexpr EnvelopeLine kEnvelopeLines[] = {
    {1, "\t\tNo Temporal Modulation"},
    {2, "\t\tSquare Temporal Modulation with flat duration = %f secs"},
    {3, "\t\tGaussian Temporal Modulation with flat duration = %f secs and sigma = %f secs"},
    {4, "\t\tTriangle Temporal Modulation with flat duration = %f secs and ramp = %f secs"},
    {5, "\t\tRaised Cosinus Temporal Modulation with flat duration = %f secs and ramp = %f secs"},
};

// Both texts are read as Latin-1, so a character outside that set would come out wrong in the log.
QString flagLine(bool on, const char* whenOn, const char* whenOff)
{
    return QString::fromLatin1(on ? whenOn : whenOff);
}

}  // namespace

// Fills the caller's entry in place, in three stages: the common keys, then whatever addReport
// adds, then LogReport. The optional arguments leave their key out altogether when they are unset,
// so a reader of the entry must test for the key rather than expect a blank value.
void ProcedureEvent::logEventReport(Dictionary& entry, long response, const QString& input,
                                    const std::optional<Dictionary>& variables, const std::optional<Value>& decision)
{
    entry.setValue(QStringLiteral("Kind"), getEventKind());
    entry.setValue(QStringLiteral("Name"), getEventName());
    entry.setValue(QStringLiteral("StartTime"), StartTime);
    entry.setValue(QStringLiteral("EndTime"), EndTime);
    addReactionTimes(entry);
    const QString responseText = procedureResponseText(response);
    if (!responseText.isNull())
        entry.setValue(QStringLiteral("Response"), responseText);
    // The test is for null, not for empty: an empty but non-null input is still written.
    if (!input.isNull())
        entry.setValue(QStringLiteral("Input"), input);
    if (variables)
        entry.setValue(QStringLiteral("Variables"), *variables);
    if (decision)
        entry.setValue(QStringLiteral("Decision"), *decision);
    // Gets the same variables that were just written under "Variables", so that it can leave those
    // names out of its own dictionary.
    addStimuliVariables(entry, variables);
    addMultipleInputs(entry);

    // Has to come before LogReport, or what it adds would miss the logged entry.
    addReport(entry);
    LogReport(entry);
    // "[SELECTION]" belongs to one trial.
    runContext()->setSelectionWith(Value());
}

// A negative time stands for "no answer in this phase" and leaves its key out, while 0.0 counts as
// a real time. "preRTduration" and "Anticipation" are written whenever CollectRT is set.
void ProcedureEvent::addReactionTimes(Dictionary& entry) const
{
    if (!CollectRT)
        return;
    // This is the delay drawn for this trial, needed to read the next value: with a delay of 1.5
    // and an answer at 1.2, "prestimulusRT" becomes -0.3, and adding the delay gives 1.2 back.
    entry.setValue(QStringLiteral("preRTduration"), double(preRTduration));
    // An anticipation is reported relative to the end of the delay, so it is negative.
    if (prestimulusRT >= 0.0)
        entry.setValue(QStringLiteral("prestimulusRT"), prestimulusRT - double(preRTduration));
    if (stimulusRT >= 0.0)
        entry.setValue(QStringLiteral("stimulusRT"), stimulusRT);
    if (poststimulusRT >= 0.0)
        entry.setValue(QStringLiteral("poststimulusRT"), poststimulusRT);
    // An answer taken in the wait before the stimulus counts as any other; the entry says so in so
    // many words, for the trial's row and the events table, not by the sign of a time alone.
    entry.setValue(QStringLiteral("Anticipation"), prestimulusRT >= 0.0 ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// Reports the run's current values of the variables that getVarsList names, skipping those already
// in the trial's own variables so that no name is reported twice.
void ProcedureEvent::addStimuliVariables(Dictionary& entry, const std::optional<Dictionary>& variables)
{
    const QStringList names = getVarsList();
    if (names.isEmpty())
        return;
    Dictionary values;
    for (const QString& name : names)
        if (!variables || !variables->contains(name))
            values.setValue(name, runContext()->getCopyVariable(name));
    // Written even when each name was skipped, so an empty dictionary means the stimuli use
    // variables that are all under "Variables". The key is missing when they use none.
    entry.setValue(QStringLiteral("StimuliVariables"), values);
}

// Flattens the two-level "Analysis" dictionary, input name then statistic, into one level with
// keys such as "A Duration".
void ProcedureEvent::addMultipleInputs(Dictionary& entry) const
{
    // The report pointer can be null even when properties were asked for, so both are tested
    // before it is used.
    if (MultipleResponseCollectionProperties == 0 || !MultipleResponseCollectionReport)
        return;
    Dictionary inputs;
    MultipleResponseCollectionReport->dictionaryValue(QStringLiteral("Analysis"))
        .forEach([&](const QString& input, const Value& statistics) {
            const Dictionary values = statistics.toDictionary();
            for (const MultipleInputKey& key : kMultipleInputKeys)
                if (MultipleResponseCollectionProperties & key.bit)
                    inputs.setValue(QStringLiteral("%1 %2").arg(input, QLatin1String(key.statistic)),
                                    values.value(QString::fromLatin1(key.statistic)));
        });
    entry.setValue(QStringLiteral("MultipleInputs"), inputs);
}

// Writes to the application log and leaves the report entry alone. It reads the trial as well as
// the procedure's own fields, so the trial must exist and have its device bound for the lines to
// mean anything.
void ProcedureEvent::DefaultLog() const
{
    appLog(QString::asprintf("\t\tISI: %f", double(ISI)));
    appLog(QString::asprintf("\t\tFeedback: %d", int(Feedback)));
    appLog(QString::asprintf("\t\tAuditoryInd: %d", int(trial->getAuditoryInd())));
    appLog(QString::asprintf("\t\tFixationMark: %d", int(trial->getFixationMark())));
    for (const EnvelopeLine& line : kEnvelopeLines)
        if (line.type == trial->getTempModType())
            appLog(QString::asprintf(line.format, double(trial->getTempDuration()), double(trial->getTempSigma())));

    using namespace ResponseDevice;
    // Button masks are printed as decimal numbers, so bits 1 and 4 together show as 5. The
    // keyboard line prints theElements, the comma-joined text that bindKeys builds.
    switch (trial->getTheDevice()) {
    case Mouse: appLog(QString::asprintf("\t\tResponse using Mouse Buttons: %d ", trial->getTheMouseEvent())); break;
    case Keyboard: appLog(QStringLiteral("\t\tResponse using Keyboard Keys: %1").arg(theElements)); break;
    case ButtonBox: appLog(QString::asprintf("\t\tResponse using BBox Buttons: %d ", trial->getTheBBoxEvent())); break;
    case Gaming: appLog(QString::asprintf("\t\tResponse using Gaming Buttons: %d ", trial->getTheGamingEvent())); break;
    default: appLog(QString::asprintf("Device %d not yet supported in DefaultLog", trial->getTheDevice())); break;
    }

    appLog(flagLine(ResponsePostStimulus, "\t\tResponse collected during post-stimulus interval only",
                    "\t\tResponse collected during whole trial interval"));
    appLog(flagLine(ResponseEndStimulus, "\t\tResponse terminates stimulus presentation",
                    "\t\tResponse does not terminate stimulus presentation"));
    // ResponseTime has a meaning only while ResponseTimeLimited is set, so its value is not logged
    // otherwise.
    if (ResponseTimeLimited)
        appLog(QString::asprintf("\t\tPost-stimulus response interval is limited to %f seconds", double(ResponseTime)));
    else
        appLog(QStringLiteral("\t\tPost-stimulus response interval is not time-limited (ie wait until response "
                              "provided)"));
}

}  // namespace tp
