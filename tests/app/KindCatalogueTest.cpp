/*
 * Checks the catalogue of kinds behind the designer's tree: what a group may hold, how kinds are
 * listed and named, and which icons and validity marks they show. Small trees are built from a
 * kind and an optional sub-kind, stored as a property under a key that depends on the kind. The
 * containment table drives both the catalogue's own answer and the structure check, so the two
 * must agree row by row. The check also writes its verdict into the nodes, which is why every row
 * gets new ones.
 */
#include "app/common/DesignerImages_p.h"
#include "app/common/DesignerLog.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/KindImages_p.h"
#include "app/structure/ResponseVocabularies_p.h"
#include "app/structure/StructureCheck.h"
#include "model/files/Log.h"
#include "support/app/DesignerTrees.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace tp;
using namespace tp::test;

namespace {

// The property key of each category's sub-kind, as the sheets store it.
Dictionary withSubKind(const QString& kind, const char* subKind)
{
    // A null sub-kind means the property is absent, as on a node whose sub-kind hasn't been
    // chosen; it isn't stored as an empty string.
    if (!subKind)
        return {};
    static const std::map<QString, QString> keys{
        {"Method", "MethodName"},         {"Procedure", "ProcedureName"},
        {"Composed Stimuli", "ComposeName"}, {"Visual Stimulus", "VisualName"},
        {"Multimedia", "MultimediaName"}, {"Multi-Elements", "MEName"}};
    // A kind without a key, such as "Experiment" or "Misc Stimulus", gets no property even if a
    // sub-kind is given.
    const auto key = keys.find(kind);
    return key == keys.end() ? Dictionary() : Dictionary{{key->second, subKind}};
}

// Builds a node of the shape its kind calls for. Three stimulus kinds become leaves; everything
// else, including unknown and empty kinds, becomes a group.
TreeNode::Ptr nodeOf(const char* name, const char* kind, const char* subKind)
{
    const QString category = QString::fromLatin1(kind);
    const bool leaf = category == "Visual Stimulus" || category == "Multimedia" ||
                      category == "Misc Stimulus";
    return leaf ? leafNode(name, category, withSubKind(category, subKind))
                : groupNode(name, category, withSubKind(category, subKind));
}

// One parent and child pair with the expected verdict. A null sub-kind means not set, which can
// change the answer: a Composed Stimuli without a sub-kind accepts a basic Visual Stimulus, but as
// a child it is refused by a Timeline.
struct ContainmentCase {
    const char* parentKind;
    const char* parentSubKind;
    const char* childKind;
    const char* childSubKind;
    bool accepted;
};

// For each row of the containment rules, a child it accepts and one it refuses.
constexpr ContainmentCase containmentCases[] = {
    {"Experiment", nullptr, "Method", "Staircase", true},
    {"Experiment", nullptr, "Experiment", nullptr, false},
    {"Method", "Trial Design", "Method", "Constant Stimuli", true},
    {"Method", "Trial Design", "Misc Stimulus", nullptr, true},
    {"Method", "Trial Design", "Experiment", nullptr, false},
    {"Method", "Staircase", "Procedure", "nAFC", true},
    {"Method", "Staircase", "Visual Stimulus", "Basic", false},
    {"Method", nullptr, "Method", "Staircase", false},
    {"Procedure", "Yes/No", "Misc Stimulus", nullptr, true},
    {"Procedure", "Yes/No", "Method", "Bayesian", false},
    {"Composed Stimuli", "Timeline", "Composed Stimuli", "Static", true},
    {"Composed Stimuli", "Timeline", "Composed Stimuli", "Timeline", false},
    {"Composed Stimuli", "Timeline", "Composed Stimuli", nullptr, false},
    {"Composed Stimuli", "Dynamic", "Multimedia", "Image", true},
    {"Composed Stimuli", "Dynamic", "Multimedia", "Text", true},
    {"Composed Stimuli", "Dynamic", "Multimedia", "Movie", false},
    {"Composed Stimuli", "Dynamic", "Composed Stimuli", "Conditional", false},
    {"Composed Stimuli", "Conditional", "Composed Stimuli", "Timeline", true},
    {"Composed Stimuli", "Conditional", "Procedure", "nAFC", false},
    {"Composed Stimuli", "Association", "Misc Stimulus", nullptr, true},
    {"Composed Stimuli", "Association", "Method", "Staircase", false},
    {"Composed Stimuli", "Static", "Visual Stimulus", "Advanced", true},
    {"Composed Stimuli", "Static", "Multimedia", "Image", false},
    {"Composed Stimuli", nullptr, "Visual Stimulus", "Basic", true},
    {"Composed Stimuli", nullptr, "Multi-Elements", "RDK", false},
    {"Multi-Elements", "RDK", "Visual Stimulus", "Custom", true},
    {"Multi-Elements", "RDK", "Multimedia", "Text", false},
    {"Misc Stimulus", nullptr, "Visual Stimulus", "Basic", false},
    {"Protected", nullptr, "Experiment", nullptr, false},
    {"", nullptr, "Visual Stimulus", "Basic", false},
};

TEST(KindCatalogueTest, ContainmentRulesAcceptAndRefuseAndTheCheckMarksBoth)
{
    LogCapture appLog;
    DesignerLog designerLog;
    StructureCheck check(designerLog);
    for (const ContainmentCase& row : containmentCases) {
        // A std::string can't be built from a null pointer, so a missing sub-kind is shown as "-".
        const auto shown = [](const char* text) { return std::string(text ? text : "-"); };
        SCOPED_TRACE(shown(row.parentKind) + "/" + shown(row.parentSubKind) + " holding " +
                     shown(row.childKind) + "/" + shown(row.childSubKind));
        const TreeNode::Ptr child = nodeOf("Child", row.childKind, row.childSubKind);
        // The parent is a group whatever its kind, because it has to hold the child.
        const TreeNode::Ptr parent =
            groupNode("Parent", row.parentKind,
                      withSubKind(QString::fromLatin1(row.parentKind), row.parentSubKind), {child});
        // Asks the catalogue directly first, so a failing row shows whether the rule itself or the
        // structure check is at fault.
        const AcceptedKindList accepted = kinds::acceptedKindForNode(parent);
        EXPECT_EQ(kinds::accepts(accepted, dataOf(child).kind(),
                                 row.childSubKind ? QString::fromLatin1(row.childSubKind) : QString()),
                  row.accepted);

        // The returned code is also stored on the parent, and the child gets a code of its own.
        // For a Timeline inside a Timeline the parent is marked unacceptedChild and the child
        // notAccepted; for a Static one both are valid.
        const int result = check.checkGroupEvent(parent);
        EXPECT_EQ(result, row.accepted ? validity::valid : validity::unacceptedChild);
        EXPECT_EQ(validityOf(parent), result);
        EXPECT_EQ(validityOf(child), row.accepted ? validity::valid : validity::notAccepted);
    }
}

TEST(KindCatalogueTest, RestrictedEntriesNameTheirSubKinds)
{
    const TreeNode::Ptr timeline =
        groupNode("T", "Composed Stimuli", Dictionary{{"ComposeName", "Timeline"}});
    const AcceptedKindList accepted = kinds::acceptedKindForNode(timeline);
    // "Timeline" is missing from its own list, which matches the refused Timeline row in the table
    // above.
    EXPECT_EQ(kinds::lookForValueInArray(accepted, "Composed Stimuli"),
              QStringList({"Static", "Dynamic", "Conditional", "Association"}));
    EXPECT_TRUE(kinds::lookForValueInArray(accepted, "Visual Stimulus").isEmpty());
    // A null node accepts nothing and must not be dereferenced.
    EXPECT_TRUE(kinds::acceptedKindForNode(TreeNode::Ptr()).empty());
}

TEST(KindCatalogueTest, KindListsFollowTheMenus)
{
    EXPECT_EQ(kinds::groupKinds(), QStringList({"Undefined", "Experiment", "Method", "Procedure",
                                                "Composed Stimuli", "Multi-Elements"}));
    EXPECT_EQ(kinds::leafKinds(), QStringList({"Undefined", "Multimedia", "Visual Stimulus"}));
    EXPECT_EQ(kinds::protectedKinds(), QStringList({"Protected"}));
    // The five kinds end with "Ishihara", the one that the argument false leaves out.
    EXPECT_EQ(kinds::visualstimKinds().size(), 5);
    EXPECT_EQ(kinds::visualstimKinds().last(), "Ishihara");
    EXPECT_FALSE(kinds::visualstimKinds(false).contains("Ishihara"));
    EXPECT_EQ(kinds::subKindsOfCategory("Method"), kinds::methodKinds());
    EXPECT_EQ(kinds::subKindsOfCategory("Multi-Elements"), QStringList({"RDK", "MEF", "SSS"}));
    // A category without sub-kinds gives an empty list.
    EXPECT_TRUE(kinds::subKindsOfCategory("Experiment").isEmpty());
}

TEST(KindCatalogueTest, NaturalNamesConvertBothWaysAndLeaveOtherNamesAlone)
{
    const std::pair<const char*, const char*> names[] = {
        {"Trial Design", "Conditions"}, {"Disc", "Discrimination"}, {"Adjust", "Adjustment"},
        {"nAFC", "n-Forced Choice"},    {"Basic", "Shape"},         {"Advanced", "Grating"}};
    // Each pair is converted in both directions, so the natural names have to be unique for the
    // stored name to be found again.
    for (const auto& [stored, natural] : names) {
        EXPECT_EQ(kinds::convertKindNameToNatural(stored), natural);
        EXPECT_EQ(kinds::convertNaturalToKindName(natural), stored);
    }
    // Names without a pair pass through unchanged, the empty one included. "grating" shows that
    // case counts: "Grating" converts to "Advanced", the lower-case form stays as it is.
    for (const char* other : {"Staircase", "Yes/No", "", "grating"}) {
        EXPECT_EQ(kinds::convertKindNameToNatural(other), other);
        EXPECT_EQ(kinds::convertNaturalToKindName(other), other);
    }
}

TEST(KindCatalogueTest, EveryKindAndProtectedGroupHasAnIconAndUnknownKindsGetUndefined)
{
    const QImage undefined = designerImage("Undefined");
    // Must stop the test: if this picture were null, the comparisons below would also succeed for
    // icons that failed to load.
    ASSERT_FALSE(undefined.isNull());
    QStringList kindsWithIcons = kinds::groupKinds() + kinds::leafKinds();
    // Neither of the two lists contains this kind, yet nodes of it exist and need an icon.
    kindsWithIcons << "Misc Stimulus";
    for (const QString& kind : kindsWithIcons) {
        SCOPED_TRACE(kind.toStdString());
        // Every kind is tried in both shapes, since the icon may depend on the shape as well as
        // the kind, as it does for undefined nodes below.
        for (bool group : {true, false}) {
            const TreeNode::Ptr node = group ? groupNode("N", kind) : leafNode("N", kind);
            const QString name = kinds::iconNameForNode(dataOf(node));
            EXPECT_TRUE(QFileInfo::exists(designerImagePath(name))) << name.toStdString();
            EXPECT_FALSE(iconforSelection(node).isNull());
        }
    }
    // The group is spelled in lower case and the leaf with a capital; both have to reach the icon
    // for undefined nodes of their shape.
    EXPECT_EQ(kinds::iconNameForNode(dataOf(groupNode("N", "undefined"))), "typeundefgroup");
    EXPECT_EQ(kinds::iconNameForNode(dataOf(leafNode("N", "Undefined"))), "typeundefleaf");
    // Protected groups take their icon from the node's name, not from the kind they share.
    for (const char* group : {"Storage", "Trash"}) {
        const TreeNode::Ptr node = groupNode(group, "Protected");
        EXPECT_EQ(kinds::iconNameForNode(dataOf(node)), group);
        EXPECT_NE(iconforSelection(node), undefined);
    }
    // An unknown kind, one that looks like a relative path and an empty one all end at the same
    // fallback picture, and so does a null node.
    for (const char* unknown : {"Telescope", "../../Undefined", ""})
        EXPECT_EQ(iconforSelection(groupNode("N", unknown)), undefined) << unknown;
    EXPECT_EQ(iconforSelection(nullptr), undefined);
}

TEST(KindCatalogueTest, ValidityCodesShowTheirMarks)
{
    // Codes -3 and 0 share the error mark, 1 and 4 the check mark. A null name means no mark: that
    // holds for -2 within the range and for -4 and 5 just outside it.
    const std::pair<int, const char*> marks[] = {
        {-3, "ErrorMark"}, {-2, nullptr},          {-1, "UndefinedMark"}, {0, "ErrorMark"},
        {1, "OkCheckMark"}, {2, "ArrowMark"},       {3, "TmpCheckMark"},   {4, "OkCheckMark"},
        {5, nullptr},      {-4, nullptr}};
    for (const auto& [code, image] : marks) {
        SCOPED_TRACE(code);
        if (!image) {
            EXPECT_EQ(kinds::validityMarkName(code), nullptr);
            EXPECT_TRUE(validityMark(code).isNull());
            // The remaining checks need a name and a loaded picture, which a code without a mark
            // doesn't have.
            continue;
        }
        // Compares the characters; comparing the pointers would test only where the two literals
        // are stored.
        EXPECT_STREQ(kinds::validityMarkName(code), image);
        EXPECT_FALSE(validityMark(code).isNull());
    }
    for (const char* outlineImage : {"locked", "unlocked", "HeaderLock", "HeaderMark"})
        EXPECT_FALSE(designerImage(outlineImage).isNull()) << outlineImage;
}

TEST(KindCatalogueTest, ResponseVocabulariesAtStart)
{
    // The sound names are the file names without directory and last suffix only, so
    // "tone.high.wav" becomes "tone.high" and keeps its inner dot.
    const ResponseVocabularies lists = ResponseVocabularies::atStart(
        {"/media/Sounds/Beep.aiff", "/lib/Sounds/tone.high.wav"});
    EXPECT_EQ(lists.SoundArray, QStringList({"Beep", "tone.high"}));
    EXPECT_EQ(lists.theSoundsList.size(), 2);
    // The response inputs start with three placeholders, whereas the interval inputs start empty.
    EXPECT_EQ(lists.ResponseInputArray, QStringList({"undefined", "undefined", "undefined"}));
    EXPECT_TRUE(lists.IntervalInputArray.isEmpty());
    EXPECT_EQ(lists.BBoxButtonArray.size(), 15);
    EXPECT_EQ(lists.BBoxButtonArray.at(12), "Key 8");
    EXPECT_EQ(lists.GamingButtonArray.size(), 16);
    EXPECT_EQ(lists.GamingButtonArray.last(), "Button 16");
    EXPECT_EQ(lists.KeyboardInputArray.size(), 17);
    // A single entry may name two keys, joined by a comma without a blank.
    EXPECT_EQ(lists.KeypadInputArray.first(), "0_keypad,9_keypad");
}

}  // namespace
