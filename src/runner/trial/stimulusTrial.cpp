/*
 * Manages a trial's bounded lists and its response settings. Each list is an array of ready-made
 * slots with a count of those in use: a reset makes the slots and sets the count to 0, and an add
 * fills the next slot, so a list accepts nothing until it has been reset with a capacity above 0.
 * Event records own payloads that must be released one by one, which the list's reset does, also
 * for the destructor. The stored response settings are read back by WaitResponseWithEscape and
 * getPresentationSettings. The epoxy header stands first because it must precede any system GL
 * header.
 */
#include <epoxy/gl.h>

#include "runner/trial/stimulusTrial.h"

#include "model/files/Log.h"
#include "model/services/EventContext.h"
#include "model/services/RunServices.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/ResponseWaits.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/window/GLWindow.h"

#include <algorithm>

namespace tp {

namespace {

// Zero stands for no texture, so a trial that never had one makes no GL call here and needs no
// current context.
void deleteTexture(std::uint32_t name)
{
    if (name != 0)
        glDeleteTextures(1, &name);
}

// Takes each value from Mouse to Gaming as known; a device kind added outside that range is
// refused by WaitResponseWithEscape until these bounds change.
bool isKnownDevice(int kind)
{
    return kind >= ResponseDevice::Mouse && kind <= ResponseDevice::Gaming;
}

// Stores the value in the next slot of a list whose array holds as many slots as its capacity.
template <typename T> int appendWithin(std::vector<T>& list, unsigned& count, const T& value)
{
    // The vector's size is the capacity and count the slots in use: with 3 slots and a count of 3
    // the value is refused, so the array never moves while it is being filled.
    if (count >= list.size())
        return 0;
    list[count++] = value;
    return 1;
}

}  // namespace

stimulusTrial::stimulusTrial() = default;

stimulusTrial::~stimulusTrial()
{
    // Only the texture of the combined image is deleted here; textures named in the sequence and
    // texture-stimulus lists go only through a reset of those lists with DeleteTextures on.
    ResetDotSetList(0);
    ResetGenEventsList(0);
    deleteTexture(textureName);
}

void stimulusTrial::ResetGenEventsList(unsigned capacity)
{
    for (unsigned i = 0; i < indexGenEvents; ++i) {
        if (GenEventsList[i].eventype == EventType::None) {
            appLog(QStringLiteral("Event #%1 was not defined, so cannot be released...").arg(i));
            continue;
        }
        freeGenEvent(GenEventsList[i]);
    }
    // The payloads are released before this line because the records that lead to them are dropped
    // here. Pointers handed out earlier by getGenEventsList or getGenEventAtIndex are no longer
    // valid afterwards.
    GenEventsList = std::vector<GenericEvent>(capacity);
    indexGenEvents = 0;
}

int stimulusTrial::AddGenEventsList(GenericEvent record)
{
    if (indexGenEvents >= GenEventsList.size())
        return -1;
    // The record came by value, so dropping its trigger information leaves the caller's record as
    // it was.
    if (!allowTrigger)
        record.triggerinfo.reset();
    GenericEvent& stored = GenEventsList[indexGenEvents];
    stored = duplicateGenEvent(record);
    stored.enabled = true;
    // The index is taken before the count goes up: with a capacity of 2, three calls return 0, 1
    // and -1.
    return int(indexGenEvents++);
}

GenericEvent* stimulusTrial::getGenEventAtIndex(int index)
{
    if (index < 0 || unsigned(index) >= indexGenEvents)
        return nullptr;
    return &GenEventsList[unsigned(index)];
}

void stimulusTrial::ResetSequenceList(unsigned capacity, bool DeleteTextures)
{
    for (unsigned i = 0; i < indexSequences; ++i) {
        TextureSequence* sequence = SequenceList[i];
        if (!sequence)
            continue;
        // The smaller of the two counts is used, so that GL does not read past the array when
        // nbTextures is larger than the number of names held.
        if (DeleteTextures && !sequence->textureNames.empty())
            glDeleteTextures(GLsizei(std::min<std::size_t>(sequence->nbTextures, sequence->textureNames.size())),
                             sequence->textureNames.data());
        // The arrays are emptied even when the textures are kept, so a caller that passes
        // DeleteTextures off must hold the names elsewhere to delete them later.
        sequence->textureNames = {};
        sequence->textureSizes = {};
        sequence->x = {};
        sequence->y = {};
        sequence->frameIndex = {};
    }
    SequenceList.assign(capacity, nullptr);
    indexSequences = 0;
}

int stimulusTrial::AddSequence(TextureSequence* sequence)
{
    return appendWithin(SequenceList, indexSequences, sequence);
}

TextureSequence* stimulusTrial::getSequenceAtIndex(int index) const
{
    return index >= 0 && unsigned(index) < indexSequences ? SequenceList[unsigned(index)] : nullptr;
}

int stimulusTrial::AddTextureStimulus(const TextureStimulus& stimulus)
{
    return appendWithin(TextureList, indexTextures, stimulus);
}

int stimulusTrial::AddDotSetList(const RDKDotsSet& set)
{
    return appendWithin(DotsSetsList, indexDotSets, set);
}

void stimulusTrial::ResetTextureStimulusList(unsigned capacity, bool DeleteTextures)
{
    if (DeleteTextures) {
        // This runs before the list is replaced, since the slots hold the names to delete; slots
        // beyond the count were never filled and are left out.
        for (unsigned i = 0; i < indexTextures; ++i) {
            deleteTexture(TextureList[i].textureName);
            deleteTexture(TextureList[i].textureNameNeg);
        }
    }
    TextureList = std::vector<TextureStimulus>(capacity);
    indexTextures = 0;
}

void stimulusTrial::ResetDotSetList(unsigned capacity)
{
    DotsSetsList = std::vector<RDKDotsSet>(capacity);
    indexDotSets = 0;
}

void stimulusTrial::ResetImage()
{
    // Gives up the trial's share only; the image lives on while another owner holds it.
    ComposedImage.reset();
    IsImageReady = false;
}

void stimulusTrial::freeCombinedImage()
{
    combinedImage = {};
    // The size goes to 0 together with the pixels, so the getters never report a size for an image
    // that is gone.
    width = 0;
    height = 0;
}

// Fills the response record from the settings in either case; whether the trial also takes them
// over depends on ProcedureControl.
WaitGenericInputEvent stimulusTrial::setControlSettingsInfo(const ControlSettingsInfo& settings)
{
    WaitGenericInputEvent input;
    input.theDevice = settings.theDevice;
    // Mouse, button box and gaming device share the whichButton field, each with its own mask from
    // the settings, while the keyboard uses whichKeys.
    switch (settings.theDevice) {
    case ResponseDevice::Mouse: input.Event.whichButton = settings.theMouseEvent; break;
    case ResponseDevice::Keyboard: input.Event.whichKeys = settings.keysEvent; break;
    case ResponseDevice::ButtonBox: input.Event.whichButton = settings.theBBoxEvent; break;
    case ResponseDevice::Gaming: input.Event.whichButton = settings.theGamingEvent; break;
    default:
        appLog(QStringLiteral("Device %1 not supported yet in setTrialInfo").arg(settings.theDevice));
        break;
    }
    input.terminate = settings.terminate;
    input.collection = settings.collection;
    input.waitRelease = settings.waitRelease;
    input.ioIndex = ioIndex;

    // A controlled trial returns here before any member is assigned, so the record carries the
    // stimulus's settings while the procedure's stay in force.
    if (ProcedureControl) {
        const QString warning = QStringLiteral("Warning: Attempt to change the procedure control using stimulus "
                                               "offset settings has been skipped!");
        // The warning belongs in the run's log, but a procedure may have no run context, and then
        // it goes to the application log.
        if (RunServices* run = ProcedureControl->runContext())
            run->LogWarning(warning);
        else
            appLog(warning);
        return input;
    }
    ioIndex = settings.ioIndex;
    theDevice = settings.theDevice;
    theMouseEvent = settings.theMouseEvent;
    theGamingEvent = settings.theGamingEvent;
    keysEvent = settings.keysEvent;
    theBBoxEvent = settings.theBBoxEvent;
    terminate = settings.terminate;
    waitRelease = settings.waitRelease;
    collection = settings.collection;
    return input;
}

double stimulusTrial::WaitResponseWithEscape(InputOutput* escape, double since)
{
    if (!isKnownDevice(theDevice)) {
        appLog(QStringLiteral("Error in WaitResponseWithEscapeSinceStart: device tag %1 not recognized!")
                   .arg(theDevice));
        return kNoResponse;
    }
    GetSecsSinceStartTime();  // makes sure a start time exists to count from
    // Moving the reference shifts the zero of the response time: with since = 1.5, a key pressed
    // 2.0 s after the start time gives 0.5.
    const MonotonicTime reference = *GetStartTime() + secondsToDuration(since);
    WaitGenericInputEvent input;
    input.theDevice = theDevice;
    // The device is looked up at each wait, so a changed window or ioIndex takes effect at the
    // next call; without a window it is null.
    input.inputHID = window ? window->GetIOAtIndex(unsigned(ioIndex)) : nullptr;
    input.escapeHID = escape;
    // Game pads and joysticks answer through the mouse's button wait, with their own mask.
    input.Event.whichButton = theDevice == ResponseDevice::Mouse       ? theMouseEvent
                              : theDevice == ResponseDevice::ButtonBox ? theBBoxEvent
                                                                       : theGamingEvent;
    input.Event.whichKeys = keysEvent;
    return WaitUntilEventSince(input, reference, kTerminateOnRelease);
}

// Takes a snapshot: numbers set on the trial after this call do not reach a record returned
// earlier. The long modes are narrowed to 32 bits, so their values must fit that range.
TrialPresentationSettings stimulusTrial::getPresentationSettings() const
{
    TrialPresentationSettings settings;
    settings.TempDuration = TempDuration;
    settings.TempModType = std::int32_t(TempModType);
    settings.TempSigma = TempSigma;
    settings.FrameDuration = FrameDuration;
    settings.window = window;
    settings.ioIndex = ioIndex;
    settings.theDevice = theDevice;
    settings.theMouseEvent = theMouseEvent;
    settings.keysEvent = keysEvent;
    settings.theBBoxEvent = theBBoxEvent;
    settings.theGamingEvent = theGamingEvent;
    settings.terminate = std::int32_t(terminate);
    settings.waitRelease = waitRelease;
    settings.collection = std::int32_t(collection);
    return settings;
}

}  // namespace tp
