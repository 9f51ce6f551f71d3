// The element textures of a multi-element field made through the field itself, on a run's stimulus
// window under Xvfb: a contrast child of 10 frames gives the field's three textures per frame and the
// two uniform ones, the elements start at the first texture ("Sync Dyn") or each at its own, step
// through them frame by frame, and the textures go with the presentation's payload.

#include <epoxy/gl.h>

#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/MEFInterval.h"
#include "support/runs/PacedRunWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace tp {
namespace {

class MEFTexturesTest : public test::RunWindowTrial {
protected:
    std::unique_ptr<RunEvent> make(const char* dynamicMode)
    {
        const Dictionary row{{"StimulusName", "Blob"},          {"NbElements", "30"},      {"Lifetime", "inf"},
                             {"LifetimeMode", "On-Off Async"},  {"DynamicMode", dynamicMode}};
        const Dictionary p{{"Duration", "0.5"},    {"GridType", "Cartesian"}, {"GridNbSamples", "6"},
                           {"GridSize", "4"},      {"PositionXR", "0"},       {"PositionYTheta", "0"},
                           {"PositionCoordinates", "Cartesian"},             {"ElementList", Array{row}}};
        return makeGroup<MEFInterval>(p, "Multi-Elements", "Field", blob(10));
    }
};

TEST_F(MEFTexturesTest, ATenFrameContrastChildGivesEachElementItsTextureFrameByFrame)
{
    for (const char* mode : {"Sync Dyn", "Async Dyn"}) {
        SCOPED_TRACE(mode);
        log.clear();
        auto field = make(mode);
        ASSERT_TRUE(field);
        GenericEvent record = field->ComputeStimulus(&trial);
        const MEFDotSetInfo* p = payloadOf<MEFDotSetInfo>(record);
        ASSERT_TRUE(p);
        MEFDotsSet& set = p->sets[0];
        EXPECT_EQ(set.element.nbTextures, 10u);
        EXPECT_EQ(set.element.width, 16u);
        EXPECT_EQ(set.element.textureName.size(), 10u);
        ASSERT_EQ(set.element.textureNameMax.size(), 1u);
        EXPECT_TRUE(log.lines().filter(QStringLiteral("\tNb textures created by MEF: 32 (")).size() == 1)
            << log.lines().join(QLatin1Char('\n')).toStdString();
        const GLuint texture = set.element.textureName1[0];
        EXPECT_TRUE(glIsTexture(texture));

        std::vector<std::uint32_t> start;
        for (const DOTElement& e : set.dotsList)
            start.push_back(e.frameIndex);
        if (QLatin1String(mode) == QLatin1String("Sync Dyn")) {
            EXPECT_EQ(start, std::vector<std::uint32_t>(start.size(), 0u));
        } else {
            EXPECT_GT(std::set<std::uint32_t>(start.begin(), start.end()).size(), 1u);
        }
        for (std::uint32_t frame = 1; frame <= 10; ++frame) {
            updateMEFDotSets(p->sets, p->count, 0.0f, p->dotElementsList, p->gridArrayPosition, p->nbGridPositions,
                             p->reshufflePool.data());
            for (std::size_t i = 0; i < start.size(); ++i)
                ASSERT_EQ(set.dotsList[i].frameIndex, (start[i] + frame) % 10);
        }
        freeGenEvent(record);
        EXPECT_FALSE(glIsTexture(texture)) << "released with the payload";
    }
}

}  // namespace
}  // namespace tp
