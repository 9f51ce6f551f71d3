#include "editors/stimuli/GratingStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/stimuli/PairedControls_p.h"
#include "editors/stimuli/RadioMatrix.h"
#include "editors/stimuli/StimulusPaneControls_p.h"
#include "editors/visual/VisualProperties.h"
#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "stimuli/previews/GratingPreview.h"
#include "stimuli/previews/ScaledParameters.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/views/PreviewImageView.h"

#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace tp {

namespace {

constexpr GratingStimulus::KeyDefault kGratingDefaults[] = {
    {"CarrierShape", "Grating"},     {"CarrierType", "Square-Wave"}, {"CarrierSF", "0.5"},
    {"CarrierOrientation", "0"},     {"CarrierPhase", "90"},         {"MaskFunction", "Selection"},
    {"NoiseDim", "1D"},              {"NoiseType", "Binary"},        {"NoiseColor", "White"},
    {"EnvelopType", "Full Field"},   {"EnvelopShape", "Circular"},   {"EnvelopRadius", "1"},
    {"EnvelopSigma", "0.0"},         {"EnvelopOrientation", "0"},    {"EnvelopAspectRatio", "1"},
};

const QStringList kCarrierShapes{"Grating", "Radial", "Angular", "Noise", "Mask"};
const QStringList kCarrierShapeIcons{"grating16.tif", "radial16.tif", "angular16.tif", "noise16.tif"};
const QStringList kGratingModulationTypes{"Contrast", "Light Contrast", "Dark Contrast", "Light Luminance",
                                          "Dark Luminance"};

// The grating's fields are wider than the other stimulus panes' fields.
constexpr int kGratingFieldWidth = 70;

// One labelled row of a grid: label, field, partner.
void addRow(QGridLayout* grid, const QString& label, QLineEdit* field, QWidget* partner)
{
    const int row = grid->rowCount();
    auto* caption = new QLabel(label);
    // The label names the field for a screen reader too.
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, 1);
    grid->addWidget(partner, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

std::span<const GratingStimulus::KeyDefault> GratingStimulus::keyDefaults()
{
    return kGratingDefaults;
}

GratingStimulus::GratingStimulus(DesignerServices& designer, ScreenCount screenCount, QWidget* parent)
    : ShaderStimulus(designer, {QStringLiteral("Image")}, std::move(screenCount), parent)
{
    buildControls();
    registerActions();
    setPreviewMenu(true);
    initGLSLPreviewWithFunctions(QStringLiteral("gratingstimulus"));
}

void GratingStimulus::buildControls()
{
    stimType = new MWGradientPopUpButton(this);
    stimType->addItems(kCarrierShapes);
    // The first four shapes show a small picture of themselves; "Mask" has none.
    // Read once through a pixmap: an icon made from a TIFF file's path reads on past its only image,
    // and libtiff complains of it in the log.
    for (int i = 0; i < kCarrierShapeIcons.size(); ++i)
        stimType->setItemIcon(i, QIcon(QPixmap(paths::resource(QStringLiteral("images/") + kCarrierShapeIcons[i]))));

    auto* carrier = new QGroupBox(QStringLiteral("Carrier"), this);
    auto* carrierLayout = new QVBoxLayout(carrier);
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(new QLabel(QStringLiteral("Shape:")));
    shapeRow->addWidget(stimType, 1);
    carrierLayout->addLayout(shapeRow);
    carrierLayout->addWidget(buildCarrierPages());

    layOutWithPreview({carrier, buildEnvelope()}, previewColumn());

    fields = {{"CarrierSF", stimCarrierSF},
              {"CarrierOrientation", stimCarrierOrientation},
              {"CarrierPhase", stimCarrierPhase},
              {"EnvelopRadius", stimEnvelopRadius},
              {"EnvelopSigma", stimEnvelopSigma},
              {"EnvelopOrientation", stimEnvelopOrientation},
              {"EnvelopAspectRatio", stimEnvelopAspectRatio}};
    matrices = {{"CarrierType", stimCarrierType}, {"MaskFunction", stimMaskFunction},
                {"NoiseDim", stimNoiseDim},       {"NoiseType", stimNoiseType},
                {"NoiseColor", stimNoiseColor},   {"EnvelopType", stimEnvelopType},
                {"EnvelopShape", stimEnvelopShape}};
}

QWidget* GratingStimulus::buildCarrierPages()
{
    stimCarrierShapeTabView = new QStackedWidget(this);

    auto* grating = new QWidget;
    auto* gratingLayout = new QHBoxLayout(grating);
    gratingLayout->setContentsMargins(0, 0, 0, 0);
    stimCarrierType = new RadioMatrix({QStringLiteral("Square-Wave"), QStringLiteral("Sinusoidal")}, grating);
    gratingLayout->addWidget(stimCarrierType, 0, Qt::AlignTop);
    auto* values = new QVBoxLayout;
    auto* sfGrid = new QGridLayout;
    stimCarrierSF = numberField(grating, kGratingFieldWidth);
    stimCarrierSFStepper = stepper(grating, 0.0, 1000.0, 0.1, 3);
    addRow(sfGrid, QStringLiteral("Frequency (cpd):"), stimCarrierSF, stimCarrierSFStepper);
    stimCarrierPhase = numberField(grating, kGratingFieldWidth);
    stimCarrierPhaseSlider = stimuluspane::angleDial(grating);
    addRow(sfGrid, QStringLiteral("Phase (deg):"), stimCarrierPhase, stimCarrierPhaseSlider);
    values->addLayout(sfGrid);
    stimCarrierOrientationBox = new QGroupBox(grating);
    auto* orientationGrid = new QGridLayout(stimCarrierOrientationBox);
    orientationGrid->setContentsMargins(4, 4, 4, 4);
    stimCarrierOrientation = numberField(stimCarrierOrientationBox, kGratingFieldWidth);
    stimCarrierOrientationSlider = stimuluspane::angleDial(stimCarrierOrientationBox);
    addRow(orientationGrid, QStringLiteral("Orientation (deg):"), stimCarrierOrientation,
           stimCarrierOrientationSlider);
    values->addWidget(stimCarrierOrientationBox);
    gratingLayout->addLayout(values, 1);

    auto* noise = new QWidget;
    auto* noiseLayout = new QHBoxLayout(noise);
    noiseLayout->setContentsMargins(0, 0, 0, 0);
    stimNoiseDim = new RadioMatrix({QStringLiteral("1D"), QStringLiteral("2D")}, noise);
    stimNoiseType = new RadioMatrix({QStringLiteral("Binary"), QStringLiteral("Uniform"), QStringLiteral("Gaussian")},
                                    noise);
    stimNoiseColor = new RadioMatrix({QStringLiteral("White"), QStringLiteral("Pink")}, noise);
    for (RadioMatrix* matrix : {stimNoiseDim, stimNoiseType, stimNoiseColor})
        noiseLayout->addWidget(matrix, 0, Qt::AlignTop);
    noiseLayout->addStretch(1);

    auto* mask = new QWidget;
    auto* maskLayout = new QHBoxLayout(mask);
    maskLayout->setContentsMargins(0, 0, 0, 0);
    stimMaskFunction = new RadioMatrix({QStringLiteral("Selection"), QStringLiteral("Removal")}, mask);
    maskLayout->addWidget(stimMaskFunction, 0, Qt::AlignTop);
    maskLayout->addStretch(1);

    const std::pair<const char*, QWidget*> pages[] = {{"Grating", grating}, {"Noise", noise}, {"Mask", mask}};
    for (const auto& [name, page] : pages) {
        page->setObjectName(QString::fromLatin1(name));
        stimCarrierShapeTabView->addWidget(page);
        carrierPages.insert(QString::fromLatin1(name), page);
    }
    return stimCarrierShapeTabView;
}

QWidget* GratingStimulus::buildEnvelope()
{
    auto* envelope = new QGroupBox(QStringLiteral("Envelope"), this);
    auto* layout = new QHBoxLayout(envelope);
    stimEnvelopType = new RadioMatrix(
        {QStringLiteral("Full Field"), QStringLiteral("Hard Edge"), QStringLiteral("Gaussian")}, envelope);
    layout->addWidget(stimEnvelopType, 0, Qt::AlignTop);

    stimFullfieldEnvelopeBox = new QWidget(envelope);
    auto* boxLayout = new QHBoxLayout(stimFullfieldEnvelopeBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    stimEnvelopShape = new RadioMatrix({QStringLiteral("Circular"), QStringLiteral("Square")},
                                       stimFullfieldEnvelopeBox);
    boxLayout->addWidget(stimEnvelopShape, 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    stimEnvelopRadius = numberField(stimFullfieldEnvelopeBox, kGratingFieldWidth);
    stimEnvelopRadiusStepper = stepper(stimFullfieldEnvelopeBox, 0.0, 1000.0, 0.1, 3);
    addRow(grid, QStringLiteral("Radius (deg):"), stimEnvelopRadius, stimEnvelopRadiusStepper);
    stimEnvelopSigma = numberField(stimFullfieldEnvelopeBox, kGratingFieldWidth);
    stimEnvelopSigmaStepper = stepper(stimFullfieldEnvelopeBox, 0.0, 1000.0, 0.1, 3);
    addRow(grid, QStringLiteral("Sigma (deg):"), stimEnvelopSigma, stimEnvelopSigmaStepper);
    stimEnvelopAspectRatio = numberField(stimFullfieldEnvelopeBox, kGratingFieldWidth);
    stimEnvelopAspectRatioStepper = stepper(stimFullfieldEnvelopeBox, 0.0, 100.0, 0.1, 3);
    addRow(grid, QStringLiteral("Aspect ratio:"), stimEnvelopAspectRatio, stimEnvelopAspectRatioStepper);
    stimEnvelopOrientation = numberField(stimFullfieldEnvelopeBox, kGratingFieldWidth);
    stimEnvelopOrientationSlider = stimuluspane::angleDial(stimFullfieldEnvelopeBox);
    addRow(grid, QStringLiteral("Orientation (deg):"), stimEnvelopOrientation, stimEnvelopOrientationSlider);
    boxLayout->addLayout(grid, 1);
    layout->addWidget(stimFullfieldEnvelopeBox, 1);
    return envelope;
}

void GratingStimulus::registerActions()
{
    pairWithStepper(stimCarrierSF, stimCarrierSFStepper);
    pairWithStepper(stimEnvelopRadius, stimEnvelopRadiusStepper);
    pairWithStepper(stimEnvelopSigma, stimEnvelopSigmaStepper);
    pairWithStepper(stimEnvelopAspectRatio, stimEnvelopAspectRatioStepper);
    pairWithDial(stimCarrierOrientation, stimCarrierOrientationSlider);
    pairWithDial(stimCarrierPhase, stimCarrierPhaseSlider);
    pairWithDial(stimEnvelopOrientation, stimEnvelopOrientationSlider);

    onAction(stimType, [this] { applyCarrierShape(stimType->currentText()); });
    connect(stimType, &QComboBox::activated, &lambdaScope, [this] { updateStimulusParameter(stimType); });
    for (const MatrixKey& choice : matrices) {
        RadioMatrix* matrix = choice.matrix;
        if (matrix == stimEnvelopType)
            onAction(matrix, [this] { applyEnvelopeType(stimEnvelopType->selectedRow()); });
        else
            onAction(matrix, [] {});
        connect(matrix, &RadioMatrix::rowChosen, &lambdaScope, [this, matrix] { updateStimulusParameter(matrix); });
    }
}

QString GratingStimulus::selectedCarrierTab() const
{
    const QWidget* page = stimCarrierShapeTabView->currentWidget();
    return page ? page->objectName() : QString();
}

void GratingStimulus::selectCarrierTab(const QString& name)
{
    if (QWidget* page = carrierPages.value(name))
        stimCarrierShapeTabView->setCurrentWidget(page);
}

void GratingStimulus::applyCarrierShape(const QString& shape)
{
    if (shape == QLatin1String("Grating")) {
        stimCarrierOrientationBox->setVisible(true);
        selectCarrierTab(QStringLiteral("Grating"));
    } else if (shape == QLatin1String("Radial") || shape == QLatin1String("Angular")) {
        stimCarrierOrientationBox->setVisible(false);
        selectCarrierTab(QStringLiteral("Grating"));
    } else if (shape == QLatin1String("Noise") || shape == QLatin1String("Mask")) {
        selectCarrierTab(shape);
    }
}

void GratingStimulus::showCarrierShape(const QString& shape)
{
    applyCarrierShape(shape);
    stimCarrierOrientationBox->setVisible(shape == QLatin1String("Grating"));
}

void GratingStimulus::setSigmaEnabled(bool enabled)
{
    stimEnvelopSigma->setEnabled(enabled);
    stimEnvelopSigmaStepper->setEnabled(enabled);
}

void GratingStimulus::applyEnvelopeType(int row)
{
    switch (row) {
    case 0:
        stimFullfieldEnvelopeBox->setVisible(false);
        return;
    case 1:
        stimFullfieldEnvelopeBox->setVisible(true);
        stimEnvelopSigma->setText(QStringLiteral("0"));
        fieldFollowsStepper(stimEnvelopRadius, stimEnvelopRadiusStepper);
        setSigmaEnabled(false);
        return;
    case 2:
        stimFullfieldEnvelopeBox->setVisible(true);
        stimEnvelopRadius->setText(QStringLiteral("0"));
        stepperFollowsField(stimEnvelopRadiusStepper, stimEnvelopRadius);
        fieldFollowsStepper(stimEnvelopSigma, stimEnvelopSigmaStepper);
        setSigmaEnabled(true);
        return;
    default:
        stimFullfieldEnvelopeBox->setVisible(true);
        setSigmaEnabled(true);
    }
}

void GratingStimulus::showEnvelopeType(const QString& type)
{
    stimFullfieldEnvelopeBox->setVisible(type != QLatin1String("Full Field"));
    setSigmaEnabled(type != QLatin1String("Hard Edge"));
}

void GratingStimulus::syncPartners()
{
    stepperFollowsField(stimCarrierSFStepper, stimCarrierSF);
    stepperFollowsField(stimEnvelopRadiusStepper, stimEnvelopRadius);
    stepperFollowsField(stimEnvelopSigmaStepper, stimEnvelopSigma);
    stepperFollowsField(stimEnvelopAspectRatioStepper, stimEnvelopAspectRatio);
    dialFollowsField(stimCarrierOrientationSlider, stimCarrierOrientation);
    dialFollowsField(stimCarrierPhaseSlider, stimCarrierPhase);
    dialFollowsField(stimEnvelopOrientationSlider, stimEnvelopOrientation);
}

void GratingStimulus::setDefaultGUI(bool all)
{
    if (all) {
        stimType->setCurrentIndex(stimType->findText(defaultOf(kGratingDefaults, "CarrierShape")));
        for (const FieldKey& entry : fields)
            entry.field->setText(defaultOf(kGratingDefaults, entry.key));
        for (const MatrixKey& entry : matrices)
            entry.matrix->selectTitle(defaultOf(kGratingDefaults, entry.key));
        syncPartners();
        // The rules of the two choices apply; the preview waits for the event, whose common part
        // the pane does not hold yet.
        runAction(stimType);
        runAction(stimEnvelopType);
    }
    resetVisualProperties();
}

void GratingStimulus::setDefault(Dictionary& event)
{
    addMissingKeys(event, kGratingDefaults);
    completeVisualProperties(event);
    addTextureMode(event);
}

void GratingStimulus::setProperties(Dictionary& event)
{
    for (const FieldKey& entry : fields)
        entry.field->setText(event.stringValue(QString::fromLatin1(entry.key)));
    syncPartners();
    const QString shape = event.stringValue(QStringLiteral("CarrierShape"));
    if (const int item = stimType->findText(shape); item >= 0)
        stimType->setCurrentIndex(item);
    for (const MatrixKey& entry : matrices)
        entry.matrix->selectTitle(event.stringValue(QString::fromLatin1(entry.key)));
    showCarrierShape(shape);
    showEnvelopeType(event.stringValue(QStringLiteral("EnvelopType")));
    showVisualProperties(event);
}

void GratingStimulus::getProperties(Dictionary& event)
{
    commitEditing();
    for (const FieldKey& entry : fields)
        event.setValue(QString::fromLatin1(entry.key), entry.field->text());
    event.setValue(QStringLiteral("CarrierShape"), stimType->currentText());
    for (const MatrixKey& entry : matrices) {
        const int row = entry.matrix->selectedRow();
        const QString title = entry.matrix->titleOfRow(row);
        if (title.isNull()) {
            appLog(QStringLiteral("Error in Selected %1 in GratingStimulus getProperties: %2 does not exist!")
                       .arg(QString::fromLatin1(entry.key))
                       .arg(row));
            continue;
        }
        event.setValue(QString::fromLatin1(entry.key), title);
    }
    writeVisualProperties(event);
}

QStringList GratingStimulus::modulationTypes() const
{
    return kGratingModulationTypes;
}

void GratingStimulus::enableContinuousPreview(bool continuous)
{
    for (QDial* dial : {stimCarrierOrientationSlider, stimCarrierPhaseSlider, stimEnvelopOrientationSlider})
        dial->setTracking(continuous);
}

void GratingStimulus::createStimulusPreview(int size, const QString& fileName)
{
    float magnification = previewMagnification(size, fileName);
    // The grating's still preview is never computed at a magnification of exactly 1.
    if (magnification == 1.0f)
        magnification = 1.01f;
    drawChromaticPreview(size, magnification, fileName, &createGratingStimulusPreview, 4);
}

bool GratingStimulus::createMoviePreview(int size, float frameRate, const QString& codec,
                                         std::optional<long> quality, const QString& fileName)
{
    return writeChromaticPreviewMovie(size, frameRate, codec, quality, fileName, &createGratingStimulusPreview);
}

void GratingStimulus::updateGLSLPreview(float size, float scaling, bool fullScreen)
{
    (void)fullScreen;
    Dictionary properties;
    getProperties(properties);
    Array params;
    const QString expression = createGLSLGratingStimulusParamsList(params, properties).value_or(QString());
    long status = 0;
    const Dictionary variables{{QStringLiteral("DURATION"), properties.value(QStringLiteral("Duration"))}};
    const Array scaled = CreateScaledParamsList(int(size), scaling, &status, params, variables);
    logScalingStatus(status);
    logGLSLError(updateGLSLPreviewWithExpression(
        expression, scaled, {}, ContrastLuminanceType(properties.stringValue(QStringLiteral("ContrastLuminanceType"))),
        designer.getChromaticMode()));
}

}  // namespace tp
