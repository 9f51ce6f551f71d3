/*
 * Binds the interface the frame loops work through to the program's own drawing, media, trigger
 * and input functions. The implementing class adds no fields: its overrides hand their arguments
 * to a free function or to the input device passed in, so what state there is lives in the events
 * and the device. A little work is added on the way, such as preparing triggers along with the
 * events and unpacking a dot set for the multi-element drawer. Events are initialised before the
 * first frame and closed after the last, since that is where movies are attached, rewound and
 * released.
 */
#include "presentation/loop/FrameLoopServices.h"

#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/drawing/ElementFieldDrawing.h"
#include "presentation/drawing/EventDrawing.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/ResponseWaits.h"
#include "presentation/loop/EventTriggers.h"
#include "presentation/media/MediaEvents_p.h"
#include "presentation/media/Movie.h"
#include "presentation/payloads/ElementSets.h"
#include "presentation/textures/HighPrecisionDrawing.h"
#include "presentation/textures/HighPrecisionEncodings.h"

#include <epoxy/gl.h>

namespace tp {

namespace {

// Escape only: the key group of statusKeyboard that reads no other key.
constexpr long kEscapeKeyGroup = 64;

// Final and in an unnamed namespace, so other sources can reach it only as a FrameLoopServices,
// through standardFrameLoopServices().
class StandardFrameLoopServices final : public FrameLoopServices {
public:
    void InitGenericEvent(GenericEvent* events, std::uint32_t count) override
    {
        // The tp:: is needed here and in the overrides of the same kind below: without it the name
        // would find this member first and the call would recurse without end.
        tp::InitGenericEvent(events, count);
        // Triggers are set up in the same call, so a loop that initialises its events needs no
        // separate step for them.
        PrepareTriggers(events, count);
    }
    void CloseGenericEvent(GenericEvent* events, std::uint32_t count) override
    {
        // Rewinds the media and drops the movies' current frames, so it has to come after the last
        // draw of these events.
        tp::CloseGenericEvent(events, count);
    }
    void InitGenericEventBackground(const float*& background, unsigned frame, GenericEvent* events,
                                    std::uint32_t count, const int* viewport) override
    {
        // The address of the caller's own pointer goes in, which lets the callee point the loop at
        // another background colour.
        tp::InitGenericEventBackground(&background, frame, events, count, viewport);
    }
    int DrawGenericEvent(GenericEvent& event, unsigned frame, const float* clearColour,
                         const float* background, float gain, double frameDuration, float xShift,
                         long eye) override
    {
        return tp::DrawGenericEvent(event, frame, clearColour, background, gain, frameDuration, xShift, eye);
    }
    int TriggerGenericEvent(GenericEvent& event, unsigned frame, MonotonicTime date) override
    {
        return tp::TriggerGenericEvent(event, frame, date);
    }
    // Costs nothing: MoviesTask is empty because movies decode on their own threads.
    void giveMoviesTime() override { MoviesTask(); }

    void convertPixels(const float colour[4], float out[4]) override { bitspp_convertPixels(colour, out); }
    void drawDefaultFFL(signed char identity) override { bitspp_drawDefaultFFL(identity); }
    void drawBlueLine() override { stereosync_DrawBlueLine(); }
    void drawFixationMark(float x, float y, const FixationMark& mark) override
    {
        DrawTextFixationMark(x, y, mark);
    }
    void drawDotSetClampedPosNeg(const RDKDotsSet* sets, std::uint32_t index) override
    {
        // Positive halves added, negative halves subtracted; the clamp textures fill the two
        // places the drawer does not use.
        const RDKDotsSet& set = sets[index];
        const ElementDefinition& e = set.element;
        // The arrays go over as bare pointers without a length; dotCount() and nbTextures are the
        // counts passed with them, so the set's vectors have to agree with these.
        DrawMultiElements_ClampedPosNeg(set.dotsList.data(), set.dotCount(), e.width, e.height,
                                        e.textureWidth.data(), e.textureHeight.data(),
                                        e.textureName1.data(), e.textureNameMax.data(),
                                        e.textureName2.data(), e.textureNameMin.data(), GL_FUNC_ADD,
                                        GL_ONE, GL_ONE, set.alpha, GL_REPLACE, set.x, set.y,
                                        set.orientation, set.scaling, e.nbTextures);
    }

    double InitInputTimer(const WaitGenericInputEvent& input) override { return tp::InitInputTimer(input); }
    double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, MonotonicTime since) override
    {
        return tp::WaitEventDurationGetInputSince(input, since);
    }
    double WaitEventSince(const WaitGenericInputEvent& input, MonotonicTime since, long flags) override
    {
        return tp::WaitEventSince(input, since, flags);
    }
    void WaitInputRelease(const WaitGenericInputEvent& input) override { tp::WaitInputRelease(input); }
    void FlushInputEvents(const WaitGenericInputEvent& input) override { tp::FlushInputEvents(input); }

    bool SupportAbortionThroughEscape(InputOutput& device) override
    {
        return device.SupportAbortionThroughEscape();
    }
    // Gives the caller no answer; whether the run is to stop is asked separately, through
    // IsExperimentAborting.
    void readEscapeKey(InputOutput& device) override { device.statusKeyboard(kEscapeKeyGroup); }
    bool IsExperimentAborting(InputOutput& device) override { return device.IsExperimentAborting(); }
    bool statusMousePosition(InputOutput& device, float& x, float& y) override
    {
        device.statusMousePosition(x, y);
        // A -1 in either coordinate means there is no position: (-1, 300) gives false, (0, 0)
        // gives true. The exact comparison works because a float holds -1 without rounding.
        return x != -1.0f && y != -1.0f;
    }
    const char* whichInputPressed(InputOutput& device, const WaitGenericInputEvent& input) override
    {
        // The text is not copied, so how long the pointer stays valid depends on the device.
        return device.pressedInputName(input);
    }
};

}  // namespace

FrameLoopServices& standardFrameLoopServices()
{
    // Built on the first call and shared by all callers, who get a reference and must not delete
    // it.
    static StandardFrameLoopServices services;
    return services;
}

}  // namespace tp
