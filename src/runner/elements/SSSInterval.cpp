#include "runner/elements/SSSInterval.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/EventPropertyReaders.h"
#include "runner/elements/ElementExpression.h"
#include "runner/elements/ElementSetTexts.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/SSSPlacement.h"

#include <optional>

namespace tp {
namespace {

constexpr ElementFieldKind kSampledShape{EventType::SampledShapeField, "SSS", false};

constexpr NamedCode kCoordinates[] = {{"Cartesian", SSSCoordinates::Cartesian}, {"Polar", SSSCoordinates::Polar}};

// A coordinate of a row: a per-element text of {i} (true), or a parameter evaluated per trial.
bool storeCoordinate(MEInterval& interval, const Dictionary& coordinates, const char* key, TaggedValue& value)
{
    const QString k = QLatin1String(key);
    const QString text = coordinates.contains(k) ? coordinates.stringValue(k) : QStringLiteral("0");
    const QString perElement = DotSpecificExpression(text);
    if (perElement.isNull()) {
        interval.storeValue(&value, text, TaggedValueTag::FloatConstant, 0.0f);
        return false;
    }
    interval.storeValue(&value, perElement, TaggedValueTag::ElementConstant, 0.0f);
    return true;
}

}  // namespace

SSSInterval::SSSInterval(const Dictionary& p, const QString& kind, const QString& name, EventList children,
                         Experiment* experiment, std::shared_ptr<TreeNode> node)
    : ElementFieldInterval(kSampledShape, p, kind, name, std::move(children), experiment, std::move(node))
{
    if (!initialised())
        return;
    readFieldProperties(p);
    forEachElementRow(p, [this](RunEvent* c, const Dictionary& r) {
        ElementSetParameters b;
        readElementRow(r, r.contains(QStringLiteral("NbElements")) ? r.stringValue(QStringLiteral("NbElements"))
                                                                    : QStringLiteral("1"),
                       b);
        b.distribution = r.stringValue(QStringLiteral("Distribution")) == QLatin1String("Analytical with mixing")
                             ? SSSDistribution::AnalyticalWithMixing
                             : SSSDistribution::Analytical;
        const Dictionary d = r.dictionaryValue(QStringLiteral("DistributionCoordinates"));
        b.coordinates = codeOf(kCoordinates, d.stringValue(QStringLiteral("PositionCoordinates")))
                            .value_or(SSSCoordinates::None);
        b.overlap = degToPix(d.floatValue(QStringLiteral("Overlap"), 0.0f));
        b.dotSpecificXR = storeCoordinate(*this, d, "PositionXR", b.xpos);
        b.dotSpecificYTheta = storeCoordinate(*this, d, "PositionYTheta", b.ypos);
        if (!b.dotSpecificXR && !b.dotSpecificYTheta) {
            // A shape that does not depend on the sample index is no shape; the run stops on it.
            logRunError(QStringLiteral("Error in SSS Event '%1': coordinates of stimulus event of type '%2' should be "
                                       "defined using the {i} variable!")
                            .arg(getEventName(), c->getEventName()));
            return false;
        }
        setList.push_back(b);
        return true;
    });
    finishSetUp(p);
}

std::unique_ptr<RunEvent> SSSInterval::createEvent(const Dictionary& properties, const QString& withKind,
                                                   const QString& withName, EventList withChildren,
                                                   Experiment* forExperiment, std::shared_ptr<TreeNode> forNode)
{
    return createInterval<SSSInterval>(properties, withKind, withName, std::move(withChildren), forExperiment,
                                       std::move(forNode));
}

std::uint32_t SSSInterval::DotSetInit(MEFDotsSet* d, ElementSetValues& values, const ElementSetParameters& b,
                                      stimulusTrial* trial, QPointF at)
{
    const std::uint32_t n = initSetCount(*d, b, trial, std::nullopt);
    // A per-element coordinate has no value of its own: each element computes it.
    values.xposvalue = b.dotSpecificXR ? 0.0f : reportedValue(b.xpos, trial, "Dot XR Position");
    values.yposvalue = b.dotSpecificYTheta ? 0.0f : reportedValue(b.ypos, trial, "Dot YTHETA Position");
    initSetValues(*d, values, b, trial, at);
    return n;
}

ElementDefinition SSSInterval::SSSSetInit(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made)
{
    return elementSetInit(trial, forEvent, made);
}

void SSSInterval::placeElements(stimulusTrial* trial, ElementFieldPresentation& presentation, MEFDotSetInfo& payload)
{
    initSSSDotsList(*this, trial, presentation, payload);
}

void initSSSDotsList(SSSInterval& interval, stimulusTrial* trial, ElementFieldPresentation& presentation,
                     MEFDotSetInfo&)
{
    const std::vector<ElementSetParameters>& setList = interval.getSetList();
    const std::size_t n = std::min(setList.size(), presentation.sets.size());
    // Every per-element text is read once for the set and the trial, then run for each element.
    std::vector<std::optional<ElementExpression>> texts(3 * n);
    std::vector<SSSSetShape> shapes(n);
    auto perElement = [&](std::size_t slot, const TaggedValue& v, bool isText) -> ElementExpression* {
        if (!isText)
            return nullptr;
        texts[slot].emplace(interval, v, trial);
        return texts[slot]->exists() ? &*texts[slot] : nullptr;
    };
    for (std::size_t s = 0; s < n; ++s) {
        const ElementSetParameters& b = setList[s];
        const ElementSetValues& values = presentation.values[s];
        SSSSetShape& shape = shapes[s];
        shape.distribution = b.distribution;
        shape.coordinates = b.coordinates;
        shape.overlap = b.overlap;
        shape.xpos = b.xpos;
        shape.ypos = b.ypos;
        shape.xposvalue = values.xposvalue;
        shape.yposvalue = values.yposvalue;
        shape.rotation = values.rotation;
        shape.nbTextures = texturesOf(presentation.sets[s]);
        shape.dynamicMode = b.dynamicmode;
        auto sampled = [](ElementExpression* text) -> std::function<float(int)> {
            if (!text)
                return {};
            return [text](int i) {
                ElementVariables e;
                e.i = i;
                return text->value(e);
            };
        };
        shape.xAt = sampled(perElement(3 * s, b.xpos, b.dotSpecificXR));
        shape.yAt = sampled(perElement(3 * s + 1, b.ypos, b.dotSpecificYTheta));
        if (ElementExpression* rotation = perElement(3 * s + 2, b.coherentrotation, b.dotSpecificRotation))
            shape.rotationAt = [rotation, setRotation = shape.rotation](float x, float y, float k, int i) {
                ElementVariables e = elementAt(x, y);
                e.k = k;
                e.i = i;
                return rotation->value(e, setRotation);
            };
    }
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    placeSSSElements(presentation.sets.data(), shapes.data(), n, display.get());
}

void SSSInterval::NSLog() const
{
    logFieldHeader();
    logCentre("center ");
    const QStringList& texts = getVariablesList();
    for (std::size_t s = 0; s < setList.size(); ++s) {
        const ElementSetParameters& b = setList[s];
        auto constant = [](const TaggedValue& v) {
            return v.TAG == TaggedValueTag::UnsignedConstant ? double(v.value.UINT) : double(v.value.FLOAT);
        };
        appLog(QString::asprintf("\t\tSSS Set #%d", int(s)));
        appLog(QString::asprintf("\t\t\tNb Dots: %d", int(b.nbdots.value.UINT)));
        appLog(QString::asprintf("\t\t\tSpatial Jitter: %f", constant(b.spatialjitter)));
        appLog(QString::asprintf("\t\t\tOrientation Jitter: %f", constant(b.orientationjitter)));
        logSetLifetime(b);
        appLog(b.distribution == SSSDistribution::AnalyticalWithMixing
                   ? QStringLiteral("\t\tAnalytical distribution with mixing")
                   : QStringLiteral("\t\tAnalytical distribution"));
        if (b.coordinates != SSSCoordinates::Cartesian && b.coordinates != SSSCoordinates::Polar)
            continue;
        const char* names = b.coordinates == SSSCoordinates::Cartesian ? "x,y" : "r,theta";
        if (b.xpos.TAG >= 0 && b.ypos.TAG >= 0)
            appLog(QStringLiteral("\t\t%1: [%2,%3]")
                       .arg(QLatin1String(names), texts.value(b.xpos.TAG), texts.value(b.ypos.TAG)));
        else if (b.xpos.TAG < 0 && b.ypos.TAG < 0)
            appLog(QString::asprintf("\t\t%s: [%f,%f] deg", names, constant(b.xpos), constant(b.ypos)));
    }
}

}  // namespace tp
