/*
 * Keeps a form's controls and the widgets that show them in step, both ways. A binding goes
 * through bind, which stores an update that copies the form's state into the widget; show runs one
 * control's updates when the form reports a change, and refresh does so for all bound names. The
 * other way, a widget's signals write into the form first and then tell the observer or run the
 * action. Where Qt also signals changes made by code, the updating flag, a blocked signal or a
 * comparison keeps them from passing as the user's. Binding comes before connecting, so the first
 * update meets no handler.
 */
#include "widgets/forms/SheetBinder.h"

#include "model/files/ProgramFaults.h"
#include "model/values/ValueStrings.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"
#include "widgets/views/EventFilterLifetime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <type_traits>

namespace tp {

namespace {

// An invalid colour means that the item has none of its own; showMarks then clears the item's
// colour and the style's applies.
QColor markColour(ItemMark mark)
{
    switch (mark) {
    case ItemMark::Red:
    case ItemMark::BoldRed: return QColor(Qt::red);
    case ItemMark::Blue: return QColor(Qt::blue);
    case ItemMark::DarkGreen: return QColor(Qt::darkGreen);
    case ItemMark::Plain:
    case ItemMark::Unavailable: break;
    }
    return QColor();
}

// The items the binder greyed as unavailable; any other greyed item is its pop-up's own doing.
constexpr int kUnavailableRole = Qt::UserRole + 0x7A0;
// The items the binder drew in bold; any other font is its pop-up's own.
constexpr int kBoldRole = Qt::UserRole + 0x7A1;

// Each item's colour and weight, and whether it can be chosen, from its mark (a separator keeps its own state).
void showMarks(QComboBox* box, const FormControl& control)
{
    // Null when the pop-up has another kind of model: colours and fonts are still set, but no item
    // is enabled or disabled.
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    for (int i = 0; i < box->count() && i < control.marks.size(); ++i) {
        const ItemMark mark = control.marks[i];
        const QColor colour = markColour(mark);
        box->setItemData(i, colour.isValid() ? QVariant(colour) : QVariant(), Qt::ForegroundRole);
        const bool bold = mark == ItemMark::BoldRed;
        // An item going from BoldRed to Plain still has the role, so its font and the role are
        // cleared once; after that its font is left alone.
        if (bold || box->itemData(i, kBoldRole).toBool()) {
            QFont font = box->font();
            font.setBold(true);
            box->setItemData(i, bold ? QVariant(font) : QVariant(), Qt::FontRole);
            box->setItemData(i, bold ? QVariant(true) : QVariant(), kBoldRole);
        }
        QStandardItem* item = model && !control.items[i].isEmpty() ? model->item(i) : nullptr;
        if (!item)
            continue;
        const bool unavailable = mark == ItemMark::Unavailable;
        if (unavailable || item->data(kUnavailableRole).toBool()) {
            item->setEnabled(!unavailable);
            item->setData(unavailable ? QVariant(true) : QVariant(), kUnavailableRole);
        }
    }
}

// The row of the pop-up's item whose key is that text; -1 for none, and for no key.
int rowOfKey(const QComboBox* box, const QString& key, int keyRole)
{
    // Rows without a key read as empty text too, so without this test an empty key would pick the
    // first of them.
    if (key.isEmpty())
        return -1;
    for (int row = 0; row < box->count(); ++row)
        if (box->itemData(row, keyRole).toString() == key)
            return row;
    return -1;
}

// The widget needs its parent by now: setVisible(true) on one without a parent opens it as a
// window.
void showStates(QWidget* widget, const FormControl& control)
{
    widget->setEnabled(control.enabled);
    widget->setVisible(control.visible);
}

// Refuses the clicks on a tab that the guard refuses.
class TabClickGuard : public QObject {
public:
    TabClickGuard(QTabWidget* tabs, SheetBinder::TabGuard guard) : QObject(tabs), tabs(tabs), guard(std::move(guard)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
        const int index = tabs->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A press beside the tabs (index -1) or on the current tab goes through without the guard
        // being asked.
        if (index < 0 || index == tabs->currentIndex())
            return false;
        // Answering true swallows the press, so the tab bar does not get it and the current tab
        // stays.
        return !guard(tabs->widget(index)->objectName());
    }

private:
    QTabWidget* tabs;
    SheetBinder::TabGuard guard;
};

}  // namespace

SheetBinder::SheetBinder(SheetForm& form, FormObserver* observers, QObject* parent)
    : QObject(parent), form(form), observers(observers)
{
    connect(&form, &SheetForm::controlChanged, &lambdaScope, [this](const QString& name) { show(name); });
}

// The control is declared before the update reads it. Binding adds to the widgets a name already
// has, so one control can drive several, such as a field and a caption hidden with it. This first
// update runs with updating false, so a caller must connect the widget's signals only afterwards.
void SheetBinder::bind(QWidget* widget, const QString& name, std::function<void()> update)
{
    widget->setObjectName(name);
    form.declare(name);
    updaters.insert(name, {widget, update});
    update();
}

// A change reported while another is being shown is dropped, whichever control it names; this
// keeps an update and the signals it raises from calling each other without end. The updates hold
// bare widget pointers, so those of a destroyed widget have to be skipped.
void SheetBinder::show(const QString& name)
{
    if (updating)
        return;
    updating = true;
    for (const Updater& updater : updaters.values(name))
        if (updater.widget)
            updater.update();
    updating = false;
}

SheetBinder::~SheetBinder() = default;

// The folder and the last suffix are dropped from the asker: "forms/PaneA.cpp" is reported as
// "PaneA".
void SheetBinder::refuseUnbound(const QString& name, const char* asker) const
{
    reportProgramFault(QFileInfo(QString::fromUtf8(asker)).completeBaseName(),
                       QStringLiteral("no widget of the kind asked for is bound to the control \"%1\"").arg(name));
}

// Made at the first ask and kept for later ones. The binder owns it, so widgets put in it go with
// the binder.
QWidget* SheetBinder::standInHolder() const
{
    if (!standIns)
        standIns = std::make_unique<QWidget>();
    return standIns.get();
}

// With several widgets bound to the name, this finds the one bound last. The answer is null for an
// unbound name and for a widget since destroyed.
QWidget* SheetBinder::widget(const QString& name) const
{
    const auto found = updaters.constFind(name);
    return found == updaters.constEnd() ? nullptr : found->widget.data();
}

void SheetBinder::refresh()
{
    for (const QString& name : updaters.uniqueKeys())
        show(name);
}

void SheetBinder::lineEdit(QLineEdit* edit, const QString& name)
{
    bind(edit, name, [this, edit, name] {
        const FormControl& control = form.control(name);
        // Setting a text moves the cursor to the end and drops the selection, so an equal text is
        // left alone.
        if (edit->text() != control.text)
            edit->setText(control.text);
        edit->setPlaceholderText(control.placeholder);
        showStates(edit, control);
    });
    // Qt sends textEdited for the user's edits but not for setText, so updating needs no test
    // here.
    connect(edit, &QLineEdit::textEdited, &lambdaScope, [this, name](const QString& text) {
        form.control(name).text = text;
        if (observers)
            observers->textFieldDidChange(form, name);
    });
    connect(edit, &QLineEdit::editingFinished, &lambdaScope, [this, edit, name] {
        // A text put in the field without typing (a completion, a paste by a script) ends its
        // editing as typed text does.
        form.control(name).text = edit->text();
        if (observers)
            observers->textFieldDidEndEditing(form, name);
    });
}

void SheetBinder::plainTextEdit(QPlainTextEdit* edit, const QString& name, Action changed)
{
    bind(edit, name, [this, edit, name] {
        const FormControl& control = form.control(name);
        if (edit->toPlainText() != control.text)
            edit->setPlainText(control.text);
        showStates(edit, control);
    });
    connect(edit, &QPlainTextEdit::textChanged, &lambdaScope, [this, edit, name, changed] {
        // Unlike a line edit's textEdited, this signal also comes when the update above sets the
        // text, which is the form's own and no change to store or act on.
        if (updating)
            return;
        form.control(name).text = edit->toPlainText();
        if (changed)
            changed();
    });
}

void SheetBinder::comboBox(QComboBox* box, const QString& name, Action chosen)
{
    bind(box, name, [this, box, name] {
        const FormControl& control = form.control(name);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // A separator's text is empty, so it matches the form's empty item and causes no rebuild.
        // It takes a row as well: "A", "", "B" stand in rows 0, 1 and 2, so the form's index 2 is
        // B in the box too.
        if (shown != control.items) {
            box->clear();
            for (qsizetype i = 0; i < control.items.size(); ++i) {
                if (control.items[i].isEmpty() && !box->isEditable()) {
                    box->insertSeparator(box->count());
                    continue;
                }
                box->addItem(control.items[i]);
            }
        }
        showMarks(box, control);
        // Choosing an item also puts its text in an editable box, so the form's own text has to be
        // set after it. An index of -1 chooses nothing.
        box->setCurrentIndex(control.selected);
        if (box->isEditable() && box->currentText() != control.text)
            box->setEditText(control.text);
        showStates(box, control);
    });
    connect(box, &QComboBox::activated, &lambdaScope, [this, box, name, chosen](int index) {
        form.control(name).selected = index;
        if (box->isEditable())
            form.control(name).text = box->itemText(index);
        if (chosen)
            chosen();
        // The action may have changed the control, so the box is shown again from what the form
        // holds now.
        show(name);
    });
    // Only an editable box has a line edit. Typing changes the control's text and leaves its
    // selected index as it was.
    if (box->isEditable()) {
        connect(box->lineEdit(), &QLineEdit::textEdited, &lambdaScope, [this, name](const QString& text) {
            form.control(name).text = text;
            if (observers)
                observers->textFieldDidChange(form, name);
        });
        connect(box->lineEdit(), &QLineEdit::editingFinished, &lambdaScope, [this, name] {
            if (observers)
                observers->textFieldDidEndEditing(form, name);
        });
    }
}

// The form holds the choice as the item's key, not as a row, so it survives rows that move. The
// box must have its model before this call, because the connections at the end go to the model it
// has now.
void SheetBinder::modelPopUp(QComboBox* box, const QString& name, int keyRole, Action chosen)
{
    bind(box, name, [this, box, name, keyRole] {
        const FormControl& control = form.control(name);
        box->setCurrentIndex(rowOfKey(box, control.text, keyRole));
        showStates(box, control);
    });
    connect(box, &QComboBox::activated, &lambdaScope, [this, box, name, keyRole, chosen](int row) {
        // A row outside the list stores an empty key, which shows as no choice.
        form.control(name).text = row >= 0 && row < box->count() ? box->itemData(row, keyRole).toString() : QString();
        if (chosen)
            chosen();
        show(name);
    });
    // A model read again drops the pop-up's choice, and rows added to an empty one make the pop-up
    // choose the first: the form's choice is shown again.
    connect(box->model(), &QAbstractItemModel::modelReset, &lambdaScope, [this, name] { show(name); });
    connect(box->model(), &QAbstractItemModel::rowsInserted, &lambdaScope, [this, name] { show(name); });
}

void SheetBinder::checkBox(QCheckBox* box, const QString& name)
{
    bind(box, name, [this, box, name] {
        const FormControl& control = form.control(name);
        // Part-checked only while the form holds a mixed state: the user's clicks go on and off.
        if (!control.partlyChecked)
            box->setTristate(false);
        // A mixed state wins over checked. Setting it also turns on Qt's third state, which is why
        // other states turn that off first.
        box->setCheckState(control.partlyChecked ? Qt::PartiallyChecked
                           : control.checked     ? Qt::Checked
                                                 : Qt::Unchecked);
        showStates(box, control);
    });
    connect(box, &QCheckBox::stateChanged, &lambdaScope, [this, box, name](int state) {
        if (updating)
            return;
        // A click on a part-checked box moves it to checked. The form then holds no mixed state,
        // so the third state goes and the next click unchecks.
        FormControl& control = form.control(name);
        control.checked = state == Qt::Checked;
        control.partlyChecked = state == Qt::PartiallyChecked;
        if (!control.partlyChecked)
            box->setTristate(false);
    });
}

// "Cut & Paste" is set as "Cut && Paste", which Qt draws with a single "&". The doubling is done
// on a copy, so the form's text stays as it is.
void SheetBinder::titleButton(QPushButton* button, const QString& name, Action clicked)
{
    bind(button, name, [this, button, name] {
        const FormControl& control = form.control(name);
        // A title is shown as it is, "&" included (no mnemonic).
        button->setText(QString(control.text).replace(QLatin1Char('&'), QLatin1String("&&")));
        showStates(button, control);
    });
    if (clicked)
        connect(button, &QPushButton::clicked, &lambdaScope, [clicked] { clicked(); });
}

void SheetBinder::colourWell(QPushButton* well, const QString& name, Action changed)
{
    bind(well, name, [this, well, name] {
        const FormControl& control = form.control(name);
        const QColor colour = getRGBAfromString(control.text).toQColor();
        // The colour's name is "#rrggbb" without alpha, so the well looks opaque whatever the
        // alpha is.
        well->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(colour.name()));
        showStates(well, control);
    });
    connect(well, &QPushButton::clicked, &lambdaScope, [this, well, name, changed] {
        const QColor chosen = QColorDialog::getColor(getRGBAfromString(form.text(name)).toQColor(), well,
                                                     QString(), QColorDialog::ShowAlphaChannel);
        // A cancelled dialog gives an invalid colour; the form keeps its text and no action runs.
        if (!chosen.isValid())
            return;
        form.setText(name, setStringfromColor(chosen));
        if (changed)
            changed();
    });
}

void SheetBinder::label(QLabel* label, const QString& name)
{
    bind(label, name, [this, label, name] {
        const FormControl& control = form.control(name);
        label->setText(control.text);
        // A null tool tip leaves the label's own in place; an empty one that is not null removes
        // it.
        if (!control.toolTip.isNull())
            label->setToolTip(control.toolTip);
        showStates(label, control);
    });
}

template <class Control>
void SheetBinder::numberControl(Control* control, const QString& name, Action changed)
{
    using Number = decltype(control->value());
    // The value the control shows for the form, rounded to its steps or bounded by its range. A spin
    // box confirmed by Return reports its value whether or not it changed: one the user left as
    // shown keeps the form's own, which the rounding would replace.
    auto shown = std::make_shared<Number>(control->value());
    // With two decimals, a form text of 0.12345 shows as 0.12, and that is noted in shown. When
    // Return reports 0.12 again, the handler below finds nothing new and the form keeps 0.12345.
    bind(control, name, [this, control, name, shown] {
        const FormControl& state = form.control(name);
        // The handler below does not test updating, so this blocker is what keeps the form's value
        // from coming back as the user's. A text that is no number reads as 0, which the range may
        // then bound.
        const QSignalBlocker quiet(control);
        if constexpr (std::is_integral_v<Number>)
            control->setValue(state.text.toInt());
        else
            control->setValue(state.text.toDouble());
        *shown = control->value();
        showStates(control, state);
    });
    connect(control, &Control::valueChanged, &lambdaScope, [this, name, changed, shown](Number value) {
        if (value == *shown)
            return;
        *shown = value;
        // Ten significant digits drop the noise of binary fractions: 0.30000000000000004 is stored
        // as "0.3".
        if constexpr (std::is_integral_v<Number>)
            form.control(name).text = QString::number(value);
        else
            form.control(name).text = QString::number(value, 'g', 10);
        if (changed)
            changed();
    });
}

void SheetBinder::spinBox(QDoubleSpinBox* box, const QString& name, Action changed)
{
    numberControl(box, name, std::move(changed));
}

void SheetBinder::spinBox(QSpinBox* box, const QString& name, Action changed)
{
    numberControl(box, name, std::move(changed));
}

// Sliders and dials both come here. Their value is an int, so the form's text has to be a whole
// number: toInt reads "37.8" as 0.
void SheetBinder::slider(QAbstractSlider* slider, const QString& name, Action changed)
{
    numberControl(slider, name, std::move(changed));
}

// Binds one way only, from form to widget; what the user does in the widget is for the caller to
// connect.
void SheetBinder::custom(QWidget* widget, const QString& name, std::function<void(const FormControl&)> showControl)
{
    bind(widget, name, [this, widget, name, showControl] {
        const FormControl& control = form.control(name);
        showControl(control);
        showStates(widget, control);
    });
}

// Leaves the enabled state alone, so a widget can share the name of a control bound elsewhere and
// hide with it while something else enables it.
void SheetBinder::shownOnly(QWidget* widget, const QString& name)
{
    bind(widget, name, [this, widget, name] { widget->setVisible(form.control(name).visible); });
}

void SheetBinder::enabledOnly(QWidget* widget, const QString& name)
{
    bind(widget, name, [this, widget, name] { widget->setEnabled(form.control(name).enabled); });
}

void SheetBinder::stepper(ValueStepper* stepper, SheetSteppers& steppers, const QString& name, Action clicked)
{
    // The steppers are held by reference and must outlive the binding. They hold the number; the
    // form tells only whether the stepper is enabled and visible.
    bind(stepper, name, [this, stepper, &steppers, name] {
        const StepperRange range = steppers.range(name);
        {
            // Fewer decimals can round the number still shown and so raise valueChanged, which
            // would write that old number into the steppers.
            const QSignalBlocker quiet(stepper);
            stepper->setDecimals(range.decimals);
        }
        stepper->setStepper(range.minimum, range.maximum, range.increment, steppers.value(name));
        showStates(stepper, form.control(name));
    });
    connect(stepper, &QDoubleSpinBox::valueChanged, &lambdaScope, [&steppers, name, clicked](double value) {
        steppers.setValue(name, value);
        if (clicked)
            clicked();
    });
}

QWidget* SheetBinder::radioMatrix(QWidget* parent, const QString& name, Action chosen)
{
    auto* matrix = new QWidget(parent);
    auto* layout = new QVBoxLayout(matrix);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(matrix);
    // The items are read once, so they must be in the form before this call; later ones get no
    // button. A button's id is its item's row, and with nothing selected no button is found for
    // -1.
    const QStringList items = form.items(name);
    for (int row = 0; row < items.size(); ++row) {
        auto* button = new QRadioButton(items.at(row), matrix);
        group->addButton(button, row);
        layout->addWidget(button);
    }
    bind(matrix, name, [this, matrix, group, name] {
        if (QAbstractButton* selected = group->button(form.indexOfSelectedItem(name))) {
            selected->setChecked(true);
        } else if (QAbstractButton* shown = group->checkedButton()) {
            // No choice: an exclusive group lets its button go only while it is not exclusive.
            group->setExclusive(false);
            shown->setChecked(false);
            group->setExclusive(true);
        }
        showStates(matrix, form.control(name));
    });
    connect(group, &QButtonGroup::idClicked, &lambdaScope, [this, name, chosen](int row) {
        form.selectItemAtIndex(name, row);
        if (chosen)
            chosen();
    });
    // A button checked or let go otherwise than by a click is the form's choice too.
    connect(group, &QButtonGroup::idToggled, &lambdaScope, [this, group, name](int row, bool checked) {
        if (updating)
            return;
        // Moving from button 0 to button 2 reports both. When 0 is let go the group already counts
        // 2 as checked, so nothing is written; then 2 stores its row. The form gets -1 only when
        // no button is left checked.
        if (checked)
            form.control(name).selected = row;
        else if (group->checkedId() < 0)
            form.control(name).selected = -1;
    });
    return matrix;
}

void SheetBinder::tabs(QTabWidget* tabs, TabGuard guard, std::function<void(const QString&)> selected)
{
    // Without focus the bar takes no arrow keys, which would change the tab with no press for the
    // guard to judge.
    tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    installFilterWhileOwnerLives(*tabs->tabBar(), *new TabClickGuard(tabs, std::move(guard)), *tabs);
    // Pages are matched by object name; an identifier that no page has leaves the current tab as
    // it is.
    const auto showTab = [tabs](const QString& identifier) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == identifier && tabs->currentIndex() != i)
                tabs->setCurrentIndex(i);
    };
    connect(&form, &SheetForm::tabChanged, tabs, showTab);
    // Shown before the connection below, so opening at the form's tab does not count as the user's
    // choice.
    showTab(form.selectedTab());
    connect(tabs, &QTabWidget::currentChanged, &lambdaScope, [this, tabs, selected](int index) {
        const QString identifier = index >= 0 ? tabs->widget(index)->objectName() : QString();
        // A page that is already the form's tab is no news, so nothing is passed on. Otherwise the
        // form is not written here: the selected action has to take the choice to it. With no page
        // left the identifier is empty.
        if (identifier == form.selectedTab())
            return;
        if (selected)
            selected(identifier);
    });
}

}  // namespace tp
