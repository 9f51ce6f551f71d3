/*
 * Builds the dialog that edits one remote-control button and carries its values in and out. The
 * form holds each value as text under a name, and the binder ties the widgets to those names. The
 * constructor fills the form first, then adds the rows, then closes the form to undeclared names.
 * setValues writes a button into the form and values reads it back, except for the size, which
 * travels beside the form in exactSize because the slider knows whole steps only.
 */
#include "calibration/remote/iOSButtonPropertiesSheet_p.h"

#include "calibration/panel/CalibrationPanel_p.h"
#include "widgets/controls/ColourWell.h"
#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// The drawing knows "Default", "Disk" and "Square"; another type draws no shape.
constexpr const char* kShapeTitles[] = {"Default", "Disk", "Square"};

// "Empty" draws no symbol.
QStringList symbolTitles()
{
    // Makes 43 titles: Empty, 26 letters, 10 digits, plus, minus and four triangles pointing up,
    // down, left and right. Empty has to stay first, as fillForm selects index 0.
    QStringList titles{QStringLiteral("Empty")};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        titles << QString(QLatin1Char(letter));
    for (char digit = '0'; digit <= '9'; ++digit)
        titles << QString(QLatin1Char(digit));
    titles << QStringLiteral("+") << QStringLiteral("-") << QString(QChar(0x25B2)) << QString(QChar(0x25BC))
           << QString(QChar(0x25C0)) << QString(QChar(0x25B6));
    return titles;
}

// The size is the diameter times 100, so position 50 stands for a diameter of 0.5.
constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 100;

// Each name links a form value to its widget, so filling, binding and reading must use the same
// constant. The size has two: one for the slider, one for the number shown beside it.
constexpr const char* kSizeSlider = "size";
constexpr const char* kSizeShown = "sizeText";
constexpr const char* kShapePopUp = "shape";
constexpr const char* kShapeWell = "shapeColour";
constexpr const char* kSymbolPopUp = "symbol";
constexpr const char* kSymbolWell = "symbolColour";
constexpr const char* kCodeField = "code";

}  // namespace

iOSButtonPropertiesSheet::iOSButtonPropertiesSheet(QWidget* parent)
    : QDialog(parent), ok(new QPushButton(QStringLiteral("OK"))), cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QLatin1String(kTitle));
    fillForm();
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QFormLayout;
    layout->addLayout(rows);
    addRows(rows);

    auto* buttons = new QDialogButtonBox;
    // The buttons were made without a parent; addButton hands them to the box, which then owns
    // them.
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // done is called with the remote control's own codes in place of accept and reject, so the
    // caller of the dialog compares its result with those codes.
    connect(buttons, &QDialogButtonBox::accepted, &lambdaScope, [this] { done(iOSRemoteControl::kPropertiesSheetOK); });
    connect(buttons, &QDialogButtonBox::rejected, &lambdaScope,
            [this] { done(iOSRemoteControl::kPropertiesSheetCancel); });
    layout->addWidget(buttons);
    // Has to come after fillForm and addRows, which bring in the names the sheet uses.
    form.refuseUndeclaredNames();
}

void iOSButtonPropertiesSheet::fillForm()
{
    for (const char* title : kShapeTitles)
        form.addItem(kShapePopUp, QLatin1String(title));
    for (const QString& title : symbolTitles())
        form.addItem(kSymbolPopUp, title);
    // Index 0 is "Default" for the shape and "Empty" for the symbol.
    form.selectItemAtIndex(kShapePopUp, 0);
    form.selectItemAtIndex(kSymbolPopUp, 0);
    form.setText(kSizeSlider, QString::number(kSliderMinimum));
    // Both wells start as opaque black; the last component is the alpha.
    for (const char* well : {kShapeWell, kSymbolWell})
        form.setText(well, setStringfromColor(RGBAColor{0.0, 0.0, 0.0, 1.0}));
}

void iOSButtonPropertiesSheet::addRows(QFormLayout* rows)
{
    FormRows(binder).add(
        rows, {{.label = "Size:",
                .name = kSizeSlider,
                .kind = FieldKind::Slider,
                .width = 160,
                .changed = [this] { sizeMoved(); },
                .range = NumberRange{kSliderMinimum, kSliderMaximum},
                .beside =
                    [this](QWidget* parent) {
                        auto* shown = new QLabel(parent);
                        // Room for the widest number is kept from the start, so the slider beside
                        // it does not change length when the position goes from 9 to 10 or from 99
                        // to 100.
                        shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QStringLiteral("100")));
                        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                        binder.label(shown, kSizeShown);
                        return shown;
                    }},
               {.label = "Shape:",
                .name = kShapePopUp,
                .kind = FieldKind::PopUp,
                .beside = panel::colourWellRow(binder, nullptr, kShapeWell, {}).custom},
               {.label = "Symbol:",
                .name = kSymbolPopUp,
                .kind = FieldKind::PopUp,
                .beside = panel::colourWellRow(binder, nullptr, kSymbolWell, {}).custom},
               {.label = "Code:", .name = kCodeField, .width = 160}});
    // The widgets can be looked up only now that the rows have been added; until here these
    // pointers are null.
    slider = binder.bound<QSlider>(kSizeSlider);
    shapes = binder.bound<QComboBox>(kShapePopUp);
    code = binder.bound<QLineEdit>(kCodeField);
    shapeColour = binder.bound<ColourWell>(kShapeWell);
    symbols = binder.bound<QComboBox>(kSymbolPopUp);
    symbolColour = binder.bound<ColourWell>(kSymbolWell);
}

void iOSButtonPropertiesSheet::sizeMoved()
{
    const QString value = form.text(kSizeSlider);
    form.setText(kSizeShown, value);
    // Keeps the fraction when the slider merely shows the stored size. With exactSize 42.4,
    // position 42 changes nothing, while position 43 makes it 43; going back to 42 then gives 42,
    // not 42.4.
    if (std::lround(exactSize) != value.toInt())
        exactSize = value.toInt();
}

void iOSButtonPropertiesSheet::selectTitle(const QString& popUp, const QString& title)
{
    // A title the pop-up does not offer (a layout made elsewhere) is kept as an item of its own.
    if (!form.items(popUp).contains(title))
        form.addItem(popUp, title);
    // A title added above stays in the list for later calls, and the contains check keeps it from
    // being added twice.
    form.selectItemWithTitle(popUp, title);
}

void iOSButtonPropertiesSheet::setValues(const iOSButtonSheetValues& values)
{
    // The slider holds whole positions within its range; a size beyond its largest is taken as the
    // slider shows it.
    const long position = std::clamp(std::lround(values.size), long(kSliderMinimum), long(kSliderMaximum));
    // A size of 42.4 is kept as it is while the slider stands at 42; a size of 250 becomes 100.
    // This is set before the slider's text, so that a sizeMoved caused by that text compares
    // against the new size and not the previous button's.
    exactSize = std::lround(values.size) > kSliderMaximum ? double(kSliderMaximum) : values.size;
    form.setText(kSizeSlider, QString::number(position));
    form.setText(kSizeShown, QString::number(position));
    selectTitle(kShapePopUp, values.type);
    selectTitle(kSymbolPopUp, values.symbol);
    form.setText(kCodeField, values.code);
    form.setText(kShapeWell, setStringfromColor(values.shapeColor));
    form.setText(kSymbolWell, setStringfromColor(values.symbolColor));
}

iOSButtonSheetValues iOSButtonPropertiesSheet::values() const
{
    // The values are given by position, so their order must match the members of
    // iOSButtonSheetValues. The size comes from exactSize, so a button whose slider was not moved
    // gets its fraction back. Colours pass through the form as text, which getRGBAfromString must
    // be able to read as setStringfromColor wrote it.
    return iOSButtonSheetValues{exactSize,
                                form.titleOfSelectedItem(kShapePopUp),
                                form.titleOfSelectedItem(kSymbolPopUp),
                                form.text(kCodeField),
                                getRGBAfromString(form.text(kShapeWell)),
                                getRGBAfromString(form.text(kSymbolWell))};
}

}  // namespace tp
