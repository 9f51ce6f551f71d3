#include "editors/visual/RenderView.h"

#include "editors/visual/DrawerTables.h"
#include "model/values/StringExtensions.h"
#include "widgets/controls/ControlSync.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace tp {

RenderView::RenderView(QWidget* parent) : QWidget(parent)
{
    makeControls();
    layOutControls();

    connect(renderMode, &QComboBox::activated, this, &RenderView::updateRenderMode);
    connect(alphaTextField, &QLineEdit::editingFinished, &lambdaScope, [this] { updateParameter(alphaTextField); });
    connect(alphaSlider, &QSlider::valueChanged, &lambdaScope, [this] { updateParameter(alphaSlider); });
    connect(orientationTextField, &QLineEdit::editingFinished, &lambdaScope,
            [this] { updateParameter(orientationTextField); });
    connect(orientationSlider, &QDial::valueChanged, &lambdaScope, [this] { updateParameter(orientationSlider); });

    renderMode->setCurrentIndex(0);
    textureMode->setCurrentIndex(0);
    alphaTextField->setText(QStringLiteral("100.0"));
    orientationTextField->setText(QStringLiteral("0.0"));
    scalingTextField->setText(QStringLiteral("1.0"));
    updateRenderMode();
    updateParameter(alphaTextField);
    updateParameter(orientationTextField);
    createdSize = sizeHint();
    resize(createdSize);
}

void RenderView::makeControls()
{
    renderMode = new QComboBox(this);
    renderMode->setObjectName(QStringLiteral("renderMode"));
    renderMode->addItems(renderModeTitles());
    srcMode = new QComboBox(this);
    srcMode->setObjectName(QStringLiteral("srcMode"));
    srcMode->addItems(stringListOf(kBlendingFactors));
    dstMode = new QComboBox(this);
    dstMode->setObjectName(QStringLiteral("dstMode"));
    dstMode->addItems(stringListOf(kBlendingFactors));
    alphaSlider = new QSlider(Qt::Horizontal, this);
    alphaSlider->setObjectName(QStringLiteral("alphaSlider"));
    alphaSlider->setRange(0, 100);
    alphaTextField = new QLineEdit(this);
    alphaTextField->setObjectName(QStringLiteral("alphaTextField"));
    alphaTextField->setMaximumWidth(80);
    textureModeText = new QLabel(tr("Texture mode:"), this);
    textureMode = new QComboBox(this);
    textureMode->setObjectName(QStringLiteral("textureMode"));
    textureMode->addItems(stringListOf(kTextureModes));
    orientationSlider = new QDial(this);
    orientationSlider->setObjectName(QStringLiteral("orientationSlider"));
    orientationSlider->setRange(0, 359);
    orientationSlider->setWrapping(true);
    orientationSlider->setNotchesVisible(true);
    orientationSlider->setNotchTarget(15);
    orientationSlider->setFixedSize(56, 56);
    orientationTextField = new QLineEdit(this);
    orientationTextField->setObjectName(QStringLiteral("orientationTextField"));
    orientationTextField->setMaximumWidth(80);
    scalingTextField = new QLineEdit(this);
    scalingTextField->setObjectName(QStringLiteral("scalingTextField"));
    scalingTextField->setMaximumWidth(80);
    useGPUButton = new QCheckBox(tr("Compute on the graphics processor"), this);
    useGPUButton->setObjectName(QStringLiteral("useGPUButton"));
}

void RenderView::layOutControls()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(tr("Render mode:"), this), row, 0);
    grid->addWidget(renderMode, row++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Source:"), this), row, 0);
    grid->addWidget(srcMode, row++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Destination:"), this), row, 0);
    grid->addWidget(dstMode, row++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Opacity (%):"), this), row, 0);
    grid->addWidget(alphaSlider, row, 1, 1, 2);
    grid->addWidget(alphaTextField, row++, 3);
    grid->addWidget(textureModeText, row, 0);
    grid->addWidget(textureMode, row++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Orientation (deg):"), this), row, 0);
    grid->addWidget(orientationSlider, row, 1, 2, 1);
    grid->addWidget(orientationTextField, row++, 3);
    grid->addWidget(new QLabel(tr("Scaling:"), this), row, 2, Qt::AlignRight);
    grid->addWidget(scalingTextField, row++, 3);
    grid->addWidget(useGPUButton, row++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void RenderView::setViewWithProperties(const Dictionary& properties)
{
    renderMode->setCurrentIndex(renderMode->findText(properties.stringValue(QStringLiteral("RenderMode"))));
    if (renderMode->currentIndex() >= 0) {
        if (renderMode->currentText() == QLatin1String("Custom")) {
            srcMode->setCurrentIndex(srcMode->findText(properties.stringValue(QStringLiteral("SrcMode"))));
            dstMode->setCurrentIndex(dstMode->findText(properties.stringValue(QStringLiteral("DstMode"))));
        }
        updateRenderMode();
        if (properties.contains(QStringLiteral("Alpha"))) {
            alphaTextField->setText(properties.stringValue(QStringLiteral("Alpha")));
            updateParameter(alphaTextField);
        }
    }
    const bool withTextureMode = properties.contains(QStringLiteral("TextureMode"));
    textureMode->setCurrentIndex(
        withTextureMode ? textureMode->findText(properties.stringValue(QStringLiteral("TextureMode"))) : -1);
    textureMode->setEnabled(withTextureMode);
    textureMode->setVisible(withTextureMode);
    textureModeText->setVisible(withTextureMode);
    if (properties.contains(QStringLiteral("TextureOrientation"))) {
        orientationTextField->setText(properties.stringValue(QStringLiteral("TextureOrientation")));
        updateParameter(orientationTextField);
    }
    if (properties.contains(QStringLiteral("TextureScaling")))
        scalingTextField->setText(properties.stringValue(QStringLiteral("TextureScaling")));
    useGPUButton->setChecked(properties.boolValue(QStringLiteral("UseGPU")));
}

Dictionary RenderView::getViewProperties() const
{
    Dictionary properties;
    if (renderMode->currentIndex() >= 0) {
        const QString mode = renderMode->currentText();
        properties.setValue(QStringLiteral("RenderMode"), mode);
        if (const RenderModeFactors* fixed = fixedFactorsOf(mode)) {
            properties.setValue(QStringLiteral("SrcMode"), QString::fromLatin1(fixed->source));
            properties.setValue(QStringLiteral("DstMode"), QString::fromLatin1(fixed->destination));
        } else if (mode == QLatin1String("Custom")) {
            if (srcMode->currentIndex() >= 0)
                properties.setValue(QStringLiteral("SrcMode"), srcMode->currentText());
            if (dstMode->currentIndex() >= 0)
                properties.setValue(QStringLiteral("DstMode"), dstMode->currentText());
        }
        properties.setValue(QStringLiteral("Alpha"), alphaTextField->text());
    }
    if (textureMode->currentIndex() >= 0)
        properties.setValue(QStringLiteral("TextureMode"), textureMode->currentText());
    properties.setValue(QStringLiteral("TextureOrientation"), orientationTextField->text());
    properties.setValue(QStringLiteral("TextureScaling"), scalingTextField->text());
    properties.setValue(QStringLiteral("UseGPU"), useGPUButton->isChecked());
    return properties;
}

void RenderView::showTextureMode(bool texture, bool blending, bool alpha, bool orientation)
{
    textureMode->setEnabled(texture);
    textureModeText->setEnabled(texture);
    renderMode->setEnabled(blending);
    srcMode->setEnabled(blending);
    dstMode->setEnabled(blending);
    alphaTextField->setEnabled(alpha);
    alphaSlider->setEnabled(alpha);
    orientationTextField->setEnabled(orientation);
    orientationSlider->setEnabled(orientation);
    scalingTextField->setEnabled(orientation);
}

void RenderView::enabledTextureMode(bool enabled)
{
    textureMode->setEnabled(enabled);
    textureMode->setVisible(enabled);
    textureModeText->setVisible(enabled);
    updateParameter(alphaTextField);
    updateParameter(orientationTextField);
}

QString RenderView::getTextureMode() const
{
    return textureMode->currentIndex() >= 0 ? textureMode->currentText() : QString();
}

void RenderView::updateRenderMode()
{
    srcMode->setEnabled(false);
    dstMode->setEnabled(false);
    const QString mode = renderMode->currentText();
    if (mode == QLatin1String("Custom")) {
        srcMode->setEnabled(true);
        dstMode->setEnabled(true);
    } else if (const RenderModeFactors* fixed = fixedFactorsOf(mode)) {
        srcMode->setCurrentIndex(srcMode->findText(QLatin1String(fixed->source)));
        dstMode->setCurrentIndex(dstMode->findText(QLatin1String(fixed->destination)));
    }
}

void RenderView::updateParameter(QWidget* control)
{
    if (control == orientationTextField) {
        const QSignalBlocker blocker(orientationSlider);
        syncOrientationSlider(orientationSlider, orientationTextField);
    } else if (control == orientationSlider) {
        orientationTextField->setText(QString::number(synchedTextFieldOrientation(orientationSlider->value())));
    } else if (control == alphaTextField) {
        const QSignalBlocker blocker(alphaSlider);
        syncOrientationSlider(alphaSlider, alphaTextField);
    } else if (control == alphaSlider) {
        alphaTextField->setText(QString::number(alphaSlider->value()));
    }
}

}  // namespace tp
