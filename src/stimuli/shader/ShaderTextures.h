#pragma once
// Texture helpers of the shader module: power-of-two sizes, images read for textures and the
// frame buffer copied into a texture.

#include <QImage>
#include <QString>

namespace tp {

// The smallest power of two not below n (0 for 0 and above 2^31).
unsigned int NextHighestPowerOf2(unsigned int n);

// The first frame of an image file; with flip its rows are swapped top to bottom, as OpenGL
// counts them. A null image when the file cannot be read.
QImage LoadImage(const QString& path, bool flip);

// Copies the current viewport of the frame buffer into level 0 of the 2-D texture as RGBA, its
// width and height rounded up to powers of two.
void CopyFramebufferToTexture(unsigned int texture);

}  // namespace tp
