#include "editors/stimuli/GratingStimulus.h"

#include "editors/stimuli/controls/PairedControls_p.h"
#include "editors/stimuli/controls/PaneRows_p.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "model/files/Paths.h"
#include "stimuli/previews/GratingPreview.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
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

constexpr PatternStimulus::Pattern kGrating{
    .editor = "GratingStimulus",
    .defaults = kGratingDefaults,
    .functions = "gratingstimulus",
    .frames = &createGratingStimulusPreview,
    .glslParameters = [](Array& params, const Dictionary& properties) {
        return createGLSLGratingStimulusParamsList(params, properties).value_or(QString());
    },
    .highestColourKind = 4,
    .avoidsUnitMagnification = true,
};

const QStringList kCarrierShapes{"Grating", "Radial", "Angular", "Noise", "Mask"};
const QStringList kCarrierShapeIcons{"grating16.tif", "radial16.tif", "angular16.tif", "noise16.tif"};

// The grating's fields are wider than the other stimulus panes' fields.
constexpr int kGratingFieldWidth = 70;
constexpr stimuluspane::Steps kGratingSteps{0.0, 1000.0, 0.1, 3};

// A page of the carrier's choices, side by side at the top.
QWidget* choicePage(std::initializer_list<RadioMatrix*> matrices, QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (RadioMatrix* matrix : matrices)
        layout->addWidget(matrix, 0, Qt::AlignTop);
    layout->addStretch(1);
    return page;
}

}  // namespace

std::span<const GratingStimulus::KeyDefault> GratingStimulus::keyDefaults()
{
    return kGratingDefaults;
}

GratingStimulus::GratingStimulus(DesignerServices& designer, ScreenCount screenCount, QWidget* parent)
    : PatternStimulus(designer, std::move(screenCount), kGrating, parent)
{
    buildControls();
    finishPane();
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
    keyed.popUps.push_back({"CarrierShape", stimType, [this] { applyCarrierShape(stimType->currentText()); }});

    auto* carrier = new QGroupBox(QStringLiteral("Carrier"), this);
    auto* carrierLayout = new QVBoxLayout(carrier);
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(new QLabel(QStringLiteral("Shape:")));
    shapeRow->addWidget(stimType, 1);
    carrierLayout->addLayout(shapeRow);
    carrierLayout->addWidget(buildCarrierPages());

    layOutWithPreview({carrier, buildEnvelope()}, previewColumn());
}

// The carrier's pages: a grating's wave, frequency, phase and orientation, a noise's kind, a mask's use.
QWidget* GratingStimulus::buildCarrierPages()
{
    stimCarrierShapeTabView = new QStackedWidget(this);
    QWidget* grating = buildGratingPage();

    auto* noise = new QWidget;
    stimNoiseDim = new RadioMatrix({QStringLiteral("1D"), QStringLiteral("2D")}, noise);
    stimNoiseType = new RadioMatrix({QStringLiteral("Binary"), QStringLiteral("Uniform"), QStringLiteral("Gaussian")},
                                    noise);
    stimNoiseColor = new RadioMatrix({QStringLiteral("White"), QStringLiteral("Pink")}, noise);
    choicePage({stimNoiseDim, stimNoiseType, stimNoiseColor}, noise);

    auto* mask = new QWidget;
    stimMaskFunction = new RadioMatrix({QStringLiteral("Selection"), QStringLiteral("Removal")}, mask);
    choicePage({stimMaskFunction}, mask);

    keyed.matrices.insert(keyed.matrices.end(), {{"MaskFunction", stimMaskFunction},
                                                 {"NoiseDim", stimNoiseDim},
                                                 {"NoiseType", stimNoiseType},
                                                 {"NoiseColor", stimNoiseColor}});
    const std::pair<const char*, QWidget*> pages[] = {{"Grating", grating}, {"Noise", noise}, {"Mask", mask}};
    for (const auto& [name, page] : pages) {
        page->setObjectName(QString::fromLatin1(name));
        stimCarrierShapeTabView->addWidget(page);
        carrierPages.insert(QString::fromLatin1(name), page);
    }
    return stimCarrierShapeTabView;
}

QWidget* GratingStimulus::buildGratingPage()
{
    using stimuluspane::PaneRows;
    auto* grating = new QWidget;
    auto* gratingLayout = new QHBoxLayout(grating);
    gratingLayout->setContentsMargins(0, 0, 0, 0);
    stimCarrierType = new RadioMatrix({QStringLiteral("Square-Wave"), QStringLiteral("Sinusoidal")}, grating);
    keyed.matrices.push_back({"CarrierType", stimCarrierType});
    gratingLayout->addWidget(stimCarrierType, 0, Qt::AlignTop);
    auto* values = new QVBoxLayout;
    auto* sfGrid = new QGridLayout;
    PaneRows(sfGrid, grating, keyed, kGratingFieldWidth)
        .add({{.label = "Frequency (cpd):", .key = "CarrierSF", .field = &stimCarrierSF,
               .stepper = &stimCarrierSFStepper, .steps = kGratingSteps},
              {.label = "Phase (deg):", .key = "CarrierPhase", .field = &stimCarrierPhase,
               .dial = &stimCarrierPhaseSlider}});
    values->addLayout(sfGrid);
    stimCarrierOrientationBox = new QGroupBox(grating);
    auto* orientationGrid = new QGridLayout(stimCarrierOrientationBox);
    orientationGrid->setContentsMargins(4, 4, 4, 4);
    PaneRows(orientationGrid, stimCarrierOrientationBox, keyed, kGratingFieldWidth)
        .add({{.label = "Orientation (deg):", .key = "CarrierOrientation", .field = &stimCarrierOrientation,
               .dial = &stimCarrierOrientationSlider}});
    values->addWidget(stimCarrierOrientationBox);
    gratingLayout->addLayout(values, 1);
    return grating;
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
    keyed.matrices.push_back({"EnvelopType", stimEnvelopType,
                              [this] { applyEnvelopeType(stimEnvelopType->selectedRow()); }});
    keyed.matrices.push_back({"EnvelopShape", stimEnvelopShape});
    auto* grid = new QGridLayout;
    stimuluspane::PaneRows(grid, stimFullfieldEnvelopeBox, keyed, kGratingFieldWidth)
        .add({{.label = "Radius (deg):", .key = "EnvelopRadius", .field = &stimEnvelopRadius,
               .stepper = &stimEnvelopRadiusStepper, .steps = kGratingSteps},
              {.label = "Sigma (deg):", .key = "EnvelopSigma", .field = &stimEnvelopSigma,
               .stepper = &stimEnvelopSigmaStepper, .steps = kGratingSteps},
              {.label = "Aspect ratio:", .key = "EnvelopAspectRatio", .field = &stimEnvelopAspectRatio,
               .stepper = &stimEnvelopAspectRatioStepper, .steps = {0.0, 100.0, 0.1, 3}},
              {.label = "Orientation (deg):", .key = "EnvelopOrientation", .field = &stimEnvelopOrientation,
               .dial = &stimEnvelopOrientationSlider}});
    boxLayout->addLayout(grid, 1);
    layout->addWidget(stimFullfieldEnvelopeBox, 1);
    return envelope;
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

void GratingStimulus::applyDefaultRules()
{
    runAction(stimType);
    runAction(stimEnvelopType);
}

void GratingStimulus::showRules(const Dictionary& event)
{
    showCarrierShape(event.stringValue(QStringLiteral("CarrierShape")));
    showEnvelopeType(event.stringValue(QStringLiteral("EnvelopType")));
}

}  // namespace tp
