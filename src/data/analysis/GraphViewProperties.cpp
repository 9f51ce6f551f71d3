/*
 * Builds the style panel from a table of sections and keeps it in step with the presets. The
 * constructor makes one control per key in the table; the key serves both as the control's name in
 * the form and as the setting's name in the presets. An edit runs from a control's callback into
 * the presets, and the observer set on them runs showState(), which copies their state back into
 * the form. The controls must exist before the first showState(), since it uses the name field and
 * the lock button directly.
 */
#include "data/analysis/GraphViewProperties_p.h"

#include "model/values/ValueStrings.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp {

namespace {

// One row of the panel: its label and the keys of its controls, left to right.
struct PanelRow {
    const char* label;
    std::initializer_list<const char*> keys;
};
struct PanelSection {
    const char* title;
    std::initializer_list<PanelRow> rows;
};

// Two keys in a row put two controls side by side, as "XMin" and "XMax" do under "Range".
const PanelSection sections[] = {
    {"Title", {{"Text", {"Title"}}, {"Position", {"TitlePosition"}}, {"Size", {"TitleSize"}}}},
    {"Legend", {{"Position", {"LegendPosition"}}}},
    {"Horizontal axis",
     {{"Title", {"XTitle"}}, {"Range", {"XMin", "XMax"}}, {"Ticks", {"XNbTicks", "XScale"}},
      {"Title size", {"XLabelSize"}}, {"Tick size", {"XTickSize"}}}},
    {"Vertical axis",
     {{"Title", {"YTitle"}}, {"Range", {"YMin", "YMax"}}, {"Ticks", {"YNbTicks", "YScale"}},
      {"Title size", {"YLabelSize"}}, {"Tick size", {"YTickSize"}}}},
    {"Symbols", {{"Shape", {"SymbolShape", "SymbolColor"}}, {"Size", {"SymbolSize"}}}},
    {"Lines", {{"Shape", {"LineShape", "LineColor"}}, {"Width", {"LineSize"}}}},
};

bool isColourKey(const QString& key) { return key.endsWith(QLatin1String("Color")); }

// The stepper has its own value in the form, so it needs a name apart from its field's:
// "XTickSize" would give "XTickSizeStepper".
QString stepperOf(const QString& key) { return key + QStringLiteral("Stepper"); }

const QString stylesPopupName = QStringLiteral("stylesPopup");
const QString styleNameField = QStringLiteral("styleName");

}  // namespace

GraphViewProperties::GraphViewProperties(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Graph Styles"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeStyleRow());

    for (const PanelSection& section : sections) {
        auto* box = new QGroupBox(QString::fromLatin1(section.title), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const PanelRow& panelRow : section.rows) {
            grid->addWidget(new QLabel(QString::fromLatin1(panelRow.label), box), row, 0);
            auto* controls = new QHBoxLayout;
            for (const char* key : panelRow.keys)
                controls->addWidget(makeControl(QString::fromLatin1(key), box), 1);
            grid->addLayout(controls, row, 1);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    // The observer is set only once the rows are built, so showState() cannot run through it while
    // nameField or lockButton is still null.
    presets.setChangeObserver([this] { showState(); });
    showState();
    form.refuseUndeclaredNames();
}

// The preset's pop-up, its name and its lock.
QWidget* GraphViewProperties::makeStyleRow()
{
    auto* styleRow = new QWidget(this);
    auto* layout = new QHBoxLayout(styleRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Style"), styleRow));
    popup = qobject_cast<QComboBox*>(FormRows(binder).make(
        styleRow, {.name = stylesPopupName, .kind = FieldKind::PopUp, .changed = [this] {
                       presets.chooseItem(form.indexOfSelectedItem(stylesPopupName));
                   }}));
    layout->addWidget(popup, 1);
    nameField = makeField(styleNameField, styleRow, [this](const QString& name) { presets.rename(name); });
    layout->addWidget(nameField, 1);
    lockButton = new QToolButton(styleRow);
    lockButton->setCheckable(true);
    lockButton->setText(QStringLiteral("Lock"));
    lockButton->setToolTip(QStringLiteral("A locked style keeps its settings when new data are plotted"));
    layout->addWidget(lockButton);
    // The scope is the connection's context, so the connection ends with it. Being the last
    // member, it is destroyed first, and a late toggle cannot reach presets that are already gone.
    connect(lockButton, &QToolButton::toggled, &lambdaScope, [this](bool on) {
        // setChecked() in showState() also emits toggled; without this test, showing a preset's
        // lock would write it back as if the user had clicked.
        if (!showing)
            presets.setLocked(on);
    });
    return styleRow;
}

// Chooses the control by key: a pop-up where GraphStyles has a list of items, then a colour
// control, then a field with a stepper, else a plain field. Pop-ups and fields are entered in
// their maps, and showState() relies on this to tell them apart.
QWidget* GraphViewProperties::makeControl(const QString& key, QWidget* parent)
{
    if (const QStringList* names = GraphStyles::itemsOfControl(key)) {
        for (const QString& name : *names)
            form.addItem(key, name);
        // The first item is selected before the control is made, so the pop-up has a choice even
        // if showState() finds the preset's value missing from the list.
        form.selectItemAtIndex(key, 0);
        auto* combo = qobject_cast<QComboBox*>(FormRows(binder).make(
            parent, {.name = key, .kind = FieldKind::PopUp, .changed = [this, key] {
                         presets.editControl(key, form.titleOfSelectedItem(key));
                     }}));
        items[key] = combo;
        return combo;
    }
    // A colour control is entered in neither map, so field() gives null for it and showState()
    // writes its text without the checks for typing.
    if (isColourKey(key)) {
        return FormRows(binder).make(parent, {.name = key,
                                              .kind = FieldKind::Colour,
                                              .changed = [this, key] { presets.editControl(key, form.text(key)); },
                                              .tooltip = "Colour"});
    }
    if (GraphStyles::hasStepper(key))
        return makeFieldWithStepper(key, parent);
    return makeField(key, parent, [this, key](const QString& text) { presets.editControl(key, text); });
}

// Only typing marks the field modified; a value the panel shows there does not.
FormRow GraphViewProperties::fieldRow(const QString& key, std::function<void(const QString&)> edited)
{
    // The widget is looked up when the callback runs, because it does not exist yet while its row
    // is being described.
    return {.name = key, .changed = [this, key, edited] {
                auto* typed = qobject_cast<QLineEdit*>(binder.widget(key));
                if (typed->isModified())
                    edited(form.text(key));
                // Cleared after the edit is handed on, so ending the editing again without typing
                // passes nothing. While the edit is running the field still counts as modified,
                // and showState() leaves the text alone if the field has focus.
                typed->setModified(false);
            }};
}

QLineEdit* GraphViewProperties::makeField(const QString& key, QWidget* parent,
                                          std::function<void(const QString&)> edited)
{
    auto* edit = qobject_cast<QLineEdit*>(FormRows(binder).make(parent, fieldRow(key, edited)));
    // The name is no property of the graph: showState() fills it through nameField, and field()
    // does not find it.
    if (key != styleNameField)
        fields[key] = edit;
    return edit;
}

// A field and its stepper close beside it: either moves the value.
QWidget* GraphViewProperties::makeFieldWithStepper(const QString& key, QWidget* parent)
{
    const bool whole = GraphStyles::stepsInWholeNumbers(key);
    FormRow row = fieldRow(key, [this, key](const QString& text) { presets.editControl(key, text); });
    row.width = 40;
    row.stepper = stepperOf(key);
    // Reads the stepper's own value, not the field's text; the field follows when showState()
    // shows the result.
    row.stepped = [this, key] { presets.stepControl(key, form.text(stepperOf(key)).toDouble()); };
    // Values run from 0 to 1000, in steps of 1 for whole-number keys and 0.5 for the others.
    row.steps = StepperRange{0, 1000, whole ? 1.0 : 0.5, whole ? 0 : 1};
    FormRows rows(binder, &stepperRanges);
    rows.setStepperSpacing(2);
    QWidget* pair = rows.make(parent, row);
    // This way of making a field bypasses makeField(), so the field must be entered here for
    // showState() and field() to find it.
    fields[key] = binder.bound<QLineEdit>(key);
    steppers[key] = binder.bound<ValueStepper>(stepperOf(key));
    steppers[key]->setToolTip(key);
    return pair;
}

QLineEdit* GraphViewProperties::field(const QString& key) const
{
    const auto it = fields.find(key);
    return it == fields.end() ? nullptr : it->second;
}

QComboBox* GraphViewProperties::itemControl(const QString& key) const
{
    const auto it = items.find(key);
    return it == items.end() ? nullptr : it->second;
}

QDoubleSpinBox* GraphViewProperties::stepper(const QString& key) const
{
    const auto it = steppers.find(key);
    return it == steppers.end() ? nullptr : it->second;
}

// Copies the presets into the form, sparing text the user is still typing.
void GraphViewProperties::showState()
{
    showing = true;
    const QStringList names = presets.popupItems();
    // The list is rebuilt only when the names differ, and before the selection, since the index
    // counts in the new list.
    if (form.items(stylesPopupName) != names) {
        form.removeAllItems(stylesPopupName);
        for (const QString& name : names)
            form.addItem(stylesPopupName, name);
    }
    form.selectItemAtIndex(stylesPopupName, presets.selectedItem());
    if (!nameField->hasFocus())
        form.setText(styleNameField, presets.nameField());
    nameField->setReadOnly(!presets.isNameEditable());
    lockButton->setChecked(presets.isLocked());
    const bool editable = presets.arePropertiesEditable();
    const Dictionary& controls = presets.controls();
    for (const QString& key : GraphStyles::propertyKeys) {
        const QString value = controls.stringValue(key);
        QLineEdit* edit = field(key);
        // A pop-up whose list lacks the value keeps its present selection. A field is skipped only
        // when it has focus and has been typed in; with focus alone it still takes the new value.
        if (items.count(key) && form.items(key).contains(value))
            form.selectItemWithTitle(key, value);
        else if (!items.count(key) && (!edit || !edit->hasFocus() || !edit->isModified()))
            form.setText(key, value);
        form.setEnabled(key, editable);
        if (steppers.count(key)) {
            // Ten significant digits without trailing zeros: 12 is written "12" and 0.5 "0.5".
            form.setText(stepperOf(key), QString::number(presets.stepperValue(key), 'g', 10));
            form.setEnabled(stepperOf(key), editable);
        }
    }
    showing = false;
}

}  // namespace tp
