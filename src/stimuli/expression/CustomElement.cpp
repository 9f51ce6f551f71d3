#include "stimuli/expression/CustomElement.h"

#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/files/Log.h"
#include "stimuli/expression/ExpressionChecks.h"
#include "stimuli/expression/ImageParameter_p.h"
#include "stimuli/expression/ProgramText_p.h"
#include "stimuli/generators/CoordinatePlanes.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace tp {

namespace {

constexpr const char* kGreyOutputs[] = {"z", "za"};
constexpr const char* kColourOutputs[] = {"zr", "zg", "zb", "za"};
constexpr const char* kNotGreyOutputs[] = {"zr", "zg", "zb"};
constexpr const char* kNotColourOutputs[] = {"z"};

// The outputs bound to the image's planes, in plane order, and those of the other colour kind,
// which hold no plane during the evaluation.
struct Outputs {
    std::span<const char* const> bound;
    std::span<const char* const> unbound;
};
constexpr Outputs kGreyImage{kGreyOutputs, kNotGreyOutputs};
constexpr Outputs kColourImage{kColourOutputs, kNotColourOutputs};

ExpressionPlanes& planesOfThread()
{
    thread_local ExpressionPlanes planes;
    return planes;
}

// The size at which image files are drawn: the "size" parameter rounded to an even number of
// pixels, or the element's width without one.
int imageDrawingSize(const Array& params, int w)
{
    for (const Value& entry : params) {
        const Dictionary parameter = entry.toDictionary();
        if (parameter.stringValue(kParameterNameKey) == QLatin1String("size"))
            return int(std::lround(parameter.value(kParameterValueKey).toDouble())) / 2 * 2;
    }
    return w;
}

// Loads every image file parameter; the names of the loaded variables, or none when a file could
// not be loaded.
std::optional<QStringList> loadImageParameters(const Array& params, int w)
{
    QStringList names;
    const int size = imageDrawingSize(params, w);
    for (const Value& entry : params) {
        const Dictionary parameter = entry.toDictionary();
        const Value path = parameter.value(kParameterValueKey);
        if (!isImageFileParameter(parameter) || !path.isString())
            continue;
        if (!loadImageFileAsParameter(path.toString(), parameter.stringValue(kParameterNameKey), w, size))
            return std::nullopt;
        names << parameter.stringValue(kParameterNameKey);
    }
    return names;
}

// The program with the parameters (image files excepted) assigned first, from the last to the
// first; x, y, r and theta are not assigned, they are the pixel planes.
QString programWithParameters(const QString& text, const Array& params)
{
    QString prefix;
    for (qsizetype i = params.count() - 1; i >= 0; --i) {
        const Dictionary parameter = params.at(i).toDictionary();
        if (!isImageFileParameter(parameter))
            prefix += parameterAssignment(parameter);
    }
    return programLines(text, prefix).join(u';');
}

void bindPlane(const char* name, float* plane, quint32 count)
{
    vectClearVar(name);
    if (!vectSetVariablesExpression(name, plane, count))
        appLog(QStringLiteral("Problem with vectSetVariablesExpression !"));
}

void clearVariables(std::span<const char* const> names)
{
    for (const char* name : names)
        vectClearVar(name);
}

// Hands the element's pixel and output planes to the language's store for one evaluation.
void bindPlanes(ExpressionPlanes& planes, ElementBuffer& image, long mode)
{
    const auto count = quint32(image.planeSize());
    for (int k = 0; k < ExpressionPlanes::PlaneCount; ++k)
        bindPlane(ExpressionPlanes::names[k], planes.plane(ExpressionPlanes::Plane(k)), count);
    const Outputs& outputs = mode == CustomType ? kColourImage : kGreyImage;
    clearVariables(outputs.unbound);
    for (std::size_t k = 0; k < outputs.bound.size(); ++k)
        bindPlane(outputs.bound[k], image.plane(int(k)), count);
}

// Takes the planes back from the store, which must keep no pointer into the image (it goes to the
// caller) nor into the kept planes (they may be released): a later evaluation would read or write
// through it.
void unbindPlanes()
{
    clearVariables(ExpressionPlanes::names);
    clearVariables(kGreyOutputs);
    clearVariables(kColourOutputs);
}

bool setScalarVariable(const char* name, float value)
{
    float* variable = GetVariablesExpression(name);
    if (variable)
        *variable = value;
    return variable != nullptr;
}

}  // namespace

CustomElementResult CustomElementVect(int w, int h, const QString& text, const Array& params, int check, long mode,
                                      long colourSpace)
{
    const char* const operation = "CustomElementVect";
    ExpressionPlanes& planes = planesOfThread();
    if (text.isNull() && w == 0 && h == 0 && params.isEmpty()) {
        appLog(QStringLiteral("Memory Cleaning in CustomElementVect requested"));
        planes.release();
        return {};
    }
    if (!checkElementSize(operation, w, h) || (check && !checkExpression(text, params, nullptr, mode)))
        return {};
    CustomElementResult result;
    const std::optional<QStringList> imageNames = loadImageParameters(params, w);
    if (!imageNames) {
        result.error = 16;
        appLog(QStringLiteral("loadImageFileAsParameter failed in CustomElementVect"));
        vectClearAllVars({});
        return result;
    }
    const bool colour = mode == CustomType;
    const int planeCount = colour ? 4 : 2;
    if (!planes.prepare(w, h) || !(result.image = ElementBuffer::allocate(w, h, planeCount))) {
        planes.release();
        logAllocationFailure(operation);
        return {};
    }
    std::fill_n(result.image.plane(planeCount - 1), result.image.planeSize(), 1.0f);

    const QString program = programWithParameters(text, params);
    QByteArray bytes = program.toUtf8();
    bindPlanes(planes, result.image, mode);
    const int code = vectEvaluateExpression(bytes.data(), nullptr, w, h, short(check), *imageNames);
    unbindPlanes();
    if (code != 0 && code != -1) {
        appLog(QStringLiteral("Error %1 occurred in vectEvaluateExpression for expression: %2").arg(code).arg(program));
        result.error = code;
    }
    if (colour && convertFloatImageToRGB(result.image.data(), long(result.image.planeSize()), int(colourSpace)) != 0)
        appLog(QStringLiteral("Error occurred during stimulus conversion to RGB!!!"));
    return result;
}

ElementBuffer CustomElement(int w, int h, const QString& text, const Array& params)
{
    const char* const operation = "CustomElement";
    float checkedValue = 0.0f;
    if (!checkElementSize(operation, w, h) || !checkExpression(text, params, &checkedValue, 0))
        return {};
    thread_local CoordinatePlaneCache cache;
    const float* radius = cache.radius(w, h);
    const float* angle = cache.angle(w, h);
    ElementBuffer image = ElementBuffer::allocate(w, h, 1);
    if (!radius || !angle || !image) {
        logAllocationFailure(operation);
        return {};
    }
    QByteArray program = programLines(text, QString()).join(u';').toUtf8();
    QElapsedTimer timer;
    timer.start();
    float* z = image.plane(0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(w) + std::size_t(i);
            // Looked up at every pixel: an assignment moves a scalar variable to another slot.
            if (!setScalarVariable("x", float(i - centreIndex(w))) ||
                !setScalarVariable("y", float(j - centreIndex(h))) || !setScalarVariable("r", radius[k]) ||
                !setScalarVariable("theta", angle[k]))
                return {};
            float value = 0.0f;
            EvaluateExpression(program.data(), &value, 0);
            const float* output = GetVariablesExpression("z");
            if (!output)
                return {};
            z[k] = *output;
        }
    appLog(QStringLiteral("Expression-based stimulus [%1,%2] computed in %3 secs")
               .arg(w)
               .arg(h)
               .arg(double(timer.nsecsElapsed()) * 1e-9, 0, 'f', 6));
    return image;
}

namespace detail {
const ExpressionPlanes& customElementPlanes() { return planesOfThread(); }
}  // namespace detail

}  // namespace tp
