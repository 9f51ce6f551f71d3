#pragma once
// The base of the list events of the "Multimedia" category: texts, images, movies and sounds. Each
// holds a list of entries and presents one entry per presentation, all entries at once, or a rapid
// serial visual presentation (RSVP) of several entries; the presentation mode says which entry comes
// next. This class keeps what the four share: the entry count and the selection state, the RSVP
// settings, the run's background colour, each entry's position (stereo mode, coordinate system,
// per-trial pixels and, for positions, disparities and opacities that vary within a presentation,
// samples frame by frame), and the timing of a stand-alone presentation.
//
// A multimedia event is presented on its own when the trial loop reaches it (Run), or as part of a
// composed stimulus or a procedure, which starts it (Start), presents the trial's records itself and
// closes its report entry (End). The subclasses build the drawable record (ComputeStimulus).
//
// The selection state lives for the whole run: sequential and shuffled orders go on where the last
// presentation stopped, across trials and across the places the event is presented from.

#include "model/values/PropertyList.h"
#include "runner/events/GenericStimulus.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace tp {

class stimulusTrial;

// Presentation modes (the "PresentationMode" property).
namespace PresentationMode {
constexpr long Random = 1;
constexpr long Sequential = 2;
constexpr long RandomWithoutRepeat = 3;
constexpr long AllSimultaneous = 4;
constexpr long RandomReshuffle = 5;
constexpr long ReverseSequential = 6;
}  // namespace PresentationMode

// The samples of one entry's quantities over the frames of a presentation: positions and disparity
// in pixels, opacity in percent. An empty array means the quantity keeps its per-trial value.
struct MultimediaSamples {
    std::uint32_t nbframes = 0;
    std::vector<float> x, y, d, alpha;
};

class MultimediaEvent : public GenericStimulus {
public:
    // Logs "dealloc MultimediaEvent '<name>'".
    ~MultimediaEvent() override;

    // The event's duration; an RSVP presentation lasts one duration per image.
    float getStimDuration() const override;
    // The run's background colour (red, green, blue, alpha) as it was when the event was built.
    void getBackColor(float* rgba) const;
    // The records the event adds to a presentation's payload.
    int getNbEvents(stimulusTrial* trial) override;
    // Sets and answers the record count for a list of the given size: the RSVP image count, the
    // whole list when all entries are shown at once, else 1.
    unsigned setNbEvents(int entryCount);
    // A new selection order for the entries: in list order, reversed, or shuffled (modes 3 and 5).
    void resetSelectionHistory(int entryCount);
    // Reads each entry's position (list entries are dictionaries) and makes its first samples.
    void initPosition(const Array& entries);
    // Evaluates the event's parameters for one presentation (trial may be null).
    void UpdateParameters(stimulusTrial* trial);
    // Fills a report entry with the timing of the last stand-alone presentation, adds and logs it.
    void logEventReport(Dictionary& entry);

    // Subclasses build the record; this base only logs that it was asked.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Computes the record, gives it the frames from the trial's running onset to the onset plus the
    // duration, and appends it to the trial (the onset then moves on by the duration). Answers the
    // pending report entry, with "StartTime" and "Prefly".
    std::optional<Dictionary> Start(stimulusTrial* trial) override;
    // Presents the event on its own with the trial (the run's default trial) and adds its report.
    void Run(stimulusTrial* trial) override;

    long getPresentationMode() const { return presentationMode; }
    bool isRSVP() const { return rsvpMode; }
    int getNbEntries() const { return nbentries; }
    // The entry's place for the current trial (pixels), its stereo mode and its samples.
    float getXPosition(int entry) const { return XPosAr[std::size_t(entry)]; }
    float getYPosition(int entry) const { return YPosAr[std::size_t(entry)]; }
    float getDisparity(int entry) const { return PositionDISPARITY_PIX[std::size_t(entry)]; }
    long getStereoMode(int entry) const { return StereoMode[std::size_t(entry)]; }
    const MultimediaSamples& getSamples(int entry) const { return tvt[std::size_t(entry)]; }
    // Timing of the last stand-alone presentation, seconds.
    double getPreFly() const { return PreFly; }

protected:
    // The multimedia settings after the single-stimulus ones: presentation mode, RSVP and the run's
    // background colour.
    MultimediaEvent(long eventType, EventCreation& creation);

    // What every subclass does with its entry list: the record count, then for a list with entries
    // the selection order and the positions; an empty list is the 0x301 error with the media word
    // ("Text", "Image", "Movie", "Sound"). False for an empty list, which marks the event as not built.
    bool readEntries(const Array& entries, const QString& mediaWord);
    // The entry record k of the presentation shows.
    int selectEntry(unsigned record);
    // Announces the chosen entry (not when all are shown): "Selection" of the report entry and the
    // run's [SELECTION].
    void announceSelection(const Value& entry);
    // Both: the entry record k shows, announced by its name of the list.
    int chooseEntry(unsigned record, const QStringList& names)
    {
        const int e = selectEntry(record);
        announceSelection(names.value(e));
        return e;
    }
    // The trial's reference point (degrees) in pixels: (0, 0) without a trial or for an event kept
    // as a fixation mark.
    QPointF referencePoint(const stimulusTrial* trial) const;
    // The start of every presentation's record: a new report entry, the run's [SELECTION] cleared
    // (unless all entries are shown), the parameters evaluated for the trial (may be null), and the
    // record's eye mask.
    GenericEvent openRecord(stimulusTrial* trial);
    // The drawn size of a picture or movie entry from its "WidthScaling" and "HeightScaling": degrees
    // converted to pixels when its "UnitScaling" is "Deg", pixels otherwise.
    static void drawnSize(const Dictionary& entry, float& width, float& height);
    // Entry e's place on an item of a record (text or image): its position for the trial, or its
    // samples when it varies within the presentation, moved by the reference point (pixels) onto
    // whole pixels; its disparity or their samples. True when a per-frame array was set.
    template <typename Item> bool placeItem(Item& item, int e, QPointF reference) const;
    // The event's orientation, scale and blending on an item it draws.
    template <typename Item> void drawWithEventSettings(Item& item) const
    {
        item.orient = Orientation;
        item.scale = Scaling;
        item.texEnv = controlsettings.TextMode;
        item.bldSrc = controlsettings.SrcMode;
        item.bldDst = controlsettings.DstMode;
    }

    std::uint32_t nbevents = 1;
    int nbentries = 0;
    long presentationMode = PresentationMode::Random;
    std::vector<int> selectionhistory;
    int selectionindex = -1;
    bool rsvpMode = false;
    std::int8_t rsvpNbImages = 0;
    float Rb = 0.0f, Gb = 0.0f, Bb = 0.0f, Ab = 0.0f;
    std::vector<float> XPosAr, YPosAr, PositionDISPARITY_PIX;
    std::vector<long> PositionCoordinates;
    std::vector<long> StereoMode;
    std::vector<std::optional<Dictionary>> tagPositionXR_DEG, tagPositionYTheta_DEG, tagDisparityPositionXR_ARCMIN;
    std::vector<Dictionary> timevaryingParameters;  // per entry: key to format, sampled again every trial
    std::vector<MultimediaSamples> tvt;
    double StartTime = 0.0, EndTime = 0.0, PreFly = 0.0, ShowTime = 0.0, FlyTime = 0.0, StimulusRT = 0.0;

private:
    // Samples moved by an offset onto whole pixels.
    static std::vector<float> placedSamples(const std::vector<float>& samples, float offset);
    void readPresentationSettings(const Dictionary& properties);
    // Entry i's horizontal and vertical position, stereo mode and coordinate system.
    void readEntryPosition(int i, const Dictionary& entry);
    // What one presentation's evaluation works with: its frame count, the display degrees are
    // converted on, the trial and the name of its level variable.
    struct Presentation;
    // Entry i's first samples of what varies within a presentation.
    void sampleEntry(int i, const Presentation& p);
    // Entry i's position, disparity and opacity for one presentation.
    void updateEntryPosition(int i, const Presentation& p);
    void updatePolarPosition(int i, float x0, float y0, const Presentation& p);
    void updateCartesianPosition(int i, float x0, float y0, const Presentation& p);
    void updateDisparity(int i, const Presentation& p);
    // Samples a format over the frames into the array.
    void sample(std::vector<float>& samples, const Dictionary& format, const stimulusTrial* trial);
    // The frames of one presentation of the event's duration.
    unsigned framesOfDuration() const;
};

template <typename Item> bool MultimediaEvent::placeItem(Item& item, int e, QPointF reference) const
{
    const auto i = std::size_t(e);
    const MultimediaSamples& samples = tvt[i];
    const auto refX = float(reference.x());
    const auto refY = float(reference.y());
    if (samples.x.empty())
        item.xpos = std::roundf(XPosAr[i] + refX);
    else
        item.x = placedSamples(samples.x, refX);
    if (samples.y.empty())
        item.ypos = std::roundf(YPosAr[i] + refY);
    else
        item.y = placedSamples(samples.y, refY);
    if (samples.d.empty())
        item.disp = PositionDISPARITY_PIX[i];
    else
        item.d = samples.d;
    return !item.x.empty() || !item.y.empty() || !item.d.empty();
}

}  // namespace tp
