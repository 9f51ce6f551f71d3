/*
 * Joins the current presentation state to the stateless encodings in BitsEncoding.
 */
#include "presentation/textures/HighPrecisionEncodings.h"

#include "presentation/gl/PresentationState_p.h"

namespace tp {

BitsGamma textureGammaValues()
{
    const DisplayState& state = presentationState.display;
    BitsGamma gamma;
    gamma.gamma[0] = state.redCorrectedGammaValue;
    gamma.gamma[1] = state.greenCorrectedGammaValue;
    gamma.gamma[2] = state.blueCorrectedGammaValue;
    gamma.gain[0] = state.redCorrectedGainValue;
    gamma.gain[1] = state.greenCorrectedGainValue;
    gamma.gain[2] = state.blueCorrectedGainValue;
    return gamma;
}

void bitspp_convertPixels(const float colour[4], float out[4])
{
    // Mode and gamma values are read afresh on each call, so a change of state applies from the
    // next colour converted, not to colours converted earlier.
    convertUniformColour(colour, out, presentationState.display.ChromaticMode, textureGammaValues());
}

}  // namespace tp
