/*
 * Draws a stimulus whose pixels a GLSL program computes. DrawShader sets up blending, the
 * model-view matrix and the colour, hands over to Draw_SHADER, then puts the matrix back and
 * resets any blending it set. Draw_SHADER binds the program, fills its uniforms from the arguments
 * and the shared display state, and sends one quad. It uses whatever matrix and blending are in
 * force.
 */
#include "presentation/drawing/ShaderDrawing.h"

#include "presentation/drawing/ShaderHandle.h"
#include "presentation/gl/DrawingSteps_p.h"
#include "presentation/gl/FrameReports_p.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/gl/glCheck_p.h"

#include <epoxy/gl.h>

namespace tp {

namespace {

constexpr int siteDrawShader = 40;

GLint location(const ShaderHandle& shader, const char* name)
{
    // A name the program lacks gives -1, and glUniform calls silently ignore that location, so a
    // program may declare only some of the uniforms.
    return static_cast<GLint>(shader.getUniformLocation(name));
}

void setVec3(const ShaderHandle& shader, const char* name, const float* v)
{
    // Without a colour the uniform keeps the value last set in this program.
    if (v)
        glUniform3f(location(shader, name), v[0], v[1], v[2]);
}

// Each location, up to the -1 that ends the list, gets its parameter array's value at i.
void setParameters(const long* locations, const std::vector<std::vector<float>>* parameters, int i)
{
    // A negative i must stop here, because the cast below would turn it into a huge index.
    if (!locations || !parameters || i < 0)
        return;
    const auto sample = static_cast<std::size_t>(i);
    for (std::size_t k = 0; locations[k] != -1 && k < parameters->size(); ++k) {
        const std::vector<float>& values = (*parameters)[k];
        // An array too short for this frame leaves its uniform at the earlier value.
        if (sample < values.size())
            glUniform1f(static_cast<GLint>(locations[k]), values[sample]);
    }
}

}  // namespace

void Draw_SHADER(const ShaderHandle* shader, int size, float x, float y, const float* background, const float* rgb1,
                 const float* rgb2, float contrast, const long* locations,
                 const std::vector<std::vector<float>>* parameters, int i, double fd)
{
    if (!shader)
        return;
    const DisplayState& state = presentationState.display;
    const ShaderQuad q = shaderQuad(size, x, y, state.GL_VIEWPORT_params[2], state.GL_VIEWPORT_params[3]);
    // glUniform calls act on the bound program, so the binding comes before them.
    glUseProgram(shader->programObject());
    // Seconds since frame index 0: i = 30 with fd = 0.01 gives 0.3.
    glUniform1f(location(*shader, "time"), static_cast<float>(i * fd));
    glUniform1f(location(*shader, "_cnt"), contrast);
    glUniform3f(location(*shader, "_rgbInvGamma"), state.redCorrectedGammaValue, state.greenCorrectedGammaValue,
                state.blueCorrectedGammaValue);
    glUniform3f(location(*shader, "_rgbGainGamma"), state.redCorrectedGainValue, state.greenCorrectedGainValue,
                state.blueCorrectedGainValue);
    setVec3(*shader, "_rgb0", background);
    setVec3(*shader, "_rgb1", rgb1);
    setVec3(*shader, "_rgb2", rgb2);
    glUniform2f(location(*shader, "center"), x, y);
    // With size 0 the quad covers the viewport and this uniform is left untouched.
    if (size != 0)
        glUniform1f(location(*shader, "size"), static_cast<float>(size));
    setParameters(locations, parameters, i);
    glBegin(GL_QUADS);
    glVertex2f(q.x0, q.y0);
    glVertex2f(q.x1, q.y0);
    glVertex2f(q.x1, q.y1);
    glVertex2f(q.x0, q.y1);
    glEnd();
    glUseProgram(0);
}

void DrawShader(const ShaderHandle* shader, int size, const float* background, float contrast, float x, float y,
                float orientation, float scaling, unsigned long eq, unsigned long src, unsigned long dst,
                float alpha, const float* rgb1, const float* rgb2, const long* locations,
                const std::vector<std::vector<float>>* parameters, int i, double fd)
{
    // Checked before any OpenGL state changes, so this return has nothing to undo.
    if (!background) {
        reportDrawingProblem(DrawingProblem::ShaderBackgroundUndefined);
        return;
    }
    setBlending(eq, src, dst);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    orientAndScaleAbout(x, y, orientation, scaling);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    Draw_SHADER(shader, size, x, y, background, rgb1, rgb2, contrast, locations, parameters, i, fd);
    glPopMatrix();
    // With eq 0 setBlending changed nothing, so the caller's blending stays in force.
    if (eq != 0)
        resetBlending();
    Effect_ShowGLErrors(siteDrawShader);
}

}  // namespace tp
