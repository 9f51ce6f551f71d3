/*
 * Holds the timeline's rows between loading them from the child nodes and writing them back.
 * FillTableWithTimelineEvents builds the rows and turns links by name into row numbers; the
 * editing methods then change one row at a time, and storeRowsIntoChildren puts the result into
 * the children's properties. After an edit UpdateEvents recomputes every link offset, since other
 * rows may hang on the changed one, and lengthens the whole duration where a row now ends later.
 * Views follow through controlsChanged and tableReloaded.
 */
#include "editors/timeline/TimelineDataSource.h"

#include "editors/base/DesignerServices.h"
#include "editors/base/SavePreviewSettings_p.h"
#include "editors/timeline/TimelineCellGeometry_p.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// The number of images of an RSVP child: its "NbRSVPImages" when that is a number above 0; any
// other count leaves the duration as stored.
double rsvpImages(const Dictionary& properties)
{
    if (!properties.boolValue("RSVPMode"))
        return 1.0;
    const Value count = properties.value("NbRSVPImages");
    if (!TimelineDataSource::isNumeric(count))
        return 1.0;
    const double n = count.toDouble();
    return n > 0.0 ? n : 1.0;
}

// The shortest text that reads back as the same double, so storing a time as text loses nothing.
QString plainNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Numeric text becomes a number here, so a row's onset is either a number or text such as a
// variable.
Value asTime(const Value& value)
{
    if (TimelineDataSource::isNumeric(value))
        return value.toDouble();
    return value.toString();
}

}  // namespace

TimelineDataSource::TimelineDataSource(DesignerServices& designer, QObject* parent)
    : QObject(parent), appController(designer)
{
    const int rate = appServices().displayHZ();
    // Falls back to 60 frames a second when no rate is known, which keeps frameDuration above 0
    // for the divisions by it.
    frameDuration = 1.0 / (rate > 0 ? double(rate) : 60.0);
    timelineDuration = QStringLiteral("1.0");
}

bool TimelineDataSource::isNumeric(const Value& value)
{
    if (value.isNumber())
        return true;
    return value.isString() && whatIsParameter(value.toString()) == SingleNumber;
}

double TimelineDataSource::timeOf(const Value& value)
{
    // A time given as text has no known length, so kTextTime takes its place in every sum.
    return isNumeric(value) ? value.toDouble() : kTextTime;
}

double TimelineDataSource::snapped(double value) const
{
    // At 60 frames a second 0.51 s is 30.6 frames, which goes to 31 frames or about 0.5167 s.
    return std::round(value / frameDuration) * frameDuration;
}

double TimelineDataSource::rowEnd(const Row& row) const
{
    // Reads the stored link offset, so soaValue must be up to date; UpdateEvents sets it just
    // before calling this.
    return timeOf(row.onsetName) + row.soaValue + timeOf(row.durationName);
}

void TimelineDataSource::reload()
{
    Q_EMIT tableReloaded();
}

void TimelineDataSource::FillTableWithTimelineEvents(const TreeNode::List& children, float frameRate)
{
    frameDuration = 1.0 / (frameRate > 0.0f ? double(frameRate) : 60.0);
    timelineEvents.clear();
    // A stored whole duration longer than the children's latest end is the user's and is kept.
    const Value stored(timelineDuration);
    // A whole duration that is not a number counts as 0 and leaves the children to decide.
    maxwholeduration = isNumeric(stored) ? std::max(0.0, stored.toDouble()) : 0.0;
    QStringList links;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const SimpleNodeData* data = simpleNodeData(children[i]);
        const Dictionary properties = data ? data->properties() : Dictionary();
        Row row;
        row.orderName = int(i);
        row.stimulusName = data ? data->name() : QString();
        // A missing duration becomes the text "undefined" and is then counted like a variable,
        // with kTextTime.
        const Value duration =
            properties.contains("Duration") ? properties.value("Duration") : Value(QStringLiteral("undefined"));
        double end = kTextTime;
        if (isNumeric(duration)) {
            // The row holds the time of all images together: 0.1 s with 5 images becomes 0.5 s.
            // storeRowsIntoChildren divides it again.
            const double d = duration.toDouble() * rsvpImages(properties);
            row.durationName = d;
            end = d;
        } else {
            row.durationName = duration.toString();
        }
        const Value onset = properties.contains("Onset") ? properties.value("Onset") : Value(0.0);
        row.onsetName = asTime(onset);
        // The link offset is not in this end yet, because the links are resolved only after all
        // rows exist; UpdateEvents adds it below.
        end += timeOf(row.onsetName);
        // Kept by name for now, since a child may be linked to one that comes later in the list.
        links << (properties.contains("SOAEvent") ? properties.stringValue("SOAEvent") : QStringLiteral("NA"));
        row.modeName = properties.intValue("OnsetMode", 0);
        maxwholeduration = std::max(maxwholeduration, end);
        timelineEvents.push_back(row);
    }
    maxwholeduration = snapped(maxwholeduration);
    timelineDuration = QString::number(maxwholeduration);
    for (std::size_t i = 0; i < timelineEvents.size(); ++i) {
        // soaName counts rows from 1, and 0 means no link. A name that matches no row stays at 0,
        // and of several equal names the first row is taken.
        timelineEvents[i].soaName = 0;
        for (std::size_t k = 0; k < timelineEvents.size(); ++k)
            if (timelineEvents[k].stimulusName == links[qsizetype(i)]) {
                timelineEvents[i].soaName = int(k) + 1;
                break;
            }
    }
    // Stored links may close a loop, which no link offset could follow.
    for (std::size_t i = 0; i < timelineEvents.size(); ++i)
        if (checkLoop(int(i))) {
            // Rows are cut in order, so when the first is linked to the second and the second to
            // the first, only the first loses its link; the second then passes the check.
            timelineEvents[i].soaName = 0;
            logWarning(QStringLiteral("FillTableWithTimelineEvents"),
                       QStringLiteral("the onset of '%1' was linked in a loop and is no longer linked")
                           .arg(timelineEvents[i].stimulusName));
        }
    onsetEnabled = true;
    // Must follow the loop check, because the offsets are found by walking the links.
    UpdateEvents();
    // The old selection was an index into the rows just replaced.
    selection = -1;
    Q_EMIT selectionCleared();
    Q_EMIT controlsChanged();
    reload();
}

Array TimelineDataSource::UpdateEventsWithTimelineTable() const
{
    Array result;
    for (const Row& row : timelineEvents) {
        Dictionary entry;
        // Numbers are stored as text, like the variables, so both kinds leave here as strings.
        for (const auto& [key, value] : {std::pair{"Duration", row.durationName}, std::pair{"Onset", row.onsetName}})
            entry.setValue(QString::fromLatin1(key), value.isString() ? value.toString() : plainNumber(value.toDouble()));
        // Back from the row number to the name: a soaName of 1 is the first row. Without a link
        // the entry has no "SOAEvent" at all, which storeRowsIntoChildren relies on.
        if (row.soaName != 0 && row.soaName - 1 < int(timelineEvents.size()))
            entry.setValue("SOAEvent", timelineEvents[std::size_t(row.soaName - 1)].stimulusName);
        entry.setValue("OnsetMode", row.modeName);
        result.append(entry);
    }
    return result;
}

void TimelineDataSource::storeRowsIntoChildren(const TreeNode::List& children) const
{
    const Array entries = UpdateEventsWithTimelineTable();
    // Rows and children are matched by position alone, so the children must be in the order the
    // table was filled from.
    for (std::size_t k = 0; k < children.size() && qsizetype(k) < entries.count(); ++k) {
        const SimpleNodeData* data = simpleNodeData(children[k]);
        if (!data)
            continue;
        Dictionary properties = data->properties();
        const Dictionary entry = entries.at(qsizetype(k)).toDictionary();
        const Value duration = entry.value("Duration");
        const double images = rsvpImages(properties);
        // Undoes the multiplication made when filling: 0.5 s for 5 images is stored as 0.1 s. A
        // text duration was never multiplied and goes back as it is.
        if (images != 1.0 && isNumeric(duration))
            properties.setValue("Duration", duration.toDouble() / images);
        else
            properties.setValue("Duration", duration);
        properties.setValue("Onset", entry.value("Onset"));
        // A link the user has taken away must also leave the properties, or the next filling would
        // bring it back.
        if (entry.contains("SOAEvent"))
            properties.setValue("SOAEvent", entry.value("SOAEvent"));
        else
            properties.remove("SOAEvent");
        properties.setValue("OnsetMode", entry.value("OnsetMode"));
    }
}

// Walks from the row along its links and adds up the onsets passed; the row's own onset is left
// out. With mode 1 a row starts from the end of the linked one, otherwise from its start: linked
// to an onset of 0.2 s and a duration of 0.5 s, it gets 0.7 s or 0.2 s. The row must exist.
double TimelineDataSource::getSOAValueAtIndex(int row) const
{
    double offset = 0.0;
    int current = row;
    // checkLoop keeps the links free of loops; the bound only guards against a broken table.
    for (int steps = 0; steps <= numberOfRows(); ++steps) {
        const Row& r = timelineEvents[std::size_t(current)];
        if (r.soaName <= 0 || r.soaName > numberOfRows())
            return offset;
        const Row& linked = timelineEvents[std::size_t(r.soaName - 1)];
        offset += timeOf(linked.onsetName);
        if (r.modeName == 1)
            offset += timeOf(linked.durationName);
        current = r.soaName - 1;
    }
    return offset;
}

bool TimelineDataSource::checkLoop(int row) const
{
    int current = row;
    // A chain without a loop visits each row at most once and so ends within numberOfRows() steps;
    // one still going after that has come back to a row.
    for (int steps = 0; steps <= numberOfRows(); ++steps) {
        const int link = timelineEvents[std::size_t(current)].soaName;
        if (link <= 0 || link > numberOfRows())
            return false;
        current = link - 1;
    }
    return true;
}

void TimelineDataSource::UpdateEvents()
{
    double latest = 0.0;
    for (std::size_t i = 0; i < timelineEvents.size(); ++i) {
        // Computed from the links, onsets and durations, not from other rows' soaValue, so the
        // order of the rows does not matter.
        timelineEvents[i].soaValue = getSOAValueAtIndex(int(i));
        latest = std::max(latest, rowEnd(timelineEvents[i]));
    }
    // The whole duration only grows here; it stays when rows become shorter, and
    // ChangeWholeDuration is the way to reduce it.
    if (latest > maxwholeduration)
        UpdateWholeDuration(latest);
}

double TimelineDataSource::getMaxDuration() const
{
    double latest = 0.0;
    for (const Row& row : timelineEvents)
        latest = std::max(latest, rowEnd(row));
    return latest;
}

void TimelineDataSource::UpdateWholeDuration(double duration)
{
    // The latest row end is the lower limit: with rows ending at 1.2 s, a request for 0.8 s is
    // treated as 1.2 s. The stepper and the text are set along with it so that the three agree.
    maxwholeduration = snapped(std::max(getMaxDuration(), duration));
    timelineDurationStepper = maxwholeduration;
    timelineDuration = QString::number(maxwholeduration);
    Q_EMIT controlsChanged();
    reload();
}

void TimelineDataSource::ChangeWholeDuration(double value)
{
    UpdateWholeDuration(value);
    UpdateEvents();
    reload();
}

void TimelineDataSource::ChangeOnsetName(const QString& text)
{
    if (selection < 0 || selection >= numberOfRows())
        return;
    Row& row = timelineEvents[std::size_t(selection)];
    if (whatIsParameter(text) == SingleNumber) {
        const double onset = doubleValueOf(text);
        // Rounded to the millisecond so that the noise of adding doubles does not lengthen the
        // timeline: 0.1 + 0.2 gives slightly more than 0.3, and here exactly 0.3.
        const double end = std::round((timeOf(row.durationName) + (onset + row.soaValue)) * 1000.0) / 1000.0;
        // Has to come before the snapping, which limits the value to the whole duration: with a
        // whole of 1 s, an onset of 1.5 s would otherwise be cut to 1 s.
        if (maxwholeduration < end)
            UpdateWholeDuration(end);
        const double value = closestTickMarkValue(onset, maxwholeduration, frameDuration);
        timelineOnset = QString::asprintf("%0.3f", value);
        row.onsetName = value;
    } else {
        // Anything but a single number is kept as typed and takes part in the sums as kTextTime.
        row.onsetName = text;
    }
    UpdateEvents();
    Q_EMIT controlsChanged();
    reload();
}

void TimelineDataSource::ChangeDurationName(const QString& text)
{
    if (selection < 0 || selection >= numberOfRows())
        return;
    Row& row = timelineEvents[std::size_t(selection)];
    if (whatIsParameter(text) == SingleNumber) {
        const double duration = doubleValueOf(text);
        // The same order as in ChangeOnsetName: round the end, lengthen the whole if needed, then
        // snap the duration to a tick.
        const double end = std::round((timeOf(row.onsetName) + row.soaValue + duration) * 1000.0) / 1000.0;
        if (maxwholeduration < end)
            UpdateWholeDuration(end);
        const double value = closestTickMarkValue(duration, maxwholeduration, frameDuration);
        timelineStimDuration = QString::asprintf("%0.3f", value);
        row.durationName = value;
    } else {
        row.durationName = text;
    }
    UpdateEvents();
    Q_EMIT controlsChanged();
    reload();
}

void TimelineDataSource::selectRow(int row)
{
    // The index is stored unchecked; the methods that use the selection test its range themselves.
    selection = row;
    tableViewAction();
}

void TimelineDataSource::tableViewAction()
{
    if (selection < 0 || selection >= numberOfRows())
        return;
    const Row& row = timelineEvents[std::size_t(selection)];
    // Numbers are shown with three decimals, so 0.5 reads "0.500"; a variable is shown as written.
    const auto shown = [](const Value& value) {
        return isNumeric(value) ? QString::asprintf("%0.3f", value.toDouble()) : value.toString();
    };
    timelineOnset = shown(row.onsetName);
    timelineStimDuration = shown(row.durationName);
    stimDurationEnabled = isNumeric(row.durationName);
    Q_EMIT controlsChanged();
    reload();
}

Value TimelineDataSource::objectValue(const QString& column, int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    const Row& r = timelineEvents[std::size_t(row)];
    if (column == QLatin1String("OrderName"))
        return r.orderName;
    if (column == QLatin1String("StimulusName"))
        return r.stimulusName;
    if (column == QLatin1String("OnsetName"))
        return r.onsetName;
    if (column == QLatin1String("DurationName"))
        return r.durationName;
    if (column == QLatin1String("soaName"))
        return r.soaName;
    if (column == QLatin1String("ModeName"))
        return r.modeName;
    if (column == QLatin1String("SOAValue"))
        return r.soaValue;
    // A column name that matches none of these, compared with case, gives an empty value.
    return {};
}

void TimelineDataSource::setObjectValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    Row& r = timelineEvents[std::size_t(row)];
    if (column == QLatin1String("OnsetName")) {
        // An onset given as a variable is not replaced by a number coming from the table.
        if (isNumeric(r.onsetName)) {
            double onset = value.toDouble();
            const double end = std::round((timeOf(r.durationName) + (r.soaValue + onset)) * 1000.0) / 1000.0;
            // Only an onset that lengthens the timeline is snapped to a tick here; one that fits
            // is stored as passed.
            if (end > maxwholeduration) {
                UpdateWholeDuration(end);
                onset = closestTickMarkValue(onset, maxwholeduration, frameDuration);
            }
            timelineOnset = QString::asprintf("%0.3f", onset);
            r.onsetName = onset;
        }
    } else if (column == QLatin1String("soaName")) {
        r.soaName = std::clamp(value.toInt(), 0, numberOfRows());
        // A link that would close a loop, including one from a row to itself, is dropped to "no
        // link" and the former link is not restored.
        if (checkLoop(row))
            r.soaName = 0;
    } else if (column == QLatin1String("ModeName")) {
        // The two modes getSOAValueAtIndex knows: 0 from the linked row's start, 1 from its end.
        r.modeName = std::clamp(value.toInt(), 0, 1);
    }
    UpdateEvents();
    Q_EMIT controlsChanged();
    reload();
}

QStringList TimelineDataSource::linkChoices() const
{
    // The position in this list is the soaName to store: "NA" is 0 and row i stands at i + 1,
    // although its label counts from 0, so "2: ..." is soaName 3.
    QStringList items{QStringLiteral("NA")};
    for (std::size_t i = 0; i < timelineEvents.size(); ++i)
        items << QStringLiteral("%1: %2").arg(i).arg(timelineEvents[i].stimulusName);
    return items;
}

void TimelineDataSource::selectPreviewMode(const QString& title)
{
    if (title == QLatin1String(kOpenGLPreview))
        doOpenGLPreview();
}

void TimelineDataSource::doOpenGLPreview()
{
    // The hook is optional, and it runs before the preview reads anything.
    if (endEditing)
        endEditing();
    // A timelinePreviewScale of 0 gives 11 here; savepreviewSheetDidEnd uses the same formula, so
    // both previews keep one scale.
    appController.runEventPreview(appServices().getDefaultPreviewSize(), (timelinePreviewScale + 1.1f) * 10.0f, 0.0f,
                                  QString(), std::nullopt, QString());
}

void TimelineDataSource::savepreviewSheetDidEnd(const SavePreviewSettings& panel, int returnCode)
{
    // Any return code but 1 ends the sheet without starting a preview.
    if (returnCode != 1)
        return;
    appController.runEventPreview(panel.getPreviewSize(), (timelinePreviewScale + 1.1f) * 10.0f,
                                  float(panel.getPreviewFramerate()), panel.getPreviewCodec(),
                                  panel.getPreviewQuality(), panel.getPreviewFileName());
}

}  // namespace tp
