/*
 * Sets up and places a field of small elements on a grid, with one parameter set per element row.
 * The constructor reads the grid first, because a row may ask for a share of its capacity, and
 * then turns each row into an entry of setList. For a trial, computeKindParameters refreshes the
 * grid size and the capacity in nbElements, which elementCapacity reports as the limit for the
 * sets. placeElements then has initMEFDotsList build and shuffle the grid and put the sets on it,
 * and hands the result to the payload. The payload points into the presentation's own storage, so
 * the two must be kept together.
 */
#include "runner/elements/MEFInterval.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/elements/ElementExpression.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tp {
namespace {

constexpr ElementFieldKind kFieldKind{EventType::MultiElementField, "MEF", true};

// The same key stores, samples and reports the grid size. Sampling finds the format by this key,
// so all uses must agree.
const QString kGridSizeKey = QStringLiteral("GridSize");

}  // namespace

MEFInterval::MEFInterval(EventCreation& creation) : ElementFieldInterval(kFieldKind, creation)
{
    const Dictionary& properties = creation.properties;
    // A base that failed to initialise leaves the grid at its defaults: no type, no samples and a
    // capacity of 0.
    if (!initialised())
        return;
    readFieldProperties(properties);

    // A grid size that varies within a presentation is drawn at 1 degree and scaled frame by frame.
    if (properties.contains(kGridSizeKey)
        && tp::storeValue(this, kGridSizeKey, properties, &tagGridSize_DEG, &GridSize_DEG, nullptr))
        GridSize_DEG = 1.0f;
    GridSize_PIX = degToPix(GridSize_DEG);
    GridNbSamples = intValueOf(properties.stringValue(QStringLiteral("GridNbSamples")));
    GridNbRings = intValueOf(properties.stringValue(QStringLiteral("GridNbRings")));
    // A text that names no grid gives None, which has no places to put elements on.
    GridType = gridTypeNamed(properties.stringValue(QStringLiteral("GridType")));
    nbElements = gridCapacity(GridType, GridNbSamples, GridNbRings, GridSize_PIX);
    // The share of a grid is of its capacity, which for a disk does not depend on the grid's size;
    // a size each trial sets may still be 0 here, which would make every share 0 elements, so the
    // disk is then counted at a size of one step per sample.
    const unsigned shareBase = GridSize_PIX > 0.0f
                                   ? nbElements
                                   : gridCapacity(GridType, GridNbSamples, GridNbRings,
                                                  float(std::max(GridNbSamples - 1, 1)));
    // Without a seed, or with an empty one, GridSeed stays at -1 and the shuffle uses no generator
    // of its own.
    const QString seedKey = QStringLiteral("GridSeed");
    if (properties.contains(seedKey) && !properties.stringValue(seedKey).isEmpty())
        tp::storeValue(this, seedKey, properties, &tagGridSeed, &GridSeed, nullptr);

    // shareBase is captured by value, since it is a local of the constructor. The rows must be
    // read after the grid because their shares are worked out from it.
    forEachElementRow(properties, [this, shareBase](RunEvent*, const Dictionary& row) {
        ElementSetParameters params;
        QString count = row.contains(QStringLiteral("NbElements")) ? row.stringValue(QStringLiteral("NbElements"))
                                                                   : QStringLiteral("1");
        // A share of the grid counts its elements from the capacity, evaluated for each trial when
        // it names a variable.
        const QString percent = row.stringValue(QStringLiteral("PercentElements"));
        // The share is used only when the count is a plain number, as the default of 1 is, and the
        // percentage is not. With a capacity of 200 and a percentage text of p, the count text
        // becomes (p)*2.000000, so p = 25 asks for 50 elements. The brackets keep a text such as
        // p+5 whole before it is multiplied. A percentage that is itself a plain number leaves the
        // count as given.
        if (whatIsParameter(count) == SingleNumber && !percent.isEmpty() && whatIsParameter(percent) != SingleNumber)
            count = QString::asprintf("(%s)*%f", percent.toUtf8().constData(), double(shareBase) / 100.0);
        // Any other distribution text is taken as random.
        params.distribution = row.stringValue(QStringLiteral("Distribution")) == QLatin1String("Glass Patterns")
                                  ? ElementDistribution::GlassPattern
                                  : ElementDistribution::Random;
        readElementRow(row, count, params);
        setList.push_back(params);
        return true;
    });
    if (!finishSetUp(properties))
        return;
    if (!timevaryingparameters.isEmpty())
        sampleAtSetUp(kGridSizeKey, sizeArray);
}

std::unique_ptr<MEFInterval> MEFInterval::createEvent(EventCreation& creation)
{
    return createInterval<MEFInterval>(creation);
}

// A seed with a kept format is evaluated for the trial with -1 as its fallback, and a null trial
// is evaluated with an empty level name. Either way the float is cut to an integer, so 7.9 gives
// seed 7.
int MEFInterval::getGridSeed(stimulusTrial* trial)
{
    if (!tagGridSeed)
        return int(GridSeed);
    return int(getVariableValue(this, tagGridSeed, -1.0f, trial ? trial->getPedestalName() : QString(), trial));
}

// A size that is fixed within the presentation is evaluated and reported here. One that varies is
// sampled into sizeArray while the grid itself is kept at 1 degree, so the samples can act as
// scale factors. The capacity is counted last because it is worked out from the new size in
// pixels.
void MEFInterval::computeKindParameters(stimulusTrial* trial)
{
    if (!variesInTime(kGridSizeKey, sizeArray)) {
        GridSize_DEG = reportedValue(tagGridSize_DEG, GridSize_DEG, trial, kGridSizeKey);
        GridSize_PIX = degToPix(GridSize_DEG);
    } else if (sampleFrames(kGridSizeKey, sizeArray, trial)) {
        GridSize_DEG = 1.0f;
        GridSize_PIX = degToPix(1.0f);
    }
    // A disk's capacity needs a size: one that depends on the trial is only known now.
    nbElements = gridCapacity(GridType, GridNbSamples, GridNbRings, GridSize_PIX);
}

std::uint32_t MEFInterval::DotSetInit(MEFDotsSet* set, const ElementSetParameters& params, ElementSetValues& values,
                                      stimulusTrial* trial, QPointF at, std::uint32_t remaining)
{
    // The count is settled before the values are evaluated, and it alone is returned; the rest is
    // written into set and values.
    const std::uint32_t count = initSetCount(*set, params, trial, remaining);
    initSetValues(*set, values, params, trial, at);
    return count;
}

std::uint32_t MEFInterval::initSet(MEFDotsSet& set, ElementSetValues& values, const ElementSetParameters& params,
                                   stimulusTrial* trial, QPointF at, std::uint32_t remaining)
{
    return DotSetInit(&set, params, values, trial, at, remaining);
}

ElementDefinition MEFInterval::MEFSetInit(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made)
{
    return elementSetInit(trial, forEvent, made);
}

ElementDefinition MEFInterval::initSetTextures(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made)
{
    return MEFSetInit(trial, forEvent, made);
}

// Builds the grid through initMEFDotsList and exposes it to the payload. When the grid stays
// empty, the payload's grid pointer, place count and pool are left as they were.
void MEFInterval::placeElements(stimulusTrial* trial, ElementFieldPresentation& presentation, MEFDotSetInfo& payload)
{
    const int places =
        initMEFDotsList(*this, trial, presentation, GridSize_PIX, GridNbSamples, GridNbRings, GridType);
    // The grid was built at 1 degree, so a sample of 5 spreads its places over 5 degrees in that
    // frame.
    if (!sizeArray.empty()) {
        payload.gridScale = sizeArray;
        payload.nbframes = nbframes;
    }
    if (presentation.grid.empty())
        return;
    // These are raw pointers into the presentation's vectors. The presentation must outlive the
    // payload, and neither vector may be resized afterwards.
    payload.gridArrayPosition = presentation.grid.data();
    payload.nbGridPositions = places;
    payload.dotElementsList = presentation.relocation.empty() ? nullptr : presentation.relocation.data();
    // The pool has one entry for each place, usable or not, to match nbGridPositions.
    payload.reshufflePool.assign(std::size_t(places), 0);
}

int initMEFDotsList(MEFInterval& interval, stimulusTrial* trial, ElementFieldPresentation& presentation,
                    float gridSizePix, int samples, int rings, long gridType)
{
    const int count = gridPlaceCount(gridType, samples, rings);
    std::vector<GridPosition> grid = initGridPosition(gridType, samples, rings, gridSizePix);
    const std::uint32_t elements =
        std::accumulate(presentation.sets.begin(), presentation.sets.end(), std::uint32_t(0),
                        [](std::uint32_t sum, const MEFDotsSet& set) { return sum + set.dotCount(); });
    // Both sides are widened to a signed type, since comparing an int with an unsigned directly
    // would turn a negative count into a huge one. A polar grid of 12 samples and 3 rings has 36
    // places, so 40 elements are refused. For a disk, count also includes the places outside the
    // circle, so this test is looser than the capacity.
    if (std::int64_t(count) < std::int64_t(elements)) {
        appLog(QString::asprintf("Error: not enough position in the grid (%d) to allocate all the stimuli elements "
                                 "(%d). This should not occurred!!!",
                                 count, int(elements)));
        return 0;
    }
    // The grid is moved before the shuffle and the placing, which both read it through the
    // presentation; the local vector must not be used after this.
    presentation.grid = std::move(grid);
    // Every element may move at once: the per-frame update lists them here.
    presentation.relocation.assign(elements, nullptr);
    std::vector<int> indices(std::size_t(count), -1);
    randomizeGridIndex(gridType, indices.data(), count, presentation.grid.data(), interval.getGridSeed(trial));

    // The display record is taken once and held for the whole loop, so every element is converted
    // from pixels to degrees with the same one.
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    const std::vector<ElementSetParameters>& parameters = interval.getSetList();
    // The sets share this position in the shuffled order. If the first set takes entries 0 to 9,
    // the second starts at 10, so no place is given to two elements.
    int next = 0;
    // Sets, parameters and values are matched by index. The loop stops at the shorter of the first
    // two, but values has no check of its own and must hold an entry for each set visited.
    for (std::size_t i = 0; i < presentation.sets.size() && i < parameters.size(); ++i) {
        MEFDotsSet& set = presentation.sets[i];
        const ElementSetParameters& params = parameters[i];
        MEFPlacement placement;
        placement.rotation = presentation.values[i].rotation;
        placement.nbTextures = texturesOf(set);
        placement.dynamicMode = params.dynamicmode;
        // The per-element rotation is read once for the set and evaluated at each place. The
        // placement hands the place in pixels (one pixel per unit); the text reads it in degrees.
        std::optional<ElementExpression> rotation;
        if (params.dotSpecificRotation)
            rotation.emplace(interval, params.coherentrotation, trial);
        // The function holds references to rotation and display, so it is valid only within this
        // pass of the loop and must not be kept. Without an expression rotationAt stays unset and
        // the set's constant rotation applies.
        if (rotation && rotation->exists())
            placement.rotationAt = [&rotation, &display, setRotation = placement.rotation](float xPix, float yPix) {
                return rotation->value(elementAt(PixToDeg(xPix, display.get()), PixToDeg(yPix, display.get())),
                                       setRotation);
            };
        placeMEFSetElements(set, presentation.grid.data(), indices.data(), count, next, placement);
    }
    return count;
}

// Logs the state at the time of the call: the size and capacity are those last computed, and no
// trial is evaluated.
void MEFInterval::NSLog() const
{
    logFieldHeader();
    switch (GridType) {
    case MEFGridType::Cartesian:
        appLog(QString::asprintf("\t\tCartesian Grid: %d x %d with side of %f deg (%f pixels)", GridNbSamples,
                                 GridNbSamples, double(GridSize_DEG), double(GridSize_PIX)));
        break;
    case MEFGridType::Polar:
        appLog(QString::asprintf("\t\tPolar Grid: %d rings x %d elements with diameter of %f deg (%f pixels)",
                                 GridNbRings, GridNbSamples, double(GridSize_DEG), double(GridSize_PIX)));
        break;
    case MEFGridType::CartesianDisk:
        appLog(QString::asprintf("\t\tCartesian Disk Grid: %d elements in inscribed disk with diameter of %f deg "
                                 "(%f pixels)",
                                 int(nbElements), double(GridSize_DEG), double(GridSize_PIX)));
        break;
    default:
        break;
    }
    logCentre("");
    // Type 1 is Gaussian; every other value is logged as uniform.
    auto distribution = [](long type) { return type == 1 ? QStringLiteral("Gaussian") : QStringLiteral("Uniform"); };
    for (std::size_t i = 0; i < setList.size(); ++i) {
        const ElementSetParameters& params = setList[i];
        appLog(QString::asprintf("\t\tMEF Set #%d", int(i)));
        // The stored value is printed whatever the tag is, so a count given by a text shows its
        // default and not a trial's result. The jitters below are read the same way.
        appLog(QString::asprintf("\t\t\tNb Dots: %d", int(params.nbdots.value.UINT)));
        appLog(QStringLiteral("\t\t\tSpatial Jitter (%1 distribution): %2")
                   .arg(distribution(params.spatialjittertype),
                        QString::asprintf("%f", double(params.spatialjitter.value.FLOAT))));
        appLog(QStringLiteral("\t\t\tOrientation Jitter (%1 distribution): %2")
                   .arg(distribution(params.orientationjittertype),
                        QString::asprintf("%f", double(params.orientationjitter.value.FLOAT))));
        logSetLifetime(params);
    }
}

}  // namespace tp
