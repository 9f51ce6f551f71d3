#include "widgets/forms/FormRows.h"

#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tp;

namespace {

class FormRowsTest : public ::testing::Test {
protected:
    FormRowsTest()
    {
        for (const char* item : {"Square", "Gaussian"})
            form.addItem(QStringLiteral("shape"), QLatin1String(item));
        form.selectItemAtIndex(QStringLiteral("shape"), 0);
        steppers.define(QStringLiteral("countStepper"), {0, 20, 1});
    }

    // The row's control laid out alone in the pane.
    QWidget* show(const FormRow& row)
    {
        const int next = rows.add(grid, 0, 0, {row});
        EXPECT_EQ(next, 1);
        pane.show();
        QWidget* control = grid->itemAtPosition(0, 1)->widget();
        EXPECT_NE(control, nullptr);
        return control;
    }

    // Types the text into the field, replacing its own, and ends the editing.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    FormRows rows{binder, &steppers};
    QWidget pane;
    QGridLayout* grid = new QGridLayout(&pane);
    int changes = 0;
};

}  // namespace

TEST_F(FormRowsTest, EachKindShowsItsControlAndHandsTheUsersChangeBack)
{
    // Each kind: what the form holds first, what the user does, what the form holds after.
    // The user's change runs the row's own action once, but a colour well's (the chooser was not
    // opened) and an editable pop-up's (nothing was chosen from its list).
    struct Case {
        FieldKind kind;
        const char* name;
        std::function<void(QWidget*)> check;
        int changes = 1;
    };
    const auto countChange = [this] { ++changes; };
    const Case cases[] = {
        {FieldKind::Text, "title",
         [this](QWidget* control) {
             auto* field = qobject_cast<QLineEdit*>(control);
             ASSERT_NE(field, nullptr);
             form.setText(QStringLiteral("title"), QStringLiteral("Grating"));
             EXPECT_EQ(field->text(), "Grating");
             type(field, QStringLiteral("Plaid"));
             EXPECT_EQ(form.text(QStringLiteral("title")), "Plaid");
         }},
        {FieldKind::PopUp, "shape",
         [this](QWidget* control) {
             auto* box = qobject_cast<QComboBox*>(control);
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->count(), 2);
             form.selectItemAtIndex(QStringLiteral("shape"), 1);
             EXPECT_EQ(box->currentText(), "Gaussian");
             box->activated(0);
             EXPECT_EQ(form.titleOfSelectedItem(QStringLiteral("shape")), "Square");
         }},
        {FieldKind::ComboBox, "variable",
         [this](QWidget* control) {
             auto* box = qobject_cast<QComboBox*>(control);
             ASSERT_NE(box, nullptr);
             EXPECT_TRUE(box->isEditable());
             form.setText(QStringLiteral("variable"), QStringLiteral("contrast"));
             EXPECT_EQ(box->currentText(), "contrast");
             type(box->lineEdit(), QStringLiteral("size"));
             EXPECT_EQ(form.text(QStringLiteral("variable")), "size");
         },
         0},
        {FieldKind::Check, "feedback",
         [this](QWidget* control) {
             auto* box = qobject_cast<QCheckBox*>(control);
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->text(), "Feedback");
             form.setChecked(QStringLiteral("feedback"), true);
             EXPECT_TRUE(box->isChecked());
             QTest::mouseClick(box, Qt::LeftButton);
             EXPECT_FALSE(form.isChecked(QStringLiteral("feedback")));
         }},
        {FieldKind::Colour, "background",
         [this](QWidget* control) {
             auto* well = qobject_cast<QPushButton*>(control);
             ASSERT_NE(well, nullptr);
             form.setText(QStringLiteral("background"), QStringLiteral("1.0 0.0 0.0 1.0"));
             EXPECT_TRUE(well->styleSheet().contains(QLatin1String("#ff0000"))) << well->styleSheet().toStdString();
         },
         0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        changes = 0;
        QWidget* control = show({.label = "Feedback", .name = entry.name, .kind = entry.kind, .changed = countChange});
        EXPECT_EQ(control->objectName(), QLatin1String(entry.name));
        entry.check(control);
        EXPECT_EQ(changes, entry.changes);
        delete control;
        if (QLayoutItem* label = grid->itemAtPosition(0, 0))
            delete label->widget();
    }
}

TEST_F(FormRowsTest, APlainNumberOutsideItsFieldIsRefusedAndAnExpressionIsKept)
{
    struct Case {
        FieldKind kind;
        const char* typed;
        const char* kept;
    };
    // The field starts at "5"; its plain numbers must lie in [0, 10].
    const Case cases[] = {
        {FieldKind::Number, "7.5", "7.5"},       {FieldKind::Number, "12", "5"},
        {FieldKind::Number, "-0.1", "5"},        {FieldKind::Number, "[contrast]*2", "[contrast]*2"},
        {FieldKind::Integer, "3", "3"},          {FieldKind::Integer, "2.5", "5"},
        {FieldKind::Integer, "11", "5"},         {FieldKind::Number, "10", "10"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.typed);
        form.setText(QStringLiteral("count"), QStringLiteral("5"));
        auto* field = qobject_cast<QLineEdit*>(
            show({.label = "Count:", .name = "count", .kind = entry.kind, .range = NumberRange{0, 10}}));
        ASSERT_NE(field, nullptr);
        type(field, QLatin1String(entry.typed));
        EXPECT_EQ(form.text(QStringLiteral("count")), entry.kept);
        EXPECT_EQ(field->text(), entry.kept);
        delete field;
        delete grid->itemAtPosition(0, 0)->widget();
    }
}

TEST_F(FormRowsTest, RowsAreLaidOutLabelControlAndBesideWithStepperUnitAndCustomRows)
{
    int stepped = 0;
    QLabel* made = nullptr;
    const int next = rows.add(grid, 2, 3,
                              {{.label = "Count:", .name = "count", .kind = FieldKind::Integer,
                                .stepper = "countStepper", .stepped = [&stepped] { ++stepped; }, .unit = "dots",
                                .tooltip = "How many dots"},
                               {.label = "Picture:", .kind = FieldKind::Custom,
                                .custom = [&made](QWidget* parent) { return made = new QLabel("custom", parent); },
                                .beside = [](QWidget* parent) { return new QPushButton("Choose…", parent); }}});
    EXPECT_EQ(next, 4);
    const auto labelAt = [this](int row, int column) {
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget());
        return label ? label->text() : QString();
    };
    EXPECT_EQ(labelAt(2, 3), "Count:");
    EXPECT_EQ(labelAt(3, 3), "Picture:");
    EXPECT_EQ(grid->itemAtPosition(3, 4)->widget(), made);
    EXPECT_NE(qobject_cast<QPushButton*>(grid->itemAtPosition(3, 5)->widget()), nullptr);

    // The count's row: its field, its stepper and its unit, side by side.
    QWidget* holder = grid->itemAtPosition(2, 4)->widget();
    auto* field = holder->findChild<QLineEdit*>();
    auto* stepper = holder->findChild<ValueStepper*>();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(field->toolTip(), "How many dots");
    // The label names the field inside its row, for the accessibility bus too.
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(2, 3)->widget())->buddy(), field);
    EXPECT_EQ(field->accessibleName(), "Count:");
    EXPECT_NE(holder->findChild<QLabel*>(), nullptr);
    pane.show();
    stepper->stepBy(3);
    EXPECT_EQ(steppers.value(QStringLiteral("countStepper")), 3.0);
    EXPECT_EQ(stepped, 1);
    form.setText(QStringLiteral("countStepper"), QStringLiteral("7"));
    EXPECT_EQ(stepper->value(), 7.0);
}
