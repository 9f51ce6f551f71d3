#include "editors/stimuli/IshiharaStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/base/FileChooser.h"
#include "editors/stimuli/PairedControls_p.h"
#include "editors/stimuli/StimulusPaneControls_p.h"
#include "editors/visual/VisualProperties.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "presentation/text/PlatformFont.h"
#include "stimuli/plates/PlatePreview.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

constexpr IshiharaStimulus::KeyDefault kPlateDefaults[] = {
    {"GroundSize", "10.0"}, {"TargetSize", "5.0"},  {"GroundVar", "0.0"},         {"TargetVar", "0.0"},
    {"Condition", "Anomalous"}, {"Background", "Disk"}, {"Target", "Single Digit"},
};

const QStringList kPlateModulationTypes{"Light Luminance", "Dark Luminance"};
const QStringList kConditions{"Normal", "Anomalous", "Protan", "Deutan", "Tritan"};
const QStringList kBackgrounds{"Disk", "Square"};
const QStringList kTargets{"Single Digit", "2-digit Number", "Form", "Landolt-C", "Tumbling E",
                           "HOTV",         "Sloan",          "Custom", "Image"};
// Targets drawn without a font, and targets that take the symbols field.
const QStringList kTargetsWithoutFont{"Landolt-C", "Tumbling E", "Image"};
const QStringList kTargetsWithSymbols{"Custom", "Image"};
const QString kDefaultTarget = QStringLiteral("Single Digit");
const QString kDefaultSymbols = QStringLiteral("ABC");
const QStringList kImageFilters{QStringLiteral("Images (*.tiff *.tif *.png *.jpg *.jpeg *.gif *.bmp)")};


}  // namespace

std::span<const IshiharaStimulus::KeyDefault> IshiharaStimulus::keyDefaults()
{
    return kPlateDefaults;
}

IshiharaStimulus::IshiharaStimulus(DesignerServices& designer, QWidget* parent) : StimulusEditor(designer, parent)
{
    buildControls();
    setPreviewMenu(true, PreviewMenuItems::ImageOnly);
}

IshiharaStimulus::~IshiharaStimulus() = default;

void IshiharaStimulus::buildControls()
{
    auto* plate = new QGroupBox(QStringLiteral("Plate"), this);
    auto* grid = new QGridLayout(plate);
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* control, QWidget* partner = nullptr) {
        grid->addWidget(new QLabel(label, plate), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(control, row, 1, 1, partner ? 1 : 2);
        if (partner)
            grid->addWidget(partner, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    stimCondition = popUp<MWGradientPopUpButton>(plate, kConditions);
    addRow(QStringLiteral("Condition:"), stimCondition);
    stimBackground = popUp<MWGradientPopUpButton>(plate, kBackgrounds);
    addRow(QStringLiteral("Background:"), stimBackground);
    const auto addPair = [&](const char* key, const QString& label, QLineEdit*& field, ValueStepper*& stepper,
                             double maximum, double increment) {
        field = numberField(plate, stimuluspane::fieldWidth);
        stepper = tp::stepper(plate, 0.0, maximum, increment, 2);
        addRow(label, field, stepper);
        pairs.push_back({key, field, stepper});
    };
    addPair("GroundSize", QStringLiteral("Plate size (deg):"), groundSize, groundSizeStepper, 1000, 0.5);
    addPair("TargetSize", QStringLiteral("Target size (deg):"), targetSize, targetSizeStepper, 1000, 0.5);
    addPair("GroundVar", QStringLiteral("Plate shade variation (%):"), groundVar, groundVarStepper, 100, 1);
    addPair("TargetVar", QStringLiteral("Target shade variation (%):"), targetVar, targetVarStepper, 100, 1);

    auto* target = new QGroupBox(QStringLiteral("Target"), this);
    auto* targetGrid = new QGridLayout(target);
    stimTarget = popUp<MWGradientPopUpButton>(target, kTargets);
    targetGrid->addWidget(new QLabel(QStringLiteral("Target:"), target), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    targetGrid->addWidget(stimTarget, 0, 1, 1, 2);
    targetCustomSymbols = new QLineEdit(target);
    targetGrid->addWidget(new QLabel(QStringLiteral("Symbols:"), target), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    targetGrid->addWidget(targetCustomSymbols, 1, 1, 1, 2);
    targetFontSize = new QLineEdit(target);
    targetFontSize->setMinimumWidth(140);
    selectFontButton = new QPushButton(QStringLiteral("Font..."), target);
    targetGrid->addWidget(new QLabel(QStringLiteral("Font:"), target), 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    targetGrid->addWidget(targetFontSize, 2, 1);
    targetGrid->addWidget(selectFontButton, 2, 2);

    layOutWithPreview({plate, target}, buildPreviewColumn());

    for (const FieldPair& pair : pairs) {
        connect(pair.field, &QLineEdit::editingFinished, &lambdaScope, [this, field = pair.field] {
            updateStimulusParameter(field);
        });
        connect(pair.stepper, &ValueStepper::valueChanged, &lambdaScope, [this, stepper = pair.stepper] {
            updateStimulusParameter(stepper);
        });
    }
    for (MWGradientPopUpButton* popUp : {stimCondition, stimBackground, stimTarget})
        connect(popUp, &QComboBox::activated, &lambdaScope, [this, popUp] { updateStimulusParameter(popUp); });
    for (QLineEdit* field : {targetFontSize, targetCustomSymbols})
        connect(field, &QLineEdit::editingFinished, &lambdaScope, [this, field] { updateStimulusParameter(field); });
    connect(selectFontButton, &QPushButton::clicked, &lambdaScope, [this] { chooseFont(); });
}

QWidget* IshiharaStimulus::buildPreviewColumn()
{
    const PreviewColumn made = makePreviewColumn(QStringLiteral("stimPreview"), kPreviewSize, kScaleSteps);
    stimPreview = made.view;
    stimPreviewScale = made.scale;
    return made.column;
}

void IshiharaStimulus::showTargetControls(const QString& target)
{
    targetCustomSymbols->setVisible(kTargetsWithSymbols.contains(target));
    const bool usesFont = !kTargetsWithoutFont.contains(target);
    selectFontButton->setEnabled(usesFont);
    targetFontSize->setVisible(usesFont);
}

void IshiharaStimulus::setDefaultGUI(bool all)
{
    if (all) {
        for (const FieldPair& pair : pairs) {
            pair.field->setText(defaultOf(kPlateDefaults, pair.key));
            stepperFollowsField(pair.stepper, pair.field);
        }
        stimuluspane::selectTitle(stimCondition, defaultOf(kPlateDefaults, "Condition"));
        stimuluspane::selectTitle(stimBackground, defaultOf(kPlateDefaults, "Background"));
        stimuluspane::selectTitle(stimTarget, defaultOf(kPlateDefaults, "Target"));
        targetFontSize->setText(appServices().getDefaultFont());
        targetCustomSymbols->setText(kDefaultSymbols);
        showTargetControls(stimTarget->currentText());
    }
    resetVisualProperties();
}

void IshiharaStimulus::setDefault(Dictionary& event)
{
    addMissingKeys(event, kPlateDefaults);
    if (!event.contains(QStringLiteral("TargetFont")))
        event.setValue(QStringLiteral("TargetFont"), appServices().getDefaultFont());
    const QString target = event.stringValue(QStringLiteral("Target"));
    if (target == QLatin1String("Custom") && !event.contains(QStringLiteral("CustomSymbols")))
        event.setValue(QStringLiteral("CustomSymbols"), kDefaultSymbols);
    if (target == QLatin1String("Image") && !event.contains(QStringLiteral("ImageName")))
        event.setValue(QStringLiteral("ImageName"), QString());
    completeVisualProperties(event);
}

void IshiharaStimulus::setProperties(Dictionary& event)
{
    for (const FieldPair& pair : pairs) {
        pair.field->setText(event.stringValue(QString::fromLatin1(pair.key)));
        stepperFollowsField(pair.stepper, pair.field);
    }
    stimuluspane::selectTitle(stimCondition, event.stringValue(QStringLiteral("Condition")));
    stimuluspane::selectTitle(stimBackground, event.stringValue(QStringLiteral("Background")));
    if (!stimuluspane::selectTitle(stimTarget, event.stringValue(QStringLiteral("Target"))))
        stimuluspane::selectTitle(stimTarget, kDefaultTarget);
    const QString target = stimTarget->currentText();
    if (target == QLatin1String("Custom")) {
        targetCustomSymbols->setText(event.stringValue(QStringLiteral("CustomSymbols")));
    } else if (target == QLatin1String("Image")) {
        targetCustomSymbols->setText(event.stringValue(QStringLiteral("ImageName")));
        chosenImagePath = event.stringValue(QStringLiteral("ImagePath"));
    }
    showTargetControls(target);
    const QString stored = event.stringValue(QStringLiteral("TargetFont"));
    const QString font = checkFontSizeName(stored);
    targetFontSize->setText(font);
    if (font != stored)
        event.setValue(QStringLiteral("TargetFont"), font);
    showVisualProperties(event);
}

void IshiharaStimulus::getProperties(Dictionary& event)
{
    commitEditing();
    for (const FieldPair& pair : pairs)
        event.setValue(QString::fromLatin1(pair.key), pair.field->text());
    event.setValue(QStringLiteral("Condition"), stimCondition->currentText());
    event.setValue(QStringLiteral("Background"), stimBackground->currentText());
    const QString target = stimTarget->currentIndex() < 0 ? kDefaultTarget : stimTarget->currentText();
    event.setValue(QStringLiteral("Target"), target);
    event.setValue(QStringLiteral("TargetFont"), targetFontSize->text());
    if (target == QLatin1String("Custom"))
        event.setValue(QStringLiteral("CustomSymbols"), targetCustomSymbols->text());
    if (target == QLatin1String("Image") && !chosenImagePath.isEmpty()) {
        event.setValue(QStringLiteral("ImageName"), targetCustomSymbols->text());
        event.setValue(QStringLiteral("ImagePath"), chosenImagePath);
    }
    writeVisualProperties(event);
}

void IshiharaStimulus::updateStimulusParameter(QObject* sender)
{
    commitEditing();
    if (sender == stimTarget) {
        const QString target = stimTarget->currentText();
        if (target == QLatin1String("Custom"))
            targetCustomSymbols->setText(kDefaultSymbols);
        showTargetControls(target);
        // The preview waits for the image chooser's answer.
        if (target == QLatin1String("Image")) {
            selectImage();
            return;
        }
    }
    for (const FieldPair& pair : pairs) {
        if (sender == pair.field)
            stepperFollowsField(pair.stepper, pair.field);
        else if (sender == pair.stepper)
            fieldFollowsStepper(pair.field, pair.stepper);
    }
    updateStimulusPreview(nullptr);
}

void IshiharaStimulus::updateStimulusPreview(QObject* sender)
{
    (void)sender;
    createPreview(kPreviewSize, QString());
}

double IshiharaStimulus::previewScaleValue() const
{
    return double(stimPreviewScale->value()) / kScaleSteps;
}

void IshiharaStimulus::createPreview(int size, const QString& fileName)
{
    const RGBAColor background = getRGBAfromString(designer.getCurrentBackgroundColor());
    const float scale = float(std::pow(10.0, previewScaleValue()));
    Dictionary properties;
    getProperties(properties);
    long flags = 0;
    long kind = 0;
    float targetColour[4] = {};
    float groundColour[4] = {};
    const QImage picture = createIshiharaStimulusPreview(size, scale, properties, &flags, targetColour, groundColour,
                                                         &kind, background);
    visualProperties()->setOverflowIndicator((flags & 1) != 0);
    cautionShown = (flags & 4) != 0;
    if (cautionShown)
        stimPreview->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kPreviewSize, kPreviewSize));
    if (picture.isNull())
        return;
    if (!fileName.isEmpty() && !writeTIFFPicture(picture, fileName))
        logError(QStringLiteral("createPreview"), QStringLiteral("cannot write '%1'").arg(fileName));
    stimPreview->setPixmap(QPixmap::fromImage(picture));
}

bool IshiharaStimulus::createMoviePreview(int, float, const QString&, std::optional<long>, const QString&)
{
    return false;
}

QStringList IshiharaStimulus::modulationTypes() const
{
    return kPlateModulationTypes;
}

void IshiharaStimulus::selectImage()
{
    fileChooser().chooseOpenFiles(window(), homeFolder(QStringLiteral("/Picture")), kImageFilters, false,
                                  [this](const QStringList& paths) {
                                      openPanelDidEnd(paths.isEmpty() ? 0 : 1, paths.value(0));
                                  });
}

void IshiharaStimulus::openPanelDidEnd(int returnCode, const QString& path)
{
    if (returnCode != 1)
        return;
    chosenImagePath = path;
    targetCustomSymbols->setText(QFileInfo(path).fileName());
    updateStimulusPreview(nullptr);
}

void IshiharaStimulus::chooseFont()
{
    const QString text = targetFontSize->text();
    QString name = getFontNamefromString(text);
    const int size = getFontSizefromString(text);
    std::optional<QFont> font = platformFont(name, size);
    if (!font) {
        name = getFontNamefromString(appServices().getDefaultFont());
        targetFontSize->setText(fontString(name, size));
        font = platformFont(name, size);
    }
    commitEditing();
    if (!fontDialog) {
        fontDialog = new QFontDialog(this);
        fontDialog->setOption(QFontDialog::NoButtons);
        connect(fontDialog, &QFontDialog::currentFontChanged, &lambdaScope,
                [this](const QFont& chosen) { changeFont(chosen); });
    }
    QFont shown = font.value_or(QFont());
    shown.setPointSize(std::max(size, 1));
    {
        const QSignalBlocker blocker(fontDialog);
        fontDialog->setCurrentFont(shown);
    }
    fontDialog->show();
    fontDialog->raise();
}

void IshiharaStimulus::changeFont(const QFont& font)
{
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    targetFontSize->setText(QStringLiteral("%1 %2").arg(platformFontName(font)).arg(size, 0, 'f', 0));
    updateStimulusPreview(nullptr);
}

}  // namespace tp
