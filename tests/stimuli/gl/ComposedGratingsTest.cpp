// Real gratings as the children of a static composition on a run's stimulus window under Xvfb: a plaid
// of two crossed gratings combined into the work picture by their "Operation" and "OpStrength",
// each weighted by its own contrast, and a drifting grating making the composition one texture per
// frame.

#include <epoxy/gl.h>

#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/intervals/StaticInterval.h"
#include "support/runs/GratingStimuli.h"
#include "support/runs/PacedRunWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

using test::gratingProperties;

class ComposedGratingsTest : public test::OpenRunWindow {
protected:
    // Gives the composition's node the same "ComposeName" that make() puts into the creation
    // record, so the node and the record agree on a static composition.
    void opened() override
    {
        composition->simpleData()->setProperties(Dictionary{{"ComposeName", "Static"}});
    }

    // A grating placed under the composition's node, as the factory builds it.
    std::unique_ptr<RunEvent> grating(const test::PropertyChanges& changes, const QString& name)
    {
        return test::makeGrating(gratingProperties(changes), &run, composition, name);
    }

    // Moves the children into the composition, so a test that still needs one of them must take
    // its raw pointer first.
    std::unique_ptr<StaticInterval> make(EventList children)
    {
        EventCreation creation{Dictionary{{"ComposeName", "Static"}}, "Composed Stimuli", "Plaid", std::move(children),
                               &run, composition, std::nullopt};
        return StaticInterval::createEvent(creation);
    }

    // One node is shared: the gratings are placed under it and the composition is created for it.
    std::shared_ptr<SimpleTreeNode> composition =
        SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Plaid", "Composed Stimuli", false, 4));
};

TEST_F(ComposedGratingsTest, APlaidIsTheSumOfItsGratingsWeightedByTheirContrasts)
{
    EventList children;
    children.push_back(grating({{"Operation", "Add"}, {"OpStrength", "1"}, {"Contrast", "50"}}, "Vertical"));
    // Differs from the first grating in orientation, contrast and strength, so swapped children or
    // swapped weights would change the sum.
    children.push_back(grating(
        {{"Operation", "Add"}, {"OpStrength", "0.5"}, {"Contrast", "40"}, {"CarrierOrientation", "90"}}, "Horizontal"));
    // The pointers are taken before the list is moved and are used after it. They stay valid only
    // while the composition keeps its children alive.
    auto* vertical = dynamic_cast<ContrastStimulus*>(children[0].get());
    auto* horizontal = dynamic_cast<ContrastStimulus*>(children[1].get());
    ASSERT_TRUE(vertical && horizontal);
    auto plaid = make(std::move(children));
    ASSERT_TRUE(plaid);
    EXPECT_EQ(plaid->getNbAcceptedEvents(), 2u);

    GenericEvent record = plaid->ComputeStimulus(run.getDefaultTrial());
    ASSERT_EQ(record.timing, PayloadTiming::Fixed);
    // This refers into the record's payload, so it may not be used once freeGenEvent has run at
    // the end of the test.
    const auto& texture = *payloadOf<TextureStimulus>(record);
    EXPECT_NE(texture.textureName, 0u);

    const StimulusImageInfo a = vertical->getImageInfoAtFrame(0);
    const StimulusImageInfo b = horizontal->getImageInfoAtFrame(0);
    ASSERT_TRUE(a.image && b.image);
    ASSERT_EQ(a.width, b.width);
    const Image& work = plaid->getImage();
    // The box of the two gratings, 2 (w div 2) wide, rounded up to a power of two.
    int side = 1;
    // A width of 65 gives a box of 2 * 32 = 64 and a side of 64; a width of 67 gives 66 and so a
    // side of 128.
    while (side < 2 * (a.width / 2))
        side *= 2;
    ASSERT_EQ(work.getWidth(), side);
    EXPECT_EQ(texture.width, unsigned(side));
    // Lines up the two centres: with a side of 128 and a width of 101 the grating starts at 64 -
    // 50 = 14.
    const int offset = side / 2 - a.width / 2;
    int compared = 0;
    for (int r = 0; r < a.height; r += 3)
        for (int c = 0; c < a.width; c += 3) {
            const std::size_t i = std::size_t(r) * std::size_t(a.width) + std::size_t(c);
            // Each weight is the strength times the contrast: 1 * 0.5 for the first grating and
            // 0.5 * 0.4 = 0.2 for the second. Where both images are 1 the work picture holds 0.7.
            const float expected = 1.0f * 0.5f * a.image[i] + 0.5f * 0.4f * b.image[i];
            const float shown =
                work.getData()[std::size_t(r + offset) * std::size_t(side) + std::size_t(c + offset)];
            ASSERT_NEAR(shown, expected, 1e-5f) << r << " " << c;
            ++compared;
        }
    // Guards against a pass with next to nothing compared, as would happen if the images were
    // tiny.
    EXPECT_GT(compared, 100);
    freeGenEvent(record);
}

TEST_F(ComposedGratingsTest, ADriftingGratingMakesATexturePerFrame)
{
    EventList children;
    children.push_back(grating({{"Operation", "Add"}, {"OpStrength", "1"}, {"Duration", "0.1"}}, "Still"));
    // The phase depends on time, so this child alone makes the whole composition vary over time,
    // although "Still" never changes.
    children.push_back(
        grating({{"Operation", "Add"}, {"OpStrength", "1"}, {"Duration", "0.1"}, {"CarrierPhase", "[TIME]*2700"}},
                "Drift"));
    auto plaid = make(std::move(children));
    ASSERT_TRUE(plaid);
    // The second argument asks for the contrast-reversed textures as well, hence the six negatives
    // checked below.
    GenericEvent record = plaid->ComputeStimulus(run.getDefaultTrial(), true);
    ASSERT_EQ(record.timing, PayloadTiming::TimeVarying);
    const auto& frames = *payloadOf<TimeVaryingTexture>(record);
    EXPECT_EQ(frames.nbframes, 6u);
    ASSERT_EQ(frames.textures.size(), 6u);
    ASSERT_EQ(frames.negtextures.size(), 6u);
    for (std::size_t f = 0; f < 6; ++f) {
        // The reference to the payload is valid only up to freeGenEvent, so the names are checked
        // before the record is freed.
        EXPECT_TRUE(glIsTexture(frames.textures[f])) << f;
        EXPECT_TRUE(glIsTexture(frames.negtextures[f])) << f;
    }
    freeGenEvent(record);
}

}  // namespace
}  // namespace tp
