/*
 * Reads the settings that single-stimulus events share and words their errors. Construction runs
 * from PresentableEvent, which takes the window and frame duration from the run, to
 * readCommonProperties, whose readers fill the values and lower canbeprecomputed when the duration
 * has to wait for a trial. Failure is kept in two places, isInitialised and the fatal error, and
 * builtOrNone drops the event if either shows one. ErrorMsg builds its text from the table below;
 * LogError sends that text to the run and marks the event as failed.
 */
#include "runner/events/GenericStimulus.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/services/FirstErrorGuard.h"

#include <array>
#include <string_view>

namespace tp {
namespace {

constexpr float kDefaultDuration = 1.0f;

// What fills each placeholder of an error message, in order.
enum class Fill : unsigned char { Name, Info, Explanation, Code };

// One message of an error code. Entries of fills beyond count are zero, which reads as Fill::Name,
// so count has to match the number of placeholders in format.
struct ErrorRow {
    long code;
    // -1 for either; 1 only with an explanation, 0 only without one.
    int explained;
    std::string_view format;  // placeholders %1, %2, %3 take the fills in order
    std::array<Fill, 3> fills;
    int count;
};

// Code 0x203 has two rows because its text changes with an explanation; the other codes have one
// row that serves both cases.
constexpr ErrorRow kErrorMessages[] = {
    {0x201, -1, "Error in stimulus generation while processing event '%1': float representation missing",
     {Fill::Name}, 1},
    {0x202, -1, "Error in stimulus generation while processing event '%1': could not create texture", {Fill::Name},
     1},
    {0x203, 1, "Error '%1' in stimulus generation while processing event '%2': expression evaluation failed for '%3'",
     {Fill::Explanation, Fill::Name, Fill::Info}, 3},
    {0x203, 0, "Error in stimulus generation while processing event '%1': expression evaluation failed for '%2'",
     {Fill::Name, Fill::Info}, 2},
    {0x204, -1, "Undefined error in stimulus generation while processing event '%1';", {Fill::Name}, 1},
    {0x205, -1, "Memory allocation failed in stimulus generation while processing event '%1';", {Fill::Name}, 1},
    {0x301, -1, "No entry defined for %1 Multimedia", {Fill::Info}, 1},
    {0x302, -1, "Resource file '%1' for Multimedia event '%2' is missing", {Fill::Info, Fill::Name}, 2},
    {0x303, -1, "Creation of font '%1' failed for event '%2'", {Fill::Info, Fill::Name}, 2},
    {0x304, -1, "Duration of file '%1' has changed", {Fill::Info}, 1},
    {0x305, -1,
     "Error in Multimedia Image event '%1': there is some inconsistency between expected size and actual size for "
     "file '%2'",
     {Fill::Name, Fill::Info}, 2},
    {0x306, -1, "Rendering of text with font '%1' failed in Multimedia event '%2'", {Fill::Info, Fill::Name}, 2},
};

// Used for a code without a row. Its %1 takes the code in decimal, so 0x400 would read 1024.
constexpr ErrorRow kUnknownError{
    0, -1, "Unknow Error %1 in event '%2':  '%3'", {Fill::Code, Fill::Name, Fill::Info}, 3};

const ErrorRow& errorRow(long code, bool explained)
{
    // explained compares as 0 or 1, so 0x203 without an explanation passes over the row marked 1
    // and takes the one marked 0.
    for (const ErrorRow& row : kErrorMessages)
        if (row.code == code && (row.explained < 0 || row.explained == int(explained)))
            return row;
    return kUnknownError;
}

QString orNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

}  // namespace

GenericStimulus::GenericStimulus(long eventType, EventCreation& creation) : PresentableEvent(eventType, creation)
{
    // The base constructor gets the record first and the properties are read from it afterwards,
    // so the base constructors must leave creation.properties in place.
    readCommonProperties(creation.properties);
}

void GenericStimulus::readCommonProperties(const Dictionary& properties)
{
    readTextureParameters(properties);
    readStimulusDuration(properties);
    readOnset(properties);
    DynDuration = properties.floatValue(QStringLiteral("DynDuration"), 0.0f);
    // The termination device is looked up through theWindow, which the base constructor has set by
    // now; a named device that isn't found leaves the event uninitialised.
    isInitialised = readControlSettings(properties);
}

GenericStimulus::~GenericStimulus()
{
    appLog(QStringLiteral("dealloc GenericStimulus '%1'").arg(getEventName()));
}

void GenericStimulus::readTextureParameters(const Dictionary& properties)
{
    // None of these fixes the presentation, so none lowers canbeprecomputed.
    if (properties.contains(QStringLiteral("TextureOrientation")))
        storeValue(this, QStringLiteral("TextureOrientation"), properties, &tagOrientation, &Orientation, nullptr);
    if (properties.contains(QStringLiteral("TextureScaling")))
        storeValue(this, QStringLiteral("TextureScaling"), properties, &tagScaling, &Scaling, nullptr);
    if (properties.contains(QStringLiteral("Alpha")))
        storeValue(this, QStringLiteral("Alpha"), properties, &tagAlpha, &Alpha, nullptr);
}

void GenericStimulus::readStimulusDuration(const Dictionary& properties)
{
    switch (readDuration(properties)) {
    case DurationKind::Missing:
        StimDuration = kDefaultDuration;
        warnNoDuration(kDefaultDuration);
        break;
    case DurationKind::PerTrial:
        // A placeholder until the first trial evaluates it.
        StimDuration = kDefaultDuration;
        // A record made ahead of the trial would carry the placeholder instead of the trial's own
        // duration.
        canbeprecomputed = false;
        break;
    case DurationKind::Fixed:
    // readDuration has already set StimDuration: the evaluated value for Fixed, 1 second for
    // TimeVarying.
    case DurationKind::TimeVarying:
        break;
    }
}

void GenericStimulus::readOnset(const Dictionary& properties)
{
    const QString key = QStringLiteral("Onset");
    // These values stand for no onset and remain when the checks below return early.
    StimOnset = 0.0f;
    OnsetType = 0;
    SoaIsiEvent.clear();
    // An onset counts only inside a timeline, which places its events by it.
    if (!checkTimelineParent(getEventNode()) || !properties.contains(key)
        || !properties.contains(QStringLiteral("OnsetMode")))
        return;
    storeValue(this, key, properties, &tagOnset, &StimOnset, &canbeprecomputed);
    // A time-varying format can be seen here only after storeValue has filed it under its key. It
    // is taken out again together with its tag, and the return leaves OnsetType at 0.
    if (timevaryingparameters.contains(key)) {
        timevaryingparameters.remove(key);
        StimOnset = 0.0f;
        tagOnset.reset();
        logRunWarning(QStringLiteral("Onset for event '%1' cannot be a time-varying parameter, has been set to 0.!")
                          .arg(getEventName()));
        return;
    }
    const Value soaEvent = properties.value(QStringLiteral("SOAEvent"));
    if (!soaEvent.isNull())
        SoaIsiEvent = soaEvent.toString();
    // OnsetMode 1 gives type 2 and any other number gives type 1, so 0 stays reserved for no
    // onset.
    OnsetType = properties.intValue(QStringLiteral("OnsetMode")) == 1 ? 2 : 1;
}

QString GenericStimulus::ErrorMsg(long code, const Value& info, const QString& explanation) const
{
    // The choice rests on null, not on emptiness: an empty but non-null explanation still picks
    // the row with an explanation.
    const ErrorRow& row = errorRow(code, !explanation.isNull());
    QString message = QString::fromUtf8(row.format.data(), qsizetype(row.format.size()));
    // arg() fills the lowest-numbered placeholder left, so the fills must follow placeholder
    // order: for 0x302 the info goes into %1, then the event name into %2.
    for (int i = 0; i < row.count; ++i) {
        switch (row.fills[std::size_t(i)]) {
        case Fill::Name: message = message.arg(getEventName()); break;
        case Fill::Info: message = message.arg(info.isNull() ? QStringLiteral("(null)") : info.toString()); break;
        case Fill::Explanation: message = message.arg(orNull(explanation)); break;
        case Fill::Code: message = message.arg(code); break;
        }
    }
    return message;
}

void GenericStimulus::LogError(long code, const Value& info, const QString& explanation)
{
    // A non-zero code is what makes builtOrNone drop an event that reported an error while it was
    // built.
    setFatalError(code);
    logRunError(ErrorMsg(code, info, explanation));
    markNodeInvalid(*this);
}

}  // namespace tp
