// The element textures of sampled-shape sets on a run's stimulus window under Xvfb: a static
// contrast child gives its signed pair, its full-property texture and the two uniform textures,
// released with the presentation's payload; a child of 10 frames gives an entry per frame, and the
// elements start at its first frame ("Sync Dyn") or at random ones, stepping one per frame.

#include <epoxy/gl.h>

#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/SSSInterval.h"
#include "support/runs/PacedRunWindow.h"
#include "support/runs/StandInContrastStimulus.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::StandInContrastStimulus;

class SSSTexturesTest : public test::RunWindowTrial {
protected:
    std::unique_ptr<RunEvent> make(std::unique_ptr<StandInContrastStimulus> child, const char* dynamicMode)
    {
        // The angle grows by 30 per element, so the 12 elements go once round a circle of radius
        // 2.
        const Dictionary coordinates{
            {"PositionCoordinates", "Polar"}, {"PositionXR", "2"}, {"PositionYTheta", "30*{i}"}};
        const Dictionary row{{"StimulusName", "Blob"},       {"NbElements", "12"},
                             {"Lifetime", "infinity"},       {"LifetimeMode", "On-Off Async"},
                             {"DynamicMode", dynamicMode},   {"DistributionCoordinates", coordinates}};
        return makeGroup<SSSInterval>(Dictionary{{"Duration", "0.5"}, {"ElementList", Array{row}}}, "Multi-Elements",
                                      "Shape", std::move(child));
    }
};

TEST_F(SSSTexturesTest, AStaticContrastChildGivesItsTexturesToThePresentation)
{
    auto interval = make(blob(), "Async Dyn");
    ASSERT_TRUE(interval);
    GenericEvent record = interval->ComputeStimulus(&trial);
    const MEFDotsSet& set = payloadOf<MEFDotSetInfo>(record)->sets[0];
    const ElementDefinition& e = set.element;
    EXPECT_EQ(e.nbTextures, 1u);
    EXPECT_EQ(e.width, 16u);
    EXPECT_EQ(e.height, 16u);
    ASSERT_EQ(e.textureName1.size(), 1u);
    ASSERT_EQ(e.textureName.size(), 1u);
    ASSERT_EQ(e.textureNameMax.size(), 1u);
    // The five are the signed pair (2), the full-property texture (1) and the two uniform textures
    // (2).
    EXPECT_TRUE(log.contains("Nb textures created by SSS: 5 (potential duplicates = 0)"));
    // The names are copied out because e refers into the payload, which freeGenEvent releases
    // below.
    const std::vector<GLuint> made{e.textureName1[0], e.textureName2[0], e.textureName[0], e.textureNameMax[0],
                                   e.textureNameMin[0]};
    for (GLuint texture : made)
        EXPECT_TRUE(glIsTexture(texture));
    freeGenEvent(record);
    for (GLuint texture : made)
        EXPECT_FALSE(glIsTexture(texture)) << "released with the payload";
}

TEST_F(SSSTexturesTest, ATenFrameChildGivesTenEntriesAndIndexesCyclingThroughThem)
{
    for (const char* mode : {"Sync Dyn", "Async Dyn"}) {
        SCOPED_TRACE(mode);
        auto interval = make(blob(10), mode);
        ASSERT_TRUE(interval);
        GenericEvent record = interval->ComputeStimulus(&trial);
        MEFDotsSet& set = payloadOf<MEFDotSetInfo>(record)->sets[0];
        EXPECT_EQ(set.element.nbTextures, 10u);
        EXPECT_EQ(set.element.textureName1.size(), 10u);
        EXPECT_EQ(set.element.textureName.size(), 10u);
        std::vector<std::uint32_t> start;
        for (const DOTElement& e : set.dotsList)
            start.push_back(e.frameIndex);
        ASSERT_EQ(start.size(), 12u);
        // Only the synchronous mode has a known start; the other mode's random starts serve just
        // as the base for the stepping check.
        if (QLatin1String(mode) == QLatin1String("Sync Dyn")) {
            EXPECT_EQ(start, std::vector<std::uint32_t>(start.size(), 0u));
        }
        // Ten updates make one full cycle. An element that starts at 7 shows (7 + 4) % 10 = 1
        // after four updates and is back at 7 after ten.
        for (std::uint32_t frame = 1; frame <= 10; ++frame) {
            updateMEFDotSets(&set, 1, 1.0f / 60.0f, nullptr, nullptr, 0, nullptr);
            for (std::size_t i = 0; i < start.size(); ++i)
                ASSERT_EQ(set.dotsList[i].frameIndex, (start[i] + frame) % 10);
        }
        freeGenEvent(record);
    }
}

}  // namespace
}  // namespace tp
