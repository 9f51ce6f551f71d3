// The dynamic table of EventsDataSource: frame counts, the mode rules and the preview animation.
#include "editors/composed/DynamicModes_p.h"
#include "editors/composed/EventsDataSource.h"

#include "model/files/Log.h"
#include "model/imaging/Image.h"
#include "model/parameters/ParameterFormat.h"
#include "model/tree/SimpleTreeNode.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Logged when a row ends up with no picture, and handed to remakeStaticPreviews for the inner rows
// of a composed one.
constexpr const char* kDynamicFailure = "theImage is nil: event may not be supported in DynamicComposing!!!";

// Decides whether a duration or frequency can be counted in frames. Text that fails this test
// keeps its stepper disabled.
bool isSingleNumber(const QString& text)
{
    return whatIsParameter(text) == SingleNumber;
}

// A frame count changed by the user's steps never falls below one frame.
int atLeastOneFrame(int frames)
{
    return std::max(frames, 1);
}

}  // namespace

// Rebuilds both pictures of a row at a new scale. A row with inner events is composed from them
// again, so their previews are remade first; a row without any is drawn from its own properties.
// On failure it returns false before touching the row's two pictures, so the earlier ones stay.
bool EventsDataSource::makeDynamicPictures(DynamicRow& row, float scale) const
{
    std::unique_ptr<Image> picture;
    if (!row.eventsInfo.empty()) {
        remakeStaticPreviews(row.eventsInfo, scale, composed::kPreviewSize, kDynamicFailure);
        picture = CreateComposedImage(row.eventsInfo);
    } else {
        picture = previewImageWithProperties(row.properties, scale);
    }
    if (!picture)
        return false;
    row.previewImage = composed::NSImageFromImage(*picture, 1);
    row.inversePreviewImage = composed::NSImageFromImage(*picture, -1);
    return true;
}

void EventsDataSource::FillTableWithDynamicEvents(const TreeNode::List& children, float frameRate)
{
    // A display that reports no rate runs at 60 Hz.
    frameDuration = 1.0f / (frameRate > 0.0f ? frameRate : 60.0f);
    // dynamicPicture points into a row's images, so it is dropped before clear() destroys the
    // rows.
    dynamicPicture = nullptr;
    dynamicEvents.clear();
    // Turns false as soon as one row has no DynDuration or one that is not a single number; the
    // unreliable frequency notice is then shown.
    bool reliable = true;
    const float scale = dynamicControls.previewScale;
    for (const TreeNode::Ptr& child : children) {
        DynamicRow row;
        const SimpleNodeData* data = simpleNodeData(child);
        row.properties = data ? data->properties() : Dictionary();
        row.stimulusName = data ? data->name() : QString();
        std::unique_ptr<Image> picture = previewImageWithProperties(row.properties, scale);
        // A "Static" event without a picture of its own is shown as the composition of its
        // children.
        if (!picture && row.properties.stringValue("ComposeName") == QLatin1String("Static")) {
            std::vector<StaticRow> inner;
            for (const TreeNode::Ptr& grandchild : child->children())
                inner.push_back(staticRowOf(grandchild, scale, composed::kStaticFailure));
            if (!inner.empty()) {
                // Compose before the move below, which empties inner. The stored rows are what
                // later makes makeDynamicPictures compose again instead of drawing from
                // properties.
                picture = CreateComposedImage(inner);
                row.eventsInfo = std::move(inner);
            }
        }
        if (picture) {
            row.previewImage = composed::NSImageFromImage(*picture, 1);
            row.inversePreviewImage = composed::NSImageFromImage(*picture, -1);
        } else {
            // The row is still added without a picture, so table rows keep matching the children
            // by index.
            appLog(QString::fromLatin1(kDynamicFailure));
        }
        // A missing duration counts as one adjustable frame. A single number is converted to
        // frames. Anything else gets no frames and no stepper, because the table cannot edit it.
        if (!row.properties.contains("DynDuration")) {
            row.nbFrameName = 1;
            row.enableStepper = true;
            reliable = false;
        } else if (const QString text = row.properties.stringValue("DynDuration"); isSingleNumber(text)) {
            // Rounds to the nearest frame: at 60 Hz, 0.05 s gives 3 frames. There is no lower
            // limit here, so 0.005 s gives 0.
            row.nbFrameName = int(std::lroundf(float(doubleValueOf(text)) / frameDuration));
            row.enableStepper = true;
        } else {
            row.nbFrameName = 0;
            row.enableStepper = false;
            reliable = false;
        }
        dynamicEvents.push_back(std::move(row));
    }
    dynamicControls.frequencyUnreliableShown = !reliable;
    // Needs the finished rows, since the mode derives its frequency or duration from their number
    // and frame counts.
    updateTemporalFrequency(DynamicSender::FlickerMode);
    if (!children.empty()) {
        // Selects the last row and clears composition first, so that previewDynamicComposing stops
        // a running timer and shows that row. The reset after it makes the next animation start
        // from the first row.
        selectRow(ComposedTable::Dynamic, int(dynamicEvents.size()) - 1);
        dynamicControls.composition = false;
        previewDynamicComposing();
        dynamicAnimation(false);
    }
    // Taken after the mode has rewritten the duration text; otherwise the next duration edit would
    // be compared with the text from before this fill.
    dynamicPreviousDuration = dynamicControls.durationText;
    Q_EMIT controlsChanged();
}

// Returns one duration in seconds per row, in table order: 3 frames at 60 Hz give 0.05. A row
// without a stepper gives -1 whatever its frame count, which marks a duration the table did not
// set.
std::vector<double> EventsDataSource::UpdateEventsWithDynamicTable() const
{
    std::vector<double> durations;
    for (const DynamicRow& row : dynamicEvents)
        durations.push_back(row.enableStepper ? double(float(row.nbFrameName) * frameDuration) : -1.0);
    return durations;
}

int EventsDataSource::sumOfFrames() const
{
    int sum = 0;
    for (const DynamicRow& row : dynamicEvents)
        sum += row.nbFrameName;
    return sum;
}

// Rows without a stepper keep their count, as their duration is not a plain number.
void EventsDataSource::setEnabledFrames(int frames)
{
    for (DynamicRow& row : dynamicEvents)
        if (row.enableStepper)
            row.nbFrameName = frames;
}

// Single entry point for changes to the timing controls. Each sender has a handler that reads the
// control's text or step, updates the rows or texts and leaves the other controls consistent.
// controlsChanged is emitted once at the end, whichever branch ran.
void EventsDataSource::updateTemporalFrequency(DynamicSender sender)
{
    endSheetEditing();
    const DynamicMode& mode = dynamicmodes::modeOf(dynamicControls.mode);
    switch (sender) {
    case DynamicSender::FlickerMode:
        recomputeMode();
        break;
    case DynamicSender::Frequency:
        frequencyTyped(mode);
        break;
    case DynamicSender::FrequencyStepper:
        frequencyStepped(mode);
        break;
    case DynamicSender::DurationStepper:
        durationStepped(mode);
        // Must follow the handler, which rewrites the duration text that is compared here.
        rememberDurationChange();
        break;
    case DynamicSender::Duration:
        durationTyped(mode);
        rememberDurationChange();
        break;
    case DynamicSender::AdjustDuration:
        dynamicControls.adjustDurationShown = false;
        break;
    case DynamicSender::Other:
        break;
    }
    Q_EMIT controlsChanged();
}

// Derives the texts and enabled states from the rows' frame counts, according to the mode's
// timing. Handlers that change frame counts in steps call it afterwards, so the counts are the
// source and the texts follow.
void EventsDataSource::recomputeMode()
{
    const DynamicMode& mode = dynamicmodes::modeOf(dynamicControls.mode);
    DynamicControls& c = dynamicControls;
    const int n = int(dynamicEvents.size());
    switch (mode.timing) {
    case DynamicMode::OneFrame:
        // One cycle shows each row for one frame: 4 rows at 60 Hz give 15. An empty table gives 0
        // instead of dividing by zero.
        c.frequencyText = QString::number(n ? double(1.0f / (float(n) * frameDuration)) : 0.0);
        for (DynamicRow& row : dynamicEvents)
            row.nbFrameName = 1;
        c.frameCellsEnabled = false;
        c.frequencyEnabled = c.frequencyStepperEnabled = false;
        break;
    case DynamicMode::Periodic: {
        // A frequency text that is not a single number is left as it stands, and only its stepper
        // is disabled.
        const bool single = isSingleNumber(c.frequencyText);
        if (single) {
            // A period may run through the table more than once. Two rows of 3 frames with 2
            // passes make 12 frames, which is 5 Hz on a 60 Hz display. A sum of 0 frames gives 0.
            const int frames = mode.passesPerPeriod * sumOfFrames();
            c.frequencyText = QString::number(frames ? double(1.0f / (float(frames) * frameDuration)) : 0.0);
        }
        c.frameCellsEnabled = true;
        c.frequencyEnabled = true;
        c.frequencyStepperEnabled = single;
        break;
    }
    case DynamicMode::OwnFrames:
        // The duration is the result here, not an input: it is the total of the rows' own frames
        // in seconds.
        c.durationText = QString::number(double(float(sumOfFrames()) * frameDuration));
        c.frameCellsEnabled = true;
        c.frequencyEnabled = c.frequencyStepperEnabled = false;
        break;
    case DynamicMode::Unknown:
        c.frequencyEnabled = c.frequencyStepperEnabled = true;
        break;
    }
    c.frequencyShown = mode.showsFrequency;
    reload(ComposedTable::Dynamic);
}

// Fits a typed frequency to whole frames by sharing the cycle equally among the rows, then
// rewrites the text with the frequency really obtained. With 2 rows, 1 pass and 60 Hz, typing 4
// gives a cycle of 15 frames; 7.5 per row rounds to 8, and 16 frames give "3.75".
void EventsDataSource::frequencyTyped(const DynamicMode& mode)
{
    if (mode.timing != DynamicMode::Periodic)
        return;
    DynamicControls& c = dynamicControls;
    const int n = int(dynamicEvents.size());
    const double f = doubleValueOf(c.frequencyText);
    // A frequency of 0 or below, or one whose cycle rounds to no frame, gives no frame count.
    const int cycle = f > 0.0 ? int(std::lroundf(float(1.0 / f / double(frameDuration)))) : 0;
    // Refused input leaves the rows and the text alone. The check on n also keeps rows from being
    // 0 in the division below.
    if (!isSingleNumber(c.frequencyText) || cycle <= 0 || n == 0) {
        c.frequencyStepperEnabled = false;
        return;
    }
    c.frequencyStepperEnabled = true;
    const int rows = n * mode.passesPerPeriod;
    const int k = atLeastOneFrame(int(std::lroundf(float(cycle) / float(rows))));
    setEnabledFrames(k);
    c.frequencyText = QString::asprintf("%.2f", 1.0 / (double(rows) * double(k) * double(frameDuration)));
    reload(ComposedTable::Dynamic);
}

void EventsDataSource::frequencyStepped(const DynamicMode& mode)
{
    if (mode.timing != DynamicMode::Periodic)
        return;
    // The step is subtracted because a higher frequency means fewer frames. With one pass at 60
    // Hz, two rows of 5 frames stepped by 1 go to 4 each, and the frequency rises from 6 to 7.5.
    for (DynamicRow& row : dynamicEvents)
        if (row.enableStepper)
            row.nbFrameName = atLeastOneFrame(row.nbFrameName - dynamicControls.frequencyStepper);
    recomputeMode();
}

void EventsDataSource::durationStepped(const DynamicMode& mode)
{
    DynamicControls& c = dynamicControls;
    // In this timing the step goes to each adjustable row, so the total moves by the step times
    // the number of such rows.
    if (mode.timing == DynamicMode::OwnFrames) {
        for (DynamicRow& row : dynamicEvents)
            if (row.enableStepper)
                row.nbFrameName = atLeastOneFrame(row.nbFrameName + c.durationStepper);
        recomputeMode();
        return;
    }
    // In the other timings only the duration text moves, in whole frames, and the rows stay. At 60
    // Hz, 0.5 s is 30 frames; a step of -1 gives 29, or 0.483333 s.
    const int frames = int(std::lroundf(float(doubleValueOf(c.durationText)) / frameDuration)) + c.durationStepper;
    c.durationText = QString::number(double(float(atLeastOneFrame(frames)) * frameDuration));
}

// Snaps a typed duration to whole frames, with one frame as the minimum. Under OwnFrames the
// adjustable rows are also rescaled, keeping their proportions as far as whole frames allow.
void EventsDataSource::durationTyped(const DynamicMode& mode)
{
    DynamicControls& c = dynamicControls;
    if (!isSingleNumber(c.durationText)) {
        c.durationStepperEnabled = false;
        return;
    }
    const int frames = atLeastOneFrame(int(std::lroundf(float(doubleValueOf(c.durationText)) / frameDuration)));
    if (mode.timing != DynamicMode::OwnFrames) {
        c.durationStepperEnabled = true;
        c.durationText = QString::number(double(float(frames) * frameDuration));
        return;
    }
    int longest = 0;
    for (const DynamicRow& row : dynamicEvents)
        if (row.enableStepper)
            longest = std::max(longest, row.nbFrameName);
    // Rows that all last no frame have no proportions to keep.
    if (longest <= 0) {
        c.durationStepperEnabled = false;
        return;
    }
    c.durationStepperEnabled = true;
    c.durationText = QString::number(double(float(frames) * frameDuration));
    // Scales against the longest row, which takes the value of frames. With frames 6 and a longest
    // row of 4, a row of 3 gets 18 / 4 = 4, since the division truncates. The 64-bit product
    // cannot overflow, and no row drops below one frame.
    for (DynamicRow& row : dynamicEvents)
        if (row.enableStepper)
            row.nbFrameName = atLeastOneFrame(int(qint64(frames) * row.nbFrameName / longest));
    recomputeMode();
}

void EventsDataSource::rememberDurationChange()
{
    // Text that comes out the same after snapping counts as no change, so the adjust control is
    // not raised for it.
    if (dynamicControls.durationText == dynamicPreviousDuration)
        return;
    dynamicPreviousDuration = dynamicControls.durationText;
    dynamicControls.adjustDurationShown = true;
}

// ---- Animation ----

void EventsDataSource::previewDynamicComposing()
{
    // The timer's existence marks a running animation, so a repeated call while composing does not
    // start a second one.
    if (dynamicControls.composition && !dynamicTimer) {
        dynamicTimer = new QTimer(this);
        dynamicTimer->setTimerType(Qt::PreciseTimer);
        // The interval is in whole milliseconds: 17 for 60 Hz. The minimum of 1 matters because a
        // zero interval would fire on every pass of the event loop.
        dynamicTimer->setInterval(std::max(1, int(std::lround(double(frameDuration) * 1000.0))));
        connect(dynamicTimer, &QTimer::timeout, &lambdaScope, [this] { dynamicAnimation(true); });
        dynamicTimer->start();
    } else if (!dynamicControls.composition) {
        stopDynamicAnimation();
    }
    showDynamicRow();
}

// Also clears composition, so the controls agree with the stopped timer. Without a timer it does
// nothing and emits nothing.
void EventsDataSource::stopDynamicAnimation()
{
    if (!dynamicTimer)
        return;
    dynamicTimer->stop();
    delete dynamicTimer;
    dynamicTimer = nullptr;
    dynamicControls.composition = false;
    Q_EMIT controlsChanged();
}

// Advances the animation by one display frame, or with tick false rewinds it. Rewinding sets
// eventindex to -1 so that the next step lands on row 0.
void EventsDataSource::dynamicAnimation(bool tick)
{
    if (!tick) {
        eventindex = -1;
        framecounter = 0;
        reversalcounter = 1;
        return;
    }
    const int n = int(dynamicEvents.size());
    if (n == 0)
        return;
    const DynamicMode& mode = dynamicmodes::modeOf(dynamicControls.mode);
    switch (mode.timing) {
    case DynamicMode::OneFrame:
        eventindex = (eventindex + 1) % n;
        break;
    case DynamicMode::OwnFrames:
    case DynamicMode::Periodic:
        if (framecounter > 0) {
            --framecounter;
        } else {
            eventindex = (eventindex + 1) % n;
            // This tick already shows the row's first frame, so a row of 3 frames waits 2 more
            // ticks. A row of 0 frames still takes one tick.
            framecounter = std::max(0, dynamicEvents[std::size_t(eventindex)].nbFrameName - 1);
            // The sign changes only on arriving at row 0, so one whole pass through the table uses
            // the same kind of picture.
            if (mode.reverses && eventindex == 0)
                reversalcounter = -reversalcounter;
        }
        break;
    case DynamicMode::Unknown:
        break;
    }
    // An Unknown timing never advances, so after a rewind the index is still -1 here.
    if (eventindex < 0 || eventindex >= n)
        return;
    const DynamicRow& row = dynamicEvents[std::size_t(eventindex)];
    const QImage& picture = reversalcounter > 0 ? row.previewImage : row.inversePreviewImage;
    // Points at the row's image without copying it, so it is valid only while the row stays in
    // place.
    dynamicPicture = picture.isNull() ? nullptr : &picture;
    Q_EMIT dynamicViewChanged();
}

// Shows the still picture of the selected row, falling back to the last row if the selection is
// out of range. It does nothing while composing, when the ticks choose the picture. A row without
// a picture shows the caution image.
void EventsDataSource::showDynamicRow()
{
    if (dynamicEvents.empty() || dynamicControls.composition)
        return;
    int r = selectedRow(ComposedTable::Dynamic);
    if (r < 0 || r >= int(dynamicEvents.size()))
        r = int(dynamicEvents.size()) - 1;
    const DynamicRow& row = dynamicEvents[std::size_t(r)];
    dynamicPicture = row.previewImage.isNull() ? &composed::cautionImage() : &row.previewImage;
    Q_EMIT dynamicViewChanged();
}

void EventsDataSource::scaleUpdateDynamicComposing(float scale)
{
    // Stored so that the next fill draws at the same scale.
    dynamicControls.previewScale = scale;
    for (DynamicRow& row : dynamicEvents)
        if (!makeDynamicPictures(row, scale))
            appLog(QString::fromLatin1(kDynamicFailure));
    tableViewAction(ComposedTable::Dynamic);
}

}  // namespace tp
