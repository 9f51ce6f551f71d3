#pragma once
// Drawing of a contrast stimulus computed by a GLSL program: one quad whose fragments the program
// colours, given the stimulus's contrast, colours, position, size, time and per-frame parameters
// as uniforms ("time", "_cnt", "_rgbInvGamma", "_rgbGainGamma", "_rgb0", "_rgb1", "_rgb2",
// "center", "size").

#include <vector>

namespace tp {

class ShaderHandle;

struct ShaderQuad {
    float x0, y0, x1, y1;
};

// The quad of a shader stimulus: the whole viewport (width and height) for size 0, else a square of
// that side centred on (x, y); half a pixel to the right, as the programs expect.
constexpr ShaderQuad shaderQuad(int size, float x, float y, int viewportWidth, int viewportHeight)
{
    if (size == 0) {
        const float w = static_cast<float>(viewportWidth) / 2.0f;
        const float h = static_cast<float>(viewportHeight) / 2.0f;
        return {-w + 0.5f, -h, w + 0.5f, h};
    }
    const float half = static_cast<float>(size) / 2.0f;
    return {x - half + 0.5f, y - half, x + half + 0.5f, y + half};
}

// With blending by (eq, src, dst) when eq is not 0, oriented and scaled about (x, y). Logs and draws
// nothing without a background. locations (ended by -1) and parameters go together: each location
// gets its parameter array's value at frame index i.
void DrawShader(const ShaderHandle* shader, int size, const float* background, float contrast, float x, float y,
                float orientation, float scaling, unsigned long eq, unsigned long src, unsigned long dst,
                float alpha, const float* rgb1, const float* rgb2, const long* locations,
                const std::vector<std::vector<float>>* parameters, int i, double fd);

// Binds the program, sets its uniforms and draws the quad; "time" is i x fd.
void Draw_SHADER(const ShaderHandle* shader, int size, float x, float y, const float* background, const float* rgb1,
                 const float* rgb2, float contrast, const long* locations,
                 const std::vector<std::vector<float>>* parameters, int i, double fd);

}  // namespace tp
