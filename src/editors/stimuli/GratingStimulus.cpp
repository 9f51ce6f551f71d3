#include "editors/stimuli/GratingStimulus.h"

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
constexpr StepperRange kGratingSteps{0.0, 1000.0, 0.1, 3};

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
    pane.width = kGratingFieldWidth;
    buildControls();
    finishPane({{"CarrierShape", [this] { applyCarrierShape(stimType->currentText()); }},
                {"EnvelopType", [this] { applyEnvelopeType(pane.form.indexOfSelectedItem("EnvelopType")); }}});
}

void GratingStimulus::buildControls()
{
    stimType = static_cast<MWGradientPopUpButton*>(
        pane.rows().make(this, pane.choice(nullptr, "CarrierShape", kCarrierShapes)));
    // The first four shapes show a small picture of themselves; "Mask" has none. The items keep them:
    // the binder fills them again only if the form's items change, and those are fixed.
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
}

// The carrier's pages: a grating's wave, frequency, phase and orientation, a noise's kind, a mask's use.
QWidget* GratingStimulus::buildCarrierPages()
{
    stimCarrierShapeTabView = new QStackedWidget(this);
    QWidget* grating = buildGratingPage();

    auto* noise = new QWidget;
    stimNoiseDim = pane.matrix("NoiseDim", {"1D", "2D"}, noise);
    stimNoiseType = pane.matrix("NoiseType", {"Binary", "Uniform", "Gaussian"}, noise);
    stimNoiseColor = pane.matrix("NoiseColor", {"White", "Pink"}, noise);
    choicePage({stimNoiseDim, stimNoiseType, stimNoiseColor}, noise);

    auto* mask = new QWidget;
    stimMaskFunction = pane.matrix("MaskFunction", {"Selection", "Removal"}, mask);
    choicePage({stimMaskFunction}, mask);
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
    auto* grating = new QWidget;
    auto* gratingLayout = new QHBoxLayout(grating);
    gratingLayout->setContentsMargins(0, 0, 0, 0);
    stimCarrierType = pane.matrix("CarrierType", {"Square-Wave", "Sinusoidal"}, grating);
    gratingLayout->addWidget(stimCarrierType, 0, Qt::AlignTop);
    auto* values = new QVBoxLayout;
    // In place before its rows, which are made in the page.
    auto* sfGrid = new QGridLayout;
    values->addLayout(sfGrid);
    gratingLayout->addLayout(values, 1);
    FormRows rows = pane.rows();
    rows.add(sfGrid, 0, 0,
             {pane.field("Frequency (cpd):", "CarrierSF", {.steps = kGratingSteps}),
              pane.field("Phase (deg):", "CarrierPhase", {.dial = true})});
    stimCarrierOrientationBox = new QGroupBox(grating);
    auto* orientationGrid = new QGridLayout(stimCarrierOrientationBox);
    orientationGrid->setContentsMargins(4, 4, 4, 4);
    rows.add(orientationGrid, 0, 0, {pane.field("Orientation (deg):", "CarrierOrientation", {.dial = true})});
    values->addWidget(stimCarrierOrientationBox);
    pane.takeField("CarrierSF", stimCarrierSF, &stimCarrierSFStepper);
    pane.takeField("CarrierPhase", stimCarrierPhase, nullptr, &stimCarrierPhaseSlider);
    pane.takeField("CarrierOrientation", stimCarrierOrientation, nullptr, &stimCarrierOrientationSlider);
    return grating;
}

QWidget* GratingStimulus::buildEnvelope()
{
    auto* envelope = new QGroupBox(QStringLiteral("Envelope"), this);
    auto* layout = new QHBoxLayout(envelope);
    stimEnvelopType = pane.matrix("EnvelopType", {"Full Field", "Hard Edge", "Gaussian"}, envelope);
    layout->addWidget(stimEnvelopType, 0, Qt::AlignTop);

    stimFullfieldEnvelopeBox = new QWidget(envelope);
    auto* boxLayout = new QHBoxLayout(stimFullfieldEnvelopeBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    stimEnvelopShape = pane.matrix("EnvelopShape", {"Circular", "Square"}, stimFullfieldEnvelopeBox);
    boxLayout->addWidget(stimEnvelopShape, 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    boxLayout->addLayout(grid, 1);
    pane.rows().add(grid, 0, 0,
                    {pane.field("Radius (deg):", "EnvelopRadius", {.steps = kGratingSteps}),
                     pane.field("Sigma (deg):", "EnvelopSigma", {.steps = kGratingSteps}),
                     pane.field("Aspect ratio:", "EnvelopAspectRatio", {.steps = StepperRange{0.0, 100.0, 0.1, 3}}),
                     pane.field("Orientation (deg):", "EnvelopOrientation", {.dial = true})});
    layout->addWidget(stimFullfieldEnvelopeBox, 1);
    pane.takeField("EnvelopRadius", stimEnvelopRadius, &stimEnvelopRadiusStepper);
    pane.takeField("EnvelopSigma", stimEnvelopSigma, &stimEnvelopSigmaStepper);
    pane.takeField("EnvelopAspectRatio", stimEnvelopAspectRatio, &stimEnvelopAspectRatioStepper);
    pane.takeField("EnvelopOrientation", stimEnvelopOrientation, nullptr, &stimEnvelopOrientationSlider);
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
    pane.form.setEnabled(QStringLiteral("EnvelopSigma"), enabled);
    pane.form.setEnabled(pane.stepperOf("EnvelopSigma"), enabled);
}

void GratingStimulus::applyEnvelopeType(int row)
{
    switch (row) {
    case 0:
        stimFullfieldEnvelopeBox->setVisible(false);
        return;
    case 1:
        stimFullfieldEnvelopeBox->setVisible(true);
        // Sigma's stepper keeps its value for a Gaussian envelope chosen later.
        pane.form.setText(QStringLiteral("EnvelopSigma"), QStringLiteral("0"));
        pane.partners.followStepper(QStringLiteral("EnvelopRadius"));
        setSigmaEnabled(false);
        return;
    case 2:
        stimFullfieldEnvelopeBox->setVisible(true);
        pane.form.setText(QStringLiteral("EnvelopRadius"), QStringLiteral("0"));
        pane.partners.followField(QStringLiteral("EnvelopRadius"));
        pane.partners.followStepper(QStringLiteral("EnvelopSigma"));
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
