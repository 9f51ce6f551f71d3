#include "editors/visual/OnsetView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tp {
namespace {

QString yesNo(bool on)
{
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

bool isYes(const Dictionary& properties, const char* key)
{
    return properties.stringValue(QLatin1String(key)) == QLatin1String("YES");
}

}  // namespace

OnsetView::OnsetView(QWidget* parent) : QWidget(parent)
{
    clearScreen = new QCheckBox(tr("Clear screen at onset"), this);
    clearScreen->setObjectName(QStringLiteral("clearScreen"));
    clearColor = new QPushButton(this);
    clearColor->setObjectName(QStringLiteral("clearColor"));
    clearColor->setFixedSize(44, 22);
    clearColor->setToolTip(tr("Colour the screen is cleared to"));
    alphaSlider = new QSlider(Qt::Horizontal, this);
    alphaSlider->setObjectName(QStringLiteral("alphaSlider"));
    alphaSlider->setRange(0, 100);
    alphaSlider->setMinimumWidth(80);
    alphaTextField = new QLineEdit(this);
    alphaTextField->setObjectName(QStringLiteral("alphaTextField"));
    alphaTextField->setValidator(new QDoubleValidator(0.0, 100.0, 3, alphaTextField));
    alphaTextField->setMaximumWidth(60);
    alphaTextField->setMinimumWidth(44);
    keepAsFixation = new QCheckBox(tr("Keep on screen as fixation"), this);
    keepAsFixation->setObjectName(QStringLiteral("keepAsFixation"));
    removeStandardFixation = new QCheckBox(tr("Remove the standard fixation mark"), this);
    removeStandardFixation->setObjectName(QStringLiteral("removeStandardFixation"));

    auto* colourRow = new QHBoxLayout;
    colourRow->setContentsMargins(20, 0, 0, 0);
    colourRow->addWidget(new QLabel(tr("Colour:"), this));
    colourRow->addWidget(clearColor);
    colourRow->addSpacing(8);
    colourRow->addWidget(new QLabel(tr("Opacity:"), this));
    colourRow->addWidget(alphaSlider, 1);
    colourRow->addWidget(alphaTextField);
    colourRow->addWidget(new QLabel(tr("%"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clearScreen);
    layout->addLayout(colourRow);
    layout->addWidget(keepAsFixation);
    layout->addWidget(removeStandardFixation);
    layout->addStretch(1);

    connect(clearScreen, &QCheckBox::clicked, this, &OnsetView::updateClearScreen);
    connect(keepAsFixation, &QCheckBox::clicked, this, &OnsetView::updateKeepAsFixation);
    connect(clearColor, &QPushButton::clicked, this, &OnsetView::chooseColour);
    connect(alphaSlider, &QSlider::valueChanged, &lambdaScope, [this](int value) {
        const QSignalBlocker blocker(alphaTextField);
        alphaTextField->setText(QString::number(value));
    });
    connect(alphaTextField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        const QSignalBlocker blocker(alphaSlider);
        alphaSlider->setValue(int(std::lround(alphaTextField->text().toDouble())));
    });
    setClearColorValue(wellColour);
    createdSize = sizeHint();
    resize(createdSize);
    updateKeepAsFixation();
    updateClearScreen();
}

void OnsetView::setClearColorValue(const RGBAColor& colour)
{
    wellColour = colour;
    wellColour.alpha = 1.0;
    clearColor->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;")
                                  .arg(colour.toQColor().name(QColor::HexRgb)));
}

void OnsetView::showOpacity(double percent)
{
    const QSignalBlocker blocker(alphaSlider);
    alphaSlider->setValue(int(std::lround(percent)));
    alphaTextField->setText(QString::number(percent, 'g', 6));
}

void OnsetView::setViewWithProperties(const Dictionary& properties)
{
    const RGBAColor colour = getRGBAfromString(properties.stringValue(QStringLiteral("ClearColor")));
    setClearColorValue(colour);
    showOpacity(colour.alpha * 100.0);
    if (isYes(properties, "ClearScreen")) {
        clearScreen->setChecked(true);
        keepAsFixation->setChecked(false);
    } else {
        clearScreen->setChecked(false);
        keepAsFixation->setChecked(isYes(properties, "KeepAsFixation"));
    }
    removeStandardFixation->setChecked(isYes(properties, "RemoveStandardFixation"));
    updateKeepAsFixation();
    updateClearScreen();
}

Dictionary OnsetView::getViewProperties() const
{
    return Dictionary{{"ClearScreen", yesNo(clearScreen->isChecked())},
                      {"KeepAsFixation", yesNo(keepAsFixation->isChecked())},
                      {"RemoveStandardFixation", yesNo(removeStandardFixation->isChecked())},
                      {"ClearColor", setStringfromColorwithAlpha(wellColour, alphaSlider->value() / 100.0)}};
}

void OnsetView::updateClearScreen()
{
    const bool on = clearScreen->isChecked();
    if (on) {
        clearScreen->setEnabled(true);
        keepAsFixation->setChecked(false);
    }
    clearColor->setEnabled(on);
    alphaTextField->setEnabled(on);
    alphaSlider->setEnabled(on);
    keepAsFixation->setEnabled(!on);
}

void OnsetView::updateKeepAsFixation()
{
    const bool keep = keepAsFixation->isChecked();
    if (keep) {
        keepAsFixation->setEnabled(true);
        clearScreen->setChecked(false);
    }
    clearScreen->setEnabled(!keep);
    clearColor->setEnabled(!keep);
    alphaTextField->setEnabled(!keep);
    alphaSlider->setEnabled(!keep);
}

void OnsetView::chooseColour()
{
    // The dialog offers no opacity: the slider is the one source of it.
    const QColor chosen = QColorDialog::getColor(wellColour.toQColor(), this, tr("Clear Colour"));
    if (chosen.isValid())
        setClearColorValue(RGBAColor::fromQColor(chosen));
}

}  // namespace tp
