// The element textures of random-dot sets on a run's stimulus window under Xvfb: a static contrast
// child gives one signed pair and the two uniform textures, a child of 10 frames one entry per frame
// in each per-frame array, with the dots' texture indexes stepping through them frame by frame; the
// textures go with the presentation's payload.

#include <epoxy/gl.h>

#include "presentation/gl/CurrentContextScope.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/elements/ElementTextures_p.h"
#include "runner/elements/RDKDotMotion.h"
#include "runner/elements/RDKInterval.h"
#include "support/runs/PacedRunWindow.h"
#include "support/runs/StandInContrastStimulus.h"

#include <QOpenGLContext>

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::StandInContrastStimulus;

class RDKTexturesTest : public test::RunWindowTrial {
protected:
    // Only the child and the dynamic mode vary between tests; the single row gives one set, which
    // is why the tests read sets[0]. The child is moved into the interval, so a test cannot use it
    // afterwards.
    std::unique_ptr<RunEvent> make(std::unique_ptr<StandInContrastStimulus> child, const char* dynamicMode)
    {
        const Dictionary row{{"StimulusName", "Blob"},    {"Duration", "0.5"},        {"Lifetime", "infinity"},
                             {"LifetimeMode", "On-Off Async"}, {"DynamicMode", dynamicMode}, {"DotsNumber", "20"},
                             {"CoherenceLevel", "100"},   {"DotSpeed", "1"},          {"CoherentDirection", "0"},
                             {"MotionType", "Uniform"},   {"ZoneShape", "Square"},    {"ZoneSize", "4"},
                             {"ZoneHoleSize", "0"},       {"PositionXR", "0"},        {"PositionYTheta", "0"},
                             {"PositionCoordinates", "Cartesian"}};
        return makeGroup<RDKInterval>(Dictionary{{"Duration", "0.5"}, {"ElementList", Array{row}}}, "Multi-Elements",
                                      "Dots", std::move(child));
    }
};

TEST_F(RDKTexturesTest, AStaticContrastChildGivesOneSignedPairAndTheUniformTextures)
{
    auto interval = make(blob(), "Async Dyn");
    ASSERT_TRUE(interval);
    GenericEvent record = interval->ComputeStimulus(&trial);
    const RDKDotsSet& set = payloadOf<RDKDotSetInfo>(record)->sets[0];
    // This counts the child's frames, not GL textures: it is 1 here although four textures are
    // made, and 10 for a child of ten frames.
    EXPECT_EQ(set.element.nbTextures, 1u);
    EXPECT_EQ(set.element.width, 16u);
    ASSERT_EQ(set.element.textureName1.size(), 1u);
    ASSERT_EQ(set.element.textureName2.size(), 1u);
    ASSERT_EQ(set.element.textureNameMax.size(), 1u);
    // Copied out by value because set refers into the record, which is freed before the last
    // check.
    const GLuint texture = set.element.textureName1[0];
    EXPECT_NE(texture, 0u);
    // glIsTexture is true only for a name that has been bound at least once, so this shows more
    // than a name having been reserved.
    EXPECT_TRUE(glIsTexture(texture));
    // Four is one texture in each of the arrays 1, 2, Max and Min.
    EXPECT_TRUE(log.contains("Nb textures created by RDK: 4 (potential duplicates = 0)"));
    freeGenEvent(record);
    EXPECT_FALSE(glIsTexture(texture)) << "released with the payload";
}

// The console's texture block of a set: the lines that follow its "Texture Info" heading.
QStringList textureBlock(const QStringList& lines, qsizetype from = 0)
{
    // The whole line must match, so the inner heading with three tabs is not taken for the start.
    // Eight lines are the two headings, the count and size line, and five lines of names. A
    // missing heading gives an empty list, which fails the caller's comparison.
    const qsizetype at = lines.indexOf(QStringLiteral("\t\tTexture Info"), from);
    return at < 0 ? QStringList() : lines.mid(at, 8);
}

// Lower-case digits without padding, as the console writes them: 26 gives 0x1a and 0 gives 0x0.
QString hex(std::uint32_t name)
{
    return QStringLiteral("0x%1").arg(name, 0, 16);
}

TEST_F(RDKTexturesTest, TheConsoleShowsEachPresentationsTexturesOnceTheyExist)
{
    auto interval = make(blob(), "Async Dyn");
    ASSERT_TRUE(interval);
    // Before any presentation the interval holds no textures.
    log.clear();
    interval->NSLog();
    EXPECT_EQ(textureBlock(log.lines()),
              (QStringList{"\t\tTexture Info", "\t\t\tTexture Info", "\t\t\t0 Textures of size 0 x 0 pixels",
                           "\t\t\tTextures 1: 0x0", "\t\t\tTextures 2: 0x0", "\t\t\tTextures Max: 0x0",
                           "\t\t\tTextures Min: 0x0", "\t\t\tTextures Full: 0x0"}));

    // Each presentation writes the block of the textures it made, after the set's count of them.
    for (int presentation = 0; presentation < 2; ++presentation) {
        // Without this, the searches below would find the first presentation's lines again on the
        // second pass.
        log.clear();
        GenericEvent record = interval->ComputeStimulus(&trial);
        const RDKDotsSet& set = payloadOf<RDKDotSetInfo>(record)->sets[0];
        const ElementDefinition& e = set.element;
        // These size checks end the test before the [0] reads below could run past an empty array.
        ASSERT_EQ(e.textureName1.size(), 1u);
        ASSERT_EQ(e.textureName2.size(), 1u);
        ASSERT_EQ(e.textureNameMax.size(), 1u);
        ASSERT_EQ(e.textureNameMin.size(), 1u);
        const QStringList lines = log.lines();
        const qsizetype made = lines.indexOf(QStringLiteral("Nb textures created by RDK: 4 (potential duplicates = 0)"));
        ASSERT_GE(made, 0);
        EXPECT_TRUE(lines.contains(QStringLiteral("\t\tRDK Set #0")));
        // The search starts at the count line, so a block logged before the textures were made
        // would not be accepted.
        EXPECT_EQ(textureBlock(lines, made),
                  (QStringList{"\t\tTexture Info", "\t\t\tTexture Info", "\t\t\t1 Textures of size 16 x 16 pixels",
                               "\t\t\tTextures 1: " + hex(e.textureName1[0]),
                               "\t\t\tTextures 2: " + hex(e.textureName2[0]),
                               "\t\t\tTextures Max: " + hex(e.textureNameMax[0]),
                               "\t\t\tTextures Min: " + hex(e.textureNameMin[0]),
                               // Full-property textures are made only for a source-alpha blend.
                               "\t\t\tTextures Full: 0x0"}));
        EXPECT_NE(e.textureName1[0], 0u);
        EXPECT_NE(e.textureName1[0], e.textureName2[0]);
        // GL may hand out deleted names again, so names are compared within one presentation and
        // not between the two.
        freeGenEvent(record);
    }
}

TEST_F(RDKTexturesTest, ATenFrameChildGivesTenEntriesAndIndexesCyclingThroughThem)
{
    for (const char* mode : {"Sync Dyn", "Async Dyn"}) {
        SCOPED_TRACE(mode);
        auto interval = make(blob(10), mode);
        ASSERT_TRUE(interval);
        GenericEvent record = interval->ComputeStimulus(&trial);
        // Not const, because the updates below change the dots in place.
        RDKDotsSet& set = payloadOf<RDKDotSetInfo>(record)->sets[0];
        EXPECT_EQ(set.element.nbTextures, 10u);
        EXPECT_EQ(set.element.textureName1.size(), 10u);
        EXPECT_EQ(set.element.textureName2.size(), 10u);
        EXPECT_EQ(set.element.textureWidth.size(), 10u);
        // The starting indexes are recorded, not assumed, since outside the synchronous mode dots
        // need not start on the same frame.
        std::vector<std::uint32_t> start;
        for (const DOTElement& dot : set.dotsList)
            start.push_back(dot.frameIndex);
        if (QLatin1String(mode) == QLatin1String("Sync Dyn")) {
            EXPECT_EQ(start, std::vector<std::uint32_t>(start.size(), 0u));
        }
        // Ten updates make one full cycle. A dot starting at 7 shows 8 after the first, wraps to 0
        // after the third and is back at 7 after the tenth. The call takes the number of the frame
        // before, so the first one gets 0.
        for (std::uint32_t frame = 1; frame <= 10; ++frame) {
            updateRDKDotSets(&set, 1, 1.0f / 60.0f, frame - 1);
            for (std::size_t i = 0; i < start.size(); ++i)
                ASSERT_EQ(set.dotsList[i].frameIndex, (start[i] + frame) % 10);
        }
        freeGenEvent(record);
    }
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// The textures of a field's contrast child of 10 frames: per frame the signed pair and the
// full-property texture (30), and the two uniform ones.
TEST_F(RDKTexturesTest, AFieldsTenFrameContrastChildGetsThreeTexturesPerFrame)
{
    // One child serves all three kinds, as the texture maker borrows it and does not take it over.
    auto child = blob(10);
    const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (const char* kind : {"MEF", "SSS", "RDK"}) {
        SCOPED_TRACE(kind);
        // Fresh for each kind, so that the array sizes and the list of made textures hold nothing
        // from the kind before.
        ElementDefinition element;
        std::vector<unsigned> made;
        const ElementTextureCount count =
            makeElementTextures(*child, &trial, background, elementTextureRules(kind, 1, 0x1E01), element, made);
        const bool field = QLatin1String(kind) != QLatin1String("RDK");
        EXPECT_EQ(element.textureName1.size(), 10u);
        EXPECT_EQ(element.textureName2.size(), 10u);
        EXPECT_EQ(element.textureName.size(), field ? 10u : 0u);
        // A field gives 10 x 3 + 2 = 32. RDK has no full-property textures here, so it gives 10 x
        // 2 + 2 = 22 and its textureName stays empty.
        EXPECT_EQ(count.textures, field ? 32 : 22);
        // No payload owns these textures, so they are deleted here from the list the maker filled.
        deleteTexturesInContext(made, QOpenGLContext::currentContext());
    }
}

}  // namespace
}  // namespace tp
