// The graph style presets: the pop-up, adding, removing, renaming and locking presets, the analysis
// window's proposals, the field and stepper pairs, and the presets kept in the user defaults.

#include "data/tables/GraphStyles_p.h"
#include "support/PreferenceValues.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Drives the graph style presets as the pop-up and controls would and checks the names, locks,
// values and stored list that result. Choosing an item adds, removes or selects a preset, edits
// and steps change the current one, and this delegate keeps the properties sent to the plot, the
// latest last. Proposals from the analysis window take a separate path that a locked preset
// refuses. The fixture's preference store is shared by the GraphStyles objects in a test, which is
// how a restart is imitated.
class RecordingDelegate : public GraphStyleDelegate {
public:
    void updateGraphWithProperties(const Dictionary& properties) override { applied.push_back(properties); }
    std::vector<Dictionary> applied;
};

class GraphStylesTest : public ::testing::Test {
protected:
    void SetUp() override { styles.resetProperties(); }
    // Reads the names from the preferences, not from the object under test, so it shows what a
    // later start would find.
    QStringList storedNames() const
    {
        QStringList names;
        for (const Value& v : prefs.getPrefsForKey("GraphStyles").toArray())
            names << v.toDictionary().stringValue("StyleName");
        return names;
    }

    // Members are built in this order: the preferences exist before the styles, and the delegate
    // before its address is passed on. Keep the styles last.
    test::PreferenceValues prefs;
    RecordingDelegate delegate;
    GraphStyles styles{&delegate};
};

TEST_F(GraphStylesTest, WithNoneStoredThePopUpHoldsTheCommandsAndDefault)
{
    // The empty string at index 2 holds the place between commands and presets, so Default sits at
    // index 3 and the first added preset at index 4.
    EXPECT_EQ(styles.popupItems(), (QStringList{"Add New", "Remove", "", "Default"}));
    EXPECT_EQ(styles.selectedItem(), GraphStyles::firstPresetItem);
    EXPECT_EQ(styles.nameField(), "Default");
    EXPECT_FALSE(styles.isLocked());
    EXPECT_TRUE(styles.arePropertiesEditable());
    EXPECT_FALSE(styles.isNameEditable());
    EXPECT_EQ(styles.getStyleProperties()->value("XMax"), Value("100")) << "Default takes the initial controls";
}

TEST_F(GraphStylesTest, AddNewGivesACurrentLockedPresetWithDefaultsValues)
{
    // Default is current here, so this edit lands there; the new preset then starts from Default's
    // values and shows the same title.
    styles.editControl("XTitle", "Contrast");
    styles.chooseItem(GraphStyles::addNewItem);
    EXPECT_EQ(styles.popupItems().last(), "style #1");
    EXPECT_EQ(styles.nameField(), "style #1");
    EXPECT_TRUE(styles.isLocked());
    // The lock covers the properties but not the name, so a new preset can be renamed at once.
    EXPECT_FALSE(styles.arePropertiesEditable());
    EXPECT_TRUE(styles.isNameEditable());
    const Dictionary added = *styles.getStyleProperties();
    EXPECT_EQ(added.value("XTitle"), Value("Contrast"));
    EXPECT_EQ(added.value("UserDefined"), Value(true));
    ASSERT_FALSE(delegate.applied.empty());
    EXPECT_TRUE(delegate.applied.back().isIdenticalTo(added)) << "the plot takes the new preset";
    EXPECT_EQ(storedNames(), QStringList{"style #1"});
}

TEST_F(GraphStylesTest, AfterARemovalTheNextPresetGetsANameNoneUses)
{
    styles.chooseItem(GraphStyles::addNewItem);
    styles.chooseItem(GraphStyles::addNewItem);
    // Index firstPresetItem + 1 is the preset after Default, here style #1.
    styles.chooseItem(GraphStyles::firstPresetItem + 1);
    ASSERT_EQ(styles.nameField(), "style #1");
    styles.chooseItem(GraphStyles::removeItem);
    EXPECT_EQ(styles.nameField(), "Default");
    EXPECT_EQ(styles.popupItems(), (QStringList{"Add New", "Remove", "", "Default", "style #2"}));
    // One added preset is left, so a name made from the count would be style #2 again, which is
    // taken. The expected name is therefore style #3.
    styles.chooseItem(GraphStyles::addNewItem);
    EXPECT_EQ(styles.nameField(), "style #3");
    EXPECT_EQ(storedNames(), (QStringList{"style #2", "style #3"}));

    // Removal returns to Default and moves the later presets up, so the same index removes style
    // #2 and then style #3.
    styles.chooseItem(GraphStyles::firstPresetItem + 1);
    styles.chooseItem(GraphStyles::removeItem);
    styles.chooseItem(GraphStyles::firstPresetItem + 1);
    styles.chooseItem(GraphStyles::removeItem);
    EXPECT_EQ(prefs.getPrefsForKey("GraphStyles"), Value(Array{})) << "the last removal is stored too";
}

TEST_F(GraphStylesTest, RemoveOnDefaultChangesNothing)
{
    styles.chooseItem(GraphStyles::addNewItem);
    styles.chooseItem(GraphStyles::firstPresetItem);
    const QStringList before = styles.popupItems();
    // Emptied after the setup, so anything found later must have been stored by the Remove
    // command.
    prefs.stored.clear();
    styles.chooseItem(GraphStyles::removeItem);
    EXPECT_EQ(styles.popupItems(), before);
    EXPECT_EQ(styles.selectedItem(), GraphStyles::firstPresetItem);
    EXPECT_EQ(styles.nameField(), "Default");
    EXPECT_TRUE(prefs.stored.empty()) << "the list is not stored";
}

TEST_F(GraphStylesTest, ALockedPresetIgnoresProposalsWhileDefaultTakesThem)
{
    // The numbers arrive as integers but are held as field text: 12 becomes "12", while the
    // stepper for the 4 ticks reads 4.0.
    const Dictionary proposal{{"XTitle", "Trial"}, {"XMin", 1}, {"XMax", 12}, {"XNbTicks", 4}};
    styles.setStyleProperties(proposal);
    EXPECT_EQ(styles.getStyleProperties()->value("XTitle"), Value("Trial"));
    EXPECT_EQ(styles.getStyleProperties()->value("XMax"), Value("12"));
    EXPECT_EQ(styles.stepperValue("XNbTicks"), 4.0);
    // Checked before Add New, which does send properties to the delegate.
    EXPECT_TRUE(delegate.applied.empty()) << "a proposal does not call back";

    styles.chooseItem(GraphStyles::addNewItem);
    // Trial and 12 were copied from Default when the preset was added, and the lock keeps them
    // against this proposal.
    styles.setStyleProperties(Dictionary{{"XTitle", "Contrast"}, {"XMax", 50}});
    EXPECT_EQ(styles.getStyleProperties()->value("XTitle"), Value("Trial"));
    EXPECT_EQ(styles.getStyleProperties()->value("XMax"), Value("12"));

    // Unlocking by itself changes no values; the next proposal is the first to get through.
    styles.setLocked(false);
    EXPECT_TRUE(styles.arePropertiesEditable());
    styles.setStyleProperties(Dictionary{{"XTitle", "Contrast"}});
    EXPECT_EQ(styles.getStyleProperties()->value("XTitle"), Value("Contrast"));
}

TEST_F(GraphStylesTest, FieldsAndSteppersFollowEachOther)
{
    styles.editControl("XNbTicks", "7");
    EXPECT_EQ(styles.stepperValue("XNbTicks"), 7.0);
    // Title sizes are whole numbers and the fraction is cut off: 15.6 gives 15, where rounding
    // would give 16. LineSize below keeps its fraction.
    styles.stepControl("TitleSize", 15.6);
    EXPECT_EQ(styles.controls().value("TitleSize"), Value("15"));
    styles.stepControl("LineSize", 1.5);
    EXPECT_EQ(styles.controls().value("LineSize"), Value("1.5"));
    // One field edit and two steps make three callbacks.
    EXPECT_EQ(delegate.applied.size(), 3u) << "each change is drawn at once";
    EXPECT_EQ(delegate.applied.back().value("LineSize"), Value("1.5"));
}

TEST_F(GraphStylesTest, RenamingKeepsThePlaceAndStores)
{
    styles.chooseItem(GraphStyles::addNewItem);
    styles.rename("Posters");
    EXPECT_EQ(styles.popupItems().last(), "Posters");
    EXPECT_EQ(styles.selectedItem(), GraphStyles::firstPresetItem + 1);
    EXPECT_EQ(storedNames(), QStringList{"Posters"});
    styles.chooseItem(GraphStyles::firstPresetItem);
    // With Default current the rename is ignored, since its name is fixed.
    styles.rename("Mine");
    EXPECT_EQ(styles.popupItems().at(GraphStyles::firstPresetItem), "Default") << "Default keeps its name";
}

TEST_F(GraphStylesTest, PresetsAreReadBackAtTheNextStart)
{
    // Edited on Default and then copied into style #1. The copy is what survives, while Default in
    // the second object is back to an empty title.
    styles.editControl("YTitle", "Proportion correct");
    styles.chooseItem(GraphStyles::addNewItem);
    // This object has no delegate and learns of the preset solely through the shared preferences,
    // as a new start would.
    GraphStyles again;
    again.resetProperties();
    EXPECT_EQ(again.popupItems(), (QStringList{"Add New", "Remove", "", "Default", "style #1"}));
    EXPECT_EQ(again.getPropertiesForStyleNamed("style #1")->value("YTitle"), Value("Proportion correct"));
    EXPECT_EQ(again.getPropertiesForStyleNamed("Default")->value("YTitle"), Value("")) << "Default is never stored";
}

}  // namespace
}  // namespace tp
