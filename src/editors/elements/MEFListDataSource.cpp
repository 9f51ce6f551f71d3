#include "editors/elements/MEFListDataSource.h"

#include "runner/elements/MEFGrid.h"

#include <cmath>

namespace tp {

namespace {

bool isShuffle(const QString& mode)
{
    return mode == QLatin1String("Shuffle Async") || mode == QLatin1String("Shuffle Sync");
}

// A percentage may carry the " %" suffix that normalising writes.
float percentValue(const QString& text)
{
    QString plain = text.trimmed();
    if (plain.endsWith(QLatin1Char('%')))
        plain.chop(1);
    return plain.trimmed().toFloat();
}

bool isPercent(const QString& text)
{
    QString plain = text.trimmed();
    if (plain.endsWith(QLatin1Char('%')))
        plain.chop(1);
    return isOneNumber(plain.trimmed());
}

}  // namespace

MEFListDataSource::MEFListDataSource(DesignerServices& services)
    : ElementListFrame(services, ElementListKind::Field)
{
    coordinates.setStimulusDataSource(this);
}

const std::vector<std::pair<QString, QString>>& MEFListDataSource::gridDefaults()
{
    static const std::vector<std::pair<QString, QString>> defaults{
        {"GridType", "Cartesian"},          {"GridSize", "5."},    {"GridNbSamples", "10"},
        {"GridNbRings", "5"},               {"PositionCoordinates", "Cartesian"},
        {"PositionXR", "0."},               {"PositionYTheta", "0."}, {"GridSeed", ""},
        {"Duration", "1.000"},
    };
    return defaults;
}

const std::vector<std::pair<QString, QString>>& MEFListDataSource::elementDefaults()
{
    static const std::vector<std::pair<QString, QString>> defaults{
        {"NbElements", "50"},           {"PercentElements", "100"},       {"SpatialJitter", "0.1"},
        {"OrientationJitter", "10."},   {"SpatialJitterType", "Uniform"}, {"OrientationJitterType", "Uniform"},
        {"Lifetime", "infinity"},       {"Duration", "1.000"},            {"Distribution", "Random"},
        {"GlassStructure", "Concentric"}, {"CoherentRotation", "0."},     {"LifetimeMode", "On-Off Async"},
        {"DynamicMode", "Async Dyn"},
    };
    return defaults;
}

int MEFListDataSource::gridPlaces(const QString& type, int samples, int rings, float size)
{
    // The run's own count, so that the numbers derived from the shares are what the run places.
    const long runType = gridTypeNamed(type);
    if (runType == MEFGridType::None)
        return samples * rings;
    return int(gridCapacity(runType, samples, rings, size));
}

void MEFListDataSource::setDefaultGrid(Dictionary& properties)
{
    for (const auto& [key, value] : gridDefaults())
        if (!properties.contains(key))
            properties.setValue(key, value);
}

void MEFListDataSource::setDefaultStimuli(Dictionary& row) const
{
    for (const auto& [key, value] : elementDefaults())
        if (!row.contains(key))
            row.setValue(key, value);
}

void MEFListDataSource::copyStoredKeys(const Dictionary& stored, Dictionary& row) const
{
    for (const char* key : {"PercentElements", "NbElements", "SpatialJitter", "OrientationJitter", "Lifetime",
                            "Duration", "LifetimeMode", "DynamicMode", "SpatialJitterType",
                            "OrientationJitterType", "Distribution", "GlassStructure", "CoherentRotation"}) {
        const QString name = QString::fromLatin1(key);
        if (stored.contains(name))
            row.setValue(name, stored.value(name).deepMutableCopy());
    }
}

void MEFListDataSource::getStimuliGUI(Dictionary& row) const
{
    row.setValue(QStringLiteral("NbElements"), nbElements.text);
    row.setValue(QStringLiteral("PercentElements"), percentElements.text);
    row.setValue(QStringLiteral("SpatialJitter"), spatialJitter.text);
    row.setValue(QStringLiteral("OrientationJitter"), orientationJitter.text);
    row.setValue(QStringLiteral("SpatialJitterType"), spatialJitterType);
    row.setValue(QStringLiteral("OrientationJitterType"), orientationJitterType);
    storeTimesAndModes(row);
    row.setValue(QStringLiteral("Distribution"), distribution);
    row.setValue(QStringLiteral("GlassStructure"), glassStructure);
    row.setValue(QStringLiteral("CoherentRotation"), coherentRotation.text);
}

void MEFListDataSource::getGridGUI(Dictionary& grid) const
{
    grid.setValue(QStringLiteral("GridType"), gridType);
    grid.setValue(QStringLiteral("GridSize"), gridSize.text);
    grid.setValue(QStringLiteral("GridNbSamples"), gridNbSamples.text);
    grid.setValue(QStringLiteral("GridNbRings"), gridNbRings.text);
    grid.setValue(QStringLiteral("GridSeed"), gridSeed);
    grid.setValue(QStringLiteral("Duration"), duration.secsText);
    coordinates.getViewProperties(grid);
}

void MEFListDataSource::setGridGUI(Dictionary grid, float frameRate)
{
    setFrameRate(frameRate);
    gridType = grid.stringValue(QStringLiteral("GridType"));
    gridSize = {grid.stringValue(QStringLiteral("GridSize")), grid.doubleValue(QStringLiteral("GridSize"))};
    gridNbSamples = {grid.stringValue(QStringLiteral("GridNbSamples")),
                     double(grid.intValue(QStringLiteral("GridNbSamples")))};
    gridNbRings = {grid.stringValue(QStringLiteral("GridNbRings")), double(grid.intValue(QStringLiteral("GridNbRings")))};
    gridSeed = grid.stringValue(QStringLiteral("GridSeed"));
    showingGrid = true;
    coordinates.setViewWithProperties(grid);
    showingGrid = false;
    duration.secsText = grid.stringValue(QStringLiteral("Duration"));
    updateDuration(TimeSender::SecsField);
    updateGridParameters();
}

void MEFListDataSource::FillTableWithElementsEvents(const TreeNode::List& children, Dictionary gridInfo,
                                                    float frameRate, float eventDuration)
{
    setDefaultGrid(gridInfo);
    setGridGUI(gridInfo, frameRate);
    fillTable(children, frameRate, eventDuration);
    // The stored numbers are shown as they are: only the percentages are normalised here.
    if (normalizeElementsRepartition() && shownRow() >= 0)
        setStimuliGUI(rows().at(shownRow()).toDictionary());
}

void MEFListDataSource::setDefaultStimuliGUI(float frameRate)
{
    gridType = QStringLiteral("Cartesian");
    gridSize = {QStringLiteral("5."), 5.0};
    gridNbSamples = {QStringLiteral("10"), 10.0};
    gridNbRings = {QStringLiteral("5"), 5.0};
    updateGridParameters();
    Dictionary none;
    showingGrid = true;
    coordinates.setViewWithProperties(none);
    showingGrid = false;
    nbElements = {QStringLiteral("50"), 0.0};
    percentElements = {QStringLiteral("100"), 100.0};
    percentStepperEnabled = true;
    spatialJitter = {QStringLiteral("0.1"), 0.1};
    spatialJitterType = QStringLiteral("Uniform");
    orientationJitter = {QStringLiteral("10."), 10.0};
    orientationJitterType = QStringLiteral("Uniform");
    distribution = QStringLiteral("Random");
    coherentRotation.text = QStringLiteral("0.");
    dynamicModeTitle = QStringLiteral("Async Dyn");
    lifetimeModeTitle = QStringLiteral("On-Off Async");
    setDefaultTimes(frameRate);
}

void MEFListDataSource::showNumberAndPercent(const QString& number, const QString& percent, bool editable)
{
    const bool numberIsNumber = isOneNumber(number);
    const bool percentIsNumber = isPercent(percent);
    if (numberIsNumber && percentIsNumber) {
        nbElements = {number, 0.0, editable};
        percentElements = {percent, double(percentValue(percent)), editable};
        percentStepperEnabled = editable;
    } else if (!percentIsNumber) {
        percentElements = {percent, percentElements.stepper, editable};
        nbElements = {QStringLiteral("0"), 0.0, false};
        percentStepperEnabled = false;
    } else {
        nbElements = {number, 0.0, editable};
        percentElements = {QStringLiteral("0"), percentElements.stepper, false};
        percentStepperEnabled = false;
    }
}

void MEFListDataSource::setStimuliGUI(const Dictionary& row)
{
    const bool editable = !locked();
    showNumberAndPercent(row.stringValue(QStringLiteral("NbElements")),
                         row.stringValue(QStringLiteral("PercentElements")), editable);
    spatialJitter.text = row.stringValue(QStringLiteral("SpatialJitter"));
    spatialJitter.stepper = spatialJitter.text.toDouble();
    orientationJitter.text = row.stringValue(QStringLiteral("OrientationJitter"));
    orientationJitter.stepper = orientationJitter.text.toDouble();
    if (row.contains(QStringLiteral("SpatialJitterType")))
        spatialJitterType = row.stringValue(QStringLiteral("SpatialJitterType"));
    if (row.contains(QStringLiteral("OrientationJitterType")))
        orientationJitterType = row.stringValue(QStringLiteral("OrientationJitterType"));
    distribution = row.stringValue(QStringLiteral("Distribution"));
    glassStructure = row.stringValue(QStringLiteral("GlassStructure"));
    dynamicModeTitle = row.stringValue(QStringLiteral("DynamicMode"));
    coherentRotation.text = row.stringValue(QStringLiteral("CoherentRotation"));
    lifetimeModeTitle = lifetimeModeShown(row.stringValue(QStringLiteral("LifetimeMode")));
    showLifetime(row.stringValue(QStringLiteral("Lifetime")));
    syncLockedProperties(!editable);
}

void MEFListDataSource::syncLockedProperties(bool isLocked)
{
    if (isLocked)
        return;
    coherentRotation.enabled = distribution == QLatin1String("Glass Patterns") || !isShuffle(lifetimeModeTitle);
}

void MEFListDataSource::updateParameters(Sender sender)
{
    QString key;
    Value value;
    switch (sender) {
    case Sender::PercentField: {
        const bool number = isPercent(percentElements.text);
        percentStepperEnabled = number;
        nbElements.enabled = number;
        if (number)
            percentElements.stepper = percentValue(percentElements.text);
        else
            nbElements.text = QStringLiteral("0");
        key = QStringLiteral("PercentElements");
        value = percentElements.text;
        break;
    }
    case Sender::PercentStepper:
        percentElements.enabled = true;
        nbElements.enabled = true;
        percentElements.text = QString::number(percentElements.stepper);
        key = QStringLiteral("PercentElements");
        value = percentElements.text;
        break;
    case Sender::NumberField: {
        const bool number = isOneNumber(nbElements.text);
        percentStepperEnabled = number;
        percentElements.enabled = number;
        if (!number)
            percentElements.text = QStringLiteral("0");
        key = QStringLiteral("NbElements");
        value = nbElements.text;
        break;
    }
    case Sender::SpatialJitterField:
    case Sender::SpatialJitterStepper:
        followEdit(spatialJitter, sender == Sender::SpatialJitterStepper);
        key = QStringLiteral("SpatialJitter");
        value = spatialJitter.text;
        break;
    case Sender::OrientationJitterField:
    case Sender::OrientationJitterStepper:
        followEdit(orientationJitter, sender == Sender::OrientationJitterStepper);
        key = QStringLiteral("OrientationJitter");
        value = orientationJitter.text;
        break;
    case Sender::Distribution:
        key = QStringLiteral("Distribution");
        value = distribution;
        syncLockedProperties(false);
        break;
    case Sender::LifetimeMode:
        key = QStringLiteral("LifetimeMode");
        value = lifetimeModeTitle;
        syncLockedProperties(false);
        break;
    case Sender::GlassStructure:
        key = QStringLiteral("GlassStructure");
        value = glassStructure;
        break;
    case Sender::CoherentRotation:
        key = QStringLiteral("CoherentRotation");
        value = coherentRotation.text;
        break;
    case Sender::SpatialJitterType:
        key = QStringLiteral("SpatialJitterType");
        value = spatialJitterType;
        break;
    case Sender::OrientationJitterType:
        key = QStringLiteral("OrientationJitterType");
        value = orientationJitterType;
        break;
    case Sender::DynamicMode:
        key = QStringLiteral("DynamicMode");
        value = dynamicModeTitle;
        break;
    }
    // While locked the sheet takes no edits, so the rule above never runs then.
    writeToSelectedRows(key, value);
    if (sender == Sender::PercentField || sender == Sender::PercentStepper || sender == Sender::NumberField) {
        normalizeElementsRepartition();
        updateElementsRepartition();
    }
}

void MEFListDataSource::updateGridParameters()
{
    const bool polar = gridType == QLatin1String("Polar");
    gridNbRings.enabled = polar;
    updatePreview();
    updateNbGridElements();
    updateElementsRepartition();
}

void MEFListDataSource::updateNbGridElements()
{
    gridElements = gridPlaces(gridType, gridNbSamples.text.toInt(), gridNbRings.text.toInt(), gridSize.text.toFloat());
}

bool MEFListDataSource::normalizeElementsRepartition()
{
    float sum = 0.0f;
    for (qsizetype i = 0; i < rows().count(); ++i) {
        const Dictionary row = rows().at(i).toDictionary();
        const QString percent = row.stringValue(QStringLiteral("PercentElements"));
        if (!isPercent(percent) || !isOneNumber(row.stringValue(QStringLiteral("NbElements"))))
            return false;
        sum += percentValue(percent);
    }
    if (!(sum > 100.0f))
        return false;
    for (qsizetype i = 0; i < rows().count(); ++i) {
        Dictionary row = rows().at(i).toDictionary();
        const double percent = percentValue(row.stringValue(QStringLiteral("PercentElements")));
        row.setValue(QStringLiteral("PercentElements"),
                     QStringLiteral("%1 %").arg(std::lround(percent * 100.0 / double(sum))));
    }
    return true;
}

void MEFListDataSource::updateElementsRepartition()
{
    for (qsizetype i = 0; i < rows().count(); ++i) {
        Dictionary row = rows().at(i).toDictionary();
        const QString percent = row.stringValue(QStringLiteral("PercentElements"));
        if (!isPercent(percent) || !isOneNumber(row.stringValue(QStringLiteral("NbElements"))))
            continue;
        const long number = std::lroundf(percentValue(percent) * float(gridElements) / 100.0f);
        row.setValue(QStringLiteral("NbElements"), QString::number(number));
    }
    if (shownRow() >= 0)
        setStimuliGUI(rows().at(shownRow()).toDictionary());
}

QString MEFListDataSource::percentCell(int index) const
{
    const Dictionary row = rows().at(index).toDictionary();
    const QString percent = row.stringValue(QStringLiteral("PercentElements"));
    if (!isPercent(percent) || !isOneNumber(row.stringValue(QStringLiteral("NbElements"))))
        return QStringLiteral("?");
    return QString::number(std::roundf(percentValue(percent)));
}

void MEFListDataSource::updateCoordinateSpace(CoordinateModel& view)
{
    if (showingGrid) {
        updatePreview();
        return;
    }
    const std::vector<int>& selected = selectedRows();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        Dictionary row = rows().at(*it).toDictionary();
        view.getViewProperties(row);
    }
    updatePreview();
}

void MEFListDataSource::tableViewAction(std::vector<int> selected, int clicked)
{
    setSelection(std::move(selected), clicked);
    if (shownRow() >= 0)
        setStimuliGUI(rows().at(shownRow()).toDictionary());
}

void MEFListDataSource::updatePreview()
{
    Dictionary grid;
    getGridGUI(grid);
    const QPointF centre = rowPosition(grid);
    const float s = scalingFactor;
    preview = Array{Dictionary{{"PreviewType", 2},
                               {"Type", grid.stringValue(QStringLiteral("GridType"))},
                               {"Size", grid.floatValue(QStringLiteral("GridSize")) * s},
                               {"XPos", float(centre.x()) * s},
                               {"YPos", float(centre.y()) * s},
                               {"Samples", grid.value(QStringLiteral("GridNbSamples"))},
                               {"Rings", grid.value(QStringLiteral("GridNbRings"))},
                               {"DrawMode", "Line"}}};
}

}  // namespace tp
