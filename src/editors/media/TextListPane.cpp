/*
 * Lays out the text-list pane and ties its controls to a TextListDataSource. User actions call the
 * logic, and showLogic then copies the logic's values back into the controls; the logic can also
 * ask for this itself through the shown handler. The controls are therefore a view, and a new
 * setting needs both a path into the logic and a line in showLogic. Font and colour dialogs are
 * opened without waiting, and their answers come back through fontChosen and colourChosen. The
 * constructor builds the controls before the first showLogic, and the destructor detaches the
 * handler and the table before the logic goes.
 */
#include "editors/media/TextListPane.h"

#include "editors/base/BoundControl.h"
#include "editors/media/MediaListRows_p.h"
#include "editors/media/MediaListTable.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/forms/FormRows.h"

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

namespace {

// Names under which the form knows these two controls. The same name has to be used when the
// control is made and when showLogic sets its text.
constexpr const char* kTextFontField = "textFont";
constexpr const char* kTextColourWell = "textColour";

}  // namespace

// Keeps a reference and no copy of the preview, so a plain update() is enough to show a changed
// text, font or background.
TextPreviewView::TextPreviewView(const TextListDataSource& logic, QWidget* parent) : QWidget(parent), logic(logic)
{
    setMinimumSize(120, 60);
}

void TextPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    logic.drawPreview(painter, rect());
}

// Members are initialised in the order of their declaration, so logic is complete when the table
// is built on it.
TextListPane::TextListPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent),
      logic(designer),
      table(new MediaListTable(logic, {{QStringLiteral("textName"), tr("Text")}, {QStringLiteral("TextFont"), tr("Font")}},
                               this)),
      add(new QPushButton(QStringLiteral("+"), this)),
      remove(new QPushButton(QStringLiteral("-"), this)),
      load(new QPushButton(tr("Load…"), this)),
      lock(new QPushButton(tr("Lock"), this))
{
    lock->setCheckable(true);
    lock->setToolTip(tr("While on, the texts cannot be edited in the table"));
    load->setToolTip(tr("Replace the list by the lines of a rich-text file"));
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
    // Makes the font, position, duration and presentation controls that showLogic writes to, so it
    // has to come before the handler is set.
    buildSettings(right);
    preview = new TextPreviewView(logic, this);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, remove, load})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(lock);
    left->addWidget(table, 2);
    left->addLayout(buttons);
    left->addWidget(preview, 1);

    connect(add, &QPushButton::clicked, &lambdaScope, [this] {
        endEditing();
        logic.addText();
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] {
        endEditing();
        logic.removeText();
    });
    connect(load, &QPushButton::clicked, &lambdaScope, [this] { logic.chooseTextList(window()); });
    // The open edit is ended first, while the logic is still unlocked. With the two steps swapped,
    // setObjectValue would refuse the text the user had just typed.
    connect(lock, &QPushButton::toggled, &lambdaScope, [this](bool on) {
        endEditing();
        logic.locked = on;
    });
    // Set once the controls exist, because showLogic uses the coordinate view, the buttons and the
    // preview without checking them for null.
    logic.setShownHandler([this] { showLogic(); });
    logic.setDefaultGUI();
    showLogic();
    // Comes last, after the rows have declared their names and showLogic has used them once.
    form.refuseUndeclaredNames();
}

// The position box, then the font, colour, duration and presentation as rows of the form; the
// controls are made in the order the keyboard visits them.
void TextListPane::buildSettings(QVBoxLayout* right)
{
    auto* position = new QGroupBox(tr("Position"), this);
    auto* rows = new QFormLayout;
    right->addWidget(position);
    right->addLayout(rows);
    right->addStretch();
    FormRows builder(binder, &steppers, &partners);
    builder.add(rows, {{.label = "Font:",
                        .name = kTextFontField,
                        .beside =
                            [this](QWidget* parent) {
                                fontChooser = new QPushButton(tr("Font…"), parent);
                                connect(fontChooser, &QPushButton::clicked, this, &TextListPane::chooseFont);
                                return fontChooser;
                            }},
                       {.label = "Colour:", .kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                            return makeColourWell(parent);
                        }}});
    // The builder creates the widget, so it can be looked up by name only after the row has been
    // added.
    font = boundControl<QLineEdit>(binder, QLatin1String(kTextFontField));
    // The font changes through the chooser alone, which keeps free typing from producing a name
    // that was never resolved.
    font->setReadOnly(true);
    // Wide enough for a long font name with a three-digit size, plus 12 pixels for the frame and
    // margins.
    font->setMinimumWidth(font->fontMetrics().horizontalAdvance(QStringLiteral("LiberationSerif-Bold 100")) + 12);
    coordinates = new CoordinateView(logic.coordinates(), position);
    (new QVBoxLayout(position))->addWidget(coordinates);
    builder.add(rows, {frameDurationRow(logic, form, steppers),
                       presentationRow("Presentation:", form, logic.presentationMode)});
    // These names are not spelled in this function: they have to match those that frameDurationRow
    // and presentationRow give their controls.
    duration = boundControl<QLineEdit>(binder, QStringLiteral("frameDuration"));
    presentation = boundControl<QComboBox>(binder, QStringLiteral("presentationOrder"));
}

// The text colour as a button filled with it; a click opens the colour panel.
QPushButton* TextListPane::makeColourWell(QWidget* parent)
{
    colour = new QPushButton(parent);
    colour->setToolTip(tr("Text colour"));
    colour->setMinimumWidth(48);
    // The form holds the colour as text and this function turns it into a fill: "#ff0000" becomes
    // the style "background-color: #ff0000;".
    binder.custom(colour, QLatin1String(kTextColourWell), [this](const FormControl& control) {
        colour->setStyleSheet(QStringLiteral("background-color: %1;").arg(control.text));
    });
    connect(colour, &QPushButton::clicked, this, &TextListPane::chooseColour);
    return colour;
}

TextListPane::~TextListPane()
{
    // Emptied first, so that a change in the logic during the teardown cannot call showLogic on a
    // pane that is losing its controls.
    logic.setShownHandler({});
    // The table lets go of the logic while the logic lives.
    delete table;
}

// The current cell's index widget is its open editor, or null when nothing is being edited. Taking
// the focus away makes Qt's standard item delegate commit the text and close the editor.
void TextListPane::endEditing()
{
    // An edit in progress in the table is committed before the list changes.
    if (QWidget* editor = table->indexWidget(table->currentIndex()))
        editor->clearFocus();
    table->setFocus();
}

// open() returns at once; colorSelected arrives only if the user accepts, so cancelling changes
// nothing. The dialog deletes itself when closed.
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
    // Asking the logic for the starting font may have corrected the font field, so it is shown
    // now, whether or not the user goes on to accept a font.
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

// Copies from the logic to the controls and never the other way, so it may be called after any
// change.
void TextListPane::showLogic()
{
    form.setText(QLatin1String(kTextFontField), logic.fontText);
    // name() gives red, green and blue without alpha: the button looks opaque even when the chosen
    // colour is partly transparent, while the logic keeps the alpha.
    form.setText(QLatin1String(kTextColourWell), logic.textColor.name());
    coordinates->showModel();
    showFrameDuration(logic, form, partners);
    showOfferedPresentation(form, logic.presentationMode);
    {
        // setChecked would otherwise emit toggled, whose handler ends the edit in progress and
        // moves the focus to the table.
        const QSignalBlocker blocker(lock);
        lock->setChecked(logic.locked);
    }
    remove->setEnabled(!logic.selectedRows().empty());
    preview->update();
}

}  // namespace tp
