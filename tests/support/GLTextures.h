#pragma once
// Textures of one colour for drawing tests, made in the current context.

#include <epoxy/gl.h>

#include <array>
#include <vector>

namespace tp::test {

// A w x h texture of the given target, every texel the RGBA bytes, sampled nearest.
inline GLuint makeSolidTexture(GLenum target, int w, int h, std::array<unsigned char, 4> rgba)
{
    std::vector<unsigned char> texels;
    texels.reserve(std::size_t(w * h * 4));
    for (int i = 0; i < w * h; ++i)
        texels.insert(texels.end(), rgba.begin(), rgba.end());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(target, 0);
    return texture;
}

}  // namespace tp::test
