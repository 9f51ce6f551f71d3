// Contrast-stimulus textures on a run's stimulus window under Xvfb: frames sharing textures by
// image and by colour, negatives in the negated colours, a failed texture deleting the ones made
// before it, the three precomputation states with the textures each leaves to whom, the texture
// memory booked and refused, graphics-processor settings that still draw from textures, the
// reference point of a per-frame grating presented twice, and one grating started twice into one
// trial as a spatial forced choice does.

#include <epoxy/gl.h>

#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/generators/GratingElement.h"
#include "support/runs/GratingStimuli.h"
#include "support/runs/PacedRunWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace tp {
namespace {

using test::gratingProperties;

// Returns a reference into the record's payload. It holds until the record is freed or its trial's
// list is reset, so tests copy the names they need afterwards. The fixed form below works the same
// way.
const TimeVaryingTexture& varyingPayload(const GenericEvent& record)
{
    return *payloadOf<TimeVaryingTexture>(record);
}

const TextureStimulus& fixedPayload(const GenericEvent& record)
{
    return *payloadOf<TextureStimulus>(record);
}

// Counts a name shared by several frames once and drops 0, which stands for no texture. A list in
// which nothing was made therefore gives an empty set.
std::set<unsigned> distinct(const std::vector<std::uint32_t>& names)
{
    std::set<unsigned> set(names.begin(), names.end());
    set.erase(0u);
    return set;
}

// OpenGL reports a name as a texture once it has been bound and until it is deleted. The stimulus
// window's context must be current.
int livingTextures(const std::set<unsigned>& names)
{
    return int(std::count_if(names.begin(), names.end(), [](unsigned name) { return glIsTexture(name) == GL_TRUE; }));
}

// The RGBA texels of a texture.
std::vector<unsigned char> texels(unsigned name, int side)
{
    // The buffer must match the whole texture, because glGetTexImage writes the full level
    // whatever size was expected here: side has to be the real side. Four bytes per texel keep the
    // rows free of padding.
    std::vector<unsigned char> values(std::size_t(side) * std::size_t(side) * 4u);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, values.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return values;
}

// A contrast stimulus whose images a test sets itself.
class ImageProbe final : public contrastStimulus {
public:
    ImageProbe(const Dictionary& properties, RunContext* run)
        : ImageProbe(EventCreation{
              properties, QStringLiteral("Visual Stimulus"), QStringLiteral("Probe"), std::nullopt, run,
              SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Probe", "Visual Stimulus", false, 4)),
              std::nullopt})
    {
    }
    // Hands back the image set by the test without computing anything, and null when none was set.
    const float* RecomputeTimeVarying(stimulusTrial*) override { return image.get(); }

    // Sets both pixel sizes from one side, so the image must be square. Nothing here checks that
    // the side fits the image.
    void setImage(FrameImage given, unsigned side)
    {
        image = std::move(given);
        wpix = hpix = side;
    }
    // These two give direct access to the base's per-frame record and images, so that a test can
    // fill frames by hand.
    TimeVaryingTexture& record() { return tvt; }
    TimeVaryingStimulus& generation() { return tvs; }

private:
    // The record lives until the base has read it: to the end of the delegating constructor's call.
    explicit ImageProbe(EventCreation&& creation) : contrastStimulus(creation) {}
};

// Makes a bare grating and passes ownership of its samples on through release(). Copies of the
// result share the samples, and that is how several frames come to have the same image.
FrameImage gratingImage(int side, float phase)
{
    ElementBuffer element = GratingElement(side, side, 0.1f, 0.0f, phase, 0.0f, 0.0f, 0.0f, 1.0f, 0, -1, 1);
    return FrameImage(element.release());
}

class ContrastTexturesTest : public test::OpenRunWindow {
protected:
    // Gives the per-trial variables their starting values and sets the booked texture memory to 0,
    // so that tests can compare bookings with exact byte counts.
    void opened() override
    {
        run.setVariableWithFloatValue("[C]", 50.0f);
        run.setVariableWithFloatValue("[O]", 0.0f);
        run.setVariableWithFloatValue("[R]", 1.0f);
        window->setUsedTextureMemory(0);
    }

    std::unique_ptr<gratingStimulus> grating(const test::PropertyChanges& changes,
                                             const std::shared_ptr<TreeNode>& parent = nullptr)
    {
        return test::makeGrating(gratingProperties(changes), &run, parent);
    }
    stimulusTrial* trial() { return run.getDefaultTrial(); }
};

TEST_F(ContrastTexturesTest, FramesOfOneImageShareATextureAndNegativesReverseTheContrast)
{
    for (const bool negative : {false, true}) {
        // 30 frames alternating between two images, colour and contrast constant.
        auto event = grating({{"CarrierOrientation", "[O]"}, {"CarrierPhase", "0,180(0.0167)"}});
        ASSERT_TRUE(event);
        log.clear();
        // An orientation taken from the trial leaves the images to be made here, for this
        // presentation, together with their textures.
        GenericEvent record = event->ComputeStimulus(trial(), negative);
        ASSERT_EQ(record.timing, PayloadTiming::TimeVarying);
        EXPECT_EQ(record.status, 1);
        const TimeVaryingTexture& payload = varyingPayload(record);
        ASSERT_EQ(payload.textures.size(), 30u);
        EXPECT_EQ(distinct(payload.textures).size(), 2u);
        // Phases 0 and 180 take turns, so frames 0 and 28 show the same image and frames 0 and 1
        // do not.
        EXPECT_EQ(payload.textures[0], payload.textures[28]);
        EXPECT_NE(payload.textures[0], payload.textures[1]);
        EXPECT_EQ(distinct(payload.negtextures).size(), negative ? 2u : 0u);
        // The count before the slash includes the negatives, two images in two polarities making
        // 4; the number after it stays the frame count.
        EXPECT_TRUE(log.lines().contains(negative ? "\tNb Generated New Textures: 4/30"
                                                  : "\tNb Generated New Textures: 2/30"));
        if (negative) {
            // b(1 + cm) and b(1 - cm) mirror each other about the mid-grey background.
            const int side = payload.W;
            const auto positive = texels(payload.textures[0], side);
            const auto reversed = texels(payload.negtextures[0], side);
            // The three indices are multiples of 4 and so pick red bytes, at the start, in the
            // middle row and near the end. With b = 0.5 the two colours add up to 1, or 255; each
            // is rounded on its own, hence the tolerance of 2.
            for (std::size_t i : {std::size_t(0), positive.size() / 2 + 4 * 3, positive.size() - 8})
                EXPECT_NEAR(int(positive[i]) + int(reversed[i]), 255, 2) << i;
            EXPECT_NE(positive, reversed);
        }
        // The presentation's record holds the textures: they go with it.
        const std::set<unsigned> names = distinct(payload.textures);
        freeGenEvent(record);
        EXPECT_EQ(livingTextures(names), 0);
    }
}

TEST_F(ContrastTexturesTest, AColourChangingOnSomeFramesMakesOneTexturePerDistinctColour)
{
    ImageProbe probe(gratingProperties(), &run);
    probe.setImage(gratingImage(64, 0.0f), 64);
    TimeVaryingTexture& record = probe.record();
    record.nbframes = 60;
    // Three values for each of the 60 frames, all the constant mid-grey to begin with.
    record.rgb.assign(180, 0.5f);
    // Ten frames in five other colours, and one a hair's breadth from the constant one.
    for (unsigned f = 10; f < 20; ++f)
        std::fill_n(record.rgb.begin() + 3 * f, 3, 0.05f * float((f - 10) / 2 + 1));
    // Shifts the green value of frame 40 by 5e-6. Colours are compared with a tolerance, so this
    // frame must not cost a texture of its own.
    record.rgb[3 * 40 + 1] += 5e-6f;
    probe.PreAlloc(false, 60, false);
    ASSERT_EQ(record.textures.size(), 60u);

    log.clear();
    EXPECT_TRUE(probe.isThereEnoughMemoryForTextures());
    EXPECT_TRUE(log.lines().contains("\t\tNumber of textures to be generated: 6"));
    // Five odd colours and the constant one make six textures of 64 x 64 texels at 4 bytes, 98304
    // bytes in all. Booking by frame would give ten times as much.
    EXPECT_EQ(window->getUsedTextureMemory(), 64u * 64u * 4u * 6u);
    const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // Creation must find the same six colours as the memory check before it, or the booking would
    // not match what is made.
    EXPECT_EQ(probe.CreateTexture(PerFrameTextures, record.rgb.data(), nullptr, background), 0);
    EXPECT_TRUE(log.lines().contains("\tNb Generated New Textures: 6/60"));
    EXPECT_EQ(distinct(record.textures).size(), 6u);
    EXPECT_EQ(record.textures[40], record.textures[0]);
    EXPECT_EQ(record.textures[10], record.textures[11]);
    EXPECT_NE(record.textures[11], record.textures[12]);
    EXPECT_EQ(livingTextures(distinct(record.textures)), 6);
}

TEST_F(ContrastTexturesTest, AFailedTextureDeletesTheTexturesMadeBeforeIt)
{
    ImageProbe probe(gratingProperties(), &run);
    probe.setImage(nullptr, 64);
    const FrameImage a = gratingImage(64, 0.0f);
    const FrameImage b = gratingImage(64, 90.0f);
    probe.record().nbframes = 5;
    probe.PreAlloc(true, 5, false);
    // Frames 0 and 2 share an image. Two images, each with its negative, thus make four textures
    // before frame 3 stops the work.
    probe.generation().images = {a, b, a, nullptr, b};
    const float colour[3] = {0.5f, 0.5f, 0.5f};
    const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};

    // The maker refuses frame 3, which has no image.
    log.clear();
    // The code 0x202 is the 514 that the log line prints in decimal.
    EXPECT_EQ(probe.CreateTexture(PerFrameTextures, colour, nullptr, background, true), 0x202);
    EXPECT_TRUE(log.lines().contains("error '514' in texture creation!!!"));
    EXPECT_TRUE(log.lines().contains("\tNb Generated New Textures: 4/5"));
    const std::vector<std::uint32_t> none(5, 0u);
    // The deleted names are also set back to 0 in the record, so a later draw or deletion cannot
    // use a name that OpenGL may have given out again.
    EXPECT_EQ(probe.record().textures, none);
    EXPECT_EQ(probe.record().negtextures, none);
    // The names it made are free again: the next ones made take them.
    GLuint next[4] = {};
    glGenTextures(4, next);
    EXPECT_EQ(livingTextures(std::set<unsigned>(next, next + 4)), 0);
    glDeleteTextures(4, next);

    // Failing when the run is set up, it is reported then, and its node marked faulty.
    ImageProbe constant(gratingProperties(), &run);
    constant.setImage(nullptr, 64);
    constant.record().nbframes = 5;
    constant.PreAlloc(true, 5, false);
    constant.generation().images = {a, b, a, nullptr, b};
    // Read before Precompute, so that the comparison below shows exactly one error reported by it.
    const int errors = run.errorCount();
    constant.Precompute();
    EXPECT_EQ(constant.getFatalError(), 0x202);
    EXPECT_EQ(run.errorCount(), errors + 1);
    EXPECT_TRUE(log.contains("Error in stimulus generation while processing event 'Probe': could not create texture"));
    EXPECT_EQ(simpleNodeData(constant.getEventNode())->isValid(), -3);

    // With no image at all there is nothing to make.
    probe.generation().images.clear();
    // An empty image list, with no single image either, gives 0x201 in both modes. That is a
    // different code from the 0x202 of one missing frame.
    EXPECT_EQ(probe.CreateTexture(PerFrameTextures, colour, nullptr, background), 0x201);
    EXPECT_EQ(probe.CreateTexture(SingleTexture, colour, nullptr, background), 0x201);
    // Mode 3 is neither of the two above: nothing is made, and the missing image is not reported.
    EXPECT_EQ(probe.CreateTexture(3, colour, nullptr, background), 0);
}

TEST_F(ContrastTexturesTest, EachPrecomputationStateLeavesItsTexturesToTheRunOrToThePresentation)
{
    // One kind of grating with what it should keep: floatImages for images kept as floats between
    // presentations, storedTextures for textures kept by the stimulus, and the status its
    // presented record should carry.
    struct Case {
        const char* name;
        test::PropertyChanges changes;
        bool floatImages, storedTextures;
        std::int32_t status;
    };
    // A constant grating has its texture ready at set-up. A contrast from the trial keeps the
    // image but needs a new texture per presentation. An orientation from the trial needs both the
    // image and the texture anew.
    const Case cases[] = {
        {"constant", {}, false, true, 0},
        {"per-trial contrast", {{"Contrast", "[C]"}}, true, false, 1},
        {"per-trial orientation", {{"CarrierOrientation", "[O]"}}, false, false, 1},
    };
    for (const Case& c : cases) {
        auto event = grating(c.changes);
        ASSERT_TRUE(event) << c.name;
        EXPECT_EQ(event->isPrecomputed(), c.floatImages) << c.name;
        EXPECT_EQ(event->isTextureStored(), c.storedTextures) << c.name;
        EXPECT_EQ(event->getTextureName() != 0, c.storedTextures) << c.name;
        EXPECT_EQ(event->getTextureNameNeg(), 0u) << c.name;

        // Leaves an empty list with room for one record, which Start then stores at index 0.
        trial()->ResetGenEventsList(1);
        trial()->setOnset(0.0f);
        const std::optional<Dictionary> entry = event->Start(trial());
        const GenericEvent& stored = *trial()->getGenEventAtIndex(0);
        EXPECT_EQ(stored.status, c.status) << c.name;
        ASSERT_EQ(stored.timing, PayloadTiming::Fixed) << c.name;
        // The name is copied because the record it comes from goes when the list is reset further
        // down.
        const unsigned drawn = fixedPayload(stored).textureName;
        EXPECT_EQ(glIsTexture(drawn), GL_TRUE) << c.name;
        EXPECT_EQ(fixedPayload(stored).width, 128u) << c.name;
        // Textures given to the presentation are no longer the stimulus's.
        EXPECT_EQ(event->getTextureName(), c.storedTextures ? drawn : 0u) << c.name;
        EXPECT_EQ(event->getImageRef() != nullptr, c.floatImages) << c.name;
        ASSERT_TRUE(entry) << c.name;
        EXPECT_TRUE(entry->contains("Contrast")) << c.name;
        // The orientation is logged only in the third case, where it is read from the trial; in
        // the other two it was fixed when the images were made.
        EXPECT_EQ(entry->contains("Carrier Orientation"), !c.storedTextures && !c.floatImages) << c.name;

        // Emptying the list frees the textures of a record with status 1. Those with status 0 must
        // survive, since the stimulus draws them again in later presentations.
        trial()->ResetGenEventsList(1);
        EXPECT_EQ(glIsTexture(drawn), c.storedTextures ? GL_TRUE : GL_FALSE) << c.name;
    }
    EXPECT_FALSE(run.IsError());

    // Directly in a dynamic composition the contrast-reversed texture is made with the other.
    auto experiment = test::experimentNode(settings);
    auto dynamic = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Flicker", "Composed Stimuli", false, 4));
    dynamic->simpleData()->setProperties(Dictionary{{"ComposeName", "Dynamic"}});
    experiment->insertChild(dynamic, 0);
    auto reversed = grating({}, dynamic);
    ASSERT_TRUE(reversed);
    EXPECT_NE(reversed->getTextureName(), 0u);
    // The same constant grating had no negative in the loop above, so it is the dynamic parent
    // that brings it about.
    EXPECT_NE(reversed->getTextureNameNeg(), 0u);
}

TEST_F(ContrastTexturesTest, TheTextureMemoryBookingIsReplacedAndRefusedBeyondTheWindowsMemory)
{
    // Stands for memory booked by others, which must still be counted after each new booking.
    window->setUsedTextureMemory(1000);
    run.setVariableWithFloatValue("[R]", 4.0f);
    auto event = grating({{"CarrierOrientation", "[O]"}, {"EnvelopRadius", "[R]"}});
    ASSERT_TRUE(event);
    event->RecomputeTimeVarying(trial());
    EXPECT_EQ(event->getTextureWidth(), 512u);
    EXPECT_EQ(window->getUsedTextureMemory(), 1000u + 512u * 512u * 4u);
    run.setVariableWithFloatValue("[R]", 1.0f);
    event->RecomputeTimeVarying(trial());
    // The smaller size replaces the earlier booking: 1000 + 65536 bytes, not 65536 on top of the
    // 1048576 booked before.
    EXPECT_EQ(window->getUsedTextureMemory(), 1000u + 128u * 128u * 4u);
    EXPECT_EQ(event->getLastMemoryUsed(), 128 * 128 * 4);
    EXPECT_FALSE(run.IsError());

    // A static image and a drifting sequence that would pass the window's memory.
    const std::uint64_t available = window->getAvailableTextureMemory();
    // Also keeps the unsigned subtraction of 1000 below from wrapping round.
    ASSERT_GT(available, 1u << 20);
    for (const auto& [name, phase] : {std::pair{"Still", "0"}, std::pair{"Drifting", "[TIME]*360"}}) {
        // Leaves 1000 bytes free, while a single 128 x 128 texture takes 65536, so even the first
        // frame cannot fit.
        window->setUsedTextureMemory(available - 1000);
        auto large = test::makeGrating(gratingProperties({{"CarrierOrientation", "[O]"}, {"CarrierPhase", phase}}),
                                       &run, nullptr, QString::fromLatin1(name));
        ASSERT_TRUE(large);
        log.clear();
        large->RecomputeTimeVarying(trial());
        EXPECT_EQ(large->getFatalError(), 0x206) << phase;
        const QString required = QStringLiteral(
            "Error in stimulus generation while processing event '%1': not enough texture memory to store the "
            "stimuli sequence (%2 MB required)!")
                                     .arg(QString::fromLatin1(name))
                                     .arg((available - 1000 + 128 * 128 * 4) >> 20);
        EXPECT_TRUE(log.contains(required)) << phase;
    }
    EXPECT_TRUE(log.contains("Memory error for frame #0"));
    EXPECT_TRUE(run.IsError());
}

TEST_F(ContrastTexturesTest, WithTheGPUAskedForAGratingIsStillDrawnFromTextures)
{
    // Both settings must be in place before the grating is made, since it tries its shader while
    // being created.
    app.glsl = true;
    app.useGPU = true;
    log.clear();
    auto event = grating({});
    ASSERT_TRUE(event);
    // The shader setting stays on although the shader did not compile. The stimulus falls back on
    // a texture, its payload carries no shader, and the run counts no error.
    EXPECT_TRUE(event->isShaderEnabled());
    EXPECT_TRUE(log.contains("Failed to compile shader for: vec2 z_xy = GratingElement("));
    EXPECT_NE(event->getTextureName(), 0u);
    event->Run(trial());
    EXPECT_FALSE(run.IsError());
    EXPECT_EQ(fixedPayload(*trial()->getGenEventAtIndex(0)).shader, nullptr);
}

TEST_F(ContrastTexturesTest, APerFrameGratingIsPlacedAtItsSamplesPlusTheCurrentReferencePoint)
{
    auto event = grating({{"PositionXR", "[TIME]*2"}, {"CarrierOrientation", "[O]"}});
    ASSERT_TRUE(event);
    // A copy, not a reference, so that the loop can tell whether a presentation changed the
    // stimulus's own samples.
    const std::vector<float> samples = event->getTimeVaryingTexture().x;
    ASSERT_EQ(samples.size(), 30u);
    // Two different reference points are needed: if the first were added into the stored samples,
    // the second presentation would land at 1 - 2 = -1 degrees instead of -2.
    for (const QPointF reference : {QPointF(1.0, 0.5), QPointF(-2.0, 0.0)}) {
        trial()->setRefPoint(reference);
        trial()->ResetGenEventsList(1);
        trial()->setOnset(0.0f);
        event->Start(trial());
        const TimeVaryingTexture& payload = varyingPayload(*trial()->getGenEventAtIndex(0));
        // The reference point is given in degrees and the samples are in pixels, so it is
        // converted before being added.
        const float dx = DegToPix(float(reference.x()), thePsychDisplay);
        ASSERT_EQ(payload.x.size(), 30u);
        for (std::size_t f : {std::size_t(0), std::size_t(17), std::size_t(29)})
            EXPECT_FLOAT_EQ(payload.x[f], samples[f] + dx) << f;
        // The vertical position does not vary by frame, so it is held once and equals the
        // reference point's height.
        EXPECT_FLOAT_EQ(payload.Y, DegToPix(float(reference.y()), thePsychDisplay));
        EXPECT_EQ(event->getTimeVaryingTexture().x, samples);
    }
    trial()->setRefPoint(QPointF());
    trial()->ResetGenEventsList(1);
}

TEST_F(ContrastTexturesTest, AlternativesOfOneDriftingGratingDrawTheirOwnTexturesAndLeaveNoneBehind)
{
    // glReadPixels counts device pixels, so the window's size is scaled by its pixel ratio.
    const QSize size = window->size() * window->devicePixelRatio();
    // Its images are made for every presentation (the orientation is the trial's), its textures too.
    auto event = grating({{"CarrierPhase", "[TIME]*360"}, {"Contrast", "[C]"}, {"CarrierOrientation", "[O]"}});
    ASSERT_TRUE(event);
    stimulusTrial* both = trial();
    both->setTerminate(0);
    // Room for two records: each Start below fills the next one in the same trial.
    both->ResetGenEventsList(2);
    both->setOnset(0.0f);
    event->Start(both);
    // The contrast changes between the two starts. The first record must keep the textures it
    // already has at 50 %.
    run.setVariableWithFloatValue("[C]", 20.0f);
    event->Start(both);

    const std::set<unsigned> first = distinct(varyingPayload(*both->getGenEventAtIndex(0)).textures);
    const std::set<unsigned> second = distinct(varyingPayload(*both->getGenEventAtIndex(1)).textures);
    EXPECT_EQ(first.size(), 30u);
    EXPECT_EQ(second.size(), 30u);
    EXPECT_EQ(livingTextures(first), 30);
    EXPECT_EQ(livingTextures(second), 30);
    std::vector<unsigned> shared;
    // Needs sorted input, which std::set provides by its iteration order.
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(shared));
    EXPECT_TRUE(shared.empty());
    // Both presentations own their textures by now; a name left in the stimulus could be deleted
    // twice or drawn after its deletion.
    EXPECT_TRUE(distinct(event->getTimeVaryingTexture().textures).empty());

    // Each half of the presentation shows its own contrast: the largest departure from the mid-grey
    // background along a column beside the fixation mark, across more than a cycle.
    std::array<int, 2> swing{};
    const int firstSwap = clock.swapCount();
    clock.setSwapObserver([&](int swap) {
        // Swaps are counted from the start of this presentation. The tenth falls within the 30
        // frames of the first alternative, the 45th beyond them in the second.
        const int half = swap == firstSwap + 10 ? 0 : swap == firstSwap + 45 ? 1 : -1;
        if (half < 0)
            return;
        std::vector<unsigned char> column(54 * 4);
        // Reads a strip one pixel wide and 54 high, centred vertically and 15 pixels to the right
        // of the middle.
        glReadPixels(size.width() / 2 + 15, size.height() / 2 - 27, 1, 54, GL_RGBA, GL_UNSIGNED_BYTE, column.data());
        for (std::size_t i = 0; i < column.size(); i += 4)
            swing[std::size_t(half)] = std::max(swing[std::size_t(half)], std::abs(int(column[i]) - 128));
    });
    const TimingResult result = present(*both, *event);
    // The observer holds references to locals of this test, so it is removed before they go out of
    // scope.
    clock.setSwapObserver(nullptr);
    EXPECT_EQ(result.error, 0);
    // Half of 128 is 64, and a fifth of it is 25.6, or 26 after rounding.
    EXPECT_NEAR(swing[0], 64, 3) << "50 % of the mid-grey";
    EXPECT_NEAR(swing[1], 26, 3) << "20 % of the mid-grey";

    // Resetting the list releases both records, and with them the 60 textures.
    both->ResetGenEventsList(1);
    EXPECT_EQ(livingTextures(first), 0);
    EXPECT_EQ(livingTextures(second), 0);
}

}  // namespace
}  // namespace tp
