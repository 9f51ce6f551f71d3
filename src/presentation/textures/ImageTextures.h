#pragma once
// The textures of a float picture (model/imaging/Image.h): its plane-1 values along the display's
// achromatic direction around a mid-grey background, and the contrast-reversed form. The picture's
// own operations are arithmetic; these need the stimulus window's OpenGL context current, and the
// textures they make belong to the caller (the owner of the record they are written into).

#include <QPointF>

namespace tp {

class Image;
struct TextureStimulus;

// Makes the texture of the picture, and with makeNegative the contrast-reversed one (else its name
// is 0), into the record: textureName, textureNameNeg, width and height (the picture's size), xpos
// and ypos (the picture's position plus the point, degrees, converted to pixels, each rounded half
// away from zero), cnt 1, duration 1, cntTF 0; its other fields are left. The direction is
// LMS (1, 1, 1) through the current calibration's LMS-to-RGB matrix (equal guns without one); it
// becomes the picture's CCSlms and CCSrgb. A picture without pixels has no texture (name 0).
void MakeTextureStimulus(Image& image, TextureStimulus* stimulus, QPointF AtPoint, bool MakeNegative);
// The contrast-reversed texture of the picture on the background (RGBA): its CCSrgb negated, as last
// set by MakeTextureStimulus. 0 when it cannot be made.
unsigned int MakeNegativeTextureFromImage(const Image& image, const float* background);

}  // namespace tp
