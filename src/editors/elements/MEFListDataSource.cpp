/*
 * Holds the logic of a list whose rows share out the places of one grid: each row has a
 * percentage, and its number of elements is worked out from that and the grid's capacity. Two key
 * tables, one for rows and one for the grid, drive the defaults, the showing, the storing and the
 * rules that follow an edit. A grid edit recounts the places and then the rows' numbers; an edit
 * of a percentage or number first scales the percentages down if they pass 100. The shown row is
 * then loaded into the controls again.
 */
#include "editors/elements/MEFListDataSource.h"

#include "editors/elements/ElementKeys_p.h"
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
    // Reads "25 %" and "25" alike as 25. Text that is no number gives 0, which looks like a real
    // share, so the callers test isPercent first.
    QString plain = text.trimmed();
    if (plain.endsWith(QLatin1Char('%')))
        plain.chop(1);
    return plain.trimmed().toFloat();
}

bool isPercent(const QString& text)
{
    // Strips the text just as percentValue does, so that what passes here is what that function
    // can read.
    QString plain = text.trimmed();
    if (plain.endsWith(QLatin1Char('%')))
        plain.chop(1);
    return isOneNumber(plain.trimmed());
}

// These titles are also the values the rules compare: "Glass Patterns" here, the two shuffle modes
// and "Polar" below. Changing one means changing the comparison with it.
constexpr const char* kFieldDistributions[] = {"Random", "Glass Patterns"};
constexpr const char* kGlassStructures[] = {"Concentric", "Radial", "Translational"};
constexpr const char* kFieldLifetimeModes[] = {"On-Off Async",       "On-Off Sync",   "Field Update Async",
                                               "Field Update Sync", "Shuffle Async", "Shuffle Sync"};
constexpr const char* kFieldDynamicModes[] = {"Async Dyn", "Sync Dyn"};
constexpr const char* kGridTypes[] = {"Cartesian", "Cartesian Disk", "Polar"};

}  // namespace

using MEF = MEFListDataSource;

// The order of the entries is also the order of the form's rows within each place, so moving an
// entry moves its row in the pane.
const ElementKey<MEF> MEF::keys[] = {
    {.key = "PercentElements",
     .defaultText = "100",
     .field = stepperField(Elements, "Percentage:", 0, 100),
     .number = &MEF::percentElements,
     .reading = StepperReading::Own,
     .typed = &MEF::percentTyped,
     .stepped = &MEF::percentStepped,
     .then = &MEF::repartition,
     .enabledBy = &MEF::percentStepperEnabled},
    {.key = "NbElements",
     .defaultText = "50",
     .field = numberField(Elements, "Number:"),
     .number = &MEF::nbElements,
     .reading = StepperReading::Own,
     .typed = &MEF::numberTyped,
     .then = &MEF::repartition},
    {.key = "SpatialJitter",
     .defaultText = "0.1",
     .field = stepperField(Elements, "Position jitter (deg):", 0, 1000, 0.1)},
    {.key = "SpatialJitterType", .defaultText = "Uniform", .field = popUpField(Elements, nullptr, kJitterTypes)},
    {.key = "OrientationJitter",
     .defaultText = "10.",
     .field = stepperField(Elements, "Orientation jitter (deg):", 0, 1000, 0.1)},
    {.key = "OrientationJitterType", .defaultText = "Uniform", .field = popUpField(Elements, nullptr, kJitterTypes)},
    {.key = "Distribution",
     .defaultText = "Random",
     .field = popUpField(Distribution, "Kind:", kFieldDistributions),
     .text = &MEF::distribution,
     .then = &MEF::syncRotation},
    {.key = "GlassStructure",
     .defaultText = "Concentric",
     .field = popUpField(Distribution, "Glass structure:", kGlassStructures)},
    {.key = "CoherentRotation",
     .defaultText = "0.",
     .field = numberField(Distribution, "Rotation (deg):"),
     .number = &MEF::coherentRotation},
    {.key = "Lifetime", .defaultText = "infinity"},
    // While locked the sheet takes no edits, so the rotation's rule never runs then.
    {.key = "LifetimeMode",
     .defaultText = "On-Off Async",
     .field = popUpField(Lifetime, "Lifetime mode:", kFieldLifetimeModes),
     .text = &MEF::lifetimeModeTitle,
     .then = &MEF::syncRotation,
     .enabledBy = &MEF::lifetimeModeEnabled},
    {.key = "DynamicMode",
     .defaultText = "Async Dyn",
     .field = popUpField(Lifetime, "Dynamic mode:", kFieldDynamicModes),
     .text = &MEF::dynamicModeTitle},
    {.key = "Duration", .defaultText = "1.000"},
};

// A grid edit recounts the places and the numbers.
const ElementKey<MEF> MEF::gridKeys[] = {
    {.key = "GridType",
     .defaultText = "Cartesian",
     .field = popUpField(Grid, "Type:", kGridTypes),
     .text = &MEF::gridType,
     .then = &MEF::updateGridParameters},
    {.key = "GridSize",
     .defaultText = "5.",
     .field = stepperField(Grid, "Size (deg):", 0, 1000, 0.5),
     .number = &MEF::gridSize,
     .then = &MEF::updateGridParameters},
    {.key = "GridNbSamples",
     .defaultText = "10",
     .field = stepperField(Grid, "Samples:", 0, 1000),
     .number = &MEF::gridNbSamples,
     .reading = StepperReading::Whole,
     .then = &MEF::updateGridParameters},
    {.key = "GridNbRings",
     .defaultText = "5",
     .field = stepperField(Grid, "Rings:", 0, 1000),
     .number = &MEF::gridNbRings,
     .reading = StepperReading::Whole,
     .then = &MEF::updateGridParameters},
    {.key = "GridSeed", .defaultText = "", .field = textField(Grid, "Seed:")},
    {.key = "PositionCoordinates", .defaultText = "Cartesian"},
    {.key = "PositionXR", .defaultText = "0."},
    {.key = "PositionYTheta", .defaultText = "0."},
    {.key = "Duration", .defaultText = "1.000"},
};

MEFListDataSource::MEFListDataSource(DesignerServices& services)
    : ElementListFrame(services, ElementListKind::Field)
{
    coordinates.setStimulusDataSource(this);
    keepKeyFields<MEF>(*this, keys);
    keepKeyFields<MEF>(*this, gridKeys);
}

std::span<const ElementKey<MEF>> MEFListDataSource::keyTable()
{
    return keys;
}

std::span<const ElementKey<MEF>> MEFListDataSource::gridKeyTable()
{
    return gridKeys;
}

int MEFListDataSource::gridPlaces(const QString& type, int samples, int rings, float size)
{
    // The run's own count, so that the numbers derived from the shares are what the run places.
    const long runType = gridTypeNamed(type);
    // With no grid type to ask for a capacity, the places are the plain product: 10 samples and 5
    // rings give 50.
    if (runType == MEFGridType::None)
        return samples * rings;
    return int(gridCapacity(runType, samples, rings, size));
}

void MEFListDataSource::setDefaultGrid(Dictionary& properties)
{
    addDefaultKeys<MEF>(gridKeys, properties);
}

void MEFListDataSource::setDefaultStimuli(Dictionary& row) const
{
    addDefaultKeys<MEF>(keys, row);
}

void MEFListDataSource::copyStoredKeys(const Dictionary& stored, Dictionary& row) const
{
    copyKeys<MEF>(keys, stored, row);
}

void MEFListDataSource::getStimuliGUI(Dictionary& row) const
{
    storeKeys<MEF>(*this, keys, row);
    storeTimes(row);
}

void MEFListDataSource::getGridGUI(Dictionary& grid) const
{
    storeKeys<MEF>(*this, gridKeys, grid);
    // The duration and the position are held by other controls than the table's, so they are
    // written after the table's keys.
    grid.setValue(QStringLiteral("Duration"), duration.secsText);
    coordinates.getViewProperties(grid);
}

void MEFListDataSource::setGridGUI(Dictionary grid, float frameRate)
{
    setFrameRate(frameRate);
    showKeys<MEF>(*this, gridKeys, &grid);
    showPosition(coordinates, grid);
    showDurationOf(grid);
    // Comes last because it reads the grid's type, size, samples and rings back from the controls,
    // and the position for the preview.
    updateGridParameters();
}

void MEFListDataSource::FillTableWithElementsEvents(const TreeNode::List& children, Dictionary gridInfo,
                                                    float frameRate, float eventDuration)
{
    setDefaultGrid(gridInfo);
    // The grid is shown before the table is filled because showing it rewrites NbElements in the
    // rows then present; the other way round, the stored numbers would be replaced.
    setGridGUI(gridInfo, frameRate);
    fillTable(children, frameRate, eventDuration);
    // The stored numbers are shown as they are: only the percentages are normalised here.
    if (normalizeElementsRepartition() && shownRow() >= 0)
        setStimuliGUI(rows().at(shownRow()).toDictionary());
}

void MEFListDataSource::setDefaultStimuliGUI(float frameRate)
{
    showKeys<MEF>(*this, gridKeys, nullptr);
    updateGridParameters();
    Dictionary none;
    showPosition(coordinates, none);
    showKeys<MEF>(*this, keys, nullptr);
    // Set directly, since a row shown earlier may have left any of the three disabled.
    percentElements.enabled = nbElements.enabled = percentStepperEnabled = true;
    setDefaultTimes(frameRate);
}

// Shows the pair so that a text which is not a single number stays visible and its partner gives
// way. With "50" and "25 %" both fields follow editable and the stepper stands at 25. If one of
// them is not a number, the other shows "0" and is disabled, as neither can then be worked out
// from the other. Only the controls change here, not the row.
void MEFListDataSource::showNumberAndPercent(const QString& number, const QString& percent, bool editable)
{
    const bool numberIsNumber = isOneNumber(number);
    const bool percentIsNumber = isPercent(percent);
    if (numberIsNumber && percentIsNumber) {
        nbElements = {number, 0.0, editable};
        percentElements = {percent, double(percentValue(percent)), editable};
        percentStepperEnabled = editable;
    } else if (!percentIsNumber) {
        // Also taken when neither text is a number, so the percentage is then the one left to
        // edit. The stepper keeps its last value, as the text gives none.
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
    showKeys<MEF>(*this, keys, &row);
    // Follows showKeys because it replaces the text and the enabled state of these two controls
    // with ones that depend on both values.
    showNumberAndPercent(row.stringValue(QStringLiteral("NbElements")),
                         row.stringValue(QStringLiteral("PercentElements")), editable);
    showLifetimeOf(row);
    // Needs the distribution and the lifetime mode that showKeys has just loaded.
    syncLockedProperties(!editable);
}

void MEFListDataSource::syncLockedProperties(bool isLocked)
{
    // A locked list keeps its controls as they are; without this return the rule below could
    // enable the rotation in it.
    if (isLocked)
        return;
    // The rotation is off only for a shuffle mode without Glass patterns: "Random" with "Shuffle
    // Sync" disables it, "Glass Patterns" with "Shuffle Sync" does not.
    coherentRotation.enabled = distribution == QLatin1String("Glass Patterns") || !isShuffle(lifetimeModeTitle);
}

void MEFListDataSource::updateKey(const char* key, bool stepped)
{
    applyKeyEdit<MEF>(*this, keys, key, stepped);
}

void MEFListDataSource::updateGridKey(const char* key, bool stepped)
{
    // The edit is taken before its rule runs, since updateGridParameters reads the new texts from
    // the controls. An entry without a rule, such as GridSeed, recounts nothing.
    const ElementKey<MEF>* entry = followEdit<MEF>(*this, gridKeys, key, stepped);
    if (entry && entry->then)
        (this->*entry->then)();
}

void MEFListDataSource::percentTyped()
{
    // A percentage that is not a number leaves nothing to work the number out from, so the number
    // becomes "0" and is disabled until a number is typed here again. A typed "40 %" moves the
    // stepper to 40.
    const bool number = isPercent(percentElements.text);
    percentStepperEnabled = number;
    nbElements.enabled = number;
    if (number)
        percentElements.stepper = percentValue(percentElements.text);
    else
        nbElements.text = QStringLiteral("0");
}

void MEFListDataSource::percentStepped()
{
    // A stepped percentage is a number by nature, so whatever an earlier text had disabled can be
    // edited again.
    percentElements.enabled = true;
    nbElements.enabled = true;
}

void MEFListDataSource::numberTyped()
{
    // The mirror of percentTyped: here the percentage gives way, together with its stepper.
    const bool number = isOneNumber(nbElements.text);
    percentStepperEnabled = number;
    percentElements.enabled = number;
    if (!number)
        percentElements.text = QStringLiteral("0");
}

void MEFListDataSource::repartition()
{
    // Scaling comes first, because the numbers are worked out from the percentages it may change.
    normalizeElementsRepartition();
    updateElementsRepartition();
}

void MEFListDataSource::updateGridParameters()
{
    const bool polar = gridType == QLatin1String("Polar");
    // Only a polar grid lets the rings be edited; for the other types the text is kept and still
    // passed to gridPlaces.
    gridNbRings.enabled = polar;
    updatePreview();
    // Must precede the repartition, which multiplies by the count set here.
    updateNbGridElements();
    updateElementsRepartition();
}

void MEFListDataSource::updateNbGridElements()
{
    // A text that does not parse counts as 0, and so does a samples or rings text with a fraction,
    // such as "10.5".
    gridElements = gridPlaces(gridType, gridNbSamples.text.toInt(), gridNbRings.text.toInt(), gridSize.text.toFloat());
}

// Scales the percentages down to about 100 when their sum is larger, and returns true only if it
// did so. The first pass changes nothing, so a row whose percentage or number is not a number
// stops the work with all rows untouched.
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
    // Sums up to 100 are left alone, as the rows need not fill the grid. Written as a negation,
    // the test also stops on a sum that is not a number.
    if (!(sum > 100.0f))
        return false;
    for (qsizetype i = 0; i < rows().count(); ++i) {
        Dictionary row = rows().at(i).toDictionary();
        const double percent = percentValue(row.stringValue(QStringLiteral("PercentElements")));
        // Rows of 80 and 70 sum to 150 and become "53 %" and "47 %". Each is rounded by itself, so
        // the new sum can miss 100: three rows of 50 become 33 each, 99 together.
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
        // Unlike the normalising, which gives up altogether, this passes over the one row and
        // still updates the others.
        if (!isPercent(percent) || !isOneNumber(row.stringValue(QStringLiteral("NbElements"))))
            continue;
        // With 50 places, 30 % gives 15 elements; 25 % gives 12.5, and lroundf takes halves away
        // from zero, so 13.
        const long number = std::lroundf(percentValue(percent) * float(gridElements) / 100.0f);
        row.setValue(QStringLiteral("NbElements"), QString::number(number));
    }
    // The controls still hold the shown row's old values, so they are loaded again; a negative
    // index means no row is shown.
    if (shownRow() >= 0)
        setStimuliGUI(rows().at(shownRow()).toDictionary());
}

QString MEFListDataSource::percentCell(int index) const
{
    const Dictionary row = rows().at(index).toDictionary();
    const QString percent = row.stringValue(QStringLiteral("PercentElements"));
    // The cell needs both values to be numbers, so a plain percentage also shows "?" while the
    // row's number is not one.
    if (!isPercent(percent) || !isOneNumber(row.stringValue(QStringLiteral("NbElements"))))
        return QStringLiteral("?");
    return QString::number(std::roundf(percentValue(percent)));
}

void MEFListDataSource::updateCoordinateSpace(CoordinateModel& view)
{
    // While the logic itself is showing a position, the change is not the user's, so the preview
    // follows but the selected rows are not written.
    if (isShowingPosition()) {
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

void MEFListDataSource::updatePreview()
{
    Dictionary grid;
    // The preview is built from the controls as they stand, so it needs no stored grid.
    getGridGUI(grid);
    const QPointF centre = rowPosition(grid);
    // Lengths are multiplied by the scale and counts are not: a size of 5 at a scale of 10 is
    // drawn as 50, with the same samples and rings.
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
