/*
 * Collects a report on the current OpenGL context and on the surveyed displays. Identity strings
 * and limits are queried directly from the context; the display reports and multisampling flags
 * come from the capability records, which are brought up to date on the way. The smooth line and
 * point limits are stored in the shared presentation state, where they can be read later without a
 * query. epoxy/gl.h stands first because it must precede any other OpenGL header.
 */
#include <epoxy/gl.h>

#include "presentation/display/RendererReport.h"

#include "presentation/gl/PresentationState_p.h"

namespace tp {

namespace {

QString glText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null on an error, which leaves the line of the report with its label and
    // no value.
    return text ? QString::fromUtf8(text) : QString();
}

int glInteger(GLenum name)
{
    // A failed query leaves value untouched, so a limit the context does not know is reported as
    // 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

RendererReport currentRendererReport()
{
    RendererReport report;
    report.identityLines << QStringLiteral("Renderer: %1\n").arg(glText(GL_RENDERER))
                         << QStringLiteral("Vendor: %1\n").arg(glText(GL_VENDOR))
                         << QStringLiteral("Version: %1\n").arg(glText(GL_VERSION))
                         << QStringLiteral("GLSL: %1\n").arg(glText(GL_SHADING_LANGUAGE_VERSION));

    auto& state = presentationState.caps;
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, state.GL_SMOOTH_LINE_WIDTH_RANGE_sizes);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_GRANULARITY, &state.GL_SMOOTH_LINE_WIDTH_GRANULARITY_step);
    glGetFloatv(GL_SMOOTH_POINT_SIZE_RANGE, state.GL_SMOOTH_POINT_SIZE_RANGE_sizes);
    glGetFloatv(GL_SMOOTH_POINT_SIZE_GRANULARITY, &state.GL_SMOOTH_POINT_SIZE_GRANULARITY_step);
    // Smooth ranges print as smallest, step, largest: a range of 1 to 10 in steps of 0.125 reads
    // [1.000000:0.125000:10.000000].
    report.limitLines << QStringLiteral("GL_MAX_TEXTURE_UNITS_ARB: %1\n").arg(glInteger(GL_MAX_TEXTURE_UNITS))
                      << QStringLiteral("GL_MAX_TEXTURE_IMAGE_UNITS_ARB: %1\n").arg(glInteger(GL_MAX_TEXTURE_IMAGE_UNITS))
                      << QStringLiteral("GL_MAX_TEXTURE_COORDS_ARB: %1\n").arg(glInteger(GL_MAX_TEXTURE_COORDS))
                      << QString::asprintf("GL_SMOOTH_LINE_WIDTH: [%f:%f:%f]\n",
                                           double(state.GL_SMOOTH_LINE_WIDTH_RANGE_sizes[0]),
                                           double(state.GL_SMOOTH_LINE_WIDTH_GRANULARITY_step),
                                           double(state.GL_SMOOTH_LINE_WIDTH_RANGE_sizes[1]))
                      << QString::asprintf("GL_SMOOTH_POINT_SIZE: [%f:%f:%f]\n\n",
                                           double(state.GL_SMOOTH_POINT_SIZE_RANGE_sizes[0]),
                                           double(state.GL_SMOOTH_POINT_SIZE_GRANULARITY_step),
                                           double(state.GL_SMOOTH_POINT_SIZE_RANGE_sizes[1]));

    getCurrentCaps();
    // With no surveyed display there is no record 0 to read; the display reports stay empty and
    // the flags false.
    if (state.gDisplayCaps && state.gNumDisplays > 0) {
        report.displayReports = initCapsStringArray(state.gDisplayCaps.get(), state.gNumDisplays);
        const GLCaps& first = state.gDisplayCaps[0];
        // Multisampling is part of OpenGL itself from 1.3, so the version alone is enough when the
        // feature flag is not set. The version holds hexadecimal digits: 2.1 is 0x210, which is
        // above 0x130.
        report.multisample = first.features[kGLFeatureMultisample] || first.glVersion >= 0x130;
        report.multisampleMode = first.multisampleMode;
        report.supersampleMode = first.supersampleMode;
        report.sampleAlphaMode = first.sampleAlphaMode;
    }
    return report;
}

SmoothDrawingLimits recordedSmoothDrawingLimits()
{
    // Copies the stored values and makes no OpenGL call, so no context has to be current here.
    const auto& state = presentationState.caps;
    SmoothDrawingLimits limits;
    limits.lineWidthRange[0] = state.GL_SMOOTH_LINE_WIDTH_RANGE_sizes[0];
    limits.lineWidthRange[1] = state.GL_SMOOTH_LINE_WIDTH_RANGE_sizes[1];
    limits.lineWidthGranularity = state.GL_SMOOTH_LINE_WIDTH_GRANULARITY_step;
    limits.pointSizeRange[0] = state.GL_SMOOTH_POINT_SIZE_RANGE_sizes[0];
    limits.pointSizeRange[1] = state.GL_SMOOTH_POINT_SIZE_RANGE_sizes[1];
    limits.pointSizeGranularity = state.GL_SMOOTH_POINT_SIZE_GRANULARITY_step;
    return limits;
}

}  // namespace tp
