/*
 * Tests three readers of event properties: StereoPosition splits a position text into entries per
 * eye, DotSpecificExpression rewrites placeholders in braces, and checkTimelineParent looks
 * through a node's ancestors for a timeline composition. The first two signal an unusable text
 * with an empty optional or a null string.
 */
#include "model/parameters/EventPropertyReaders.h"
#include "model/tree/SimpleTreeNode.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(StereoPosition, PositionsPerEye)
{
    // A plain number is the common position, while L, R and D set the left eye, the right eye and
    // the disparity; D alone also sets the position to 0. Spaces around the letter are dropped,
    // but the value keeps its own, as " 1" shows. A lone "a=b=c" yields an empty dictionary, which
    // differs from no result.
    const std::pair<const char*, std::optional<Dictionary>> cases[] = {
        {"1.5", Dictionary{{"PositionXR", "1.5"}}},
        {"D=0.2", Dictionary{{"PositionXR", "0"}, {"DisparityPositionXR", "0.2"}}},
        {"L=1;R=2", Dictionary{{"LeftPositionXR", "1"}, {"RightPositionXR", "2"}}},
        {"1;D=0.2", Dictionary{{"PositionXR", "1"}, {"DisparityPositionXR", "0.2"}}},
        {" L = 1", Dictionary{{"LeftPositionXR", " 1"}}},
        {"a=b=c", Dictionary()},
        {"X=1", std::nullopt},
        {"L=1;X=2", std::nullopt},
        {"L=1;a=b=c", std::nullopt},
        {"1;2;3", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<Dictionary> position = StereoPosition(QString::fromUtf8(text));
        ASSERT_EQ(position.has_value(), expected.has_value()) << text;
        if (position) {
            EXPECT_EQ(*position, *expected) << text;
        }
    }
}

TEST(DotSpecificExpression, PlaceholdersAndBraces)
{
    // Known placeholders lose their braces and turn to upper case, whereas {speed} keeps its case.
    // A text without braces or with an unknown name gives a null string.
    const std::pair<const char*, const char*> cases[] = {
        {"{X}*2", "X*2"},
        {"{x}+{Theta}*{i}/{K}", "X+THETA*I/K"},
        {"sqrt({r})+{y}", "sqrt(R)+Y"},
        {"{speed}", "speed"},
        {"2*x", nullptr},
        {"{a}+1", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        const QString rewritten = DotSpecificExpression(QString::fromUtf8(text));
        if (expected)
            EXPECT_EQ(rewritten, QString::fromUtf8(expected)) << text;
        else
            EXPECT_TRUE(rewritten.isNull()) << text;
    }
}

// Makes a group node carrying the given properties, which are set after creation because the
// factory call does not take them.
std::shared_ptr<SimpleTreeNode> group(const QString& name, const QString& kind, Dictionary properties = {})
{
    auto node = SimpleTreeNode::create(SimpleNodeData::groupDataWithName(name, kind, false, 1));
    node->simpleData()->setProperties(properties);
    return node;
}

TEST(CheckTimelineParent, OnlyEventsInsideATimelineComposition)
{
    // The tree is root, experiment, then direct and timeline as siblings, with statics under
    // timeline and deep under statics. The path from deep to the timeline passes through a static
    // composition, so looking at the immediate parent would not be enough.
    auto root = group(QStringLiteral("OVRoot"), QStringLiteral("Group"));
    auto experiment = group(QStringLiteral("Exp"), QStringLiteral("Experiment"));
    auto timeline = group(QStringLiteral("TL"), QStringLiteral("Composed Stimuli"), {{"ComposeName", "Timeline"}});
    auto statics = group(QStringLiteral("Static"), QStringLiteral("Composed Stimuli"), {{"ComposeName", "Static"}});
    auto direct = group(QStringLiteral("Text"), QStringLiteral("Multimedia"));
    auto deep = group(QStringLiteral("Image"), QStringLiteral("Multimedia"));
    root->insertChild(experiment, 0);
    experiment->insertChild(direct, 0);
    experiment->insertChild(timeline, 1);
    timeline->insertChild(statics, 0);
    statics->insertChild(deep, 0);

    EXPECT_FALSE(checkTimelineParent(direct));
    EXPECT_TRUE(checkTimelineParent(deep));
    // The timeline composition itself counts as being inside one.
    EXPECT_TRUE(checkTimelineParent(timeline));
    EXPECT_FALSE(checkTimelineParent(experiment));
    EXPECT_FALSE(checkTimelineParent(nullptr));
}

}  // namespace
}  // namespace tp
