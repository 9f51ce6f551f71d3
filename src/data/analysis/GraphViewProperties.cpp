#include "data/analysis/GraphViewProperties_p.h"

#include "model/values/ValueStrings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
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

void paintWell(QPushButton* well, const QString& colourText)
{
    const QColor colour = getRGBAfromString(colourText).toQColor();
    well->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(colour.name()));
}

}  // namespace

GraphViewProperties::GraphViewProperties(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Graph Styles"));
    auto* layout = new QVBoxLayout(this);

    auto* styleRow = new QHBoxLayout;
    popup = new QComboBox;
    nameField = new QLineEdit;
    lockButton = new QToolButton;
    lockButton->setCheckable(true);
    lockButton->setText(QStringLiteral("Lock"));
    lockButton->setToolTip(QStringLiteral("A locked style keeps its settings when new data are plotted"));
    styleRow->addWidget(new QLabel(QStringLiteral("Style")));
    styleRow->addWidget(popup, 1);
    styleRow->addWidget(nameField, 1);
    styleRow->addWidget(lockButton);
    layout->addLayout(styleRow);

    for (const PanelSection& section : sections) {
        auto* box = new QGroupBox(QString::fromLatin1(section.title));
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const PanelRow& panelRow : section.rows) {
            grid->addWidget(new QLabel(QString::fromLatin1(panelRow.label)), row, 0);
            auto* controls = new QHBoxLayout;
            for (const char* key : panelRow.keys)
                controls->addWidget(makeControl(QString::fromLatin1(key)), 1);
            grid->addLayout(controls, row, 1);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        layout->addWidget(box);
    }
    layout->addStretch(1);

    connect(popup, &QComboBox::activated, &lambdaScope, [this](int item) { presets.chooseItem(item); });
    connect(nameField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        if (nameField->isModified())
            presets.rename(nameField->text());
        nameField->setModified(false);
    });
    connect(lockButton, &QToolButton::toggled, &lambdaScope, [this](bool on) {
        if (!showing)
            presets.setLocked(on);
    });
    presets.setChangeObserver([this] { showState(); });
    showState();
}

QWidget* GraphViewProperties::makeControl(const QString& key)
{
    if (const QStringList* names = GraphStyles::itemsOfControl(key)) {
        auto* combo = new QComboBox;
        combo->addItems(*names);
        items[key] = combo;
        connect(combo, &QComboBox::activated, &lambdaScope,
                [this, key, combo](int) { presets.editControl(key, combo->currentText()); });
        return combo;
    }
    if (isColourKey(key)) {
        auto* well = new QPushButton;
        well->setFixedWidth(48);
        well->setToolTip(QStringLiteral("Colour"));
        wells[key] = well;
        connect(well, &QPushButton::clicked, &lambdaScope, [this, key] {
            const QColor chosen = QColorDialog::getColor(
                getRGBAfromString(presets.controls().stringValue(key)).toQColor(), this, QString(),
                QColorDialog::ShowAlphaChannel);
            if (chosen.isValid())
                presets.editControl(key, setStringfromColor(chosen));
        });
        return well;
    }
    auto* edit = new QLineEdit;
    fields[key] = edit;
    connect(edit, &QLineEdit::editingFinished, &lambdaScope, [this, key, edit] {
        if (edit->isModified())
            presets.editControl(key, edit->text());
        edit->setModified(false);
    });
    if (!GraphStyles::hasStepper(key))
        return edit;
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* spin = new QDoubleSpinBox;
    spin->setRange(0, 1000);
    spin->setDecimals(GraphStyles::stepsInWholeNumbers(key) ? 0 : 1);
    spin->setSingleStep(GraphStyles::stepsInWholeNumbers(key) ? 1.0 : 0.5);
    spin->setFixedWidth(spin->sizeHint().height());
    spin->setToolTip(key);
    steppers[key] = spin;
    connect(spin, &QDoubleSpinBox::valueChanged, &lambdaScope, [this, key](double value) {
        if (!showing)
            presets.stepControl(key, value);
    });
    edit->setMinimumWidth(40);
    row->addWidget(edit, 1);
    row->addWidget(spin);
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

void GraphViewProperties::showState()
{
    showing = true;
    const QStringList names = presets.popupItems();
    {
        const QSignalBlocker blocker(popup);
        popup->clear();
        for (int i = 0; i < names.size(); ++i) {
            if (i == GraphStyles::firstPresetItem - 1)
                popup->insertSeparator(i);
            else
                popup->addItem(names.at(i));
        }
        popup->setCurrentIndex(presets.selectedItem());
    }
    if (!nameField->hasFocus())
        nameField->setText(presets.nameField());
    nameField->setReadOnly(!presets.isNameEditable());
    lockButton->setChecked(presets.isLocked());
    const bool editable = presets.arePropertiesEditable();
    const Dictionary& controls = presets.controls();
    for (auto& [key, edit] : fields) {
        if (!edit->hasFocus() || !edit->isModified())
            edit->setText(controls.stringValue(key));
        edit->setEnabled(editable);
    }
    for (auto& [key, combo] : items) {
        combo->setCurrentText(controls.stringValue(key));
        combo->setEnabled(editable);
    }
    for (auto& [key, spin] : steppers) {
        spin->setValue(presets.stepperValue(key));
        spin->setEnabled(editable);
    }
    for (auto& [key, well] : wells) {
        paintWell(well, controls.stringValue(key));
        well->setEnabled(editable);
    }
    showing = false;
}

}  // namespace tp
