#pragma once
// The records that describe one presentation to the frame loop: timing, drawable events, fixation
// marks, response settings, and each event's control settings. They are plain values: the frame loop
// receives its copies by value. Ownership of everything a record points at is written beside it.

#include "model/values/PropertyList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace tp {

class InputOutput;    // a response device
class KeyboardEvent;  // a set of accepted keys

// A colour as OpenGL takes it: red, green, blue, alpha, 0 to 1.
using GLColor = std::array<float, 4>;

// Event type codes: of every run-time event (its getEventType), and of the drawable records of the
// stimuli among them (GenericEvent::eventype, where 0 marks an empty slot).
namespace EventType {
constexpr std::int32_t None = 0;
// Single stimuli.
constexpr std::int32_t Text = 1;
constexpr std::int32_t Image = 6;
constexpr std::int32_t Movie = 7;
constexpr std::int32_t Sound = 8;
constexpr std::int32_t Plate = 10;
constexpr std::int32_t ContrastStimulus = 0x400;
constexpr std::int32_t Shape = 0x401;
// Procedures.
constexpr std::int32_t NAFC = 0x200;
constexpr std::int32_t YesNo = 0x201;
constexpr std::int32_t Adjust = 0x202;
constexpr std::int32_t Disc = 0x203;
// Methods.
constexpr std::int32_t Staircase = 0x300;
constexpr std::int32_t ConstantStimuli = 0x301;
constexpr std::int32_t TrialDesign = 0x302;
constexpr std::int32_t Bayesian = 0x303;
// Composed stimuli.
constexpr std::int32_t StaticComposition = 0x500;
constexpr std::int32_t DynamicComposition = 0x501;
constexpr std::int32_t TimelineComposition = 0x502;
constexpr std::int32_t ConditionalComposition = 0x503;
constexpr std::int32_t AssociationComposition = 0x504;
// Multi-element stimuli.
constexpr std::int32_t RandomDotSet = 0x900;
constexpr std::int32_t MultiElementField = 0x901;
constexpr std::int32_t SampledShapeField = 0x902;
}  // namespace EventType

// GenericEvent::timing: whether the payload is fixed or varies frame by frame.
namespace PayloadTiming {
constexpr std::int32_t Fixed = 0xFF01;
constexpr std::int32_t TimeVarying = 0xFF02;
}  // namespace PayloadTiming

// Kinds of response device (WaitGenericInputEvent::theDevice and the trials' device kind).
namespace ResponseDevice {
constexpr int Mouse = 1;
constexpr int Keyboard = 2;  // keyboard or keypad
constexpr int ButtonBox = 3;
constexpr int Gaming = 4;    // game pad or joystick
}  // namespace ResponseDevice

// How the frame loop and the response waits read the subject's answer. Owns nothing.
struct WaitGenericInputEvent {
    InputOutput* inputHID = nullptr;   // device polled for the response (owned by the window)
    int ioIndex = -1;                  // its index in the window's device list
    InputOutput* escapeHID = nullptr;  // keyboard watched for Escape (owned by the run)
    int theDevice = 0;                 // 1 mouse, 2 keyboard or keypad, 3 button box, 4 game pad
    // The accepted buttons (mouse, box, game pad) or keys (keyboard), by theDevice.
    struct {
        std::int32_t whichButton = 0;
        std::shared_ptr<const KeyboardEvent> whichKeys;
    } Event;
    std::int32_t terminate = 0;   // 0 duration, 1 subject input, 2 whichever comes first
    std::int32_t collection = 0;  // 0 none, 1 polled, 2 flushed at the end
    bool waitRelease = false;
    std::int32_t multiple = 0;    // 0 = one response
    double duration = 0.0;        // input timing window, seconds
    bool RT = false;              // a response time is asked for
    double timelimited = -1.0;    // seconds allowed after the stimulus; -1 = no limit
    double trialalarmperiod = 0.0;
    double isi = 0.0;             // inter-stimulus interval, seconds
};

// What a GenericEvent carries for its drawing: one record whose layout the event's type and timing
// name. The kinds, how they are made and read, and how a new kind is added are in
// presentation/payloads/EventPayloads.h. A payload is reference-counted: copies of a GenericEvent
// share it, and the last holder frees it with everything it owns.
class EventPayload : public std::enable_shared_from_this<EventPayload> {
public:
    virtual ~EventPayload() = default;
    // The payload a duplicated record carries (duplicateGenEvent): a copy of its own, or this one.
    virtual std::shared_ptr<EventPayload> duplicate() const = 0;
    // The tag of the kind of record the payload holds, one per kind; a reader checks it before it
    // takes the record.
    virtual const void* kindTag() const = 0;
};

// One drawable event of a trial.
struct GenericEvent {
    std::int32_t eventype = EventType::None;
    std::int32_t timing = 0;
    std::int32_t stereo = 0;  // eye mask: 1 left, 2 right, 3 both
    bool fixation = false;    // last frame drawn again while clearing
    bool removestandardfixation = false;
    bool mousedriven = false;
    std::shared_ptr<EventPayload> descriptor;  // null: no payload
    float duration = 0.0f;  // seconds
    float onset = 0.0f;     // seconds after the start of the presentation
    std::uint32_t firstframe = 0;
    std::uint32_t lastframe = 0;  // inclusive
    std::uint32_t nbframes = 0;
    std::int32_t status = 0;      // 1: its contrast or time-varying payload has taken its textures (ownTextures)
    bool enabled = false;
    bool loopwhilewaiting = false;
    std::optional<Dictionary> triggerinfo;  // evaluated trigger settings sent at onset
    // The same settings with their TTL commands alone, sent when a pulse ends; made before the
    // frames (PrepareTriggers).
    std::optional<Dictionary> pulseEndTrigger;
    WaitGenericInputEvent inputevent;
    Dictionary report;                      // the event's report entry (shared with the event)
};

struct TimingInfo {
    double frameDuration = 0.0;  // seconds per frame
    double tempDuration = 0.0;   // plateau of the temporal envelope, seconds
    std::int32_t tempModType = 0;
    double tempSigma = 0.0;      // envelope ramp, seconds
    bool realTimePriority = false;
    float relativeIOTiming = 0.0f;        // input polling window, fraction of a frame
    float precisionFrameDuration = 0.0f;  // late-frame threshold, factor of a frame
};

// One fixation mark.
struct FixationMark {
    char fixmark = ' ';                      // blank: no mark
    const float* fixmarkcolor = nullptr;     // RGBA, points into the window's colours; null: no mark
    std::uint32_t textureName = 0;           // rendered character (owned by the window), 0 = none
    float w = 0.0f;                          // texture size in pixels
    float h = 0.0f;
};

struct FixationInfo {
    FixationMark fixationMark;
    FixationMark secondFixationMark;
    FixationMark postFixationMark;
    float fixationXPos = 0.0f;  // pixels
    float fixationYPos = 0.0f;
    float fixationDuration = 0.0f;  // seconds after which the mark may change
    float fixationProbability = 0.0f;
};

// The trial's list of drawable events (owned by the trial).
struct GenericEventInfo {
    GenericEvent* genericEvents = nullptr;
    std::uint32_t nbGenericEvents = 0;
};

// An event's rendering, termination and trigger settings, read once from its properties. The
// defaults are those of an event whose properties say nothing.
struct ControlSettingsInfo {
    std::uint32_t TextMode = 0x1E01;  // GL_REPLACE
    float Alpha = 1.0f;
    float Orientation = 0.0f;
    float Scaling = 1.0f;
    std::uint32_t SrcMode = 1;        // GL_ONE
    std::uint32_t DstMode = 0;        // GL_ZERO
    bool RemoveStandardFixation = false;
    bool KeepAsFixation = false;
    bool ClearScreen = false;
    std::optional<GLColor> ClearColor;  // set with ClearScreen
    int ioIndex = -1;
    int theDevice = 0;
    int theMouseEvent = 0;           // 1 left, 2 right, 4 middle, 31 any
    std::shared_ptr<const KeyboardEvent> keysEvent;  // shared with the trials that use it
    int theBBoxEvent = 0;
    int theGamingEvent = 0;
    int terminate = 0;
    bool loopwhilewaiting = false;
    bool waitRelease = false;
    std::int32_t collection = 0;
    QString theElements;             // key string of keysEvent
    std::optional<Dictionary> TriggerInfo;
};

// The frame loop's result.
struct TimingResult {
    double onset = -1.0;        // seconds since the start time; -1 = missing
    double offset = -1.0;
    double RT = -1.0;           // >= 0, or -1 none, -2 not asked or aborted, -3 failed
    double inputorigin = -1.0;  // origin of the response clock
    double duration = 0.0;      // offset - onset
    int nbframes = 0;           // frames shown, the clearing frame included
    int nblateframes = 0;       // late frame intervals, out of nbtimedframes
    int nbtimedframes = 0;      // frame intervals timed (the run's frame statistics count the same)
    int error = 0;
};

// OpenGL blending factor named by a property text; GL_ZERO for an unknown name.
std::uint32_t BlendingMode(const QString& name);
// OpenGL texture environment mode named by a property text; GL_REPLACE for an unknown or missing name.
std::uint32_t TextureMode(const QString& name);

}  // namespace tp
