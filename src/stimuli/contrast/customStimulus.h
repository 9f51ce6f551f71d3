#pragma once
// The expression stimulus: an image whose every pixel the experimenter's program computes from the
// pixel's coordinates x, y, r and theta and the stimulus's named parameters, in the expression
// language: the luminance z (and the opacity za), or in the custom colour mode the colour planes
// zr, zg and zb. The first parameter is the image size; the others have units that convert them
// from visual angle to pixels (lengths, spatial frequencies, angles, Fourier frequencies) or name an
// image file whose pixels the program reads.
//
// Parameters are evaluated for each trial, or sampled per frame when they vary within a
// presentation; frames of equal values share one image. The first frame of a presentation runs the
// whole program; the later ones only the statements that can change from frame to frame
// (ProgramReduction.h), on top of the variables the previous frame left.

#include "stimuli/contrast/contrastStimulus_p.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace tp {

class customStimulus final : public contrastStimulus {
public:
    // The event of a "Visual Stimulus" node, or none when the properties could not make one. A
    // failure while it was set up stays in its fatal error code (logged already).
    static std::unique_ptr<customStimulus> createEvent(EventCreation& creation);

    explicit customStimulus(EventCreation& creation);
    ~customStimulus() override;

    // Evaluates the parameters and the size for the trial (may be null) and makes the image: the
    // one image of a static stimulus, answered; or one image per frame (frames of equal values
    // sharing one) and null. Null after an error (logged): a size of 0 (0x207), an evaluation that
    // failed (0x203), not enough texture memory (0x206).
    const float* RecomputeTimeVarying(stimulusTrial* trial) override;

    // Fills list with the size entry {"varName": "size", "valueName": its text} (when the stimulus
    // has a size) and one entry per parameter {"varName", "valueName": the image file's path or the
    // current trial value, "unitName"}, and answers the size evaluated over them, in pixels; -1
    // without a size or when it cannot be evaluated.
    float updatedParametersList(Array& list) const;
    // The program for the frames after the first (ProgramReduction.h), the changing names being
    // the time-varying properties, the parameters sampled per frame and the random functions; the
    // whole program when the image size changes from frame to frame. locals receives the names the
    // program assigns.
    QString optimizeExpressionThroughLocalvariables(QStringList& locals) const;
    // The larger of the smallest power of two not below the size truncated toward zero, and minimum
    // (a truncated size below 2 gives 1).
    static unsigned NewStimulusSize(float size, unsigned minimum);

    // Graphics-processor hooks: no program is built at run time, so they do nothing.
    void CompileShaderWithParamsList(const Array& parameters, const QStringList& locals, float estimatedSize);
    void UpdateShaderUniforms() override;

    void NSLog() const override;
    // Lets go of the program, the size text, the parameters and their per-frame samples.
    void CleanUp();

    // Releases the calling thread's coordinate planes of the per-pixel evaluator, which stay from
    // one trial to the next while a run lasts.
    static void ReleasePerPixelCaches();

    // ---- What a test reads ----
    const QString& getExpression() const { return Expression; }
    const std::optional<QString>& getSizeExpression() const { return sizeExpression; }

private:
    void readParameters(const Array& entries, const Dictionary& values);
    // The size at set-up, in pixels: the size text as a visual angle, else as pixels over the
    // parameters; none (0x402 logged) when neither evaluates.
    std::optional<float> setUpSize();
    bool initCustomTimeVarying(unsigned& changedCount);
    void evaluateForTrial(stimulusTrial* trial, const QString& pedestalName, unsigned frames);
    // Writes the parameters' trial values into their entries of the list (image files excepted).
    void writeTrialValues(Array& list) const;
    // The image of the program over the list at a side; null (0x203 logged) when it fails.
    FrameImage evaluate(int side, const QString& program, const Array& list, bool clear);
    const float* makeStaticImage(Array& list, float estimatedSize, unsigned side, unsigned frames);
    void makeExpressionFrames(Array& list, unsigned side, unsigned frames, const QString& reduced);
    // In the custom colour mode, everything outside the centred square of the estimated size
    // becomes background.
    void cropToSize(float* planes, float estimatedSize, unsigned side) const;

    QString Expression;
    std::optional<QString> sizeExpression;
    bool sizeFromParameters = false;  // the size text reads the other parameters
};

}  // namespace tp
