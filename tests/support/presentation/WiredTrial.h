#pragma once
// One trial as a run presents it, wired to the engine's own services: a framed stimulus window on
// the X server, its keyboard as the response and Escape device, the standard frame-loop services,
// a device controller for triggers, and four events: a text, an image, a shape with a TTL pulse and
// a field of 1000 random dots that move every frame. The frames are paced by a 60 Hz fixed-rate
// clock that swaps the window's buffers. Shared by the wired frame-loop test and its benchmark.

#include <epoxy/gl.h>

#include "support/presentation/FrameLoopFakes.h"

#include "model/services/AppServices.h"
#include "model/services/IODeviceController.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/gl/PresentationState.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/payloads/ElementSets.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/text/TextRenderedTexture.h"
#include "presentation/textures/TextureMaking.h"
#include "presentation/window/GLWindow.h"
#include "../../support/GLTextures.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace tp::test {

// A trigger device that keeps the time and the TTL state of each send, in storage made beforehand.
class TriggerRecorder final : public IODeviceController {
public:
    static constexpr int kCapacity = 16;
    int sends = 0;
    std::array<double, kCapacity> times{};
    std::array<bool, kCapacity> on{};

    int getDeviceStatus() override { return 1; }
    int sendEventData(const std::optional<Dictionary>& eventData) override
    {
        if (eventData && sends < kCapacity) {
            const Dictionary& data = *eventData;
            times[std::size_t(sends)] = data.doubleValue(QStringLiteral("Time"));
            const Dictionary command = data.value(QStringLiteral("Commands")).toArray().at(0).toDictionary();
            on[std::size_t(sends)] = command.value(QStringLiteral("Mode")).toString() == QLatin1String("On");
        }
        ++sends;
        return 2;
    }
    void flushInputEvents() override {}
    double initInputTimer() override { return 0.0; }
    void initTrialAlarm(double) override {}
    int getInputValue(int, double*) override { return 0; }
    std::optional<Dictionary> getDeviceInfo() override { return std::nullopt; }
};

class TriggerDevices final : public AppServices {
public:
    explicit TriggerDevices(IODeviceController* controller) : controller(controller) {}
    IODeviceController* getControllerForDevice(const QString& name) const override
    {
        return name == QLatin1String("TTL Box") ? controller : nullptr;
    }

private:
    IODeviceController* controller;
};

class WiredTrial {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr int kFrames = 30;  // half a second at 60 Hz
    static constexpr unsigned kShapeFirstFrame = 6;
    static constexpr int kTextX = -80, kTextY = 70;
    static constexpr int kImageX = 80, kImageY = 70;
    static constexpr int kShapeX = 0, kShapeY = -70;
    static constexpr int kDotBand = 20;  // the dots stay within this many pixels of the middle row

    WiredTrial() = default;
    WiredTrial(const WiredTrial&) = delete;
    WiredTrial& operator=(const WiredTrial&) = delete;

    ~WiredTrial()
    {
        if (!window)
            return;
        window->makeCurrent();
        for (GLuint texture : textures)
            glDeleteTextures(1, &texture);
        close2DOpenGL(0);
        setCurrentFrameClock(windowClock);
        setAppServices(nullptr);
        registerElementSetUpdates({});
        events.clear();
        window.reset();
        UnregisterHID();
    }

    // Opens the window and makes the trial; false without an X server or an OpenGL window.
    bool open()
    {
        if (!x11input::available() || RegisterHID() < 1)
            return false;
        window = GLWindow::initWithFrameWindow(QRect(0, 0, kWidth, kHeight), 0, 0);
        if (!window || !window->makeCurrent())
            return false;
        glViewport(0, 0, kWidth, kHeight);
        init2DOpenGL(0);
        const int keyboardIndex = window->AddIO(QStringLiteral("Keyboard"), QString(), -1);
        if (keyboardIndex < 0)
            return false;
        keyboard = window->GetIOAtIndex(unsigned(keyboardIndex));
        run.keyboard = keyboard;
        windowClock = currentFrameClock();
        clock.setBufferSwap([this] {
            if (beforeSwap)
                beforeSwap(clock.swapCount());
            window->swapBuffers();
        });
        setCurrentFrameClock(&clock);
        setAppServices(&devices);
        registerElementSetUpdates({&moveDots, nullptr});
        makeEvents();
        return !events.empty();
    }

    // Presents the trial once, as an event's Run does, with multiple responses collected.
    TimingResult present()
    {
        TimingInfo timing;
        timing.frameDuration = 1.0 / 60.0;
        timing.relativeIOTiming = 0.2f;
        timing.precisionFrameDuration = 1.5f;
        WaitGenericInputEvent input;
        input.inputHID = keyboard;
        input.theDevice = 2;
        input.Event.whichKeys = KeyboardEvent::createKeyboardEvent(QStringLiteral("a"));
        input.collection = 1;
        input.multiple = 1;
        input.RT = true;
        const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        window->ClearStimuluswithBackColor(background, 0);
        const GenericEventInfo info{events.data(), std::uint32_t(events.size())};
        return WaitGenericEventRT(timing, info, FixationInfo{}, input, background, caller);
    }

    FixedRateFrameClock clock{60.0};
    // Called with the swap's index right before the window swaps (the back buffer holds the frame).
    std::function<void(int)> beforeSwap;
    TriggerRecorder controller;
    FakeRun run;
    CollectingCaller caller{&run};

private:
    // The dots drift one pixel to the right per frame, wrapping across the window.
    static void moveDots(RDKDotsSet* sets, std::uint32_t count, float, std::uint32_t)
    {
        for (std::uint32_t s = 0; s < count; ++s)
            for (DOTElement& dot : sets[s].dotsList)
                dot.x = dot.x >= kWidth / 2 ? float(-kWidth / 2) : dot.x + 1.0f;
    }

    static GenericEvent eventOf(std::int32_t type, unsigned firstframe, std::shared_ptr<EventPayload> payload)
    {
        GenericEvent event;
        event.eventype = type;
        event.timing = PayloadTiming::Fixed;
        event.enabled = true;
        event.stereo = 3;
        event.firstframe = firstframe;
        event.lastframe = kFrames - 1;
        event.nbframes = kFrames - firstframe;
        event.onset = float(firstframe) / 60.0f;
        event.duration = float(kFrames - firstframe) / 60.0f;
        event.descriptor = std::move(payload);
        return event;
    }

    void makeEvents()
    {
        int textWidth = 0, textHeight = 0;
        const GLuint text = TextRenderedTexture(QStringLiteral("Wired"), QStringLiteral("DejaVu Sans"), 24,
                                                &textWidth, &textHeight, 0, 0, 0, nullptr);
        if (text == 0)
            return;
        textures.push_back(text);
        TextItemInfo line;
        line.text = QStringLiteral("Wired");
        line.textureName = text;
        line.width = std::uint32_t(textWidth);
        line.height = std::uint32_t(textHeight);
        line.xpos = kTextX;
        line.ypos = kTextY;
        line.color = {1.0f, 0.0f, 0.0f, 1.0f};
        line.texEnv = GL_MODULATE;
        line.bldSrc = GL_SRC_ALPHA;
        line.bldDst = GL_ONE_MINUS_SRC_ALPHA;

        QImage blue(40, 40, QImage::Format_RGB888);
        blue.fill(QColor(0, 0, 255));
        TextureStimulus picture;
        picture.textureName = MakeTextureFromBitmapImageRep(&blue);
        textures.push_back(picture.textureName);
        picture.width = picture.height = 40;
        picture.w = picture.h = 40.0f;
        picture.xpos = kImageX;
        picture.ypos = kImageY;

        ShapeStimulusInfo square;
        square.x = kShapeX;
        square.y = kShapeY;
        square.radius = 25.0f;
        square.nbSides = 4;
        square.rgb = {0.0f, 1.0f, 0.0f};

        dots.element.nbTextures = 1;
        dots.element.width = dots.element.height = 4;
        dots.element.modtype = 1;
        dots.element.textureName = {makeSolidTexture(GL_TEXTURE_2D, 2, 2, {255, 255, 255, 255})};
        textures.push_back(dots.element.textureName.front());
        std::mt19937 random(18);
        std::uniform_real_distribution<float> across(-kWidth / 2 + 4, kWidth / 2 - 4);
        std::uniform_real_distribution<float> band(-kDotBand + 3, kDotBand - 3);
        dots.dotsList.resize(1000);
        for (DOTElement& dot : dots.dotsList) {
            dot.x = across(random);
            dot.y = band(random);
        }
        dots.nbdots = 1000;
        RDKDotSetInfo field;
        field.sets = &dots;
        field.count = 1;
        field.srcMode = GL_SRC_ALPHA;
        field.dstMode = GL_ONE_MINUS_SRC_ALPHA;

        events.push_back(eventOf(EventType::RandomDotSet, 0, makePayload(std::move(field))));
        events.push_back(eventOf(EventType::Text, 0, makePayload(EventItemList<TextItemInfo>{{line}})));
        events.push_back(eventOf(EventType::Image, 0, makePayload(EventItemList<TextureStimulus>{{picture}})));
        GenericEvent shape = eventOf(EventType::Shape, kShapeFirstFrame, makePayload(std::move(square)));
        shape.triggerinfo = Dictionary{
            {"Device", "TTL Box"},
            {"Commands", Array{Dictionary{{"Command", "TTL"}, {"Mode", "On"}, {"Value", 3}}}}};
        events.push_back(std::move(shape));
    }

    std::unique_ptr<GLWindow> window;
    FrameClock* windowClock = nullptr;
    InputOutput* keyboard = nullptr;
    TriggerDevices devices{&controller};
    RDKDotsSet dots;
    std::vector<GenericEvent> events;
    std::vector<GLuint> textures;
};

}  // namespace tp::test
