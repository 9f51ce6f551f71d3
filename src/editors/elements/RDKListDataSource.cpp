#include "editors/elements/RDKListDataSource.h"

#include "editors/base/DesignerServices.h"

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
constexpr std::array<DirectionWord, 4> kDirectionWords{{
    {"Anticlockwise", "-90", "Inward", nullptr},
    {"Clockwise", "90", "Outward", nullptr},
    {"Inward", "-90", nullptr, "Anticlockwise"},
    {"Outward", "90", nullptr, "Clockwise"},
}};

void syncNumber(RDKListDataSource::NumberControl& control, RDKListDataSource::NumberSender sender, bool integer)
{
    const bool stepped = sender == RDKListDataSource::NumberSender::Stepper;
    if (!integer) {
        followEdit(control, stepped);
    } else if (stepped) {
        control.text = QString::number(qint64(control.stepper));
    } else {
        control.stepper = double(control.text.toInt());
        if (control.stepper == 0.0)
            control.stepper = double(int(control.text.toDouble()));
    }
}

}  // namespace

RDKListDataSource::RDKListDataSource(DesignerServices& services)
    : ElementListFrame(services, ElementListKind::RandomDots)
{
    zoneCoordinates.setStimulusDataSource(this);
}

const std::vector<std::pair<QString, QString>>& RDKListDataSource::dotSetDefaults()
{
    static const std::vector<std::pair<QString, QString>> defaults{
        {"MotionType", "Uniform"},          {"DotsNumber", "50"},         {"CoherenceLevel", "50"},
        {"DotSpeed", "1.0"},                {"Lifetime", "infinity"},      {"Duration", "1.000"},
        {"CoherentDirection", "0."},        {"LifetimeMode", "On-Off Async"}, {"DynamicMode", "Async Dyn"},
        {"ZoneShape", "Disk"},              {"ZoneSize", "5."},            {"ZoneHoleSize", "0."},
        {"PositionCoordinates", "Cartesian"}, {"PositionXR", "0."},        {"PositionYTheta", "0."},
    };
    return defaults;
}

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
    if (radial)
        return negative ? QStringLiteral("Inward") : QStringLiteral("Outward");
    return negative ? QStringLiteral("Anticlockwise") : QStringLiteral("Clockwise");
}

void RDKListDataSource::setDefaultRDKStimuli(Dictionary& properties)
{
    for (const auto& [key, value] : dotSetDefaults())
        if (!properties.contains(key))
            properties.setValue(key, value);
}

void RDKListDataSource::setDefaultRDKStimuliGUI(float frameRate)
{
    zoneShape = QStringLiteral("Disk");
    zoneSize = {QStringLiteral("5."), 5.0};
    zoneHoleSize = {QStringLiteral("0."), 0.0};
    Dictionary none;
    zoneCoordinates.setViewWithProperties(none);
    motionType = kUniform;
    coherentDirection = QStringLiteral("0.");
    SyncMotionTypeAndDirection();
    nbDots = {QStringLiteral("50"), 50};
    coherenceLevel = {QStringLiteral("50"), 50};
    dotSpeed = {QStringLiteral("1.0"), 1.0};
    setDefaultTimes(frameRate);
}

void RDKListDataSource::setRDKStimuliGUI(Dictionary properties, float frameRate)
{
    setFrameRate(frameRate);
    setRDKStimuliGUI(properties);
}

void RDKListDataSource::setRDKStimuliGUI(Dictionary properties)
{
    const auto number = [&](const char* key, bool integer) {
        const QString text = properties.stringValue(QString::fromLatin1(key));
        NumberControl control{text, 0.0};
        syncNumber(control, NumberSender::Field, integer);
        return control;
    };
    zoneShape = properties.stringValue(QStringLiteral("ZoneShape"));
    zoneSize = number("ZoneSize", false);
    zoneHoleSize = number("ZoneHoleSize", false);
    // The position entry drops the old "XPosition" and "YPosition" keys of what it is shown, so
    // it gets a copy: showing a row never changes the row.
    Dictionary position = properties.shallowCopy();
    zoneCoordinates.setViewWithProperties(position);
    motionType = properties.stringValue(QStringLiteral("MotionType"));
    coherentDirection = properties.stringValue(QStringLiteral("CoherentDirection"));
    SyncMotionTypeAndDirection();
    nbDots = number("DotsNumber", true);
    coherenceLevel = number("CoherenceLevel", true);
    dotSpeed = number("DotSpeed", false);
    showLifetime(properties.stringValue(QStringLiteral("Lifetime")));
    lifetimeModeTitle = properties.stringValue(QStringLiteral("LifetimeMode"));
    dynamicModeTitle = properties.stringValue(QStringLiteral("DynamicMode"));
    duration.secsText = properties.stringValue(QStringLiteral("Duration"));
    updateDuration(TimeSender::SecsField);
}

void RDKListDataSource::getRDKStimuliGUI(Dictionary& properties) const
{
    properties.setValue(QStringLiteral("MotionType"), motionType);
    properties.setValue(QStringLiteral("DotsNumber"), nbDots.text);
    properties.setValue(QStringLiteral("CoherenceLevel"), coherenceLevel.text);
    properties.setValue(QStringLiteral("DotSpeed"), dotSpeed.text);
    storeTimesAndModes(properties);
    properties.setValue(QStringLiteral("CoherentDirection"), coherentDirection);
    properties.setValue(QStringLiteral("ZoneShape"), zoneShape);
    properties.setValue(QStringLiteral("ZoneSize"), zoneSize.text);
    properties.setValue(QStringLiteral("ZoneHoleSize"), zoneHoleSize.text);
    zoneCoordinates.getViewProperties(properties);
}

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

void RDKListDataSource::updateMotionType(const QString& title)
{
    motionType = title;
    coherentDirection = convertDirection(coherentDirection, title);
    SyncMotionTypeAndDirection();
    writeToSelectedRows(QStringLiteral("MotionType"), motionType);
    writeToSelectedRows(QStringLiteral("CoherentDirection"), coherentDirection);
}

void RDKListDataSource::updateDotsNumber(NumberSender sender)
{
    syncNumber(nbDots, sender, true);
    writeToSelectedRows(QStringLiteral("DotsNumber"), nbDots.text);
}

void RDKListDataSource::updateCoherenceLevel(NumberSender sender)
{
    syncNumber(coherenceLevel, sender, true);
    writeToSelectedRows(QStringLiteral("CoherenceLevel"), coherenceLevel.text);
}

void RDKListDataSource::updateDotSpeed(NumberSender sender)
{
    syncNumber(dotSpeed, sender, false);
    writeToSelectedRows(QStringLiteral("DotSpeed"), dotSpeed.text);
}

void RDKListDataSource::updateCoherentDirection()
{
    writeToSelectedRows(QStringLiteral("CoherentDirection"), coherentDirection);
}

void RDKListDataSource::clampZone(bool raiseSize)
{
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

void RDKListDataSource::updateZoneSize(NumberSender sender)
{
    syncNumber(zoneSize, sender, false);
    clampZone(true);
    writeToSelectedRows(QStringLiteral("ZoneSize"), zoneSize.text);
    updatePreview();
}

void RDKListDataSource::updateZoneHoleSize(NumberSender sender)
{
    syncNumber(zoneHoleSize, sender, false);
    clampZone(false);
    writeToSelectedRows(QStringLiteral("ZoneHoleSize"), zoneHoleSize.text);
    updatePreview();
}

void RDKListDataSource::updateZoneShape(const QString& title)
{
    zoneShape = title;
    writeToSelectedRows(QStringLiteral("ZoneShape"), zoneShape);
    updatePreview();
}

void RDKListDataSource::updateCoordinateSpace()
{
    Dictionary position;
    zoneCoordinates.getViewProperties(position);
    for (const QString& key : position.keys())
        writeToSelectedRows(key, position.value(key));
    updatePreview();
}

void RDKListDataSource::updateLifetimeMode(const QString& title)
{
    lifetimeModeTitle = title;
    writeToSelectedRows(QStringLiteral("LifetimeMode"), title);
}

void RDKListDataSource::updateDynamicMode(const QString& title)
{
    dynamicModeTitle = title;
    writeToSelectedRows(QStringLiteral("DynamicMode"), title);
}

void RDKListDataSource::tableViewAction(std::vector<int> selected, int clicked)
{
    setSelection(std::move(selected), clicked);
    if (shownRow() >= 0)
        setRDKStimuliGUI(rows().at(shownRow()).toDictionary());
    updatePreview();
}

void RDKListDataSource::updatePreview()
{
    preview = Array();
    const float s = scalingFactor;
    const std::vector<int>& selected = selectedRows();
    for (qsizetype i = 0; i < rows().count(); ++i) {
        const Dictionary row = rows().at(i).toDictionary();
        const QPointF position = rowPosition(row);
        const bool filled = std::find(selected.begin(), selected.end(), int(i)) != selected.end();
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
