#pragma once
// The state of one trial, or of one stand-alone presentation, that the events of the trial and the
// frame loop share: the response device that ends and answers a presentation, the temporal envelope
// and frame duration, the running onset at which the next started stimulus begins, the reference
// point added to the positions of the trial's stimuli, the block-design condition and stimulus level
// of the trial, and the bounded list of drawable records that the events append and the frame loop
// draws.
//
// The run's default trial serves every event run outside a procedure; each procedure owns one trial
// for its own presentations. Events receive the trial as an argument and do not keep it. Every list
// has a capacity set by its reset and never grows, so adding a record never reallocates. The trial
// also carries texture-sequence, texture-stimulus and dot-set lists and a combined image that the
// procedures size, read and empty; nothing adds entries to them, so their counts stay 0.
//
// Only the run's thread uses a trial.

#include "model/parameters/PresentationRecords.h"
#include "model/services/TrialContext.h"
#include "model/values/PropertyList.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/loop/SingleFrameLoops.h"
#include "presentation/payloads/ElementSets.h"
#include "presentation/payloads/EventPayloads.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tp {

class EventContext;
class GLWindow;
class Image;
class InputOutput;
class KeyboardEvent;

class stimulusTrial : public TrialContext {
public:
    stimulusTrial();
    ~stimulusTrial() override;
    stimulusTrial(const stimulusTrial&) = delete;
    stimulusTrial& operator=(const stimulusTrial&) = delete;

    // The run's stimulus window, whose device list turns the trial's device index into a device.
    void setWindow(GLWindow* stimulusWindow) { window = stimulusWindow; }
    GLWindow* getWindow() const { return window; }
    // When set, procedures play the run's "auditory" sound with their intervals.
    void setAuditoryInd(bool on) { AuditoryInd = on; }
    bool getAuditoryInd() const { return AuditoryInd; }
    // Whether procedures show the window's fixation marks during the trial's presentations.
    void setFixationMark(bool on) { showFixationMark = on; }
    bool getFixationMark() const { return showFixationMark; }
    // Temporal envelope (duration and sigma in seconds, TimingInfo's envelope type).
    void setTempDuration(float seconds) { TempDuration = seconds; }
    float getTempDuration() const { return TempDuration; }
    void setTempSigma(float sigma) { TempSigma = sigma; }
    float getTempSigma() const { return TempSigma; }
    void setTempModType(long type) { TempModType = type; }
    long getTempModType() const { return TempModType; }
    void setFrameDuration(float seconds) { FrameDuration = seconds; }
    float getFrameDuration() const { return FrameDuration; }
    // The procedure that controls the trial (not owned); its trial refuses stimuli's response
    // settings. None for the default trial.
    void setProcedureControl(EventContext* procedure) { ProcedureControl = procedure; }

    // Response device: index in the window's device list, kind (ResponseDevice) and accepted input.
    void setIoIndex(int index) { ioIndex = index; }
    int getIoIndex() const { return ioIndex; }
    void setTheDevice(int kind) { theDevice = kind; }
    int getTheDevice() const { return theDevice; }
    void setTheMouseEvent(int buttons) { theMouseEvent = buttons; }
    int getTheMouseEvent() const { return theMouseEvent; }
    void setKeysEvent(std::shared_ptr<const KeyboardEvent> keys) { keysEvent = std::move(keys); }
    std::shared_ptr<const KeyboardEvent> getKeysEvent() const { return keysEvent; }
    void setTheBBoxEvent(int buttons) { theBBoxEvent = buttons; }
    int getTheBBoxEvent() const { return theBBoxEvent; }
    void setTheGamingEvent(int buttons) { theGamingEvent = buttons; }
    int getTheGamingEvent() const { return theGamingEvent; }

    // The stimulus level: the key of the run variable that carries it, its pedestal, and whether the
    // current interval is the target (2) or shows the pedestal alone (1).
    void setPedestalName(const QString& key) { pedestalName = key; }
    QString getPedestalName() const override { return pedestalName; }
    void setPedestal(float value) { pedestal = value; }
    float getPedestal() const override { return pedestal; }
    void setIsTarget(long tag) { istarget = tag; }
    long getIsTarget() const override { return istarget; }
    // The trial's condition in a block design; none outside one.
    void setCondition(std::optional<Dictionary> variables) { condition = std::move(variables); }
    const std::optional<Dictionary>& getCondition() const { return condition; }
    // Degrees added to the positions of the trial's stimuli (the events convert them to pixels).
    void setRefPoint(QPointF point) { refpoint = point; }
    QPointF getRefPoint() const { return refpoint; }
    // Seconds from the start of the presentation at which the next started stimulus begins.
    void setOnset(float seconds) { onset = seconds; }
    float getOnset() const { return onset; }
    // Termination and response-collection modes of the presentation (control-settings codes).
    void setTerminate(long mode) { terminate = mode; }
    long getTerminate() const { return terminate; }
    void setResponsecollection(long mode) { collection = mode; }
    long getResponsecollection() const { return collection; }
    void setWaitRelease(bool on) { waitRelease = on; }
    bool getWaitRelease() const { return waitRelease; }
    // Whether the stimuli of an interval are combined into one image instead of drawn one by one.
    void setIsImageCombined(bool on) { isImageCombined = on; }
    bool getIsImageCombined() const { return isImageCombined; }
    // The combined image: one contrast value per pixel, row by row; null when there is none.
    const float* getCombinedImage() const { return combinedImage.empty() ? nullptr : combinedImage.data(); }
    int getCombinedImageWidth() const { return width; }
    int getCombinedImageHeight() const { return height; }
    // The texture made from the combined image; the trial deletes it when released.
    void setTextureName(std::uint32_t texture) { textureName = texture; }
    std::uint32_t getTextureName() const { return textureName; }
    void setMixingMode(long mode) { mixingMode = mode; }
    // Off: records added to the event list keep no trigger information.
    void setAllowTrigger(bool on) { allowTrigger = on; }
    // On: events re-read their variables before they compute a stimulus.
    void setUpdateVarList(bool on) { UpdateVarList = on; }
    bool getUpdateVarList() const { return UpdateVarList; }

    // The event list. A reset releases the payload of every stored record and sets the capacity
    // (0 leaves no array).
    void ResetGenEventsList(unsigned capacity);
    // Stores a copy of the record (sharing or copying its payload as duplicateGenEvent does), enabled;
    // the index of the copy, or -1 when the list is full.
    int AddGenEventsList(GenericEvent record);
    unsigned getGenEventsListNumber() const { return indexGenEvents; }
    // The first stored record, the array the frame loop draws; null without an array.
    GenericEvent* getGenEventsList() { return GenEventsList.empty() ? nullptr : GenEventsList.data(); }
    // Record i, or null when i is outside 0 .. count - 1.
    GenericEvent* getGenEventAtIndex(int index);

    // The other lists: each reset empties the list (deleting its textures when asked to) and sets
    // its capacity. The sequence list holds the sequences the sequence loop presents; it does not
    // own them, only their arrays, which its reset empties.
    // Each Add appends to its list when the list has room: 1, else 0.
    void ResetSequenceList(unsigned capacity, bool DeleteTextures);
    int AddSequence(TextureSequence* sequence);
    unsigned getSequenceNumber() const { return indexSequences; }
    TextureSequence** getSequences() { return SequenceList.data(); }
    // Sequence i, or null when i is outside 0 .. count - 1.
    TextureSequence* getSequenceAtIndex(int index) const;
    void ResetTextureStimulusList(unsigned capacity, bool DeleteTextures);
    int AddTextureStimulus(const TextureStimulus& stimulus);
    unsigned getTextureStimulusNumber() const { return indexTextures; }
    TextureStimulus* getTextureList() { return TextureList.data(); }
    void ResetDotSetList(unsigned capacity);
    int AddDotSetList(const RDKDotsSet& set);
    unsigned getDotSetListNumber() const { return indexDotSets; }
    RDKDotsSet* getDotSetLists() { return DotsSetsList.empty() ? nullptr : DotsSetsList.data(); }
    // Forgets the composed image.
    void ResetImage();
    // Frees the combined image (the mixing mask stays).
    void freeCombinedImage();

    // The response record of a presentation whose event has response settings of its own. The
    // default trial takes the settings; a procedure's trial keeps its own, with a run-log warning.
    WaitGenericInputEvent setControlSettingsInfo(const ControlSettingsInfo& settings);
    // Waits for the trial's response device (with its release) or Escape on the escape device: the
    // response time in seconds from the start time plus since (a button box gives its own), -2.0 on
    // Escape, -1.0 for a device kind the waits do not know.
    double WaitResponseWithEscape(InputOutput* escape, double since);

    // What the presentation records are filled from (setPresentationInfo).
    TrialPresentationSettings getPresentationSettings() const;

private:
    GLWindow* window = nullptr;
    bool AuditoryInd = false;
    bool showFixationMark = false;
    float TempDuration = 0.0f;
    float TempSigma = 0.0f;
    long TempModType = 0;
    float FrameDuration = 0.0f;
    EventContext* ProcedureControl = nullptr;
    int ioIndex = 0;
    int theDevice = 0;
    int theMouseEvent = 0;
    std::shared_ptr<const KeyboardEvent> keysEvent;
    int theBBoxEvent = 0;
    int theGamingEvent = 0;
    QString pedestalName;
    float pedestal = 0.0f;
    std::optional<Dictionary> condition;
    QPointF refpoint{0.0, 0.0};
    float onset = 0.0f;
    long istarget = 0;
    long terminate = 0;
    long collection = 0;
    bool waitRelease = false;
    bool isImageCombined = false;
    std::vector<float> combinedImage;
    std::vector<float> mixingMask;
    long mixingMode = 0;
    int width = 0;
    int height = 0;
    std::uint32_t textureName = 0;
    std::shared_ptr<Image> ComposedImage;
    bool IsImageReady = false;
    // Each list's array holds as many slots as its capacity.
    std::vector<TextureSequence*> SequenceList;
    unsigned indexSequences = 0;
    std::vector<TextureStimulus> TextureList;
    unsigned indexTextures = 0;
    std::vector<RDKDotsSet> DotsSetsList;
    unsigned indexDotSets = 0;
    std::vector<GenericEvent> GenEventsList;
    unsigned indexGenEvents = 0;
    bool allowTrigger = true;
    bool UpdateVarList = true;
};

}  // namespace tp
