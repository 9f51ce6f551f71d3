/*
 * Turns the children of a multi-element event into editable rows and keeps the controls, the rows
 * and the event in step. A fill builds the rows, selects one, shows it and settles the event's
 * duration; edits then pass from a control through the snapping to whole frames and into the rows;
 * a save pairs rows with eligible children again by order. The frame duration is shared by the
 * lifetime and the duration, so the frame rate has to be set before either time is converted.
 * Where the kinds of list differ, the code asks the traits or calls a hook of the member.
 */
#include "editors/elements/ElementListFrame.h"

#include "editors/base/DesignerServices.h"
#include "editors/base/SavePreviewSettings_p.h"
#include "editors/elements/ElementKeys_p.h"
#include "editors/visual/CoordinateModel_p.h"
#include "model/files/ProgramFaults.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/parameters/ParameterFormat.h"
#include "model/tree/SimpleTreeNode.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace tp {

namespace {

// The values are positional, in the order the fields of ElementListTraits are declared; a field
// inserted between others would silently shift the later flags, since neighbouring ones are all
// bool.
constexpr ElementListTraits kRandomDots{"RDK", false, true, true, true, true, false};
constexpr ElementListTraits kField{"MEF", true, false, false, false, false, true};
constexpr ElementListTraits kSampledShapes{"SSS", true, false, true, false, false, true};

QString secondsText(float seconds)
{
    return QString::asprintf("%.3f", double(seconds));
}

}  // namespace

const ElementListTraits& elementListTraits(ElementListKind kind)
{
    // SampledShapes leaves the switch for the return below it, so the function returns a table on
    // every path.
    switch (kind) {
    case ElementListKind::RandomDots:
        return kRandomDots;
    case ElementListKind::Field:
        return kField;
    case ElementListKind::SampledShapes:
        break;
    }
    return kSampledShapes;
}

float frameDurationOfRate(float frameRate)
{
    // A NaN rate also fails the comparison and gives 1/60, so a bad rate does not turn into a
    // zero, negative or NaN divisor for snapToFrames.
    return frameRate > 0.0f ? 1.0f / frameRate : 1.0f / 60.0f;
}

FrameSnap snapToFrames(float seconds, float frameDuration)
{
    FrameSnap snap;
    // Halves round away from zero. At 60 Hz, 0.11 s is 6.6 frames, which becomes 7 frames or about
    // 0.1167 s. The frame duration must not be zero.
    snap.frames = std::lroundf(seconds / frameDuration);
    snap.seconds = float(snap.frames) * frameDuration;
    return snap;
}

void readStepper(NumberControl& control, StepperReading reading)
{
    // Decimal and Own are read alike here; callers that must leave an Own field to its member test
    // for it before calling. A text that does not parse gives 0.
    if (reading != StepperReading::Whole) {
        control.stepper = control.text.toDouble();
        return;
    }
    // An integer text, else the whole part of a decimal one.
    control.stepper = double(control.text.toInt());
    // toInt gives 0 for a text such as "7.9", which is then read as a decimal and cut to 7. A real
    // "0" also comes this way and stays 0.
    if (control.stepper == 0.0)
        control.stepper = double(int(control.text.toDouble()));
}

void showStepperValue(NumberControl& control, StepperReading reading)
{
    // A whole reading drops the fraction instead of rounding, so 7.9 shows "7"; the other readings
    // show up to six significant digits.
    control.text = reading == StepperReading::Whole ? QString::number(qint64(control.stepper))
                                                    : QString::number(control.stepper);
}

bool isOneNumber(const QString& text)
{
    return whatIsParameter(text) == SingleNumber;
}

bool isInfiniteLifetime(const QString& text)
{
    const QString lower = text.toLower();
    return lower == QStringLiteral("∞") || lower == QLatin1String("inf") || lower == QLatin1String("infinity");
}

QString lifetimeModeShown(const QString& stored)
{
    if (stored == QLatin1String("On-Off"))
        return QStringLiteral("On-Off Async");
    if (stored == QLatin1String("Field Update"))
        return QStringLiteral("Field Update Async");
    return stored;
}

QPointF rowPosition(const Dictionary& row)
{
    const float first = row.floatValue(QStringLiteral("PositionXR"));
    const float second = row.floatValue(QStringLiteral("PositionYTheta"));
    // For Polar the first value is the radius and the second the angle: (2, 90) gives about (0,
    // 2). Any other coordinates text is read as plain x and y.
    if (row.stringValue(QStringLiteral("PositionCoordinates")) == QLatin1String("Polar")) {
        const double theta = double(second) * std::numbers::pi / 180.0;
        return {double(float(double(first) * std::cos(theta))), double(float(double(first) * std::sin(theta)))};
    }
    return {double(first), double(second)};
}

bool isEligibleChild(ElementListKind kind, const TreeNode::Ptr& child)
{
    const SimpleNodeData* data = simpleNodeData(child);
    if (!data)
        return false;
    if (data->kind() == QLatin1String("Visual Stimulus"))
        return true;
    return elementListTraits(kind).imagesAreEligible && data->kind() == QLatin1String("Multimedia") &&
           data->properties().stringValue(QStringLiteral("MultimediaName")) == QLatin1String("Image");
}

void storeElementRows(ElementListKind kind, Dictionary eventProperties, const Dictionary& paneValues,
                      const Array& rows, const TreeNode::List& children)
{
    const ElementListTraits& traits = elementListTraits(kind);
    // The pane values go in first, so an "ElementList" among them would be replaced by the rows.
    // Both are deep copies, which keeps later edits in the pane out of the stored event.
    eventProperties.addEntries(paneValues.deepMutableCopy());
    eventProperties.setValue(QStringLiteral("ElementList"), rows.deepMutableCopy());
    qsizetype k = 0;
    for (const TreeNode::Ptr& child : children) {
        // Eligible children beyond the last row keep their properties as they were.
        if (k >= rows.count())
            break;
        // k does not advance here. For a random-dot list with children stimulus A, an image and
        // stimulus B, row 0 goes to A and row 1 to B.
        if (!isEligibleChild(kind, child))
            continue;
        SimpleNodeData* data = simpleNodeData(child);
        // The name is removed from a copy, because the row in the list still needs its
        // "StimulusName".
        Dictionary stored = rows.at(k).toDictionary().deepMutableCopy();
        stored.remove(QStringLiteral("StimulusName"));
        Dictionary properties = data->properties();
        properties.setValue(QString::fromLatin1(traits.key), stored);
        if (traits.childTakesRowDuration)
            properties.setValue(QStringLiteral("Duration"), stored.value(QStringLiteral("Duration")));
        data->setProperties(properties);
        ++k;
    }
}

ElementListFrame::ElementListFrame(DesignerServices& services, ElementListKind kind)
    : designer(services), listKind(kind)
{
}

QString ElementListFrame::itemsNumberTitle() const
{
    return QStringLiteral("Elements Type (%1)").arg(elementsEvents.count());
}

NumberControl& ElementListFrame::keyField(const char* key)
{
    return const_cast<NumberControl&>(std::as_const(*this).keyField(key));
}

const NumberControl& ElementListFrame::keyField(const char* key) const
{
    const auto found = keyFields.find(QLatin1String(key));
    if (found != keyFields.end())
        return found->second;
    refuseKey(key, "the list keeps no control of it");
    standInField = NumberControl();
    return standInField;
}

void ElementListFrame::refuseKey(const char* key, const char* reason) const
{
    reportProgramFault(QStringLiteral("the %1 element list").arg(QLatin1String(traits().key)),
                       QStringLiteral("the key \"%1\" is refused: %2").arg(QLatin1String(key), QLatin1String(reason)));
}

bool ElementListFrame::locked() const
{
    return designer.arePropertiesLocked();
}

void ElementListFrame::updateScalingFactor(float scale)
{
    scalingFactor = scale;
    updatePreview();
}

void ElementListFrame::doPreview()
{
    designer.runEventPreview(appServices().getDefaultPreviewSize(), scalingFactor, 0.0f, QString(), std::nullopt,
                             QString());
}

void ElementListFrame::savepreviewSheetDidEnd(const SavePreviewSettings& panel, int returnCode)
{
    // A code other than 1 beeps before the panel is read at all.
    if (returnCode != 1) {
        dialogService().beep();
        return;
    }
    if (panel.getImageMode())
        return;
    designer.runEventPreview(panel.getPreviewSize(), scalingFactor, float(panel.getPreviewFramerate()),
                             panel.getPreviewCodec(), panel.getPreviewQuality(), panel.getPreviewFileName());
}

void ElementListFrame::fillTable(const TreeNode::List& children, float frameRate, float durationArgument)
{
    // The rate comes first because the duration is snapped with it at the end of the fill.
    setFrameRate(frameRate);
    elementsEvents = Array();
    // The old indexes refer to the rows just discarded.
    selection.clear();
    shown = -1;
    float largest = 0.0f;
    QString durationText;
    const QString key = QString::fromLatin1(traits().key);
    for (const TreeNode::Ptr& child : children) {
        if (!isEligibleChild(listKind, child))
            continue;
        const SimpleNodeData* data = simpleNodeData(child);
        Dictionary row{{"StimulusName", data->name()}};
        const Value stored = data->properties().value(key);
        if (stored.isDictionary()) {
            Dictionary dictionary = stored.toDictionary();
            // The defaults complete the stored dictionary before it is copied, so a row from a
            // child that lacks some keys still gets them.
            setDefaultStimuli(dictionary);
            copyStoredKeys(dictionary, row);
        } else {
            // A child with nothing stored under the member's key takes the values now in the
            // controls.
            getStimuliGUI(row);
        }
        elementsEvents.append(row);
        const QString rowDuration = row.stringValue(QStringLiteral("Duration"));
        // Numbers compete for the largest, while a later textual duration replaces an earlier one.
        // This is gathered before a row is shown, since showing a duration through showDurationOf
        // writes it into every row.
        if (isOneNumber(rowDuration))
            largest = std::max(largest, rowDuration.toFloat());
        else
            durationText = rowDuration;
    }

    if (!elementsEvents.isEmpty()) {
        const int chosen = traits().selectLastRowAfterFill ? int(elementsEvents.count()) - 1 : 0;
        setSelection({chosen}, chosen);
        showRow(elementsEvents.at(chosen).toDictionary());
    }
    updatePreview();

    const float chosenDuration = durationArgument != 0.0f ? durationArgument : largest;
    // With no children the duration controls, and the duration the designer holds, are not touched
    // from here on.
    if (children.empty())
        return;
    // A null text means that no row gave a textual duration. Rows of "0.5" and "1.2" with an
    // argument of 0 give "1.200000"; an argument of 2 gives "2.000000" instead. When both are
    // zero, the text already in the control stays.
    if (durationText.isNull() && chosenDuration != 0.0f)
        durationText = QString::asprintf("%f", double(chosenDuration));
    if (!durationText.isNull())
        duration.secsText = durationText;
    // Snaps the text and writes it into every row, so rows that came with different durations end
    // up with one.
    updateDuration(TimeSender::SecsField);
}

void ElementListFrame::copyStoredKeys(const Dictionary& stored, Dictionary& row) const
{
    const QStringList keys = stored.keys();
    for (const QString& key : keys)
        if (key != QLatin1String("StimulusName"))
            row.setValue(key, stored.value(key).deepMutableCopy());
}

void ElementListFrame::setSelection(std::vector<int> selected, int shownRow)
{
    // Stale indexes are dropped first, then the rest is sorted and freed of duplicates;
    // writeToSelectedRows relies on that order. With three rows, {2, 0, 2, 5} becomes {0, 2}.
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [this](int row) { return row < 0 || row >= elementsEvents.count(); }),
                   selected.end());
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    selection = std::move(selected);
    // A clicked row that is not selected, such as one just deselected, gives way to the highest
    // selected row.
    shown = std::find(selection.begin(), selection.end(), shownRow) != selection.end()
                ? shownRow
                : (selection.empty() ? -1 : selection.back());
}

void ElementListFrame::tableViewAction(std::vector<int> selected, int clicked)
{
    setSelection(std::move(selected), clicked);
    // With nothing selected the controls keep what they last showed.
    if (shown >= 0)
        showRow(elementsEvents.at(shown).toDictionary());
    if (traits().selectionRedrawsPreview)
        updatePreview();
}

void ElementListFrame::showPosition(CoordinateModel& view, Dictionary& position)
{
    // The flag is up only during the call, so that a member told of the change can ask
    // isShowingPosition and not take it for an edit.
    showingPosition = true;
    view.setViewWithProperties(position);
    showingPosition = false;
}

void ElementListFrame::writeToSelectedRows(const QString& key, const Value& value)
{
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        // The row is not put back into the array, so the write depends on this Dictionary sharing
        // its contents with the array's entry. An empty selection writes nothing.
        Dictionary row = elementsEvents.at(*it).toDictionary();
        row.setValue(key, value);
    }
}

void ElementListFrame::enableLifetimeFrames(bool enabled)
{
    // The seconds field is left out on purpose of these states: it has to stay editable for a text
    // such as "infinity" to be replaced by a number.
    lifetime.framesEnabled = enabled;
    lifetime.framesStepperEnabled = enabled;
    lifetime.secsStepperEnabled = enabled;
}

void ElementListFrame::applyLifetimeModeRule()
{
    lifetimeModeEnabled = !isInfiniteLifetime(lifetime.secsText) && !locked();
}

void ElementListFrame::showFrames(TimeControls& time, long n) const
{
    // The text is rounded to three decimals while the stepper keeps the finer value. At 60 Hz, 7
    // frames show "0.117" with the stepper near 0.11667, and reading "0.117" back gives 7.02
    // frames, so 7 again.
    const float t = float(n) * frameDurationSecs;
    time.framesStepper = n;
    time.framesText = QString::number(n);
    time.secsText = secondsText(t);
    time.secsStepper = t;
}

void ElementListFrame::updateLifetime(TimeSender sender)
{
    switch (sender) {
    case TimeSender::FramesStepper:
        showFrames(lifetime, lifetime.framesStepper);
        break;
    // A text that is not one number disables the seconds controls and leaves the seconds text as
    // it was; that earlier text is what the rows receive below.
    case TimeSender::FramesField: {
        const bool number = isOneNumber(lifetime.framesText);
        lifetime.framesStepperEnabled = number;
        lifetime.secsEnabled = number;
        lifetime.secsStepperEnabled = number;
        // The fraction is cut off, so "6.8" becomes 6 frames and the field is rewritten as "6".
        if (number)
            showFrames(lifetime, long(lifetime.framesText.toDouble()));
        break;
    }
    case TimeSender::SecsField: {
        const bool number = isOneNumber(lifetime.secsText);
        enableLifetimeFrames(number);
        if (number)
            showFrames(lifetime, snapToFrames(lifetime.secsText.toFloat(), frameDurationSecs).frames);
        applyLifetimeModeRule();
        break;
    }
    case TimeSender::SecsStepper:
        showFrames(lifetime, snapToFrames(float(lifetime.secsStepper), frameDurationSecs).frames);
        break;
    }
    // Runs for every sender, after the snapping, so the rows take the snapped seconds text, or the
    // typed one when it is not a number.
    writeToSelectedRows(QStringLiteral("Lifetime"), lifetime.secsText);
}

void ElementListFrame::updateDuration(TimeSender sender)
{
    switch (sender) {
    case TimeSender::FramesStepper:
        showFrames(duration, duration.framesStepper);
        break;
    case TimeSender::FramesField:
        showFrames(duration, long(duration.framesText.toDouble()));
        break;
    case TimeSender::SecsField: {
        const bool number = isOneNumber(duration.secsText);
        // Only a member whose traits honour the lock has these controls disabled by it; the
        // snapping below depends on the text alone.
        const bool enabled = number && !(traits().durationHonoursLock && locked());
        duration.secsStepperEnabled = enabled;
        duration.framesEnabled = enabled;
        duration.framesStepperEnabled = enabled;
        if (number)
            showFrames(duration, snapToFrames(duration.secsText.toFloat(), frameDurationSecs).frames);
        break;
    }
    case TimeSender::SecsStepper:
        showFrames(duration, snapToFrames(float(duration.secsStepper), frameDurationSecs).frames);
        break;
    }
    // The duration belongs to the whole event, so the rows take it whether selected or not.
    for (qsizetype i = 0; i < elementsEvents.count(); ++i) {
        Dictionary row = elementsEvents.at(i).toDictionary();
        row.setValue(QStringLiteral("Duration"), duration.secsText);
    }
    designer.setEventDuration(duration.secsText);
}

void ElementListFrame::showLifetime(const QString& text)
{
    const bool unlocked = !locked();
    // Unlike updateLifetime, this writes to no row: the controls may show a snapped time while the
    // row keeps its stored text until an edit.
    lifetime.secsText = text;
    lifetime.secsEnabled = unlocked;
    const bool number = isOneNumber(text);
    enableLifetimeFrames(unlocked && number);
    if (number)
        showFrames(lifetime, snapToFrames(text.toFloat(), frameDurationSecs).frames);
    applyLifetimeModeRule();
}

void ElementListFrame::showLifetimeOf(const Dictionary& row)
{
    showLifetime(row.stringValue(QStringLiteral("Lifetime")));
    // Replaces the title the member has shown from the row, so it has to run after that.
    if (traits().olderModesShownAsync)
        lifetimeModeTitle = lifetimeModeShown(row.stringValue(QStringLiteral("LifetimeMode")));
}

void ElementListFrame::showDurationOf(const Dictionary& row)
{
    duration.secsText = row.stringValue(QStringLiteral("Duration"));
    // This does more than show: updateDuration also writes the text into every row and passes it
    // to the designer.
    updateDuration(TimeSender::SecsField);
}

void ElementListFrame::storeTimes(Dictionary& row) const
{
    row.setValue(QStringLiteral("Lifetime"), lifetime.secsText);
    row.setValue(QStringLiteral("Duration"), duration.secsText);
}

void ElementListFrame::setDefaultTimes(float frameRate)
{
    // Reset by hand, because "infinity" is not a number and showLifetime then leaves the steppers
    // alone.
    lifetime.secsStepper = 0.0;
    // Must precede updateDuration, which converts "1.000" to frames: 60 at 60 Hz, 75 at 75 Hz.
    setFrameRate(frameRate);
    duration.secsText = QStringLiteral("1.000");
    updateDuration(TimeSender::SecsField);
    showLifetime(QStringLiteral("infinity"));
    // Overrides the state showLifetime has just taken from the lock.
    lifetime.secsEnabled = true;
}

}  // namespace tp
