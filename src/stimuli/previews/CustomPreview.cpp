/*
 * Evaluates a stimulus's expression over a square preview and reports its image, edge length and
 * error text. The parameters are first scaled to preview pixels, at a scale chosen to fill the
 * preview when a spectrum is shown, then CustomElementVect computes the image from them. The
 * evaluator's stored error is cleared just before that run and read just after it.
 */
#include "stimuli/previews/CustomPreview.h"

#include "model/expression/ExpressionEval.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/expression/ExpressionChecks.h"
#include "stimuli/previews/PreviewInputs.h"
#include "stimuli/previews/ScaledParameters.h"

namespace tp {

namespace {

// The preview scale at which the stimulus's edge fills the preview; the given scale when the
// edge is not a positive length.
float scaleFillingPreview(int size, float scale, const Array& params, const Dictionary& variables)
{
    float edge = 0.0f;
    // At scale 1 the edge comes out in display pixels, so an edge of 512 in a 256 pixel preview
    // gives a scale of 0.5. The null flags keep this trial pass from reporting anything to the
    // caller.
    const Array unscaled = CreateScaledParamsList(size, 1.0f, nullptr, params, variables);
    if (!checkExpression(QStringLiteral("size"), unscaled, &edge, 0) || !(edge > 0.0f))
        return scale;
    return float(size) / edge;
}

QString errorMessage(const CustomElementResult& result, long colourKind)
{
    // A message from the evaluator takes precedence; the result's error number is consulted only
    // when there is none.
    const QString message = EvaluationError(colourKind);
    if (!message.isEmpty())
        return message;
    return result.error == 16 ? QStringLiteral("Failed to load image file") : QStringLiteral("undefined error...");
}

}  // namespace

ElementBuffer createCustomStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                          float* lightColour, float* darkColour, long* colourKind, float* sizeOut,
                                          const Array& params, long previewMode, QString* errorText)
{
    PreviewInputs inputs(properties, flags, lightColour, darkColour, colourKind);
    const Dictionary& variables = inputs.variableValues();
    if (previewMode != PreviewImage)
        scale = scaleFillingPreview(size, scale, params, variables);
    const Array scaled = CreateScaledParamsList(size, scale, flags, params, variables);

    // The message must be the evaluation's own, not one left by an earlier program.
    EvaluationError(-1);
    CustomElementResult result = CustomElementVect(size, size, properties.stringValue(QStringLiteral("Expression")),
                                                   scaled, 1, inputs.colourKind(), inputs.colourSpace());
    const bool failed = !result.image || result.error != 0;
    // Read before checkExpression evaluates the size below, so that the text belongs to the
    // image's own run.
    const QString message = failed ? errorMessage(result, inputs.colourKind()) : QString();

    if (sizeOut)
        checkExpression(QStringLiteral("size"), scaled, sizeOut, 0);
    if (failed)
        inputs.flag(PreviewNotGenerated);
    if (errorText)
        *errorText = message;
    // Returning a member of a local does not move it implicitly, hence the explicit move.
    return std::move(result.image);
}

}  // namespace tp
