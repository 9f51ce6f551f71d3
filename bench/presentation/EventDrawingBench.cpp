// One frame of element sets drawn through DrawGenericEvent: 5000 random dots as signed textures and
// 1000 textured multi-element elements, each set with one texture. "Submit" is the CPU time of our
// drawing calls alone (the driver queues the work); "Frame" waits for the renderer as well (glFinish),
// which on Mesa's software renderer is dominated by rasterisation. No swap in either.
#include "GuiApplication.h"
#include "presentation/drawing/EventDrawing.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "presentation/gl/PresentationState.h"
#include "presentation/payloads/ElementSets.h"
#include "presentation/payloads/EventPayloads.h"

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <QGuiApplication>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times our own drawing calls for one frame and, separately, the same frame up to the renderer's
// completion. Both benchmarks go through drawFrames, which takes the shared context and frame
// buffer, builds a Scene and, in each iteration, clears, draws the scene's two events and
// finishes. The only difference is whether glFinish falls inside the timed part. Scene makes and
// deletes textures, so it may only live while the context is current.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A current context drawing into a 1024 x 768 frame buffer with centred pixel coordinates.
class FrameBufferContext {
public:
    // The members are initialised before this body runs, so the context has already been tried
    // here. Without a current one, the constructor returns before its first OpenGL call and ready
    // stays false, which drawFrames turns into a skipped benchmark.
    FrameBufferContext()
    {
        if (!context.isCurrent())
            return;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glViewport(0, 0, kWidth, kHeight);
        tp::init2DOpenGL(0);
    }

    bool ready = false;

private:
    // Declared before the context, so the application is constructed first and destroyed last.
    // Swapping the two members would reverse that.
    std::unique_ptr<QGuiApplication> application = tp::bench::makeGuiApplication();
    tp::OffscreenGLContext context;
    GLuint frameBuffer = 0;
    GLuint colour = 0;
};

// The context is made on the first call rather than during static initialisation, and later
// benchmarks reuse it. Its frame buffer stays bound between them.
FrameBufferContext& frameBufferContext()
{
    static FrameBufferContext context;
    return context;
}

// Fills all four channels with the same level, so alpha equals the colour value: side 8 and level
// 20 give 256 bytes of 20. The caller owns the returned name, and the texture is left bound.
GLuint makeTexture(int side, unsigned char level)
{
    std::vector<unsigned char> texels(static_cast<std::size_t>(side * side * 4), level);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps. With only level 0 uploaded, the texture would be
    // incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

// Elements spread over the screen, as the dot-list code leaves them after a frame.
std::vector<tp::DOTElement> spread(int count)
{
    std::vector<tp::DOTElement> elements(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        tp::DOTElement& e = elements[static_cast<std::size_t>(i)];
        // The multipliers scatter the positions reproducibly: element 1 gets 7919 % 900 - 450 =
        // 269 and, below, 104729 % 700 - 350 = 79. Centres stay within -450 to 449 and -350 to
        // 349, inside the 1024 x 768 frame. The x values repeat after 900 elements and the y
        // values after 700, so a pair recurs only after 6300, more than either set holds.
        e.x = static_cast<float>((i * 7919) % 900 - 450);
        e.y = static_cast<float>((i * 104729) % 700 - 350);
        e.orientation = 0.0f;
        // Hides elements 0, 50, 100 and so on: 100 of the 5000 dots and 20 of the 1000 elements.
        e.hidden = (i % 50 == 0) ? 1 : 0;
    }
    return elements;
}

// The info records point at the sets inside this same object and the destructor deletes the
// textures. A copied Scene would therefore point into the first one and delete the same names
// twice, so keep it in one place.
struct Scene {
    GLuint textures[5] = {};
    tp::RDKDotsSet dots;
    tp::RDKDotSetInfo dotInfo;
    tp::MEFDotsSet elements;
    tp::MEFDotSetInfo elementInfo;
    tp::GenericEvent dotEvent, elementEvent;

    Scene()
    {
        // Levels 20, 30, 40, 50 and 60. The first four go to the dot set's four texture roles, the
        // last to the multi-element set.
        for (int k = 0; k < 5; ++k)
            textures[k] = makeTexture(8, static_cast<unsigned char>(20 + 10 * k));
        dots.element.nbTextures = 1;
        dots.element.width = dots.element.height = 4;
        dots.element.modtype = 1;
        dots.element.textureName1 = {textures[0]};
        dots.element.textureNameMax = {textures[1]};
        dots.element.textureName2 = {textures[2]};
        dots.element.textureNameMin = {textures[3]};
        dots.dotsList = spread(5000);
        dots.nbdots = 5000;
        dotInfo.sets = &dots;
        dotInfo.count = 1;
        // Source and destination factors of one add the dots to what is already in the frame,
        // while the elements below are blended by their alpha.
        dotInfo.srcMode = GL_ONE;
        dotInfo.dstMode = GL_ONE;
        dotEvent = event(tp::EventType::RandomDotSet, &dotInfo);

        elements.element.nbTextures = 1;
        elements.element.width = elements.element.height = 16;
        elements.element.modtype = 5;
        elements.element.textureName = {textures[4]};
        elements.dotsList = spread(1000);
        elements.nbdots = 1000;
        elementInfo.sets = &elements;
        elementInfo.count = 1;
        elementInfo.srcMode = GL_SRC_ALPHA;
        elementInfo.dstMode = GL_ONE_MINUS_SRC_ALPHA;
        elementEvent = event(tp::EventType::MultiElementField, &elementInfo);
    }
    ~Scene() { glDeleteTextures(5, textures); }

    template <typename Record>
    static tp::GenericEvent event(std::int32_t type, const Record* payload)
    {
        tp::GenericEvent e;
        e.eventype = type;
        e.timing = tp::PayloadTiming::Fixed;
        e.descriptor = tp::makePayload(*payload);
        e.enabled = true;
        // Lies above the highest frame number drawFrames passes, 999, so the event does not run
        // out however many iterations are made.
        e.lastframe = 1000;
        return e;
    }

    void draw(unsigned int n) const
    {
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        tp::DrawGenericEvent(dotEvent, n, grey, grey, 1.0f, 1.0 / 60, 0.0f, 0);
        tp::DrawGenericEvent(elementEvent, n, grey, grey, 1.0f, 1.0 / 60, 0.0f, 0);
    }
};

// waitForRenderer: time the whole frame up to the renderer's completion, or only our calls.
void drawFrames(benchmark::State& state, bool waitForRenderer)
{
    if (!frameBufferContext().ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Scene scene;
    unsigned int n = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        scene.draw(n++ % 1000);
        // glFinish still runs in the submit case, but off the clock. Without it, work queued by
        // one iteration could hold up the calls of the next and leak into their time.
        if (!waitForRenderer)
            state.PauseTiming();
        glFinish();
        if (!waitForRenderer)
            state.ResumeTiming();
    }
    // 5000 dots plus 1000 elements per iteration; the 120 hidden ones are counted too.
    state.SetItemsProcessed(state.iterations() * 6000);
}

void BM_ElementSetsSubmit(benchmark::State& state)
{
    drawFrames(state, false);
}
BENCHMARK(BM_ElementSetsSubmit)->Unit(benchmark::kMicrosecond);

void BM_ElementSetsFrame(benchmark::State& state)
{
    drawFrames(state, true);
}
BENCHMARK(BM_ElementSetsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
