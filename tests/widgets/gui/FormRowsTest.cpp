#include "widgets/forms/FormRows.h"

#include "model/files/Log.h"
#include "support/ProgramFaults.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>

#include <memory>
#include <utility>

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
    // opened), an editable pop-up's (nothing was chosen from its list) and a text of several lines'
    // (its editing has no end to report). A number the form holds
    // outside a spin box's or a slider's range is shown at the bound.
    struct Case {
        FieldKind kind;
        const char* name;
        std::function<void(QWidget*)> check;
        int changes = 1;
        std::optional<NumberRange> range = {};
        int decimals = 0;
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
        {FieldKind::SpinBox, "contrast",
         [this](QWidget* control) {
             auto* box = qobject_cast<QDoubleSpinBox*>(control);
             ASSERT_NE(box, nullptr);
             form.setText(QStringLiteral("contrast"), QStringLiteral("0.25"));
             EXPECT_EQ(box->value(), 0.25);
             form.setText(QStringLiteral("contrast"), QStringLiteral("5"));
             EXPECT_EQ(box->value(), 1.0);
             form.setText(QStringLiteral("contrast"), QStringLiteral("0.25"));
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Up);
             EXPECT_EQ(form.text(QStringLiteral("contrast")), "1");
         },
         1, NumberRange{0.0, 1.0}, 2},
        {FieldKind::IntegerSpinBox, "trials",
         [this](QWidget* control) {
             auto* box = qobject_cast<QSpinBox*>(control);
             ASSERT_NE(box, nullptr);
             form.setText(QStringLiteral("trials"), QStringLiteral("12"));
             EXPECT_EQ(box->value(), 12);
             form.setText(QStringLiteral("trials"), QStringLiteral("0"));
             EXPECT_EQ(box->value(), 1);
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Up);
             EXPECT_EQ(form.text(QStringLiteral("trials")), "2");
         },
         1, NumberRange{1, 100}},
        {FieldKind::Slider, "binWidth",
         [this](QWidget* control) {
             auto* slider = qobject_cast<QSlider*>(control);
             ASSERT_NE(slider, nullptr);
             EXPECT_EQ(slider->orientation(), Qt::Horizontal);
             form.setText(QStringLiteral("binWidth"), QStringLiteral("50"));
             EXPECT_EQ(slider->value(), 50);
             form.setText(QStringLiteral("binWidth"), QStringLiteral("900"));
             EXPECT_EQ(slider->value(), 500);
             slider->setFocus();
             QTest::keyClick(slider, Qt::Key_Left);
             EXPECT_EQ(form.text(QStringLiteral("binWidth")), "499");
         },
         1, NumberRange{1, 500}},
        {FieldKind::Lines, "description",
         [this](QWidget* control) {
             auto* edit = qobject_cast<QPlainTextEdit*>(control);
             ASSERT_NE(edit, nullptr);
             form.setText(QStringLiteral("description"), QStringLiteral("Two gratings\nside by side"));
             EXPECT_EQ(edit->toPlainText(), "Two gratings\nside by side");
             edit->setFocus();
             edit->moveCursor(QTextCursor::End);
             QTest::keyClicks(edit, QStringLiteral(", then one"));
             EXPECT_EQ(form.text(QStringLiteral("description")), "Two gratings\nside by side, then one");
         },
         10},  // once for each character typed, none for the form's own showing
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        changes = 0;
        QWidget* control = show({.label = "Feedback",
                                 .name = entry.name,
                                 .kind = entry.kind,
                                 .changed = countChange,
                                 .range = entry.range,
                                 .decimals = entry.decimals});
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

// A spin box shows the form's number rounded to its decimals; Return on it as shown keeps the form's
// own number, and only a step of the user's changes it, back to the shown value included.
TEST_F(FormRowsTest, ASpinBoxConfirmedAsItShowsKeepsTheFormsNumber)
{
    form.setText(QStringLiteral("percent"), QStringLiteral("5.25"));
    auto* box = qobject_cast<QDoubleSpinBox*>(show({.label = "Percent:",
                                                    .name = "percent",
                                                    .kind = FieldKind::SpinBox,
                                                    .changed = [this] { ++changes; },
                                                    .range = NumberRange{0.0, 100.0},
                                                    .decimals = 1}));
    ASSERT_NE(box, nullptr);
    const double shown = box->value();
    ASSERT_NE(shown, 5.25);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    box->clearFocus();
    EXPECT_EQ(form.text(QStringLiteral("percent")), "5.25");
    EXPECT_EQ(changes, 0);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_GT(box->value(), shown);
    EXPECT_EQ(form.text(QStringLiteral("percent")), QString::number(box->value(), 'g', 10));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->value(), shown);
    EXPECT_EQ(form.text(QStringLiteral("percent")), QString::number(shown, 'g', 10));
    EXPECT_EQ(changes, 2);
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

// A control may span grid columns, the control beside it following; a field may be held at its width.
TEST_F(FormRowsTest, AControlSpansItsColumnsAndAFieldKeepsAFixedWidth)
{
    rows.add(grid, 0, 0,
             {{.label = "Size:", .name = "size", .kind = FieldKind::Number, .width = 90, .fixedWidth = true,
               .beside = [](QWidget* parent) { return new QLabel("mm", parent); }},
              {.label = "Name:", .name = "name", .span = 2,
               .beside = [](QWidget* parent) { return new QPushButton("Choose…", parent); }}});
    auto* size = qobject_cast<QLineEdit*>(grid->itemAtPosition(0, 1)->widget());
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->minimumWidth(), 90);
    EXPECT_EQ(size->maximumWidth(), 90);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(0, 2)->widget())->text(), "mm");

    QWidget* name = grid->itemAtPosition(1, 1)->widget();
    EXPECT_EQ(grid->itemAtPosition(1, 2)->widget(), name) << "the name's field spans two columns";
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(name), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(columnSpan, 2);
    EXPECT_NE(qobject_cast<QPushButton*>(grid->itemAtPosition(1, 3)->widget()), nullptr);
}

// Rows side by side on one grid line, each taking its label's, control's and beside's columns.
TEST_F(FormRowsTest, RowsLaidAcrossALineTakeTheirColumnsInTurn)
{
    const int next = rows.across(grid, 1, 0,
                                 {{.label = "x:", .name = "x", .kind = FieldKind::Number},
                                  {.label = "Colour:", .name = "colour", .kind = FieldKind::Colour,
                                   .beside = [](QWidget* parent) { return new QLabel("RGB", parent); }},
                                  {.label = "Shown", .name = "shown", .kind = FieldKind::Check}});
    EXPECT_EQ(next, 7);
    const auto textAt = [this](int column) {
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(1, column)->widget());
        return label ? label->text() : QString();
    };
    EXPECT_EQ(textAt(0), "x:");
    EXPECT_NE(qobject_cast<QLineEdit*>(grid->itemAtPosition(1, 1)->widget()), nullptr);
    EXPECT_EQ(textAt(2), "Colour:");
    EXPECT_NE(qobject_cast<QPushButton*>(grid->itemAtPosition(1, 3)->widget()), nullptr);
    EXPECT_EQ(textAt(4), "RGB");
    // A check box is titled by its own label: the label's column stays empty, as in a column of rows.
    EXPECT_EQ(grid->itemAtPosition(1, 5), nullptr);
    EXPECT_EQ(grid->itemAtPosition(1, 6)->widget()->metaObject()->className(), QByteArray("QCheckBox"));
}

TEST_F(FormRowsTest, RowsFillAFormLayoutWithTheirLabelsSpanningRowsAndAControlBesideInItsField)
{
    // The fixture's pane already has its grid: the form layout goes on a widget of its own in it.
    auto* formPane = new QWidget(&pane);
    grid->addWidget(formPane, 0, 0);
    auto* layout = new QFormLayout(formPane);
    QPushButton* made = nullptr;
    int pressed = 0;
    rows.add(layout,
             {{.label = "Count:", .name = "count", .kind = FieldKind::Integer, .range = NumberRange{0, 10}},
              {.label = "Feedback", .name = "feedback", .kind = FieldKind::Check},
              {.label = "Local echo", .name = "echo", .kind = FieldKind::Check, .indented = true},
              {.label = "Bin width:",
               .name = "binWidth",
               .kind = FieldKind::Slider,
               .width = 160,
               .range = NumberRange{1, 500},
               .beside =
                   [this](QWidget* parent) {
                       auto* shown = new QLineEdit(parent);
                       shown->setReadOnly(true);
                       binder.lineEdit(shown, QStringLiteral("binWidthShown"));
                       return shown;
                   }},
              {.kind = FieldKind::Custom, .custom = [&made, &pressed](QWidget* parent) {
                   made = new QPushButton(QStringLiteral("Estimate"), parent);
                   QObject::connect(made, &QPushButton::clicked, [&pressed] { ++pressed; });
                   return made;
               }}});
    pane.show();
    ASSERT_EQ(layout->rowCount(), 5);
    const auto widgetAt = [layout](int row, QFormLayout::ItemRole role) {
        QLayoutItem* item = layout->itemAt(row, role);
        return item ? item->widget() : nullptr;
    };

    // A labelled row: the label names its field, whose typed number out of range is refused.
    auto* label = qobject_cast<QLabel*>(widgetAt(0, QFormLayout::LabelRole));
    auto* count = qobject_cast<QLineEdit*>(widgetAt(0, QFormLayout::FieldRole));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(label->text(), "Count:");
    EXPECT_EQ(label->buddy(), count);
    form.setText(QStringLiteral("count"), QStringLiteral("4"));
    type(count, QStringLiteral("11"));
    EXPECT_EQ(form.text(QStringLiteral("count")), "4");
    type(count, QStringLiteral("7"));
    EXPECT_EQ(form.text(QStringLiteral("count")), "7");
    // A text put in the field without typing ends its editing as typed text does.
    count->setText(QStringLiteral("12"));
    Q_EMIT count->editingFinished();
    EXPECT_EQ(form.text(QStringLiteral("count")), "7");
    EXPECT_EQ(count->text(), "7");
    count->setText(QStringLiteral("9"));
    Q_EMIT count->editingFinished();
    EXPECT_EQ(form.text(QStringLiteral("count")), "9");

    // A check box spans the form, or stands under the fields when indented.
    EXPECT_NE(qobject_cast<QCheckBox*>(widgetAt(1, QFormLayout::SpanningRole)), nullptr);
    auto* echo = qobject_cast<QCheckBox*>(widgetAt(2, QFormLayout::FieldRole));
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->text(), "Local echo");
    // On its box: the check box is as wide as the form's field column, its title at its left.
    QTest::mouseClick(echo, Qt::LeftButton, {}, QPoint(6, echo->height() / 2));
    EXPECT_TRUE(form.isChecked(QStringLiteral("echo")));

    // The slider and the field beside it share the row's field; each shows its own control.
    QWidget* field = widgetAt(3, QFormLayout::FieldRole);
    ASSERT_NE(field, nullptr);
    auto* slider = field->findChild<QSlider*>();
    auto* shown = field->findChild<QLineEdit*>();
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(field->layout()->indexOf(slider), field->layout()->indexOf(shown));
    EXPECT_EQ(slider->minimumWidth(), 160);
    EXPECT_EQ(qobject_cast<QLabel*>(widgetAt(3, QFormLayout::LabelRole))->buddy(), slider);
    form.setText(QStringLiteral("binWidth"), QStringLiteral("80"));
    form.setText(QStringLiteral("binWidthShown"), QStringLiteral("80"));
    EXPECT_EQ(slider->value(), 80);
    EXPECT_EQ(shown->text(), "80");

    // A custom row without a label spans the form and keeps its own action.
    EXPECT_EQ(widgetAt(4, QFormLayout::SpanningRole), made);
    QTest::mouseClick(made, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

// A field may only show its text, or refuse keys its validator refuses; a field kept at the left of a
// form keeps the control beside it right after it, the room after both.
TEST_F(FormRowsTest, AFieldOnlyShownAValidatedFieldAndAFieldKeptAtTheLeftWithItsButton)
{
    auto* formPane = new QWidget(&pane);
    grid->addWidget(formPane, 0, 0);
    auto* layout = new QFormLayout(formPane);
    rows.add(layout, {{.label = "Title:", .name = "title", .readOnly = true},
                      {.label = "ID:",
                       .name = "id",
                       .maximumWidth = 60,
                       .beside = [](QWidget* parent) { return new QPushButton(QStringLiteral("Next"), parent); },
                       .validator = [](QObject* parent) {
                           return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")),
                                                                  parent);
                       }}});
    pane.resize(400, 120);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    auto* title = qobject_cast<QLineEdit*>(layout->itemAt(0, QFormLayout::FieldRole)->widget());
    ASSERT_NE(title, nullptr);
    form.setText(QStringLiteral("title"), QStringLiteral("Contrast"));
    EXPECT_EQ(title->text(), "Contrast");
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_EQ(title->focusPolicy(), Qt::NoFocus);

    QWidget* row = layout->itemAt(1, QFormLayout::FieldRole)->widget();
    auto* id = row->findChild<QLineEdit*>();
    auto* next = row->findChild<QPushButton*>();
    ASSERT_NE(id, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(layout->itemAt(1, QFormLayout::LabelRole)->widget())->buddy(), id);
    type(id, QStringLiteral("12a34"));
    EXPECT_EQ(form.text(QStringLiteral("id")), "123");
    row->layout()->activate();
    EXPECT_EQ(id->width(), 60);
    EXPECT_GT(next->x(), id->x() + id->width());
    EXPECT_LT(next->x() + next->width(), row->width() - 20) << "the room is after the button";
}

TEST_F(FormRowsTest, ACustomControlIsShownByItsOwnFunctionAndItsStatesByTheBinder)
{
    auto* title = new QLabel(&pane);
    binder.custom(title, QStringLiteral("title"), [title](const FormControl& control) {
        title->setText(control.text.toUpper());
    });
    form.setText(QStringLiteral("title"), QStringLiteral("grating"));
    EXPECT_EQ(title->text(), "GRATING");
    EXPECT_EQ(title->objectName(), "title");
    form.setEnabled(QStringLiteral("title"), false);
    EXPECT_FALSE(title->isEnabled());
    form.setVisible(QStringLiteral("title"), false);
    EXPECT_TRUE(title->isHidden());
}

TEST_F(FormRowsTest, AnIndentedRowWithoutALabelStandsUnderTheFieldsAndAStepperKeepsTheGapSet)
{
    // The editors' rows keep their field 2 pixels from its stepper; the sheets' keep the style's gap.
    // The fixture's pane already has its grid: the form layout goes on a widget of its own in it.
    auto* formPane = new QWidget(&pane);
    grid->addWidget(formPane, 0, 0);
    auto* layout = new QFormLayout(formPane);
    FormRows editorRows(binder, &steppers);
    editorRows.setStepperSpacing(2);
    editorRows.add(layout, {{.label = "Count:", .name = "count", .kind = FieldKind::Number, .stepper = "countStepper"},
                            {.name = "shape", .kind = FieldKind::PopUp, .indented = true}});
    rows.add(layout, {{.label = "Total:", .name = "total", .kind = FieldKind::Number, .stepper = "countStepper"}});
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    const auto fieldAt = [layout](int row) {
        QLayoutItem* item = layout->itemAt(row, QFormLayout::FieldRole);
        return item ? item->widget() : nullptr;
    };

    QWidget* count = fieldAt(0);
    ASSERT_NE(count, nullptr);
    auto* field = count->findChild<QLineEdit*>();
    auto* stepper = count->findChild<ValueStepper*>();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(stepper, nullptr);
    count->layout()->activate();
    EXPECT_EQ(stepper->x() - (field->x() + field->width()), 2);
    const int styleGap = pane.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    EXPECT_EQ(fieldAt(2)->layout()->spacing(), styleGap);
    EXPECT_NE(styleGap, 2) << "the two gaps are told apart";

    // The pop-up stands in the field column, under the count, its label cell empty.
    auto* shape = qobject_cast<QComboBox*>(fieldAt(1));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->x(), count->x());
    QLayoutItem* emptyCell = layout->itemAt(1, QFormLayout::LabelRole);
    ASSERT_NE(emptyCell, nullptr);
    auto* empty = qobject_cast<QLabel*>(emptyCell->widget());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->text().isEmpty());
}

// Rows lined up in columns: labels at the right of theirs, a field's stepper and dial each in a column
// of its own at its left, a caption worded by the form, pop-ups drawn as the editors' panels draw them.
TEST_F(FormRowsTest, RowsAlignedInColumnsGiveEachPartnerItsColumn)
{
    FieldPartners partners{form, steppers};
    FormRows columns{binder, &steppers, &partners};
    columns.alignInColumns();
    columns.useGradientPopUps();
    form.setText(QStringLiteral("sizeCaption"), QStringLiteral("Radius:"));
    const int next = columns.add(grid, 0, 0,
                                 {{.label = "Shape:", .name = "shape", .kind = FieldKind::PopUp, .span = 2},
                                  {.name = "size", .kind = FieldKind::Number, .width = 60, .stepper = "sizeStepper",
                                   .steps = StepperRange{0, 10, 0.5, 2}, .dial = "sizeDial",
                                   .caption = "sizeCaption"}});
    EXPECT_EQ(next, 2);
    const auto alignmentAt = [this](int row, int column) { return grid->itemAtPosition(row, column)->alignment(); };
    EXPECT_NE(qobject_cast<MWGradientPopUpButton*>(grid->itemAtPosition(0, 1)->widget()), nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 2)->widget(), grid->itemAtPosition(0, 1)->widget());
    auto* caption = qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Radius:");
    EXPECT_EQ(alignmentAt(1, 0), Qt::AlignRight | Qt::AlignVCenter);
    auto* field = qobject_cast<QLineEdit*>(grid->itemAtPosition(1, 1)->widget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(caption->buddy(), field);
    EXPECT_EQ(field->minimumWidth(), 60);
    auto* stepper = qobject_cast<ValueStepper*>(grid->itemAtPosition(1, 2)->widget());
    auto* dial = qobject_cast<QDial*>(grid->itemAtPosition(1, 3)->widget());
    ASSERT_NE(stepper, nullptr);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(alignmentAt(1, 2), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(alignmentAt(1, 3), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(stepper->decimals(), 2);
    EXPECT_EQ(stepper->maximum(), 10.0);
    EXPECT_EQ(binder.widget(QStringLiteral("sizeDial")), dial);
    EXPECT_TRUE(dial->wrapping());
    EXPECT_FALSE(dial->hasTracking());
    form.setText(QStringLiteral("sizeCaption"), QStringLiteral("Side:"));
    EXPECT_EQ(caption->text(), "Side:");
    EXPECT_EQ(partners.dials(), QStringList{"sizeDial"});
}

// A field's partners follow its leading number when the user ends its editing, and it follows the
// partner the user moves; the row's own action runs after, on the followed values.
TEST_F(FormRowsTest, AFieldAndItsPartnersFollowEachOtherBeforeTheRowsAction)
{
    FieldPartners partners{form, steppers};
    FormRows columns{binder, &steppers, &partners};
    columns.alignInColumns();
    QString seen;
    columns.add(grid, 0, 0,
                {{.label = "Angle:", .name = "angle", .kind = FieldKind::Number, .stepper = "angleStepper",
                  .changed = [&] { seen = steppers.textOf(steppers.value(QStringLiteral("angleStepper"))); },
                  .stepped = [&] { seen = form.text(QStringLiteral("angle")); },
                  .steps = StepperRange{-1000, 1000, 0.5, 3}, .dial = "angleDial",
                  .turned = [&] { seen = form.text(QStringLiteral("angle")); }},
                 {.label = "Count:", .name = "count", .kind = FieldKind::Number, .stepper = "countStepper",
                  .steps = StepperRange{0, 100, 1, 0}, .wholeSteps = true}});
    pane.show();
    auto* angle = qobject_cast<QLineEdit*>(grid->itemAtPosition(0, 1)->widget());
    auto* angleStepper = qobject_cast<ValueStepper*>(grid->itemAtPosition(0, 2)->widget());
    auto* dial = qobject_cast<QDial*>(grid->itemAtPosition(0, 3)->widget());
    auto* count = qobject_cast<QLineEdit*>(grid->itemAtPosition(1, 1)->widget());
    auto* countStepper = qobject_cast<ValueStepper*>(grid->itemAtPosition(1, 2)->widget());
    ASSERT_TRUE(angle && angleStepper && dial && count && countStepper);
    // A wrapping dial draws its least value at the bottom and turns clockwise: over -180..180 its
    // knob points along the bearing it holds, so an angle of 0 (to the right) shows at 3 o'clock.
    EXPECT_EQ(dial->minimum(), -180);
    EXPECT_EQ(dial->maximum(), 180);

    // Typed: what the field shows after, the stepper's value, the dial's position (none: disabled).
    const struct {
        const char* typed;
        const char* shown;
        double stepper;
        std::optional<int> dial;
    } typings[] = {
        {"30", "30", 30.0, 60},
        {"2.5 deg", "2.5 deg", 2.5, std::nullopt},
        {"[SF]", "[SF]", 0.0, std::nullopt},
        {"200", "-160", 200.0, -110},
        {"-120", "-120", -120.0, -150},
    };
    for (const auto& typing : typings) {
        SCOPED_TRACE(typing.typed);
        type(angle, QString::fromLatin1(typing.typed));
        EXPECT_EQ(angle->text(), typing.shown);
        EXPECT_EQ(angleStepper->value(), typing.stepper);
        EXPECT_EQ(seen, SheetSteppers::textOf(typing.stepper)) << "the action runs after the stepper follows";
        EXPECT_EQ(dial->isEnabled(), typing.dial.has_value());
        if (typing.dial) {
            EXPECT_EQ(dial->value(), *typing.dial);
        }
    }

    type(angle, QStringLiteral("10"));
    angleStepper->stepBy(1);
    EXPECT_EQ(angle->text(), "10.5");
    EXPECT_EQ(seen, "10.5");
    EXPECT_EQ(dial->value(), 80);
    dial->setValue(45);
    EXPECT_EQ(angle->text(), "45");
    EXPECT_EQ(seen, "45");
    EXPECT_EQ(angleStepper->value(), 45.0);

    // A count's stepper takes the whole part of a typed number and gives whole numbers.
    type(count, QStringLiteral("5.7"));
    EXPECT_EQ(count->text(), "5.7");
    EXPECT_EQ(countStepper->value(), 5.0);
    countStepper->stepBy(1);
    EXPECT_EQ(count->text(), "6");

    // A value the pane puts in the form is followed when the pane asks.
    form.setText(QStringLiteral("count"), QStringLiteral("12"));
    form.setText(QStringLiteral("angle"), QStringLiteral("-90"));
    partners.followFields();
    EXPECT_EQ(countStepper->value(), 12.0);
    EXPECT_EQ(dial->value(), 180);
    // A range narrowed under the stepper's value brings the value within it.
    steppers.setRange(QStringLiteral("countStepper"), 0, 4);
    EXPECT_EQ(countStepper->value(), 4.0);
    EXPECT_EQ(countStepper->maximum(), 4.0);
}

// A dial is bound as a slider is: it shows the form's number and hands its turns back.
TEST_F(FormRowsTest, ADialIsBoundAsASliderIs)
{
    auto* dial = new QDial(&pane);
    dial->setRange(0, 359);
    binder.slider(dial, QStringLiteral("angle"), [this] { ++changes; });
    form.setText(QStringLiteral("angle"), QStringLiteral("45"));
    EXPECT_EQ(dial->value(), 45);
    EXPECT_EQ(changes, 0) << "the form's own change is not the user's";
    dial->setValue(90);
    EXPECT_EQ(form.text(QStringLiteral("angle")), "90");
    EXPECT_EQ(changes, 1);
}

// Rows that their builder cannot serve (a stepper without the form's steppers, a dial without
// partners, a form layout set on no widget) are slips of the program: each is reported, naming the
// control, and the pane still opens, the stepper and the dial inert.
TEST_F(FormRowsTest, ARowItsBuilderCannotServeIsReportedAndThePaneStillOpens)
{
    FormRows alone(binder);
    test::CollectedProgramFaults faults;
    QWidget* field = alone.make(&pane, {.name = "count", .stepper = "countStepper", .dial = "countDial"});
    ASSERT_NE(field, nullptr);
    auto* stepper = field->findChild<ValueStepper*>();
    ASSERT_NE(stepper, nullptr);
    EXPECT_NE(field->findChild<QDial*>(), nullptr);
    EXPECT_EQ(faults.take(),
              (QStringList{"Error in FormRows: the stepper countStepper of count has no steppers to step it",
                           "Error in FormRows: the dial countDial of count has no partners to follow"}));
    form.setText(QStringLiteral("count"), QStringLiteral("3"));
    stepper->stepUp();
    EXPECT_EQ(form.text(QStringLiteral("count")), "3") << "the inert stepper changes nothing";

    QFormLayout unset;
    alone.add(&unset, {{.label = "Count:", .name = "count"}});
    EXPECT_EQ(unset.rowCount(), 0);
    EXPECT_EQ(faults.take(), QStringList{"Error in FormRows: a form layout set on no widget cannot hold rows"});
}

// A row's action and its range check run only while the binder (and the form it goes with) lives:
// a field still ends its editing when its pane, hidden as it goes, takes its focus after both are gone.
TEST(FormRowsLifetimeTest, ARowsActionsRunOnlyWhileItsBinderLives)
{
    QWidget pane;
    auto* grid = new QGridLayout(&pane);
    int changes = 0;
    const auto countChange = [&changes] { ++changes; };
    auto form = std::make_unique<SheetForm>();
    auto binder = std::make_unique<SheetBinder>(*form, nullptr);
    FormRows(*binder).add(grid, 0, 0,
                          {{.label = "Name:", .name = "name", .changed = countChange},
                           {.label = "Count:", .name = "count", .kind = FieldKind::Integer, .changed = countChange,
                            .range = NumberRange{0, 10}},
                           {.label = "Shown", .name = "shown", .kind = FieldKind::Check, .changed = countChange}});
    const QList<QLineEdit*> fields = pane.findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    auto* box = pane.findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    const auto userActs = [&] {
        for (QLineEdit* field : fields) {
            field->setText(QStringLiteral("12"));
            Q_EMIT field->editingFinished();
        }
        box->click();
    };
    userActs();
    EXPECT_EQ(changes, 3);
    binder.reset();
    form.reset();
    userActs();
    EXPECT_EQ(changes, 3);
}

// An item marked unavailable is greyed and cannot be chosen until its mark goes; an item its pop-up
// greyed itself is left so.
TEST_F(FormRowsTest, AnUnavailableItemIsGreyedWhileItsMarkLasts)
{
    form.addItem(QStringLiteral("shape"), QStringLiteral("Ring"));
    auto* popUp = qobject_cast<QComboBox*>(show({.label = "Shape:", .name = "shape", .kind = FieldKind::PopUp}));
    ASSERT_NE(popUp, nullptr);
    auto* items = qobject_cast<QStandardItemModel*>(popUp->model());
    ASSERT_NE(items, nullptr);
    items->item(2)->setEnabled(false);
    form.setMark(QStringLiteral("shape"), 1, ItemMark::Unavailable);
    EXPECT_EQ(form.markOf(QStringLiteral("shape"), 1), ItemMark::Unavailable);
    EXPECT_TRUE(items->item(0)->isEnabled());
    EXPECT_FALSE(items->item(1)->isEnabled());
    EXPECT_FALSE(items->item(2)->isEnabled());
    form.setMark(QStringLiteral("shape"), 1, ItemMark::Plain);
    EXPECT_TRUE(items->item(1)->isEnabled());
    EXPECT_FALSE(items->item(2)->isEnabled()) << "the pop-up's own greying stays";
}

// An item marked bold red is drawn bold in red, one marked dark green in dark green; a plain mark
// takes colour and weight away again, while a font the pop-up gave an item itself stays.
TEST_F(FormRowsTest, MarkedItemsAreDrawnInTheirColourAndWeight)
{
    form.addItem(QStringLiteral("shape"), QStringLiteral("Ring"));
    auto* popUp = qobject_cast<QComboBox*>(show({.label = "Shape:", .name = "shape", .kind = FieldKind::PopUp}));
    ASSERT_NE(popUp, nullptr);
    QFont own = popUp->font();
    own.setItalic(true);
    popUp->setItemData(2, own, Qt::FontRole);
    form.setMark(QStringLiteral("shape"), 0, ItemMark::BoldRed);
    form.setMark(QStringLiteral("shape"), 1, ItemMark::DarkGreen);
    EXPECT_EQ(popUp->itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(popUp->itemData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(popUp->itemData(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    EXPECT_FALSE(popUp->itemData(1, Qt::FontRole).isValid());
    form.setMark(QStringLiteral("shape"), 0, ItemMark::Plain);
    EXPECT_FALSE(popUp->itemData(0, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(popUp->itemData(0, Qt::FontRole).isValid());
    EXPECT_TRUE(popUp->itemData(2, Qt::FontRole).value<QFont>().italic()) << "the pop-up's own font stays";
}

// A check box shows a mixed state part-checked, and the user's clicks then go on and off only; a
// radio column shows no button checked while nothing is selected. A state set on the widgets
// otherwise than by a click is the form's too.
TEST_F(FormRowsTest, ACheckBoxShowsAMixedStateAndARadioColumnNoChoice)
{
    auto* box = qobject_cast<QCheckBox*>(show({.label = "Shown", .name = "shown", .kind = FieldKind::Check}));
    ASSERT_NE(box, nullptr);
    form.setPartlyChecked(QStringLiteral("shown"));
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(form.isChecked(QStringLiteral("shown")));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_TRUE(form.isChecked(QStringLiteral("shown")));
    EXPECT_FALSE(form.isPartlyChecked(QStringLiteral("shown")));
    for (const Qt::CheckState next : {Qt::Unchecked, Qt::Checked}) {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->checkState(), next) << "no mixed state once the user chose";
    }
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(form.isPartlyChecked(QStringLiteral("shown")));
    form.setChecked(QStringLiteral("shown"), false);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);

    QWidget* column = binder.radioMatrix(&pane, QStringLiteral("shape"));
    const QList<QRadioButton*> buttons = column->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons[0]->isChecked());
    form.selectItemAtIndex(QStringLiteral("shape"), -1);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    buttons[1]->click();
    EXPECT_EQ(form.indexOfSelectedItem(QStringLiteral("shape")), 1);
    buttons[1]->group()->setExclusive(false);
    buttons[1]->setChecked(false);
    EXPECT_EQ(form.indexOfSelectedItem(QStringLiteral("shape")), -1);
}

// A pop-up listing a model's names shows the one whose key the form holds (the identifiers of a
// database's list), none for no key or an unknown one; a choice puts its key in the form. The model
// read again in another order keeps the form's choice shown, and a pop-up without a placeholder does
// not take the first new row for a choice.
// A pop-up of a model is a custom row: its maker binds it to the model's keys.
TEST_F(FormRowsTest, APopUpOfAModelShowsTheItemOfTheFormsKeyAndKeepsItWhenTheModelIsReadAgain)
{
    QStandardItemModel people;
    const auto list = [&people](std::initializer_list<std::pair<const char*, int>> entries) {
        people.clear();
        for (const auto& [name, id] : entries) {
            auto* item = new QStandardItem(QLatin1String(name));
            item->setData(id, Qt::UserRole);
            people.appendRow(item);
        }
    };
    list({{"Ann", 12}, {"Bob", 7}});
    const QString subject = QStringLiteral("subject");
    form.setText(subject, QStringLiteral("7"));
    const auto modelPopUp = [this, &people](const QString& name, const char* placeholder,
                                            SheetBinder::Action chosen) {
        return [this, &people, name, placeholder, chosen](QWidget* parent) {
            auto* box = new QComboBox(parent);
            if (placeholder)
                box->setPlaceholderText(QLatin1String(placeholder));
            box->setModel(&people);
            binder.modelPopUp(box, name, Qt::UserRole, chosen);
            return box;
        };
    };
    auto* box = qobject_cast<QComboBox*>(show(
        {.kind = FieldKind::Custom, .custom = modelPopUp(subject, "Choose a subject", [this] { ++changes; })}));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->placeholderText(), "Choose a subject");
    EXPECT_EQ(box->currentText(), "Bob");
    for (const char* unknown : {"", "99"}) {
        form.setText(subject, QLatin1String(unknown));
        EXPECT_EQ(box->currentIndex(), -1) << unknown;
    }

    box->setCurrentIndex(0);
    Q_EMIT box->activated(0);
    EXPECT_EQ(form.text(subject), "12");
    EXPECT_EQ(changes, 1);

    // A second pop-up of the same list, chosen by nobody yet, without a placeholder.
    const QString group = QStringLiteral("group");
    auto* other = qobject_cast<QComboBox*>(
        rows.make(&pane, {.kind = FieldKind::Custom, .custom = modelPopUp(group, nullptr, {})}));
    ASSERT_NE(other, nullptr);
    list({{"Cleo", 3}, {"Bob", 7}, {"Ann", 12}});
    EXPECT_EQ(box->currentText(), "Ann");
    EXPECT_EQ(other->currentIndex(), -1);
    EXPECT_EQ(changes, 1) << "a model read again is no choice of the user's";
}

// A field a custom row's maker keeps to a most number of characters cuts what is typed and what the
// form holds beyond them; one drawn without its frame still shows the form's text.
TEST_F(FormRowsTest, AFieldKeepsToItsMostCharactersAndMayGoWithoutItsFrame)
{
    form.setText(QStringLiteral("id"), QStringLiteral("0123456789"));
    const auto field = [this](const char* name, void (*setUp)(QLineEdit*)) {
        return [this, name, setUp](QWidget* parent) {
            auto* edit = new QLineEdit(parent);
            setUp(edit);
            binder.lineEdit(edit, QLatin1String(name));
            return edit;
        };
    };
    rows.add(grid, 0, 0,
             {{.label = "ID:", .kind = FieldKind::Custom, .custom = field("id", [](QLineEdit* edit) {
                   edit->setMaxLength(5);
               })},
              {.label = "Width:", .kind = FieldKind::Custom, .custom = field("width", [](QLineEdit* edit) {
                   edit->setReadOnly(true);
                   edit->setFrame(false);
               })}});
    pane.show();
    auto* id = qobject_cast<QLineEdit*>(grid->itemAtPosition(0, 1)->widget());
    auto* width = qobject_cast<QLineEdit*>(grid->itemAtPosition(1, 1)->widget());
    ASSERT_NE(id, nullptr);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(id->text(), "01234");
    type(id, QStringLiteral("abcdefgh"));
    EXPECT_EQ(form.text(QStringLiteral("id")), "abcde");
    EXPECT_TRUE(id->hasFrame());
    EXPECT_FALSE(width->hasFrame());
    EXPECT_TRUE(width->isReadOnly());
}

// An entry typed into a combo box and ended with Return stays out of its items (the experiment
// sheet's next-trial input, whose typed keys join them, is a custom row); the form holds the text typed.
TEST_F(FormRowsTest, AComboBoxsTypedEntryStaysOutOfItsItems)
{
    const QString name = QStringLiteral("variable");
    for (const char* item : {"space", "esc"})
        form.addItem(name, QLatin1String(item));
    auto* box = qobject_cast<QComboBox*>(show({.label = "Key:", .name = name, .kind = FieldKind::ComboBox}));
    ASSERT_NE(box, nullptr);
    type(box->lineEdit(), QStringLiteral("return"));
    EXPECT_EQ(form.text(name), "return");
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_FALSE(offered.contains(QStringLiteral("return"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(form.items(name).contains(QStringLiteral("return")));
}

// Once a pane's widgets are built its form refuses a name no widget was bound to: one the pane's
// code filled before the build, and one asked for after it (a misspelt name). Each fails the test
// that reaches it, naming the form and the name; the form goes on with nothing stored under the
// refused name, and a widget asked of the binder by such a name is a hidden stand-in.
TEST_F(FormRowsTest, ABuiltFormRefusesANameNoWidgetShows)
{
    show({.label = "Shape:", .name = "shape", .kind = FieldKind::PopUp});
    rows.add(grid, 1, 0, {{.label = "Count:", .name = "count", .stepper = "countStepper"}});
    form.refuseUndeclaredNames();
    form.setText(QStringLiteral("count"), QStringLiteral("4"));
    EXPECT_EQ(binder.bound<QLineEdit>(QStringLiteral("count"))->text(), "4");
    QLineEdit* standIn = nullptr;
    const QStringList failures = test::failuresOf([&] {
        form.setText(QStringLiteral("cuont"), QStringLiteral("5"));
        EXPECT_EQ(form.text(QStringLiteral("cuont")), "") << "nothing is kept under the refused name";
        standIn = binder.bound<QLineEdit>(QStringLiteral("cuont"));
    });
    ASSERT_EQ(failures.size(), 3) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Error in the FormRowsTest form: no control is named \"cuont\"")))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[2].contains(QStringLiteral(
        "Error in FormRowsTest: no widget of the kind asked for is bound to the control \"cuont\"")))
        << failures[2].toStdString();
    ASSERT_NE(standIn, nullptr);
    EXPECT_FALSE(standIn->isVisible());
    standIn->setText(QStringLiteral("typed into nothing"));
    EXPECT_EQ(form.text(QStringLiteral("count")), "4");
    // A widget bound after the form closed (a dialog built later) names its control itself.
    rows.add(grid, 2, 0, {{.label = "Later:", .name = "later"}});
    form.setText(QStringLiteral("later"), QStringLiteral("kept"));
    EXPECT_EQ(binder.bound<QLineEdit>(QStringLiteral("later"))->text(), "kept");

    SheetForm filled;
    SheetBinder filledBinder{filled, nullptr};
    filled.setText(QStringLiteral("title"), QStringLiteral("shown nowhere"));
    const QStringList dropped = test::failuresOf([&] {
        filled.refuseUndeclaredNames();
        EXPECT_EQ(filled.text(QStringLiteral("title")), "");
    });
    ASSERT_EQ(dropped.size(), 2) << dropped.join(u'\n').toStdString();
    EXPECT_TRUE(dropped[0].contains(
        QStringLiteral("Error in the FormRowsTest form: the control \"title\" was used but no widget shows it")));
}

// The user's program meets the same name on a path no test reached: it logs the error once, naming
// the form and the name, and the sheet goes on.
TEST_F(FormRowsTest, TheProgramLogsARefusedNameOnceAndGoesOn)
{
    rows.add(grid, 0, 0,
             {{.label = "Count:", .name = "count"}, {.label = "Shape:", .name = "shape", .kind = FieldKind::PopUp}});
    form.setObjectName(QStringLiteral("countSheet"));
    form.refuseUndeclaredNames();
    test::FaultsAsInTheProgram asInTheProgram;
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        form.setText(QStringLiteral("cnout"), QStringLiteral("6"));
    form.setText(QStringLiteral("count"), QStringLiteral("6"));
    EXPECT_EQ(log.lines(), QStringList{"Error in the countSheet form: no control is named \"cnout\""});
    EXPECT_EQ(binder.bound<QLineEdit>(QStringLiteral("count"))->text(), "6");
}
