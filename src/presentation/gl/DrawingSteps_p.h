#pragma once
// OpenGL state steps shared by the drawing primitives, the text drawers and the movie drawing.

namespace tp {

// Saves the model-view matrix and starts from identity texture and model-view matrices.
void pushIdentityMatrices();
// Restores the model-view matrix saved by pushIdentityMatrices.
void popModelviewMatrix();
// Scales then rotates about (x, y), only when there is something to do.
void orientAndScaleAbout(float x, float y, float orientation, float scaling);
// Blending on with equation eq and factors (src, dst); a zero eq leaves blending alone.
void setBlending(unsigned long eq, unsigned long src, unsigned long dst);
// Blending off, with GL_FUNC_ADD and (GL_ONE, GL_ZERO).
void resetBlending();
// The second, untextured pass of a contrast c below 1: colour background x (1 - c) with alpha c,
// added to what is drawn weighted by c. Blending must be on.
void setContrastPass(const float* background, float contrast);

}  // namespace tp
