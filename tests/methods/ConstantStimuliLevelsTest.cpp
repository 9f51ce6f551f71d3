// The levels editor of a constant-stimuli method without its panel: generated uniform and
// logarithmic lists, the custom list's additions, removals and edits with the fields that follow it,
// what the lock and the spacing allow, the order of level texts, and the list stored in a method node
// and read back by the method.

#include "methods/editors/ConstantStimuliLevels.h"
#include "methods/trialmethods/ConstantStimuliMethod.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/ConstantStimuliSettings.h"
#include "support/PropertyChanges.h"
#include "support/runs/StandInEvent.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tp {
namespace {

// Item numbers passed to setSpacingItem. In the tests below 0 and 1 make updateLevels generate the
// list from the minimum, maximum and count fields, while 2 leaves the entered list alone.
constexpr int kUniform = 0;
constexpr int kLog10 = 1;
constexpr int kCustom = 2;

ConstantStimuliLevels customList(std::initializer_list<const char*> texts)
{
    // updateLevels is not called here, so the list keeps the texts and the order given, and the
    // count, minimum and maximum fields stay unset until an addition, removal or edit fills them.
    ConstantStimuliLevels editor;
    Array values;
    for (const char* text : texts)
        values.append(text);
    editor.setLevels(values);
    editor.setSpacingItem(kCustom);
    return editor;
}

QStringList texts(const ConstantStimuliLevels& editor)
{
    // Compares levels as texts, which tells an entered "1" from a computed "1.000000".
    return editor.getLevels().toStringList();
}

TEST(ConstantStimuliLevels, GeneratedListsFollowTheFieldsAndTheSender)
{
    struct Case {
        const char* name;
        int item;
        const char* minimum;
        const char* maximum;
        const char* count;
        int stepper;
        LevelsSender sender;
        QStringList levels;
        int shownCount;
    };
    // The uniform step is (maximum - minimum) / (count - 1), so 0 to 1 in 5 levels steps by 0.25.
    // Logarithmic levels step evenly in the exponent: 1 to 1000 in 4 has exponents 0, 1, 2, 3.
    // From a minimum of 0, which has no logarithm, the scale is shifted by one: 1, 10, 100 less 1
    // gives 0, 9, 99.
    const Case cases[] = {
        {"uniform", kUniform, "0", "1", "5", 1, LevelsSender::CountField,
         {"0.000000", "0.250000", "0.500000", "0.750000", "1.000000"}, 5},
        {"logarithmic", kLog10, "1", "1000", "4", 4, LevelsSender::MaximumField,
         {"1.000000", "10.000000", "100.000000", "1000.000000"}, 4},
        {"logarithmic from 0", kLog10, "0", "99", "3", 3, LevelsSender::SpacingPopup,
         {"0.000000", "9.000000", "99.000000"}, 3},
        {"the stepper wins", kUniform, "2", "4", "9", 3, LevelsSender::CountStepper,
         {"2.000000", "3.000000", "4.000000"}, 3},
        {"a count of 1 becomes 2", kUniform, "2", "4", "1", 1, LevelsSender::CountField, {"2.000000", "4.000000"}, 2},
        {"a stepper at 0 becomes 2", kLog10, "1", "10", "5", 0, LevelsSender::CountStepper,
         {"1.000000", "10.000000"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConstantStimuliLevels editor;
        // Starting from another list with a row selected shows that generating replaces both:
        // neither 7 nor 8 survives, and the selection is dropped.
        editor.setLevels(Array{"7", "8"});
        editor.selectRow(1);
        editor.setSpacingItem(c.item);
        editor.setMinimumText(c.minimum);
        editor.setMaximumText(c.maximum);
        editor.setCountText(c.count);
        editor.setStepperValue(c.stepper);
        // The sender decides which count is read when the two disagree: 9 in the field and 3 on
        // the stepper give 3 levels from CountStepper, while 5 in the field and 1 on the stepper
        // give 5 from CountField. Afterwards both show the count used, raised to 2 if it was
        // lower.
        editor.updateLevels(c.sender);
        EXPECT_EQ(texts(editor), c.levels);
        EXPECT_EQ(editor.getCountText(), QString::number(c.shownCount));
        EXPECT_EQ(editor.getStepperValue(), c.shownCount);
        EXPECT_EQ(editor.selectedRow(), -1);
        // Generated spacing turns on the first two controls and turns off the last three; custom
        // spacing does the reverse.
        EXPECT_EQ(editor.enabledControls(), (LevelControls{true, true, false, false, false}));
    }
}

TEST(ConstantStimuliLevels, CustomSpacingKeepsItsListAndEnablesTheList)
{
    ConstantStimuliLevels editor = customList({"3", "1"});
    // A count of 6 against a list of two shows that custom spacing neither resizes the list to the
    // field nor sorts it: "3" stays before "1".
    editor.setCountText("6");
    editor.updateLevels(LevelsSender::SpacingPopup);
    EXPECT_EQ(texts(editor), (QStringList{"3", "1"}));
    EXPECT_EQ(editor.enabledControls(), (LevelControls{false, false, true, true, true}));
}

TEST(ConstantStimuliLevels, AddingInsertsTheMeanOfTheFirstTwoLevels)
{
    ConstantStimuliLevels editor = customList({"1", "2", "4"});
    // The mean of 1 and 2 goes in between them, at row 1. It is written with six decimals, while
    // the entered texts keep their form, and the addition also fills the count, stepper and bounds
    // that customList left unset.
    editor.addLevel();
    EXPECT_EQ(texts(editor), (QStringList{"1", "1.500000", "2", "4"}));
    EXPECT_EQ(editor.getCountText(), "4");
    EXPECT_EQ(editor.getStepperValue(), 4);
    EXPECT_EQ(editor.getMinimumText(), "1");
    EXPECT_EQ(editor.getMaximumText(), "4");

    // Without two levels there is no mean to add, and outside custom spacing nothing is added.
    for (ConstantStimuliLevels other : {customList({"3"}), customList({})}) {
        const QStringList before = texts(other);
        other.addLevel();
        EXPECT_EQ(texts(other), before);
        EXPECT_EQ(other.getCountText(), "");
    }
    editor.setSpacingItem(kUniform);
    editor.addLevel();
    EXPECT_EQ(editor.numberOfRows(), 4);
}

TEST(ConstantStimuliLevels, AnEditedLevelIsSortedIntoPlaceAndMovesTheBounds)
{
    ConstantStimuliLevels editor = customList({"1", "2", "4", "8"});
    // Replacing 1 by 16 leaves 16, 2, 4, 8, which is then sorted, so the new level ends in row 3
    // while the selection is at row 0. A caller must not expect the edited row to keep its number.
    EXPECT_TRUE(editor.setLevel(0, "16"));
    EXPECT_EQ(texts(editor), (QStringList{"2", "4", "8", "16"}));
    EXPECT_EQ(editor.getMinimumText(), "2");
    EXPECT_EQ(editor.getMaximumText(), "16");
    EXPECT_EQ(editor.selectedRow(), 0);
    EXPECT_EQ(editor.levelAt(3), "16");
    EXPECT_TRUE(editor.levelAt(4).isNull());

    EXPECT_TRUE(editor.setLevel(3, "0.25"));
    EXPECT_EQ(texts(editor), (QStringList{"0.25", "2", "4", "8"}));
    EXPECT_EQ(editor.getMinimumText(), "0.25");
    EXPECT_EQ(editor.getMaximumText(), "8");
    // Row 4 is one past the end of a list of four, so the edit is refused rather than appended.
    EXPECT_FALSE(editor.setLevel(4, "1"));
}

TEST(ConstantStimuliLevels, RemovalNeverShortensTheListBelowFour)
{
    ConstantStimuliLevels four = customList({"1", "2", "4", "8"});
    // A row is selected and the spacing is custom, so the length alone is what stops this removal.
    four.selectRow(2);
    four.removeLevel();
    EXPECT_EQ(four.numberOfRows(), 4);

    ConstantStimuliLevels five = customList({"1", "2", "4", "8", "16"});
    five.removeLevel();
    EXPECT_EQ(five.numberOfRows(), 5) << "no row selected";
    // Selecting a row that does not exist clears the selection instead of keeping the number, so a
    // later removal has nothing to act on.
    five.selectRow(7);
    EXPECT_EQ(five.selectedRow(), -1);
    five.selectRow(0);
    five.removeLevel();
    EXPECT_EQ(texts(five), (QStringList{"2", "4", "8", "16"}));
    // The selection does not pass to the next level, so removing another one needs a new
    // selectRow.
    EXPECT_EQ(five.selectedRow(), -1);
    EXPECT_EQ(five.getCountText(), "4");
    EXPECT_EQ(five.getMinimumText(), "2");
    EXPECT_EQ(five.getMaximumText(), "16");

    ConstantStimuliLevels generated = customList({"1", "2", "4", "8", "16"});
    // Changing the spacing item does not regenerate the list by itself. Its five rows stay, and
    // with a row selected the spacing is what prevents the removal.
    generated.setSpacingItem(kLog10);
    generated.selectRow(0);
    generated.removeLevel();
    EXPECT_EQ(generated.numberOfRows(), 5);
}

TEST(ConstantStimuliLevels, LevelsAreEditableOnlyInCustomSpacingAndUnlocked)
{
    struct Case {
        int item;
        bool locked;
        bool editable;
    };
    const Case cases[] = {{kCustom, false, true}, {kCustom, true, false}, {kUniform, false, false},
                          {kLog10, false, false}, {kUniform, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << (c.locked ? ", locked" : ""));
        ConstantStimuliLevels editor = customList({"1", "2"});
        editor.setSpacingItem(c.item);
        editor.setLocked(c.locked);
        EXPECT_EQ(editor.canEditLevels(), c.editable);
        EXPECT_EQ(editor.setLevel(0, "5"), c.editable);
        // An accepted 5 sorts behind 2 and is found in row 1; a refused one leaves the old 1 in
        // row 0.
        EXPECT_EQ(editor.levelAt(c.editable ? 1 : 0), c.editable ? "5" : "1");
    }
}

TEST(ConstantStimuliLevels, LevelTextsOrderByTheirNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        std::weak_ordering order;
    };
    // As plain text "9" would come after "10", and "2.5" would differ from "2.500000". A text that
    // is no number compares as 0, and leading space does not count. The order is weak because
    // equivalent texts need not be identical.
    const Case cases[] = {
        {"9", "10", std::weak_ordering::less},     {"10", "9", std::weak_ordering::greater},
        {"2.5", "2.500000", std::weak_ordering::equivalent}, {"-1", "0", std::weak_ordering::less},
        {"1e2", "99", std::weak_ordering::greater}, {"abc", "0", std::weak_ordering::equivalent},
        {" 3", "3", std::weak_ordering::equivalent},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(compareFloatStrings(c.a, c.b) == c.order) << c.a << " vs " << c.b;

    ConstantStimuliLevels editor = customList({"10", "9", "100", "0.5"});
    // Writing back the value already there changes no level but triggers the sort, which puts the
    // whole list in order, not just the edited row.
    EXPECT_TRUE(editor.setLevel(0, "10"));
    EXPECT_EQ(texts(editor), (QStringList{"0.5", "9", "10", "100"}));
}

TEST(ConstantStimuliLevels, TheListRoundTripsThroughAMethodNodeToTheMethod)
{
    ConstantStimuliLevels editor = customList({"0.1", "0.2", "0.4"});
    // The addition gives 0.1, 0.150000, 0.2, 0.4, so row 3 in the next step is the former 0.4.
    editor.addLevel();
    editor.setLevel(3, "0.8");
    const Array values = editor.getLevels();
    EXPECT_EQ(values.toStringList(), (QStringList{"0.1", "0.150000", "0.2", "0.8"}));

    // The spacing and the list replace the uniform settings of the helper, so its 2 levels from 0
    // to 1 must not show up in the method built below.
    auto node = test::treeNode("Method", "Levels",
                               test::with(test::uniformConstantStimuli(2, "0", "1", 5),
                                          {{"SelectionLevel", "Custom"}, {"Values", values}}));
    QTemporaryDir folder;
    const QString path = folder.filePath("Levels.etspx");
    ASSERT_TRUE(plist::writeFile(path, rootFormFromItems({node})));
    const std::optional<Value> stored = plist::readFile(path);
    ASSERT_TRUE(stored);
    const auto root = SimpleTreeNode::treeFromDictionary(stored->toDictionary());
    ASSERT_EQ(root->numberOfChildren(), 1);
    const Dictionary properties = simpleNodeData(root->childAtIndex(0))->properties();
    // The stored values must come back equal to the editor's own, with "0.150000" still in its
    // six-decimal form.
    EXPECT_EQ(properties.value("Values"), Value(values));

    ConstantStimuliLevels reopened;
    reopened.setLevels(properties.arrayValue("Values"));
    EXPECT_EQ(reopened.getLevels(), values);

    LogCapture log;
    Experiment run;
    EventList children;
    children.push_back(std::make_unique<test::StandInEvent>(EventType::NAFC, "Choice"));
    // The method is built from the properties read back from the file, not from the editor, so the
    // levels checked at the end have passed through every stage.
    EventCreation creation{properties, "Method", "Levels", std::move(children), &run, nullptr, std::nullopt};
    auto method = ConstantStimuliMethod::createEvent(creation);
    ASSERT_TRUE(method);
    EXPECT_EQ(method->levelValues(), (std::vector<float>{0.1f, 0.15f, 0.2f, 0.8f}));
}

}  // namespace
}  // namespace tp
