// What the composed-stimulus sheet writes into the children of its node, without a widget: a table
// of cases per tab (rows, children, what each child holds after), the initialisation marker and
// the rule that says whether the children follow the composition's duration.
#include "app/sheets/composed/ComposedChildWrites_p.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::composedwrites;

namespace {

// Builds one node per dictionary, named child0, child1 and so on in order; the timeline test links
// to "child0" by that name. The properties are deep copies, so writing into the children cannot
// alter the tables of cases they came from.
TreeNode::List childrenWith(const std::vector<Dictionary>& stored)
{
    Array entries;
    int n = 0;
    for (const Dictionary& properties : stored)
        entries.append(Dictionary{{"Name", QStringLiteral("child%1").arg(n++)},
                                  {"Kind", "Visual Stimulus"},
                                  {"Properties", properties.deepMutableCopy()},
                                  {"Protected", false},
                                  {"Valid", 1}});
    const auto root = SimpleTreeNode::treeFromDictionary(Dictionary{{"Entries", entries}, {"Group", "OVRoot"}});
    return root->children();
}

// Reads the children back in order. Comparing whole dictionaries, as several tests do, also
// catches a key that was written but not expected.
std::vector<Dictionary> propertiesOf(const TreeNode::List& children)
{
    std::vector<Dictionary> all;
    for (const TreeNode::Ptr& child : children)
        all.push_back(simpleNodeData(child)->properties());
    return all;
}

TEST(InitialisationMarker, MarksEveryReferenceOnceAndLeavesOtherTextAlone)
{
    const struct {
        const char* text;
        const char* marked;
    } cases[] = {
        {"[D]", "[$D]"},
        {"[$D]", "[$D]"},
        {"2*[D]+[E]", "2*[$D]+[$E]"},
        {"2", "2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addAlreadyInitializedMarker(c.text), c.marked) << c.text;
        // A second pass must change nothing: "[$D]" stays as it is and does not become "[$$D]", so
        // text that is already marked can go through again.
        EXPECT_EQ(addAlreadyInitializedMarker(addAlreadyInitializedMarker(c.text)), c.marked) << "twice: " << c.text;
    }
}

TEST(ChildrenFollowDuration, HoldsOnlyWhenEveryChildCarriesTheMarkedDuration)
{
    // With no children there is none that departs from the duration, so the rule holds for an
    // empty list.
    EXPECT_TRUE(childrenFollowDuration({}, "[$D]")) << "no children";
    EXPECT_TRUE(childrenFollowDuration(childrenWith({{{"Duration", "[$D]"}}, {{"Duration", "[$D]"}}}), "[$D]"));
    EXPECT_FALSE(childrenFollowDuration(childrenWith({{{"Duration", "[$D]"}}, {{"Duration", "0.5"}}}), "[$D]"));
    // A child without a Duration counts as not following, just like one with another value such as
    // "0.5" above.
    EXPECT_FALSE(childrenFollowDuration(childrenWith({{{"Duration", "[$D]"}}, {}}), "[$D]")) << "one without";
}

TEST(StaticRows, WriteOperationAndStrengthInOrderAndLeaveChildrenWithoutARow)
{
    const TreeNode::List children = childrenWith({{}, {}, {{"Operation", "Kept"}, {"OpStrength", "0.250000"}}});
    // Strengths go in as percentages and are stored as fractions with six decimals: 50.0 becomes
    // "0.500000". Two rows for three children leave the last one alone, and the returned list
    // holds the two that were written.
    const TreeNode::List written = writeStaticRows({"Add", "Multiply"}, {50.0, 100.0}, children);
    ASSERT_EQ(written.size(), 2u);
    const std::vector<Dictionary> after = propertiesOf(children);
    EXPECT_EQ(after[0].stringValue("Operation"), "Add");
    EXPECT_EQ(after[0].stringValue("OpStrength"), "0.500000");
    EXPECT_EQ(after[1].stringValue("Operation"), "Multiply");
    EXPECT_EQ(after[1].stringValue("OpStrength"), "1.000000");
    EXPECT_EQ(after[2], (Dictionary{{"Operation", "Kept"}, {"OpStrength", "0.250000"}})) << "a child without a row";
}

// The optional text is the duration to write. When it is set, each child that has a row receives
// it; when it is empty, Duration is left as it was. The writer does not look at whether a child
// followed before: in the last case child 0 has no Duration and still gets "[$D]", while the
// second child has no row and keeps "9".
TEST(DynamicRows, FollowTheTableOfCases)
{
    LogCapture log;
    struct Case {
        const char* name;
        std::vector<double> rows;
        std::optional<QString> marked;
        std::vector<Dictionary> before;
        std::vector<Dictionary> after;
        int errorLines;
    } cases[] = {
        {"frames and the followed duration",
         {0.05, 0.1},
         QStringLiteral("2"),
         {{{"Duration", "[$D]"}}, {{"Duration", "[$D]"}}},
         {{{"Duration", "2"}, {"DynDuration", "0.050000"}}, {{"Duration", "2"}, {"DynDuration", "0.100000"}}},
         0},
        {"children that do not follow keep their duration",
         {0.05, 0.1},
         std::nullopt,
         {{{"Duration", "[$D]"}}, {{"Duration", "0.5"}}},
         {{{"Duration", "[$D]"}, {"DynDuration", "0.050000"}}, {{"Duration", "0.5"}, {"DynDuration", "0.100000"}}},
         0},
        {"a negative row is refused",
         {-1.0, 0.0},
         std::nullopt,
         {{{"DynDuration", "[F]"}}, {}},
         {{{"DynDuration", "[F]"}}, {{"DynDuration", "0.000000"}}},
         1},
        {"fewer rows than children",
         {0.2},
         QStringLiteral("[$D]"),
         {{}, {{"Duration", "9"}}},
         {{{"Duration", "[$D]"}, {"DynDuration", "0.200000"}}, {{"Duration", "9"}}},
         0},
    };
    // In the refused case the row -1.0 leaves "[F]" in place and logs one error, yet the next row
    // is still written. Zero is accepted and stored as "0.000000".
    for (const Case& c : cases) {
        log.clear();
        const TreeNode::List children = childrenWith(c.before);
        writeDynamicRows(c.rows, children, c.marked);
        EXPECT_EQ(propertiesOf(children), c.after) << c.name;
        // This counts lines equal to the whole message, so a change in its wording fails the test
        // as well.
        EXPECT_EQ(log.lines().count(QStringLiteral("Error: FrameDuration is -1!!!")), c.errorLines) << c.name;
    }
}

// An RSVP row of "2" over "4" images gives each image the number 0.5, whether the inputs are text
// or numbers. If the division cannot be done, because the count is zero, absent or a variable, or
// the row is a variable, the row comes back unchanged and one line is logged. Without RSVP it also
// comes back unchanged, but silently.
TEST(TimelineRows, DivideAnRSVPRowBetweenItsImagesOnlyWhenBothAreNumbers)
{
    LogCapture log;
    const struct {
        const char* name;
        Value row;
        Dictionary child;
        Value duration;
        bool logged;
    } cases[] = {
        {"four images", "2", {{"RSVPMode", "YES"}, {"NbRSVPImages", "4"}}, Value(0.5), false},
        {"a number row", 2.0, {{"RSVPMode", true}, {"NbRSVPImages", 4}}, Value(0.5), false},
        {"no RSVP", "2", {{"RSVPMode", "NO"}, {"NbRSVPImages", "4"}}, Value("2"), false},
        {"no images", "2", {{"RSVPMode", "YES"}, {"NbRSVPImages", "0"}}, Value("2"), true},
        {"image count absent", "2", {{"RSVPMode", "YES"}}, Value("2"), true},
        {"image count a variable", "2", {{"RSVPMode", "YES"}, {"NbRSVPImages", "[N]"}}, Value("2"), true},
        {"a variable row", "[T]", {{"RSVPMode", "YES"}, {"NbRSVPImages", "4"}}, Value("[T]"), true},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(timelineChildDuration(c.row, c.child, "Stream"), c.duration) << c.name;
        EXPECT_EQ(log.lines().size(), c.logged ? 1 : 0) << c.name;
        // EXPECT_EQ does not stop the test, so the list is checked again before front(), which
        // must not be called on an empty list.
        if (c.logged && !log.lines().isEmpty()) {
            EXPECT_TRUE(log.lines().front().contains("'Stream'")) << qPrintable(log.lines().front());
        }
    }
}

TEST(TimelineRows, WriteOnsetsLinksAndModesAndRemoveALinkTheRowHasNot)
{
    // Child 0 starts with a link the row lacks, child 1 has no RSVP settings, and child 2 has no
    // row.
    LogCapture log;
    const TreeNode::List children = childrenWith({{{"RSVPMode", "YES"}, {"NbRSVPImages", "4"}, {"SOAEvent", "Old"}},
                                                  {{"Duration", "0.3"}},
                                                  {{"Duration", "7"}, {"Onset", "1"}}});
    const Array rows{Dictionary{{"Duration", "2"}, {"Onset", "0"}, {"OnsetMode", 0}},
                     Dictionary{{"Duration", "0.25"}, {"Onset", "0.1"}, {"SOAEvent", "child0"}, {"OnsetMode", 1}}};
    EXPECT_EQ(writeTimelineRows(rows, children).size(), 2u);
    const std::vector<Dictionary> after = propertiesOf(children);
    // Child 0 is an RSVP stream, so its row of "2" is divided by 4 and stored as a number. Child 1
    // keeps its row's text "0.25".
    EXPECT_EQ(after[0].value("Duration"), Value(0.5));
    // Leaving the old value in place would keep the child tied to "Old" although its row no longer
    // names an event, so the key has to go.
    EXPECT_FALSE(after[0].contains("SOAEvent")) << "the row has no link";
    // The fallback of -1 tells a stored mode 0 from a missing key.
    EXPECT_EQ(after[0].intValue("OnsetMode", -1), 0);
    EXPECT_EQ(after[1].stringValue("Duration"), "0.25");
    EXPECT_EQ(after[1].stringValue("Onset"), "0.1");
    EXPECT_EQ(after[1].stringValue("SOAEvent"), "child0");
    EXPECT_EQ(after[1].intValue("OnsetMode"), 1);
    EXPECT_EQ(after[2], (Dictionary{{"Duration", "7"}, {"Onset", "1"}})) << "no row: untouched";
}

}  // namespace
