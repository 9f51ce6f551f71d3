#include "editors/media/TextListPane.h"

#include "editors/media/MediaListTable.h"
#include "editors/stimuli/PairedControls_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tp {

TextPreviewView::TextPreviewView(const TextListDataSource& logic, QWidget* parent) : QWidget(parent), logic(logic)
{
    setMinimumSize(120, 60);
}

void TextPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    logic.drawPreview(painter, rect());
}

TextListPane::TextListPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent),
      logic(designer),
      table(new MediaListTable(logic, {{QStringLiteral("textName"), tr("Text")}, {QStringLiteral("TextFont"), tr("Font")}},
                               this)),
      add(new QPushButton(QStringLiteral("+"), this)),
      remove(new QPushButton(QStringLiteral("-"), this)),
      load(new QPushButton(tr("Load…"), this)),
      lock(new QPushButton(tr("Lock"), this)),
      font(new QLineEdit(this)),
      fontChooser(new QPushButton(tr("Font…"), this)),
      colour(new QPushButton(this)),
      coordinates(new CoordinateView(logic.coordinates(), this)),
      duration(new QLineEdit(this)),
      durationStepper(new ValueStepper(this)),
      presentation(new QComboBox(this)),
      preview(new TextPreviewView(logic, this))
{
    lock->setCheckable(true);
    lock->setToolTip(tr("While on, the texts cannot be edited in the table"));
    load->setToolTip(tr("Replace the list by the lines of a rich-text file"));
    font->setReadOnly(true);
    font->setMinimumWidth(font->fontMetrics().horizontalAdvance(QStringLiteral("LiberationSerif-Bold 100")) + 12);
    colour->setToolTip(tr("Text colour"));
    colour->setMinimumWidth(48);
    durationStepper->setStepper(0.0, 100000.0, 0.1, 1.0);
    presentation->addItems(MediaListFrame::presentationModes());

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, remove, load})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(lock);

    auto* left = new QVBoxLayout;
    left->addWidget(table, 2);
    left->addLayout(buttons);
    left->addWidget(preview, 1);

    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(font, 1);
    fontRow->addWidget(fontChooser);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(duration, 1);
    durationRow->addWidget(durationStepper);
    auto* position = new QGroupBox(tr("Position"), this);
    (new QVBoxLayout(position))->addWidget(coordinates);
    auto* form = new QFormLayout;
    form->addRow(tr("Font:"), fontRow);
    form->addRow(tr("Colour:"), colour);
    form->addRow(tr("Duration:"), durationRow);
    form->addRow(tr("Presentation:"), presentation);
    auto* right = new QVBoxLayout;
    right->addWidget(position);
    right->addLayout(form);
    right->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    connect(add, &QPushButton::clicked, &lambdaScope, [this] {
        endEditing();
        logic.addText();
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] {
        endEditing();
        logic.removeText();
    });
    connect(load, &QPushButton::clicked, &lambdaScope, [this] { logic.chooseTextList(window()); });
    connect(lock, &QPushButton::toggled, &lambdaScope, [this](bool on) {
        endEditing();
        logic.locked = on;
    });
    connect(colour, &QPushButton::clicked, this, &TextListPane::chooseColour);
    connect(fontChooser, &QPushButton::clicked, this, &TextListPane::chooseFont);
    connect(duration, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.showDuration(duration->text());
        stepperFollowsField(durationStepper, duration);
    });
    connect(durationStepper, &ValueStepper::valueChanged, &lambdaScope, [this] {
        fieldFollowsStepper(duration, durationStepper);
        logic.showDuration(duration->text());
    });
    connect(presentation, &QComboBox::activated, &lambdaScope,
            [this] { logic.presentationMode = presentation->currentText(); });
    logic.setShownHandler([this] { showLogic(); });
    logic.setDefaultGUI();
    showLogic();
}

TextListPane::~TextListPane()
{
    logic.setShownHandler({});
    // The table lets go of the logic while the logic lives.
    delete table;
}

void TextListPane::endEditing()
{
    // An edit in progress in the table is committed before the list changes.
    if (QWidget* editor = table->indexWidget(table->currentIndex()))
        editor->clearFocus();
    table->setFocus();
}

void TextListPane::chooseColour()
{
    auto* dialog = new QColorDialog(logic.textColor, window());
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, &TextListPane::colourChosen);
    dialog->open();
}

void TextListPane::chooseFont()
{
    auto* dialog = new QFontDialog(logic.chooseFont(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFontDialog::fontSelected, this, &TextListPane::fontChosen);
    showLogic();
    dialog->open();
}

void TextListPane::colourChosen(const QColor& chosen)
{
    logic.updateTextColor(chosen);
    showLogic();
}

void TextListPane::fontChosen(const QFont& chosen)
{
    logic.changeFont(chosen);
    showLogic();
}

void TextListPane::showLogic()
{
    font->setText(logic.fontText);
    colour->setStyleSheet(QStringLiteral("background-color: %1;").arg(logic.textColor.name()));
    coordinates->showModel();
    duration->setText(logic.durationText);
    stepperFollowsField(durationStepper, duration);
    {
        const QSignalBlocker blocker(presentation);
        presentation->setCurrentText(logic.presentationMode);
    }
    {
        const QSignalBlocker blocker(lock);
        lock->setChecked(logic.locked);
    }
    remove->setEnabled(!logic.selectedRows().empty());
    preview->update();
}

}  // namespace tp
