/*
 * Reads the rows of a sampled-shape field into set parameters when the event is built, then turns
 * them into shapes to sample for each presentation. The constructor stores a coordinate either as
 * a per-element text or as an ordinary parameter, and the dotSpecific flags carry that choice to
 * the later steps. DotSetInit must have filled the trial's values before the elements are placed,
 * because initSSSDotsList copies them into the shapes. The geometry itself is left to
 * placeSSSElements, which gets the sets together in one call.
 */
#include "runner/elements/SSSInterval.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/EventPropertyReaders.h"
#include "runner/elements/ElementExpression.h"
#include "runner/elements/ElementSetTexts_p.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/SSSPlacement.h"

#include <optional>

namespace tp {
namespace {

constexpr ElementFieldKind kSampledShape{EventType::SampledShapeField, "SSS", false};

constexpr NamedCode kShapeCoordinates[] = {{"Cartesian", SSSCoordinates::Cartesian}, {"Polar", SSSCoordinates::Polar}};

// A coordinate of a row: a per-element text of {i} (true), or a parameter evaluated per trial.
bool storeCoordinate(MEInterval& interval, const Dictionary& coordinates, const char* key, TaggedValue& value)
{
    const QString name = QLatin1String(key);
    // A missing key counts as the constant 0, so a row may give just one of its two coordinates.
    const QString text = coordinates.contains(name) ? coordinates.stringValue(name) : QStringLiteral("0");
    const QString perElement = DotSpecificExpression(text);
    if (perElement.isNull()) {
        interval.storeValue(&value, text, TaggedValueTag::FloatConstant, 0.0f);
        return false;
    }
    interval.storeValue(&value, perElement, TaggedValueTag::ElementConstant, 0.0f);
    return true;
}

}  // namespace

SSSInterval::SSSInterval(EventCreation& creation) : ElementFieldInterval(kSampledShape, creation)
{
    const Dictionary& properties = creation.properties;
    // The rows are read only once the base is initialised and the field's own properties are in;
    // finishSetUp comes last, when setList is filled.
    if (!initialised())
        return;
    readFieldProperties(properties);
    forEachElementRow(properties, [this](RunEvent* event, const Dictionary& row) {
        ElementSetParameters params;
        readElementRow(row,
                       row.contains(QStringLiteral("NbElements")) ? row.stringValue(QStringLiteral("NbElements"))
                                                                  : QStringLiteral("1"),
                       params);
        // Only this exact text selects mixing; any other value makes the set sample its shape
        // alone.
        params.distribution = row.stringValue(QStringLiteral("Distribution")) == QLatin1String("Analytical with mixing")
                                  ? SSSDistribution::AnalyticalWithMixing
                                  : SSSDistribution::Analytical;
        const Dictionary coordinates = row.dictionaryValue(QStringLiteral("DistributionCoordinates"));
        // A name that codeOf does not find becomes None, for which sampleSet puts each element at
        // 0, 0.
        params.coordinates = codeOf(kShapeCoordinates, coordinates.stringValue(QStringLiteral("PositionCoordinates")))
                                 .value_or(SSSCoordinates::None);
        // Kept in pixels because the overlap test compares pixel distances. It acts as a radius:
        // two sets use the sum of their overlaps, one set twice its own, so 10 keeps its elements
        // 20 pixels apart.
        params.overlap = degToPix(coordinates.floatValue(QStringLiteral("Overlap"), 0.0f));
        // One coordinate that uses {i} is enough: Cartesian, with x from {i} and y the constant 2,
        // gives a horizontal row 2 degrees from the centre.
        params.dotSpecificXR = storeCoordinate(*this, coordinates, "PositionXR", params.xpos);
        params.dotSpecificYTheta = storeCoordinate(*this, coordinates, "PositionYTheta", params.ypos);
        if (!params.dotSpecificXR && !params.dotSpecificYTheta) {
            // A shape that does not depend on the sample index is no shape; the run stops on it.
            logRunError(QStringLiteral("Error in SSS Event '%1': coordinates of stimulus event of type '%2' should be "
                                       "defined using the {i} variable!")
                            .arg(getEventName(), event->getEventName()));
            return false;
        }
        setList.push_back(params);
        return true;
    });
    finishSetUp(properties);
}

std::unique_ptr<SSSInterval> SSSInterval::createEvent(EventCreation& creation)
{
    return createInterval<SSSInterval>(creation);
}

std::uint32_t SSSInterval::DotSetInit(MEFDotsSet* set, ElementSetValues& values, const ElementSetParameters& params,
                                      stimulusTrial* trial, QPointF at)
{
    const std::uint32_t count = initSetCount(*set, params, trial, std::nullopt);
    // A per-element coordinate has no value of its own: each element computes it.
    values.xposvalue = params.dotSpecificXR ? 0.0f : reportedValue(params.xpos, trial, "Dot XR Position");
    values.yposvalue = params.dotSpecificYTheta ? 0.0f : reportedValue(params.ypos, trial, "Dot YTHETA Position");
    initSetValues(*set, values, params, trial, at);
    return count;
}

ElementDefinition SSSInterval::SSSSetInit(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made)
{
    return elementSetInit(trial, forEvent, made);
}

void SSSInterval::placeElements(stimulusTrial* trial, ElementFieldPresentation& presentation, MEFDotSetInfo& payload)
{
    initSSSDotsList(*this, trial, presentation, payload);
}

// Fills one shape per set, then places the sets in a single call, since both mixing and the
// overlap test compare sets with each other.
void initSSSDotsList(SSSInterval& interval, stimulusTrial* trial, ElementFieldPresentation& presentation,
                     MEFDotSetInfo&)
{
    const std::vector<ElementSetParameters>& setList = interval.getSetList();
    const std::size_t setCount = std::min(setList.size(), presentation.sets.size());
    // Every per-element text is read once for the set and the trial, then run for each element.
    std::vector<std::optional<ElementExpression>> texts(3 * setCount);
    std::vector<SSSSetShape> shapes(setCount);
    // Each set has three slots: first coordinate, second coordinate, rotation; set 2 uses 6, 7 and
    // 8. The shape functions keep the returned pointers into texts, so texts must neither be
    // resized nor go out of scope before placeSSSElements returns.
    auto perElement = [&](std::size_t slot, const TaggedValue& tagged, bool isText) -> ElementExpression* {
        if (!isText)
            return nullptr;
        texts[slot].emplace(interval, tagged, trial);
        // Without an expression the shape function stays empty and sampleSet falls back on
        // xposvalue or yposvalue, which DotSetInit left at 0 for a per-element coordinate.
        return texts[slot]->exists() ? &*texts[slot] : nullptr;
    };
    for (std::size_t setIndex = 0; setIndex < setCount; ++setIndex) {
        const ElementSetParameters& params = setList[setIndex];
        const ElementSetValues& values = presentation.values[setIndex];
        SSSSetShape& shape = shapes[setIndex];
        shape.distribution = params.distribution;
        shape.coordinates = params.coordinates;
        shape.overlap = params.overlap;
        // The tagged forms go along with the values because sets are grouped for mixing by their
        // stored coordinates, not by this trial's numbers.
        shape.xpos = params.xpos;
        shape.ypos = params.ypos;
        shape.xposvalue = values.xposvalue;
        shape.yposvalue = values.yposvalue;
        shape.rotation = values.rotation;
        shape.nbTextures = texturesOf(presentation.sets[setIndex]);
        shape.dynamicMode = params.dynamicmode;
        auto sampled = [](ElementExpression* text) -> std::function<float(int)> {
            if (!text)
                return {};
            return [text](int i) {
                ElementVariables element;
                element.i = i;
                return text->value(element);
            };
        };
        shape.xAt = sampled(perElement(3 * setIndex, params.xpos, params.dotSpecificXR));
        shape.yAt = sampled(perElement(3 * setIndex + 1, params.ypos, params.dotSpecificYTheta));
        // The set's rotation is copied into the function, so shape.rotation must be assigned
        // before this. When there is no text, rotationAt stays empty and orientAndHide uses
        // shape.rotation directly.
        if (ElementExpression* rotation =
                perElement(3 * setIndex + 2, params.coherentrotation, params.dotSpecificRotation))
            shape.rotationAt = [rotation, setRotation = shape.rotation](float x, float y, float k, int i) {
                ElementVariables element = elementAt(x, y);
                element.k = k;
                element.i = i;
                return rotation->value(element, setRotation);
            };
    }
    // One display record serves the whole placement, so the sets share the same degree-to-pixel
    // conversion; the local keeps hold of it while the raw pointer is in use.
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    placeSSSElements(presentation.sets.data(), shapes.data(), setCount, display.get());
}

void SSSInterval::NSLog() const
{
    logFieldHeader();
    logCentre("center ");
    const QStringList& texts = getVariablesList();
    for (std::size_t i = 0; i < setList.size(); ++i) {
        const ElementSetParameters& params = setList[i];
        auto constant = [](const TaggedValue& tagged) {
            return tagged.TAG == TaggedValueTag::UnsignedConstant ? double(tagged.value.UINT)
                                                                  : double(tagged.value.FLOAT);
        };
        appLog(QString::asprintf("\t\tSSS Set #%d", int(i)));
        appLog(QString::asprintf("\t\t\tNb Dots: %d", int(params.nbdots.value.UINT)));
        appLog(QString::asprintf("\t\t\tSpatial Jitter: %f", constant(params.spatialjitter)));
        appLog(QString::asprintf("\t\t\tOrientation Jitter: %f", constant(params.orientationjitter)));
        logSetLifetime(params);
        appLog(params.distribution == SSSDistribution::AnalyticalWithMixing
                   ? QStringLiteral("\t\tAnalytical distribution with mixing")
                   : QStringLiteral("\t\tAnalytical distribution"));
        if (params.coordinates != SSSCoordinates::Cartesian && params.coordinates != SSSCoordinates::Polar)
            continue;
        const char* names = params.coordinates == SSSCoordinates::Cartesian ? "x,y" : "r,theta";
        // A tag of 0 or more is an index into the variable texts, so the expression is logged;
        // negative tags mark constants, logged as numbers.
        if (params.xpos.TAG >= 0 && params.ypos.TAG >= 0)
            appLog(QStringLiteral("\t\t%1: [%2,%3]")
                       .arg(QLatin1String(names), texts.value(params.xpos.TAG), texts.value(params.ypos.TAG)));
        else if (params.xpos.TAG < 0 && params.ypos.TAG < 0)
            appLog(QString::asprintf("\t\t%s: [%f,%f] deg", names, constant(params.xpos), constant(params.ypos)));
    }
}

}  // namespace tp
