// A form's rows that carry their keys: the defaults a dictionary lacks, showing its values (a
// field's stepper following its number) and storing each control's value back under its key.
#include "widgets/forms/FormKeys.h"

#include "support/ProgramFaults.h"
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

// A closed form refuses each name it was not declared where it is asked for: the test reaching it
// fails, and nothing is kept under the name. Until a form closes, a name makes its control.
TEST(SheetFormRefusals, ANameTheFormDidNotDeclareIsRefusedWhereItIsAskedFor)
{
    SheetForm form;
    const FormRow rows[] = {{.name = "count", .stepper = "countStepper"}};
    declareRows(form, nullptr, rows);
    form.refuseUndeclaredNames();
    form.setText("count", "3");
    form.setText("countStepper", "3");
    EXPECT_EQ(form.text("count"), "3");
    const QStringList failures = test::failuresOf([&] {
        form.setText("cuont", "3");
        EXPECT_EQ(form.text("cuont"), "");
        form.addItem("shape", "Square");
        EXPECT_FALSE(form.selectItemWithTitle("shape", "Square"));
        EXPECT_EQ(form.find("shape"), nullptr);
    });
    const QString named = QStringLiteral("Error in the FormKeysTest form: no control is named \"%1\"");
    ASSERT_EQ(failures.size(), 5) << failures.join(u'\n').toStdString();
    for (int i : {0, 1})
        EXPECT_TRUE(failures[i].contains(named.arg("cuont"))) << failures[i].toStdString();
    for (int i : {2, 3, 4})
        EXPECT_TRUE(failures[i].contains(named.arg("shape"))) << failures[i].toStdString();

    SheetForm open;
    open.setText("anything", "kept");
    EXPECT_EQ(open.text("anything"), "kept");
}
