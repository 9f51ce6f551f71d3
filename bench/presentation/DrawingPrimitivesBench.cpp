// The drawing primitives run once per frame, or once per element of an element field; a text line
// is rasterised once per text event. Measured on whatever OpenGL the machine has (Mesa's software
// renderer under Xvfb in CI), each iteration finished with glFinish.
#include "GuiApplication.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/text/TextRenderedTexture.h"

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A hidden 512 x 512 window with a current compatibility context and centred pixel coordinates.
class DrawingContext {
public:
    // Sets up the window, then the context, then the projection. On failure it returns with ready
    // still false and before any GL call, since those need a current context.
    DrawingContext()
    {
        // The matrix calls below belong to the fixed-function pipeline, which a core profile does
        // not offer.
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        window.setSurfaceType(QSurface::OpenGLSurface);
        window.setFormat(format);
        window.resize(512, 512);
        window.create();
        context.setFormat(format);
        ready = context.create() && context.makeCurrent(&window);
        if (!ready)
            return;
        glViewport(0, 0, 512, 512);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel of the 512 x 512 viewport, with the origin in the middle and y
        // pointing up.
        glOrtho(-256, 256, -256, 256, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Benchmarks must test this before drawing; it turns true once the context is both created and
    // current.
    bool ready = false;

private:
    std::unique_ptr<QGuiApplication> application = tp::bench::makeGuiApplication();  // before any window
    QWindow window;
    QOpenGLContext context;
};

// Built on the first call and kept until the program exits, so the benchmarks share one context
// and whatever GL state earlier ones leave in it.
DrawingContext& drawingContext()
{
    static DrawingContext context;
    return context;
}

const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float colour[3] = {0.9f, 0.2f, 0.1f};

void BM_DrawMultipleDisks(benchmark::State& state)
{
    if (!drawingContext().ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<tp::Disk> disks;
    for (int i = 0; i < state.range(0); ++i) {
        // Positions follow from the index, so each run draws the same scene. The factors (i % 7) /
        // 7 and (i % 5) / 5 keep x within 172 and y within 160 of the centre, inside the window's
        // 256. For i = 10, x is about 84, y is 0 and the third field is 3.
        const float angle = static_cast<float>(i) * 0.61f;
        disks.push_back({200.0f * std::cos(angle) * (i % 7) / 7.0f, 200.0f * std::sin(angle) * (i % 5) / 5.0f,
                         2.0f + static_cast<float>(i % 9), i % 3, 0.8f});
    }
    const float ground[3] = {0.3f, 0.6f, 0.2f};
    for (auto _ : state) {
        tp::DrawMultipleDisks(disks.data(), static_cast<unsigned>(disks.size()), background, 0, colour, ground, 0, 0,
                              2, 0, 0, 1.0f, 0, 0, 15.0f, 1.0f);
        // GL may queue commands and return early; waiting here charges the drawing to the
        // iteration that issued it.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawMultipleDisks)->Arg(100)->Arg(1000);

void BM_DrawRegularPolygonWithContrast(benchmark::State& state)
{
    if (!drawingContext().ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        // The benchmark argument, 4 or 64, is the one value that differs between the two
        // registered cases.
        tp::DrawRegularPolygon(10, -5, background, 0.5f, 30, 1.5f, 100, static_cast<int>(state.range(0)), colour, 1,
                               1, 1, 0xFFFF, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1, 10, 1.2f, 0);
        glFinish();
    }
}
BENCHMARK(BM_DrawRegularPolygonWithContrast)->Arg(4)->Arg(64);

void BM_DrawStimulus(benchmark::State& state)
{
    if (!drawingContext().ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int side = static_cast<int>(state.range(0));
    // Four bytes per texel, all 200, so a side of 256 takes 262144 bytes.
    std::vector<unsigned char> texels(static_cast<std::size_t>(side * side * 4), 200);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps. With level 0 alone uploaded, the texture would
    // be incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Uploaded once ahead of the loop, so the timing covers drawing and not the transfer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (auto _ : state) {
        tp::DrawStimulus(side, texture, background, 0.7f, 0, 0, 20, 1.0f, GL_FUNC_ADD, GL_SRC_ALPHA,
                         GL_ONE_MINUS_SRC_ALPHA, 1.0f, GL_REPLACE);
        glFinish();
    }
    // The context lives on after this function, so the texture has to be released by hand.
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_DrawStimulus)->Arg(256);

void BM_TextRenderedTexture(benchmark::State& state)
{
    if (!drawingContext().ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const QString line = QStringLiteral("Press the space bar when the target appears.");
    for (auto _ : state) {
        int width = 0, height = 0;
        GLuint texture = tp::TextRenderedTexture(line, QStringLiteral("Helvetica"), 36, &width, &height, 0, 0, 0,
                                                 nullptr);
        // A new texture comes back per call and is deleted in the same iteration; otherwise they
        // would pile up in the shared context. The deletion is therefore part of the measured
        // time.
        glDeleteTextures(1, &texture);
        glFinish();
    }
}
BENCHMARK(BM_TextRenderedTexture);

}  // namespace
