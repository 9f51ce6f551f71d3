// The GL headers come from libepoxy and must precede Qt's OpenGL headers.
#include <epoxy/gl.h>

#include "presentation/display/GLCaps.h"

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/gl/GLXServices.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "presentation/gl/PresentationState_p.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tp {

// Surveys the active displays and what their OpenGL renderer can do, and times the screen refresh.
// getCurrentCaps fills the record array held in presentationState.caps, with one GLCaps per
// display, and surveys again when HaveOpenGLCapsChanged sees a difference. Each record joins the
// display server's geometry, the renderer's memory and the limits and features read through an
// offscreen context. The report and memory functions read that shared array, and the memory ones
// refresh their record first. This table drives feature detection and report labels by row
// position, so its order must match the features array of GLCaps.
const std::array<GLFeature, kGLCapsFeatureCount> kGLFeatures{{
    {"Specular Vector (GL_APPLE_specular_vector)", "GL_APPLE_specular_vector", nullptr, 0},  // 0
    {"Transform Hint (GL_APPLE_transform_hint)", "GL_APPLE_transform_hint", nullptr, 0},  // 1
    {"Packed Pixels (GL_APPLE_packed_pixels or OpenGL 1.2+)", "GL_APPLE_packed_pixels", "GL_APPLE_packed_pixel", 0x120},  // 2
    {"Client Storage (GL_APPLE_client_storage)", "GL_APPLE_client_storage", nullptr, 0},  // 3
    {"YCbCr Textures (GL_APPLE_ycbcr_422)", "GL_APPLE_ycbcr_422", nullptr, 0},  // 4
    {"Texture Range (AGP Texturing) (GL_APPLE_texture_range)", "GL_APPLE_texture_range", nullptr, 0},  // 5
    {"Fence (GL_APPLE_fence)", "GL_APPLE_fence", nullptr, 0},  // 6
    {"Vertex Array Range (GL_APPLE_vertex_array_range)", "GL_APPLE_vertex_array_range", nullptr, 0},  // 7
    {"Vertex Array Object (GL_APPLE_vertex_array_object)", "GL_APPLE_vertex_array_object", nullptr, 0},  // 8
    {"Element Array (GL_APPLE_element_array)", "GL_APPLE_element_array", nullptr, 0},  // 9
    {"Vertex Program Evaluators (GL_APPLE_vertex_program_evaluators)", "GL_APPLE_vertex_program_evaluators", nullptr, 0},  // 10
    {"Floating Point Pixels (GL_APPLE_vertex_program_evaluators)", "GL_APPLE_float_pixels", nullptr, 0},  // 11
    {"Flush Renderer (GL_APPLE_flush_render)", "GL_APPLE_flush_render", nullptr, 0},  // 12
    {"Pixel Buffers (GL_APPLE_pixel_buffer)", "GL_APPLE_pixel_buffer", nullptr, 0},  // 13
    {"Imaging Subset (GL_ARB_imaging)", "GL_ARB_imaging", nullptr, 0},  // 14
    {"Transpose Matrix (GL_ARB_transpose_matrix or OpenGL 1.3+)", "GL_ARB_transpose_matrix", nullptr, 0x130},  // 15
    {"Multitexture (GL_ARB_multitexture or OpenGL 1.3+)", "GL_ARB_multitexture", nullptr, 0x130},  // 16
    {"Texture Env Add (GL_ARB_texture_env_add, GL_EXT_texture_env_add or OpenGL 1.3+)", "GL_ARB_texture_env_add", "GL_EXT_texture_env_add", 0x130},  // 17
    {"Texture Env Combine (GL_ARB_texture_env_combine or OpenGL 1.3+)", "GL_ARB_texture_env_combine", nullptr, 0x130},  // 18
    {"Texture Env Dot3 (GL_ARB_texture_env_dot3 or OpenGL 1.3+)", "GL_ARB_texture_env_dot3", nullptr, 0x130},  // 19
    {"Texture Env Crossbar (GL_ARB_texture_env_crossbar or OpenGL 1.4+)", "GL_ARB_texture_env_crossbar", nullptr, 0x140},  // 20
    {"Texture Env Cube Map (GL_ARB_texture_cube_map or OpenGL 1.4+)", "GL_ARB_texture_cube_map", nullptr, 0x130},  // 21
    {"Texture Compression (GL_ARB_texture_compression or OpenGL 1.3+)", "GL_ARB_texture_compression", nullptr, 0x130},  // 22
    {"Multisample (Anti-aliasing) (GL_ARB_multisample or OpenGL 1.3+)", "GL_ARB_multisample", nullptr, 0x130},  // 23
    {"Texture Border Clamp (GL_ARB_texture_border_clamp or OpenGL 1.3+)", "GL_ARB_texture_border_clamp", nullptr, 0x130},  // 24
    {"Point Parameters (GL_ARB_point_parameters or OpenGL 1.4+)", "GL_ARB_point_parameters", nullptr, 0x140},  // 25
    {"Vertex Program (GL_ARB_vertex_program)", "GL_ARB_vertex_program", nullptr, 0},  // 26
    {"Fragment Program (GL_ARB_fragment_program)", "GL_ARB_fragment_program", nullptr, 0},  // 27
    {"Texture Mirrored Repeat (GL_ARB_texture_mirrored_repeat or OpenGL 1.4+)", "GL_ARB_texture_mirrored_repeat", nullptr, 0x140},  // 28
    {"Depth Texture (GL_ARB_depth_texture or OpenGL 1.4+)", "GL_ARB_depth_texture", nullptr, 0x140},  // 29
    {"Shadow Support (GL_ARB_shadow or OpenGL 1.4+)", "GL_ARB_shadow", nullptr, 0x140},  // 30
    {"Shadow Ambient (GL_ARB_shadow_ambient)", "GL_ARB_shadow_ambient", nullptr, 0},  // 31
    {"Vertex Blend (GL_ARB_vertex_blend)", "GL_ARB_vertex_blend", nullptr, 0},  // 32
    {"Window Position (GL_ARB_window_pos or OpenGL 1.4+)", "GL_ARB_window_pos", nullptr, 0x140},  // 33
    {"3D Texturing (GL_EXT_texture3D or OpenGL 1.2+)", "GL_EXT_texture3D", nullptr, 0x120},  // 34
    {"Clip Volume Hint (GL_EXT_clip_volume_hint)", "GL_EXT_clip_volume_hint", nullptr, 0},  // 35
    {"Rescale Normal (GL_EXT_rescale_normal or OpenGL 1.2+)", "GL_EXT_rescale_normal", nullptr, 0x120},  // 36
    {"Blend Color (GL_EXT_blend_color or GL_ARB_imaging)", "GL_EXT_blend_color", "GL_ARB_imaging", 0},  // 37
    {"Blend Min/Max (GL_EXT_blend_minmax or GL_ARB_imaging)", "GL_EXT_blend_minmax", "GL_ARB_imaging", 0},  // 38
    {"Blend Subtract (GL_EXT_blend_subtract or GL_ARB_imaging)", "GL_EXT_blend_subtract", "GL_ARB_imaging", 0},  // 39
    {"Compiled Vertex Array (GL_EXT_compiled_vertex_array)", "GL_EXT_compiled_vertex_array", nullptr, 0},  // 40
    {"Texture Level Of Detail Bias (GL_EXT_texture_lod_bias or OpenGL 1.4+)", "GL_EXT_texture_lod_bias", nullptr, 0x140},  // 41
    {"ABGR Texture Support (GL_EXT_abgr)", "GL_EXT_abgr", nullptr, 0},  // 42
    {"BGRA Texture Support (GL_EXT_bgra or OpenGL 1.2+)", "GL_EXT_bgra", nullptr, 0x120},  // 43
    {"Anisotropic Texture Filtering (GL_EXT_texture_filter_anisotropic)", "GL_EXT_texture_filter_anisotropic", nullptr, 0},  // 44
    {"Paletted Textures (GL_EXT_paletted_texture)", "GL_EXT_paletted_texture", nullptr, 0},  // 45
    {"Shared Texture Palette (GL_EXT_shared_texture_palette)", "GL_EXT_shared_texture_palette", nullptr, 0},  // 46
    {"Secondary Color (GL_EXT_secondary_color or OpenGL 1.4+)", "GL_EXT_secondary_color", nullptr, 0x140},  // 47
    {"Texture Compression S3TC (GL_EXT_texture_compression_s3tc)", "GL_EXT_texture_compression_s3tc", nullptr, 0},  // 48
    {"Texture Rectangle (GL_EXT_texture_rectangle)", "GL_EXT_texture_rectangle", nullptr, 0},  // 49
    {"Fog Coordinate (GL_EXT_fog_coord)", "GL_EXT_fog_coord", nullptr, 0},  // 50
    {"Draw Range Elements (GL_EXT_draw_range_elements)", "GL_EXT_draw_range_elements", nullptr, 0},  // 51
    {"Stencil Wrap (GL_EXT_stencil_wrap or OpenGL 1.4+)", "GL_EXT_stencil_wrap", nullptr, 0x140},  // 52
    {"Separate Blend Function (GL_EXT_blend_func_separate or OpenGL 1.4+)", "GL_EXT_blend_func_separate", nullptr, 0x140},  // 53
    {"Multi-Draw Arrays (GL_EXT_multi_draw_arrays or OpenGL 1.4+)", "GL_EXT_multi_draw_arrays", nullptr, 0x140},  // 54
    {"Shadow Function (GL_EXT_shadow_funcs)", "GL_EXT_shadow_funcs", nullptr, 0},  // 55
    {"2-Sided Stencil (GL_EXT_stencil_two_side)", "GL_EXT_stencil_two_side", nullptr, 0x140},  // 56
    {"Color Subtable ( GL_EXT_color_subtable or GL_ARB_imaging)", "GL_EXT_color_subtable", "GL_ARB_imaging", 0},  // 57
    {"Convolution ( GL_EXT_convolution or GL_ARB_imaging)", "GL_EXT_convolution", "GL_ARB_imaging", 0},  // 58
    {"Histogram ( GL_EXT_histogram or GL_ARB_imaging)", "GL_EXT_histogram", "GL_ARB_imaging", 0},  // 59
    {"Color Table ( GL_SGI_color_table or GL_ARB_imaging)", "GL_SGI_color_table", "GL_ARB_imaging", 0},  // 60
    {"Color Matrix ( GL_SGI_color_matrix or GL_ARB_imaging)", "GL_SGI_color_matrix", "GL_ARB_imaging", 0},  // 61
    {"Texture Edge Clamp (GL_SGIS_texture_edge_clamp or OpenGL 1.2+)", "GL_SGIS_texture_edge_clamp", nullptr, 0x120},  // 62
    {nullptr, "GL_SGIS_generate_mipmap", nullptr, 0},  // 63
    {"Texture Level Of Detail (GL_SGIS_texture_lod or OpenGL 1.2+)", "GL_SGIS_texture_lod", nullptr, 0x120},  // 64
    {"Point Culling (GL_ATI_point_cull_mode)", "GL_ATI_point_cull_mode", nullptr, 0},  // 65
    {"Texture Mirror Once (GL_ATI_texture_mirror_once)", "GL_ATI_texture_mirror_once", nullptr, 0},  // 66
    {"PN Triangles (GL_ATI_pn_triangles or GL_ATIX_pn_triangles)", "GL_ATI_pn_triangles", "GL_ATIX_pn_triangles", 0},  // 67
    {"Text Fragment Shader (GL_ATI_text_fragment_shader)", "GL_ATI_text_fragment_shader", nullptr, 0},  // 68
    {"Separate Blend Equations (GL_ATI_blend_equation_separate)", "GL_ATI_blend_equation_separate", nullptr, 0},  // 69
    {"Blend Weighted Min/Max (GL_ATI_blend_weighted_minmax)", "GL_ATI_blend_weighted_minmax", nullptr, 0},  // 70
    {"Texture Env Combine 3 (GL_ATI_texture_env_combine3)", "GL_ATI_texture_env_combine3", nullptr, 0},  // 71
    {"Separate Stencil (GL_ATI_separate_stencil)", "GL_ATI_separate_stencil", nullptr, 0},  // 72
    {"Reverse 4 Byte Array Components (GL_ATI_array_rev_comps_in_4_bytes)", "GL_ATI_array_rev_comps_in_4_bytes", nullptr, 0},  // 73
    {"Point Sprites (GL_NV_point_sprite)", "GL_NV_point_sprite", nullptr, 0},  // 74
    {"Register Combiners (GL_NV_register_combiners)", "GL_NV_register_combiners", nullptr, 0},  // 75
    {"Register Combiners 2 (GL_NV_register_combiners2)", "GL_NV_register_combiners2", nullptr, 0},  // 76
    {"Texture Env Combine 4 (GL_NV_texture_env_combine4)", "GL_NV_texture_env_combine4", nullptr, 0},  // 77
    {"Blend Square (GL_NV_blend_square or OpenGL 1.4+)", "GL_NV_blend_square", nullptr, 0x140},  // 78
    {"Eye Radial Fog Distance (GL_NV_fog_distance)", "GL_NV_fog_distance", nullptr, 0},  // 79
    {"Multi-Sample Filter Hint (GL_NV_multisample_filter_hint)", "GL_NV_multisample_filter_hint", nullptr, 0},  // 80
    {"TexGen Reflection (GL_NV_texgen_reflection)", "GL_NV_texgen_reflection", nullptr, 0},  // 81
    {"Texture Shader (GL_NV_texture_shader)", "GL_NV_texture_shader", nullptr, 0},  // 82
    {"Texture Shader 2 (GL_NV_texture_shader2)", "GL_NV_texture_shader2", nullptr, 0},  // 83
    {"Texture Shader 3 (GL_NV_texture_shader3)", "GL_NV_texture_shader3", nullptr, 0},  // 84
    {"Depth Clamp (GL_NV_depth_clamp)", "GL_NV_depth_clamp", nullptr, 0},  // 85
    {"Light Max Exponent (GL_NV_light_max_exponent)", "GL_NV_light_max_exponent", nullptr, 0},  // 86
    {"Convolution Border Modes (GL_HP_convolution_border_modes or GL_ARB_imaging)", "GL_HP_convolution_border_modes", "GL_ARB_imaging", 0},  // 87
    {"Raster Position Clipping (GL_IBM_rasterpos_clip)", "GL_IBM_rasterpos_clip", nullptr, 0},  // 88
}};

namespace {

// A display's position becomes a bit through 1u << position in describeDisplay, so positions must
// stay within 0 to 31.
constexpr unsigned kMaxDisplays = 32;
// Built as a 64-bit value so that dividing a memory size by it is done in 64 bits. The divisions
// drop any remainder: 1,610,612,735 bytes is one byte short of 1536 MB and prints as 1535.
constexpr std::int64_t kMegabyte = std::int64_t(1) << 20;

// Both the survey and the change check take their ids from here, so they see the same limit and
// the same order. On false the contents of ids must not be used.
bool activeDisplayList(std::vector<DisplayID>& ids)
{
    if (!displayList().backend().activeDisplays(ids))
        return false;
    // Displays beyond the limit are dropped from the end, so the kept ones hold their positions.
    if (ids.size() > kMaxDisplays)
        ids.resize(kMaxDisplays);
    return true;
}

std::int16_t roundedRate(double rate)
{
    return std::int16_t(rate + 0.5);
}

// The display's identity, bounds and current mode.
void describeDisplay(GLCaps& caps, DisplayID id, unsigned position)
{
    // A query that fails leaves its fields as they were. Callers therefore pass a zeroed record,
    // so that unknown values read as 0.
    DisplayBackend& server = displayList().backend();
    caps.displayID = id;
    // One bit per list position: the first display gets 1, the second 2, the third 4. The mask
    // depends on the order of the list and not on the display's id.
    caps.displayMask = 1u << position;
    DisplayBounds bounds;
    if (server.bounds(id, bounds)) {
        caps.boundsWidth = bounds.width;
        caps.boundsHeight = bounds.height;
        caps.boundsX = bounds.x;
        caps.boundsY = bounds.y;
    }
    DisplayMode mode;
    if (server.currentMode(id, mode)) {
        caps.bitsPerPixel = std::int16_t(mode.bitsPerPixel);
        caps.refreshRate = roundedRate(mode.refreshRate);
    }
}

// The renderer's own figures. The driver states no separate texture budget, so the texture memory
// is the whole video memory.
void applyRenderer(GLCaps& caps, const RendererInfo& renderer)
{
    // HaveOpenGLCapsChanged later compares the identifier and the video memory with a new query,
    // so both must be stored exactly as the renderer gave them.
    caps.rendererID = renderer.rendererID;
    caps.fullScreenCapable = true;
    caps.videoMemory = renderer.videoMemory;
    caps.textureMemory = renderer.videoMemory;
}

// The parameter is a reference to an array, which keeps sizeof target at 256. With a plain pointer
// it would be the size of the pointer and the text would be cut after a few characters.
void copyGLString(char (&target)[256], GLenum name)
{
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString returns null on an error, which is stored as an empty string. strncpy writes no
    // terminator when the text fills the 255 bytes it may use, hence the explicit one that
    // follows.
    std::strncpy(target, text ? text : "", sizeof target - 1);
    target[sizeof target - 1] = '\0';
}

std::int32_t glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    // An enum the renderer does not know leaves 0 and an error that must not reach later checks.
    while (glGetError() != GL_NO_ERROR) {
    }
    return value;
}

// Needs a current OpenGL context, which CheckOpenGLCaps tests before calling. The order matters:
// the version must be known before setGLFeatures compares against it, and the features before the
// rectangle texture limit is asked for.
void readContextCaps(GLCaps& caps)
{
    copyGLString(caps.rendererName, GL_RENDERER);
    copyGLString(caps.vendorName, GL_VENDOR);
    copyGLString(caps.versionString, GL_VERSION);
    // Parsed from the stored copy, which may be cut at 255 characters. That does no harm, as the
    // number is read from the very start of the text.
    caps.glVersion = glVersionFromString(caps.versionString);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    caps.maxTextureUnits = glInteger(GL_MAX_TEXTURE_UNITS);
    caps.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    caps.max3DTextureSize = glInteger(GL_MAX_3D_TEXTURE_SIZE);
    caps.maxCubeMapTextureSize = glInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // With no extension string the list is taken as empty, and a feature can then be set through
    // the version alone.
    setGLFeatures(caps, extensions ? extensions : "");
    // The limit is queried where the feature is present, and 0 stands for a renderer without
    // rectangle textures.
    caps.maxRectTextureSize = caps.features[kGLFeatureTextureRectangle]
                                  ? glInteger(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB)
                                  : 0;
    // Sample alpha (alpha to coverage) comes with multisampling.
    caps.multisampleMode = glInteger(GL_MAX_SAMPLES) > 1;
    caps.sampleAlphaMode = caps.multisampleMode;
    caps.sampleAlphaSupport = caps.multisampleMode;
}

// Refreshes a surveyed record's renderer and memory; false when the renderer cannot tell.
bool refreshRecordMemory(unsigned display)
{
    // A reference to the owning pointer, not a copy of the address, so the array that
    // CheckOpenGLHardware creates below is visible through it.
    const std::unique_ptr<GLCaps[]>& gDisplayCaps = presentationState.caps.gDisplayCaps;
    if (!gDisplayCaps) {
        appLog("Warning: gDisplayCaps were not initialized, they have been now!!!");
        CheckOpenGLHardware();
    }
    RendererInfo renderer;
    // The index is tested after the possible survey, because that survey sets the display count.
    // On false the record keeps its earlier figures. On true the array exists and the index is in
    // range, which the callers rely on when they read the record.
    if (display >= presentationState.caps.gNumDisplays || !queryScreenRenderer(renderer))
        return false;
    applyRenderer(gDisplayCaps[display], renderer);
    return true;
}

// Indexes the shared array without a check, so it may be called after refreshRecordMemory has
// returned true for the same display.
QString memoryLine(unsigned display)
{
    const GLCaps& caps = presentationState.caps.gDisplayCaps[display];
    return QString::asprintf("RAM for display device #%d: %ld/%ld MB", int(display),
                             long(caps.textureMemory / kMegabyte),
                             long(caps.videoMemory / kMegabyte));
}

QFont reportFont()
{
    // The system's fixed-width font can be asked for when a QGuiApplication exists. Without one
    // the family is given by name instead.
    QFont font = qGuiApp ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                         : QFont(QStringLiteral("Monospace"));
    font.setPointSize(10);
    return font;
}

}  // namespace

// Packs up to three digits into four bits each, from the highest place down, which makes versions
// comparable as plain numbers. "4.6.0" gives 0x400 + 0x060 + 0x000 = 0x460, and "1.4" gives 0x140,
// the form used in the feature table. Null, or text that starts with neither a digit nor a point,
// gives 0.
std::uint16_t glVersionFromString(const char* version)
{
    std::uint16_t value = 0;
    int shift = 8;
    // Reading stops at the first other character, so driver text after the number is ignored. The
    // cast is needed because isdigit is undefined for negative char values.
    for (const char* c = version; c && (std::isdigit(static_cast<unsigned char>(*c)) || *c == '.');
         ++c) {
        // Points take up no place, and digits after the third are skipped because the shift has
        // run below zero: "1.4.12" gives 0x141.
        if (*c == '.' || shift < 0)
            continue;
        value = std::uint16_t(value + ((*c - '0') << shift));
        shift -= 4;
    }
    return value;
}

// Looks for the name as a whole word in a space-separated list. A bare strstr would find
// "GL_EXT_texture" inside "GL_EXT_texture3D"; here the "3" after the match rejects it and the
// search goes on.
bool hasExtension(const char* extensions, const char* name)
{
    // The null test lets setGLFeatures pass table rows that have no alternative name. The empty
    // name is refused because strstr would match it everywhere.
    if (!extensions || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        // The start of the list is tested first, so at[-1] is not read before the string begins.
        const bool startsToken = at == extensions || at[-1] == ' ';
        const bool endsToken = at[length] == ' ' || at[length] == '\0';
        if (startsToken && endsToken)
            return true;
    }
    return false;
}

// A feature is present if its extension or the alternative is listed, or if the version has
// reached the one in its row. For example, version 0x210 satisfies a row with 0x140 even when the
// extension is not listed. caps.glVersion must be set beforehand.
void setGLFeatures(GLCaps& caps, const char* extensions)
{
    for (int i = 0; i < kGLCapsFeatureCount; ++i) {
        const GLFeature& feature = kGLFeatures[size_t(i)];
        // Version 0 in a row means that no OpenGL version implies the feature. Without that test
        // the comparison would hold for any context, since every version is at least 0.
        caps.features[i] = hasExtension(extensions, feature.extension)
                           || hasExtension(extensions, feature.alternative)
                           || (feature.version != 0 && caps.glVersion >= feature.version);
    }
}

// Works in two modes: with maxDisplays 0 it just counts the active displays and caps may be null,
// otherwise it fills at most maxDisplays records. The caller must supply room for that many. count
// is 0 whenever the displays cannot be listed.
void CheckOpenGLCaps(unsigned maxDisplays, GLCaps* caps, unsigned& count)
{
    count = 0;
    std::vector<DisplayID> ids;
    if (maxDisplays == 0) {
        if (activeDisplayList(ids))
            count = unsigned(ids.size());
        return;
    }
    if (!caps || !activeDisplayList(ids) || ids.empty())
        return;
    // With room for 2 records and 3 active displays, the first 2 are described and count is 2.
    count = std::min(maxDisplays, unsigned(ids.size()));
    // Clearing first makes every value that a later step cannot obtain read as zero or empty,
    // whatever the array held before.
    std::fill(caps, caps + count, GLCaps{});

    RendererInfo renderer;
    // The renderer is queried once for the screen and its answer goes into all the records, as do
    // the readings from the single context below.
    const bool knowsRenderer = queryScreenRenderer(renderer);
    OffscreenGLContext context;
    for (unsigned i = 0; i < count; ++i) {
        describeDisplay(caps[i], ids[i], i);
        if (knowsRenderer)
            applyRenderer(caps[i], renderer);
        // Without a current context the record still gets its display and memory figures, while
        // its names, limits and features stay empty.
        if (context.isCurrent())
            readContextCaps(caps[i]);
    }
}

// Compares the records with a fresh look at the displays, without creating an OpenGL context. Null
// records, a failed listing or a different number of displays count as a change. Records are
// matched by position, so the same displays in another order count as a change too.
bool HaveOpenGLCapsChanged(const GLCaps* caps, unsigned count)
{
    std::vector<DisplayID> ids;
    if (!caps || !activeDisplayList(ids) || ids.size() != count)
        return true;
    RendererInfo renderer;
    const bool knowsRenderer = queryScreenRenderer(renderer);
    for (unsigned i = 0; i < count; ++i) {
        // Starts zeroed as in the survey, so a query that fails both times compares equal and does
        // not force a new survey.
        GLCaps now{};
        describeDisplay(now, ids[i], i);
        const GLCaps& was = caps[i];
        if (now.displayID != was.displayID || now.displayMask != was.displayMask
            || now.boundsWidth != was.boundsWidth || now.boundsHeight != was.boundsHeight
            || now.boundsX != was.boundsX || now.boundsY != was.boundsY
            || now.bitsPerPixel != was.bitsPerPixel || now.refreshRate != was.refreshRate)
            return true;
        // If the renderer cannot be queried now, its figures are left out of the comparison and
        // the display's own values decide.
        if (knowsRenderer
            && (renderer.rendererID != was.rendererID || renderer.videoMemory != was.videoMemory))
            return true;
    }
    return false;
}

// Keeps the shared array and its count in step: both are dropped together when something has
// changed, and both are set together by a new survey. An unchanged array is kept, which avoids
// creating a context on each call.
void getCurrentCaps()
{
    std::unique_ptr<GLCaps[]>& gDisplayCaps = presentationState.caps.gDisplayCaps;
    unsigned& gNumDisplays = presentationState.caps.gNumDisplays;
    if (gDisplayCaps && HaveOpenGLCapsChanged(gDisplayCaps.get(), gNumDisplays)) {
        gDisplayCaps.reset();
        gNumDisplays = 0;
    }
    if (gDisplayCaps)
        return;
    // The first call counts, so that the array can be sized, and the second fills it. gNumDisplays
    // can serve as both limit and result in the second call because the limit is passed by value,
    // and the final count is no larger than the array when displays disappear in between.
    CheckOpenGLCaps(0, nullptr, gNumDisplays);
    gDisplayCaps = std::make_unique<GLCaps[]>(gNumDisplays);
    CheckOpenGLCaps(gNumDisplays, gDisplayCaps.get(), gNumDisplays);
}

// The span refers to the shared array and does not own it. It must not be kept across a call to
// getCurrentCaps, which may free that array. Before the first survey it is empty, and this
// function does not start one.
std::span<const GLCaps> currentCaps()
{
    const auto& caps = presentationState.caps;
    if (!caps.gDisplayCaps)
        return {};
    return {caps.gDisplayCaps.get(), caps.gNumDisplays};
}

void CheckOpenGLHardware()
{
    getCurrentCaps();
}

// The caller must make sure that index lies below the number of records, as the function does not
// receive that number. A null array or a negative index gives an empty text that still carries the
// report font.
StyledText initCapsStringforDisplayAtIndex(const GLCaps* caps, short index)
{
    StyledText report{QString(), reportFont()};
    if (!caps || index < 0)
        return report;
    const GLCaps& c = caps[index];
    QString& text = report.text;
    text += QString::asprintf("RENDERER INFO FOR DISPLAY #%d", int(index));
    text += QStringLiteral("\n\n Renderer: ") + QString::fromUtf8(c.rendererName);
    text += QStringLiteral("\n Vendor: ") + QString::fromUtf8(c.vendorName);
    text += QStringLiteral("\n Version: ") + QString::fromUtf8(c.versionString);
    text += QStringLiteral("\n\nOpenGL Capabilities:");
    text += QString::asprintf("\n\n  Max VRAM- %ld MB (%ld MB free)", long(c.videoMemory / kMegabyte),
                              long(c.textureMemory / kMegabyte));
    text += QString::asprintf(
        "\n  Max Texture Size- 1D/2D: %ld, 3D: %ld, Cube: %ld, Rect: %ld (%ld texture units)",
        long(c.maxTextureSize), long(c.max3DTextureSize), long(c.maxCubeMapTextureSize),
        long(c.maxRectTextureSize), long(c.maxTextureUnits));
    text += QStringLiteral("\n\n Features:");
    for (int i = 0; i < kGLCapsFeatureCount; ++i) {
        const char* label = kGLFeatures[size_t(i)].label;
        // A row without a label, such as the one for GL_SGIS_generate_mipmap, is detected and
        // stored but not listed in the report.
        if (!c.features[i] || !label)
            continue;
        if (i == 0)
            text += QLatin1Char('\n');
        text += QStringLiteral("\n  ") + QString::fromUtf8(label);
    }
    return report;
}

QList<StyledText> initCapsStringArray(const GLCaps* caps, unsigned count)
{
    QList<StyledText> reports;
    // A null array ends the loop at once and gives an empty list, whatever the count says.
    for (unsigned i = 0; caps && i < count; ++i)
        reports.append(initCapsStringforDisplayAtIndex(caps, short(i)));
    return reports;
}

QString availableTextureRAMForDisplay(unsigned display)
{
    return refreshRecordMemory(display) ? memoryLine(display) : QString();
}

// Also writes the memory line to standard output. The result is just the whole number of megabytes
// as text, or a null string when the renderer cannot be queried or the display is out of range.
QString totalVRAMForDisplay(unsigned display)
{
    if (!refreshRecordMemory(display))
        return QString();
    const QByteArray line = (memoryLine(display) + QLatin1Char('\n')).toUtf8();
    std::fputs(line.constData(), stdout);
    // Flushed at once so that a reader of a pipe or file gets the line without waiting for the
    // buffer to fill.
    std::fflush(stdout);
    return QString::asprintf("%ld", long(presentationState.caps.gDisplayCaps[display].videoMemory / kMegabyte));
}

QString textureVRAMForDisplay(unsigned display)
{
    if (!refreshRecordMemory(display))
        return QString();
    return QString::asprintf("%ld", long(presentationState.caps.gDisplayCaps[display].textureMemory / kMegabyte));
}

// Displays whose figures cannot be refreshed are passed over without a log line.
void updateAvailableTextureRAM()
{
    for (unsigned i = 0; i < presentationState.caps.gNumDisplays; ++i)
        if (refreshRecordMemory(i))
            appLog(memoryLine(i));
}

long _getDictLong(const Dictionary& mode, const QString& key)
{
    return DirectDisplay::get_value(mode, key);
}

// Anything that is not a number reads as -1.0, so a caller should test for a negative result
// before using it as a measurement.
double _getDictDouble(const Dictionary& mode, const QString& key)
{
    const Value value = mode.value(key);
    return value.isNumber() ? value.toDouble() : -1.0;
}

// Measures the time between successive frames with swaps tied to the vertical retrace, and returns
// the mean and standard deviation in seconds. It draws grey frames on the current context's
// surface. Both results stay 0 when there is no surface or when n is below 2.
void getOpenGLRefreshInterval(int n, double& mean, double& sd, signed char vblSync,
                              signed char realtime, float wait)
{
    static const QString kSyncFailure = QStringLiteral(
        "Error in getOpenGLRefreshInterval: could not set synchronization with vertical retrace!");
    mean = 0.0;
    sd = 0.0;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QSurface* surface = context ? context->surface() : nullptr;
    // Leaves before the swap interval or the priority is touched, so there is nothing to undo on
    // this path.
    if (!surface) {
        logError("getOpenGLRefreshInterval", "no current OpenGL context");
        return;
    }
    // A failure is logged and the measurement still runs, so the mean may then reflect
    // unsynchronized swaps.
    if (!setSwapInterval(1))
        appLog(kSyncFailure);
    if (realtime)
        setRealtimePriority(1, 1.0 / 60.0, 9);

    glDrawBuffer(GL_BACK);
    double sum = 0.0;
    double sumsq = 0.0;
    double previous = 0.0;
    for (int i = 0; i < n; ++i) {
        // With no wait the swap comes before the drawing, and the glFinish below holds the clock
        // reading back until the queued commands are done. With a wait, the swap follows the
        // drawing and the pause falls inside the measured interval.
        if (wait == 0.0f)
            context->swapBuffers(surface);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        if (wait != 0.0f) {
            context->swapBuffers(surface);
            WaitSecs(double(wait));
        }
        const double now = GetSecsSinceStartTime();
        // The first frame has no predecessor, so n frames give n - 1 intervals, which is the
        // divisor used below.
        if (i > 0) {
            const double interval = now - previous;
            sum += interval;
            sumsq += interval * interval;
        }
        previous = now;
    }
    glDrawBuffer(GL_BACK);
    // Must follow every path out of the loop, so that the raised priority does not outlast the
    // measurement.
    if (realtime)
        setRealtimePriority(0, 0.0, 1);

    if (n >= 2) {
        // The deviation is the root of the mean square minus the squared mean. Intervals of 16, 17
        // and 18 ms give a mean of 17, a mean square of 869 / 3 = 289.67 and a deviation of about
        // 0.82 ms.
        mean = sum / double(n - 1);
        // Rounding can leave a hair below zero when every interval is equal.
        sd = std::sqrt(std::max(0.0, sumsq / double(n - 1) - mean * mean));
    }
    // The swap interval is left as vblSync asks, not as it was before the call, since the earlier
    // setting is not saved.
    if (!setSwapInterval(vblSync ? 1 : 0))
        appLog(kSyncFailure);
}

}  // namespace tp
