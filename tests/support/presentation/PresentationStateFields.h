#pragma once
// The fields of the presentation state that the presentation tests set and check, under their own
// names, and the process-wide display list under the name the tests give it.

#include "presentation/display/DirectDisplay.h"
#include "presentation/gl/PresentationState_p.h"

namespace tp {

inline long& ChromaticMode = presentationState.display.ChromaticMode;
inline long& RenderingMode = presentationState.display.RenderingMode;
inline unsigned int& TextureMapping = presentationState.display.TextureMapping;
inline char& keeptexturesresident = presentationState.display.keeptexturesresident;
inline float& redCorrectedGammaValue = presentationState.display.redCorrectedGammaValue;
inline float& greenCorrectedGammaValue = presentationState.display.greenCorrectedGammaValue;
inline float& blueCorrectedGammaValue = presentationState.display.blueCorrectedGammaValue;
inline float& redCorrectedGainValue = presentationState.display.redCorrectedGainValue;
inline float& greenCorrectedGainValue = presentationState.display.greenCorrectedGainValue;
inline float& blueCorrectedGainValue = presentationState.display.blueCorrectedGainValue;
inline int (&GL_VIEWPORT_params)[4] = presentationState.display.GL_VIEWPORT_params;
inline int& GraphicsVendor = presentationState.caps.GraphicsVendor;
inline std::unique_ptr<GLCaps[]>& gDisplayCaps = presentationState.caps.gDisplayCaps;
inline unsigned& gNumDisplays = presentationState.caps.gNumDisplays;
inline ComputeTimer& FrameStatistics = presentationState.frameLoop.FrameStatistics;
inline float& XMousePosition = presentationState.input.XMousePosition;
inline float& YMousePosition = presentationState.input.YMousePosition;
inline DirectDisplay& displays = displayList();

}  // namespace tp
