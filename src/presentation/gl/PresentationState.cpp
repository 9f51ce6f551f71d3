/*
 * Looks up the codes of the presentation settings in their constant tables and brackets
 * two-dimensional drawing with a pixel-sized projection. The look-ups touch no shared state,
 * whereas init2DOpenGL records the viewport in presentationState and needs a current context.
 * Compile-time checks tie the tables to the GL enums and to the list of names.
 */
#include "presentation/gl/PresentationState.h"

#include "model/files/Log.h"
#include "model/values/ValueStrings.h"
#include "presentation/gl/PresentationState_p.h"

#include <epoxy/gl.h>

#include <cstring>

namespace tp {

static_assert(kGLLinear == GL_LINEAR && kGLNearest == GL_NEAREST);

// The presentation table and the name table list the same codes in the same order.
constexpr bool chromaticTablesAgree()
{
    // Comparing the sizes first keeps the index below within both tables.
    if (kChromaticModes.size() != chromaticModeNames.size())
        return false;
    for (size_t i = 0; i < kChromaticModes.size(); ++i)
        if (kChromaticModes[i].code != chromaticModeNames[i].code)
            return false;
    return true;
}
static_assert(chromaticTablesAgree());

const ChromaticModeInfo* chromaticModeInfo(long code)
{
    // Searched by code, as a code is not an index: code 10 sits at index 9.
    for (const ChromaticModeInfo& mode : kChromaticModes)
        if (mode.code == code)
            return &mode;
    return nullptr;
}

unsigned int textureMappingForChromaticMode(long code)
{
    const ChromaticModeInfo* mode = chromaticModeInfo(code);
    return mode ? mode->textureFilter : kGLLinear;
}

long renderingModeForName(QStringView name)
{
    for (const RenderingModeName& mode : kRenderingModes)
        if (name == QLatin1StringView(mode.name))
            return mode.code;
    // This is also the code of "2D", so a caller cannot tell an unknown name from that mode.
    return 0;
}

int graphicsVendorForString(const char* vendor)
{
    if (!vendor)
        return 0;
    struct Vendor {
        const char* mark;
        int code;
    };
    // The order matters: a string holding several marks gets the code of the first one listed.
    static constexpr Vendor kVendors[] = {{"NVIDIA", 1}, {"ATI", 2}, {"AMD", 3}};
    for (const Vendor& v : kVendors)
        if (std::strstr(vendor, v.mark))
            return v.code;
    return 0;
}

void init2DOpenGL(unsigned int capability)
{
    int (&GL_VIEWPORT_params)[4] = presentationState.display.GL_VIEWPORT_params;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glGetIntegerv(GL_VIEWPORT, GL_VIEWPORT_params);
    glLoadIdentity();
    // Integer halves that round toward zero: a 1025-pixel viewport spans -512 .. 512.
    const int width = GL_VIEWPORT_params[2];
    const int height = GL_VIEWPORT_params[3];
    // A viewport of 1024 by 768 gives -512 to 512 across and -384 to 384 upwards.
    glOrtho(double((-width) / 2), double(width / 2), double((-height) / 2), double(height / 2),
            -1.0, 1.0);
    appLog(QString::asprintf("GL_VIEWPORT_params = [%d %d %d %d]", GL_VIEWPORT_params[0],
                             GL_VIEWPORT_params[1], GL_VIEWPORT_params[2], GL_VIEWPORT_params[3]));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (GLenum off : {GL_DITHER, GL_ALPHA_TEST, GL_BLEND, GL_STENCIL_TEST, GL_FOG, GL_TEXTURE_2D,
                       GL_DEPTH_TEST})
        glDisable(off);
    glPixelZoom(1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    // Enabled after the loop, so a capability that is also in its list, such as GL_BLEND, ends up
    // on.
    if (capability != 0)
        glEnable(capability);
}

void close2DOpenGL(unsigned int capability)
{
    if (capability != 0)
        glDisable(capability);
    // Each stack is popped in its own matrix mode, so every call needs an earlier init2DOpenGL;
    // model-view is left as the current mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace tp
