#include "editors/base/SavePreviewPanel.h"

#include "editors/base/FileChooser.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tp {
namespace {

constexpr int kLargestSize = 4096;
constexpr int kSizeStep = 16;
constexpr int kLargestFrameRate = 240;

}  // namespace

SavePreviewPanel::SavePreviewPanel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Save Preview"));
    buildControls();
    showSettings();
}

void SavePreviewPanel::buildControls()
{
    sizeStepper = new QSpinBox(this);
    sizeStepper->setRange(1, kLargestSize);
    sizeStepper->setSingleStep(kSizeStep);
    sizeStepper->setSuffix(tr(" px"));
    // A typed size counts once confirmed: each keystroke would move the proportion.
    sizeStepper->setKeyboardTracking(false);
    widthField = new QLineEdit(this);
    widthField->setReadOnly(true);
    heightField = new QLineEdit(this);
    heightField->setReadOnly(true);
    for (QLineEdit* field : {widthField, heightField}) {
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(64);
    }
    frameRateStepper = new QSpinBox(this);
    frameRateStepper->setRange(1, kLargestFrameRate);
    frameRateStepper->setSuffix(tr(" fps"));
    codecButton = new MWGradientPopUpButton(this);
    codecButton->addItems(SavePreviewSettings::codecTitles());
    qualityButton = new MWGradientPopUpButton(this);
    qualityButton->addItems(SavePreviewSettings::qualityTitles());

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(sizeStepper);
    sizeRow->addSpacing(8);
    sizeRow->addWidget(widthField);
    sizeRow->addWidget(new QLabel(QStringLiteral("×"), this));
    sizeRow->addWidget(heightField);
    sizeRow->addStretch();

    auto* form = new QFormLayout;
    form->addRow(tr("Size:"), sizeRow);
    form->addRow(tr("Frame rate:"), frameRateStepper);
    form->addRow(tr("Codec:"), codecButton);
    form->addRow(tr("Quality:"), qualityButton);

    auto* buttons = new QDialogButtonBox(this);
    chooseButton = buttons->addButton(tr("Save..."), QDialogButtonBox::AcceptRole);
    dismissButton = buttons->addButton(QDialogButtonBox::Cancel);
    chooseButton->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(sizeStepper, &QSpinBox::valueChanged, &lambdaScope, [this](int value) {
        if (!showing)
            updateSize(value);
    });
    connect(frameRateStepper, &QSpinBox::valueChanged, &lambdaScope, [this](int value) {
        if (!showing)
            settings.setFrameRate(value);
    });
    connect(codecButton, &QComboBox::currentTextChanged, &lambdaScope, [this](const QString& title) {
        if (!showing)
            settings.selectCodecTitle(title);
    });
    connect(qualityButton, &QComboBox::currentTextChanged, &lambdaScope, [this](const QString& title) {
        if (!showing)
            settings.selectQualityTitle(title);
    });
    connect(chooseButton, &QPushButton::clicked, this, &SavePreviewPanel::selectSaveName);
    connect(dismissButton, &QPushButton::clicked, this, &SavePreviewPanel::cancelSave);
}

void SavePreviewPanel::showSettings()
{
    showing = true;
    sizeStepper->setValue(settings.getPreviewSize());
    widthField->setText(QString::number(settings.previewWidth()));
    heightField->setText(QString::number(settings.previewHeight()));
    frameRateStepper->setValue(settings.getPreviewFramerate());
    codecButton->setCurrentIndex(codecButton->findText(settings.codecTitleChosen()));
    qualityButton->setCurrentIndex(qualityButton->findText(settings.qualityTitleChosen()));
    for (QWidget* size : std::initializer_list<QWidget*>{sizeStepper, widthField, heightField})
        size->setEnabled(settings.sizeEnabled());
    frameRateStepper->setEnabled(settings.frameRateEnabled());
    codecButton->setEnabled(settings.movieControlsEnabled());
    qualityButton->setEnabled(settings.movieControlsEnabled());
    showing = false;
}

void SavePreviewPanel::setImageMode()
{
    settings.setImageMode();
    showSettings();
}

void SavePreviewPanel::setMovieModeWithSize(QSizeF size, bool enableSize, int withFrameRate, bool enableRate)
{
    settings.setMovieModeWithSize(size, enableSize, withFrameRate, enableRate);
    showSettings();
}

void SavePreviewPanel::setMovieMode()
{
    settings.setMovieMode();
    showSettings();
}

void SavePreviewPanel::updateSize(int newWidth)
{
    settings.updateSize(newWidth);
    showSettings();
}

void SavePreviewPanel::selectSaveName()
{
    QPointer<SavePreviewPanel> panel(this);
    fileChooser().chooseSaveFile(this, settings.requiredFileType(), [panel](const QString& path) {
        if (panel)
            panel->savePanelDidEnd(path.isNull() ? 0 : 1, path);
    });
}

void SavePreviewPanel::savePanelDidEnd(int returnCode, const QString& path)
{
    if (settings.savePanelDidEnd(returnCode, path))
        done(1);
}

void SavePreviewPanel::cancelSave()
{
    done(0);
}

}  // namespace tp
