#include "presentation/textures/HighPrecisionEncodings.h"

#include "presentation/gl/PresentationState.h"

namespace tp {

BitsGamma textureGammaValues()
{
    BitsGamma gamma;
    gamma.gamma[0] = redCorrectedGammaValue;
    gamma.gamma[1] = greenCorrectedGammaValue;
    gamma.gamma[2] = blueCorrectedGammaValue;
    gamma.gain[0] = redCorrectedGainValue;
    gamma.gain[1] = greenCorrectedGainValue;
    gamma.gain[2] = blueCorrectedGainValue;
    return gamma;
}

void bitspp_convertPixels(const float colour[4], float out[4])
{
    convertUniformColour(colour, out, ChromaticMode, textureGammaValues());
}

}  // namespace tp
