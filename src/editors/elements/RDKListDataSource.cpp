/*
 * Connects the dot-set controls with the selected rows through one key table that gives the keys
 * their defaults, controls and rules. Showing a row fills the controls first and then derives
 * which direction controls are visible and enabled. An edit enters through updateKey, which
 * applies the rules of its table entry: a new motion type rewrites the direction, and zone size
 * and hole are kept in order. Position edits arrive from the coordinate model instead, and are
 * copied into the selected rows before the preview items are rebuilt.
 */
#include "editors/elements/RDKListDataSource.h"

#include "editors/base/DesignerServices.h"
#include "editors/elements/ElementKeys_p.h"

#include <array>

namespace tp {

namespace {

const QString kUniform = QStringLiteral("Uniform");
const QString kRadial = QStringLiteral("Radial");
const QString kAngular = QStringLiteral("Angular");

// How a direction word reads under each motion type; an empty entry leaves it unchanged.
struct DirectionWord {
    const char* word;
    const char* uniform;
    const char* radial;
    const char* angular;
};
// A null entry means that the word already fits that motion type. "Inward" becomes "-90" under
// Uniform and "Anticlockwise" under Angular, but stays as it is under Radial.
constexpr std::array<DirectionWord, 4> kDirectionWords{{
    {"Anticlockwise", "-90", "Inward", nullptr},
    {"Clockwise", "90", "Outward", nullptr},
    {"Inward", "-90", nullptr, "Anticlockwise"},
    {"Outward", "90", nullptr, "Clockwise"},
}};

constexpr const char* kZoneShapes[] = {"Square", "Disk"};
constexpr const char* kDotLifetimeModes[] = {"On-Off Sync", "On-Off Async"};
constexpr const char* kDotDynamicModes[] = {"Sync Dyn", "Async Dyn"};

}  // namespace

using RDK = RDKListDataSource;

// Position, lifetime and duration entries have just a key and a default here; their values are
// shown and stored by separate calls beside showKeys and storeKeys.
const ElementKey<RDK> RDK::keys[] = {
    {.key = "MotionType",
     .defaultText = "Uniform",
     .text = &RDK::motionType,
     .typed = &RDK::directionFollowsMotion,
     .then = &RDK::directionEdited},
    {.key = "CoherentDirection", .defaultText = "0.", .text = &RDK::coherentDirection},
    {.key = "DotsNumber",
     .defaultText = "50",
     .field = stepperField(Dots, "Number:", 0, 100000),
     .reading = StepperReading::Whole},
    {.key = "CoherenceLevel",
     .defaultText = "50",
     .field = stepperField(Dots, "Coherence (%):", 0, 100),
     .reading = StepperReading::Whole},
    {.key = "DotSpeed", .defaultText = "1.0", .field = stepperField(Dots, "Speed (deg/s):", 0, 1000, 0.1)},
    {.key = "Lifetime", .defaultText = "infinity"},
    {.key = "LifetimeMode",
     .defaultText = "On-Off Async",
     .field = popUpField(Lifetime, "Lifetime mode:", kDotLifetimeModes),
     .text = &RDK::lifetimeModeTitle,
     .enabledBy = &RDK::lifetimeModeEnabled},
    {.key = "DynamicMode",
     .defaultText = "Async Dyn",
     .field = popUpField(Lifetime, "Dynamic mode:", kDotDynamicModes),
     .text = &RDK::dynamicModeTitle},
    {.key = "ZoneShape",
     .defaultText = "Disk",
     .field = popUpField(Zone, "Shape:", kZoneShapes),
     .then = &RDK::updatePreview},
    {.key = "ZoneSize",
     .defaultText = "5.",
     .field = stepperField(Zone, "Size (deg):", 0, 1000, 0.1),
     .number = &RDK::zoneSize,
     .typed = &RDK::raiseZoneToHole,
     .stepped = &RDK::raiseZoneToHole,
     .then = &RDK::updatePreview},
    {.key = "ZoneHoleSize",
     .defaultText = "0.",
     .field = stepperField(Zone, "Hole (deg):", 0, 1000, 0.1),
     .number = &RDK::zoneHoleSize,
     .typed = &RDK::lowerHoleToZone,
     .stepped = &RDK::lowerHoleToZone,
     .then = &RDK::updatePreview},
    {.key = "PositionCoordinates", .defaultText = "Cartesian"},
    {.key = "PositionXR", .defaultText = "0."},
    {.key = "PositionYTheta", .defaultText = "0."},
    {.key = "Duration", .defaultText = "1.000"},
};

RDKListDataSource::RDKListDataSource(DesignerServices& services)
    : ElementListFrame(services, ElementListKind::RandomDots)
{
    // Makes this object the client of the position model, whose changes come in through
    // updateCoordinateSpace(CoordinateModel&).
    zoneCoordinates.setStimulusDataSource(this);
    keepKeyFields<RDK>(*this, keys);
}

std::span<const ElementKey<RDK>> RDKListDataSource::keyTable()
{
    return keys;
}

// Words are looked up before any number is read, since a word would otherwise count as 0. The size
// of an angle is lost on the way: "-45" turns into "Inward" under Radial, and going back to
// Uniform gives "-90". An unknown motion type leaves the text alone.
QString RDKListDataSource::convertDirection(const QString& direction, const QString& type)
{
    const bool uniform = type == kUniform;
    const bool radial = type == kRadial;
    const bool angular = type == kAngular;
    if (!uniform && !radial && !angular)
        return direction;
    for (const DirectionWord& word : kDirectionWords) {
        if (direction != QLatin1String(word.word))
            continue;
        const char* converted = uniform ? word.uniform : radial ? word.radial : word.angular;
        return converted ? QString::fromLatin1(converted) : direction;
    }
    if (uniform)
        return direction;
    // A number, or any other text counted by its float value (an expression counts as 0).
    const bool negative = direction.toFloat() < 0.0f;
    // Zero falls on the positive side, so the default "0." becomes "Outward" here and "Clockwise"
    // under Angular.
    if (radial)
        return negative ? QStringLiteral("Inward") : QStringLiteral("Outward");
    return negative ? QStringLiteral("Anticlockwise") : QStringLiteral("Clockwise");
}

void RDKListDataSource::setDefaultRDKStimuli(Dictionary& properties)
{
    addDefaultKeys<RDK>(keys, properties);
}

void RDKListDataSource::setDefaultRDKStimuliGUI(float frameRate)
{
    showKeys<RDK>(*this, keys, nullptr);
    Dictionary none;
    showPosition(zoneCoordinates, none);
    // Has to follow showKeys, because it reads the motion type that showKeys has just put in
    // place.
    SyncMotionTypeAndDirection();
    setDefaultTimes(frameRate);
}

void RDKListDataSource::setRDKStimuliGUI(Dictionary properties, float frameRate)
{
    setFrameRate(frameRate);
    setRDKStimuliGUI(properties);
}

void RDKListDataSource::setRDKStimuliGUI(Dictionary properties)
{
    showKeys<RDK>(*this, keys, &properties);
    // The position entry drops the old "XPosition" and "YPosition" keys of what it is shown, so
    // it gets a copy: showing a row never changes the row.
    Dictionary position = properties.shallowCopy();
    showPosition(zoneCoordinates, position);
    SyncMotionTypeAndDirection();
    showLifetimeOf(properties);
    showDurationOf(properties);
}

void RDKListDataSource::getRDKStimuliGUI(Dictionary& properties) const
{
    storeKeys<RDK>(*this, keys, properties);
    storeTimes(properties);
    // The position comes from its own model, since the table's position entries name no member to
    // read.
    zoneCoordinates.getViewProperties(properties);
}

// Uniform shows the angle field, Radial and Angular each their own control. Any other motion type
// shows both word controls and no angle. Locking disables what is shown but does not hide it.
void RDKListDataSource::SyncMotionTypeAndDirection()
{
    const bool unlocked = !locked();
    DirectionControls shown;
    shown.angleShown = motionType == kUniform;
    shown.radialShown = motionType == kRadial;
    shown.angularShown = motionType == kAngular;
    if (!shown.angleShown && !shown.radialShown && !shown.angularShown) {
        shown.radialShown = true;
        shown.angularShown = true;
    }
    shown.angleEnabled = shown.angleShown && unlocked;
    shown.radialEnabled = shown.radialShown && unlocked;
    shown.angularEnabled = shown.angularShown && unlocked;
    directionControls = shown;
}

void RDKListDataSource::updateKey(const char* key, bool stepped)
{
    applyKeyEdit<RDK>(*this, keys, key, stepped);
}

void RDKListDataSource::updateMotionType(const QString& title)
{
    // The title must be stored before updateKey runs, as the direction is converted to whatever
    // motionType holds then.
    motionType = title;
    updateKey("MotionType");
}

void RDKListDataSource::directionFollowsMotion()
{
    coherentDirection = convertDirection(coherentDirection, motionType);
    SyncMotionTypeAndDirection();
}

void RDKListDataSource::directionEdited()
{
    // The converted direction belongs to a key of its own, so it needs its own edit to reach the
    // selected rows. Without it they would pair the new motion type with the old direction.
    updateKey("CoherentDirection");
}

// Keeps the hole no larger than the zone by changing the side that raiseSize names. With size 3
// and hole 5, true gives size 5 and false gives hole 3; equal values are left alone.
void RDKListDataSource::clampZone(bool raiseSize)
{
    // A text that is not a single number, such as an expression, cannot be compared here, so both
    // fields stay as typed.
    if (!isOneNumber(zoneSize.text) || !isOneNumber(zoneHoleSize.text))
        return;
    const float size = zoneSize.text.toFloat();
    const float hole = zoneHoleSize.text.toFloat();
    if (size >= hole)
        return;
    if (raiseSize)
        zoneSize = zoneHoleSize;
    else
        zoneHoleSize = zoneSize;
}

void RDKListDataSource::updateCoordinateSpace()
{
    Dictionary position;
    zoneCoordinates.getViewProperties(position);
    // Each key that the model reports is written, so the coordinate type and both values stay
    // consistent within a row.
    for (const QString& key : position.keys())
        writeToSelectedRows(key, position.value(key));
    updatePreview();
}

void RDKListDataSource::updateCoordinateSpace(CoordinateModel&)
{
    // Showing a row also sets the position model. The guard keeps that from being taken for a
    // user's edit and written back to the selected rows.
    if (!isShowingPosition())
        updateCoordinateSpace();
}

void RDKListDataSource::updatePreview()
{
    preview = Array();
    const float s = scalingFactor;
    const std::vector<int>& selected = selectedRows();
    for (qsizetype i = 0; i < rows().count(); ++i) {
        const Dictionary row = rows().at(i).toDictionary();
        const QPointF position = rowPosition(row);
        // Selected rows are drawn filled and the others as outlines. Items keep the row order, so
        // later zones lie on top.
        const bool filled = std::find(selected.begin(), selected.end(), int(i)) != selected.end();
        // Lengths are scaled from degrees to view points here: a zone of 5 degrees at a factor of
        // 20 becomes 100 points. Type 1 is the zone kind that paintItems expects.
        preview.append(Dictionary{{"PreviewType", 1},
                                  {"Type", row.stringValue(QStringLiteral("ZoneShape"))},
                                  {"Size", row.floatValue(QStringLiteral("ZoneSize")) * s},
                                  {"HoleSize", row.floatValue(QStringLiteral("ZoneHoleSize")) * s},
                                  {"XPos", float(position.x()) * s},
                                  {"YPos", float(position.y()) * s},
                                  {"DrawMode", filled ? "Fill" : "Stroke"}});
    }
}

}  // namespace tp
