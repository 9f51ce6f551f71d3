#include "calibration/remote/iOSButtonPropertiesSheet_p.h"

#include "widgets/controls/ColourWell.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tp {

namespace {

// The drawing knows "Default", "Disk" and "Square"; another type draws no shape.
constexpr const char* kShapeTitles[] = {"Default", "Disk", "Square"};

// "Empty" draws no symbol.
QStringList symbolTitles()
{
    QStringList titles{QStringLiteral("Empty")};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        titles << QString(QLatin1Char(letter));
    for (char digit = '0'; digit <= '9'; ++digit)
        titles << QString(QLatin1Char(digit));
    titles << QStringLiteral("+") << QStringLiteral("-") << QString(QChar(0x25B2)) << QString(QChar(0x25BC))
           << QString(QChar(0x25C0)) << QString(QChar(0x25B6));
    return titles;
}

constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 100;

}  // namespace

iOSButtonPropertiesSheet::iOSButtonPropertiesSheet(QWidget* parent)
    : QDialog(parent),
      slider(new QSlider(Qt::Horizontal)),
      sizeText(new QLabel),
      shapes(new QComboBox),
      code(new QLineEdit),
      shapeColour(new ColourWell),
      symbols(new QComboBox),
      symbolColour(new ColourWell),
      ok(new QPushButton(QStringLiteral("OK"))),
      cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QLatin1String(kTitle));
    slider->setRange(kSliderMinimum, kSliderMaximum);
    slider->setMinimumWidth(160);
    sizeText->setMinimumWidth(sizeText->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    sizeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const char* title : kShapeTitles)
        shapes->addItem(QLatin1String(title));
    symbols->addItems(symbolTitles());
    code->setMinimumWidth(160);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(slider, 1);
    sizeRow->addWidget(sizeText);
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(shapes, 1);
    shapeRow->addWidget(shapeColour);
    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(symbols, 1);
    symbolRow->addWidget(symbolColour);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Size:"), sizeRow);
    form->addRow(QStringLiteral("Shape:"), shapeRow);
    form->addRow(QStringLiteral("Symbol:"), symbolRow);
    form->addRow(QStringLiteral("Code:"), code);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, &lambdaScope, [this] { done(iOSRemoteControl::kPropertiesSheetOK); });
    connect(buttons, &QDialogButtonBox::rejected, &lambdaScope,
            [this] { done(iOSRemoteControl::kPropertiesSheetCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(slider, &QSlider::valueChanged, &lambdaScope, [this](int value) {
        sizeText->setNum(value);
        if (std::lround(exactSize) != value)
            exactSize = value;
    });
}

void iOSButtonPropertiesSheet::selectTitle(QComboBox* popup, const QString& title)
{
    // A title the popup does not offer (a layout made elsewhere) is kept as an item of its own.
    if (popup->findText(title) < 0)
        popup->addItem(title);
    popup->setCurrentIndex(popup->findText(title));
}

void iOSButtonPropertiesSheet::setValues(const iOSButtonSheetValues& values)
{
    exactSize = values.size;
    slider->setValue(int(std::lround(values.size)));
    sizeText->setNum(slider->value());
    selectTitle(shapes, values.type);
    selectTitle(symbols, values.symbol);
    code->setText(values.code);
    shapeColour->setColour(values.shapeColor);
    symbolColour->setColour(values.symbolColor);
}

iOSButtonSheetValues iOSButtonPropertiesSheet::values() const
{
    return iOSButtonSheetValues{exactSize, shapes->currentText(), symbols->currentText(), code->text(),
                                shapeColour->colour(), symbolColour->colour()};
}

}  // namespace tp
