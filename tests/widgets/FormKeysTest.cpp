// A form's rows that carry their keys: the defaults a dictionary lacks, showing its values (a
// field's stepper following its number) and storing each control's value back under its key.
#include "widgets/forms/FormKeys.h"

#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

class FormKeysTest : public ::testing::Test {
protected:
    FormKeysTest()
    {
        for (const char* item : {"Absolute", "Relative"})
            form.addItem(QStringLiteral("kind"), QLatin1String(item));
        declareRows(form, &steppers, rows);
    }

    SheetForm form;
    SheetSteppers steppers{form};
    const FormRow rows[3] = {
        {.name = "count", .key = "Count", .initial = "6", .stepper = "countStepper", .steps = StepperRange{1, 10, 1}},
        {.name = "kind", .key = "Kind", .initial = "Relative", .kind = FieldKind::PopUp},
        {.name = "adaptive", .key = "Adaptive", .initial = "Yes", .kind = FieldKind::Check},
    };
};

}  // namespace

TEST_F(FormKeysTest, AKeyTheDictionaryLacksTakesItsRowsDefaultAndAKeyItHoldsKeepsItsValue)
{
    Dictionary properties{{"Count", "3"}};
    addRowDefaults(properties, rows);
    EXPECT_EQ(properties.stringValue("Count"), "3");
    EXPECT_EQ(properties.stringValue("Kind"), "Relative");
    EXPECT_EQ(properties.stringValue("Adaptive"), "Yes");
}

TEST_F(FormKeysTest, EachControlShowsItsKeyAsItsKindHoldsItAndStoresItBack)
{
    showRowDefaults(form, &steppers, rows);
    EXPECT_EQ(form.text("count"), "6");
    EXPECT_EQ(steppers.value("countStepper"), 6.0);
    EXPECT_EQ(form.titleOfSelectedItem("kind"), "Relative");
    EXPECT_TRUE(form.isChecked("adaptive"));

    // A stepper keeps to its range while the field shows the text as stored.
    showRows(form, &steppers, Dictionary{{"Count", "40"}, {"Kind", "Absolute"}, {"Adaptive", "No"}}, rows);
    EXPECT_EQ(form.text("count"), "40");
    EXPECT_EQ(steppers.value("countStepper"), 10.0);
    EXPECT_EQ(form.titleOfSelectedItem("kind"), "Absolute");
    EXPECT_FALSE(form.isChecked("adaptive"));

    form.setText("count", "7");
    form.setChecked("adaptive", true);
    Dictionary stored{{"Other", "kept"}};
    storeRows(form, stored, rows);
    EXPECT_EQ(stored.stringValue("Count"), "7");
    EXPECT_EQ(stored.stringValue("Kind"), "Absolute");
    EXPECT_EQ(stored.stringValue("Adaptive"), "Yes");
    EXPECT_EQ(stored.stringValue("Other"), "kept");
}

TEST(SheetFormDeathTest, ANameTheFormDidNotDeclareIsRefusedWhereItIsAskedFor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SheetForm form;
    const FormRow rows[] = {{.name = "count", .stepper = "countStepper"}};
    declareRows(form, nullptr, rows);
    form.refuseUndeclaredNames();
    form.setText("count", "3");
    form.setText("countStepper", "3");
    EXPECT_EQ(form.text("count"), "3");
    EXPECT_DEATH(form.setText("cuont", "3"), "is named \"cuont\"");
    EXPECT_DEATH((void)form.text("cuont"), "cuont");
    EXPECT_DEATH(form.selectItemAtIndex("shape", 0), "shape");

    // Until a form refuses them, a name makes its control on first use.
    SheetForm open;
    open.setText("anything", "kept");
    EXPECT_EQ(open.text("anything"), "kept");
}
