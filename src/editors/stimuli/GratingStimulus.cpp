/*
 * Builds the grating pane from one table, kGratingFields, which gives each value its key, default
 * and place. The constructor hands the table to the pane, the build methods fetch rows by place
 * and lay them out, and finishPane() receives the rules for carrier shape and envelope. Those
 * rules come in two forms: the apply methods answer a choice and may rewrite radius and sigma,
 * while the show methods answer a loaded event and only switch pages, visibility and enabling.
 */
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

// Where the pane places each of its rows.
enum Place {
    ShapePlace,        // the carrier's shape, over its pages
    WavePlace,         // the grating page's wave
    FrequencyPlace,    // the grating page's frequency and phase
    OrientationPlace,  // the grating page's orientation box
    NoisePlace,        // the noise page
    MaskPlace,         // the mask page
    EnvelopeTypePlace,
    EnvelopeShapePlace,
    EnvelopePlace,  // the fields of an edged or Gaussian envelope
};

// The keys the pane's rules name.
constexpr const char* kCarrierShape = "CarrierShape";
constexpr const char* kEnvelopType = "EnvelopType";
constexpr const char* kEnvelopRadius = "EnvelopRadius";
constexpr const char* kEnvelopSigma = "EnvelopSigma";

// The titles are also the values compared in applyCarrierShape(), so a renamed title needs its
// comparisons renamed too. The order of the first four must match kCarrierShapeIcons.
constexpr const char* kCarrierShapes[] = {"Grating", "Radial", "Angular", "Noise", "Mask"};
constexpr const char* kWaves[] = {"Square-Wave", "Sinusoidal"};
constexpr const char* kMaskFunctions[] = {"Selection", "Removal"};
constexpr const char* kNoiseDims[] = {"1D", "2D"};
constexpr const char* kNoiseTypes[] = {"Binary", "Uniform", "Gaussian"};
constexpr const char* kNoiseColors[] = {"White", "Pink"};
// applyEnvelopeType() switches on the position in this list, 0 to 2, while showEnvelopeType()
// compares the titles, so neither order nor wording can change alone.
constexpr const char* kEnvelopeTypes[] = {"Full Field", "Hard Edge", "Gaussian"};
constexpr const char* kEnvelopeShapes[] = {"Circular", "Square"};
constexpr StepperRange kGratingSteps{0.0, 1000.0, 0.1, 3};
constexpr StepperRange kRatioSteps{0.0, 100.0, 0.1, 3};

// Each key of a grating event, "TextureMode" apart, with its default and its row.
constexpr KeyedField kGratingFields[] = {
    {.key = kCarrierShape, .value = "Grating", .place = ShapePlace, .titles = kCarrierShapes},
    {.key = "CarrierType", .value = "Square-Wave", .place = WavePlace, .titles = kWaves},
    {.key = "CarrierSF", .value = "0.5", .place = FrequencyPlace, .label = "Frequency (cpd):",
     .partnering = {.steps = kGratingSteps}},
    {.key = "CarrierOrientation", .value = "0", .place = OrientationPlace, .label = "Orientation (deg):",
     .partnering = {.dial = true}},
    {.key = "CarrierPhase", .value = "90", .place = FrequencyPlace, .label = "Phase (deg):",
     .partnering = {.dial = true}},
    {.key = "MaskFunction", .value = "Selection", .place = MaskPlace, .titles = kMaskFunctions},
    {.key = "NoiseDim", .value = "1D", .place = NoisePlace, .titles = kNoiseDims},
    {.key = "NoiseType", .value = "Binary", .place = NoisePlace, .titles = kNoiseTypes},
    {.key = "NoiseColor", .value = "White", .place = NoisePlace, .titles = kNoiseColors},
    {.key = kEnvelopType, .value = "Full Field", .place = EnvelopeTypePlace, .titles = kEnvelopeTypes},
    {.key = "EnvelopShape", .value = "Circular", .place = EnvelopeShapePlace, .titles = kEnvelopeShapes},
    {.key = kEnvelopRadius, .value = "1", .place = EnvelopePlace, .label = "Radius (deg):",
     .partnering = {.steps = kGratingSteps}},
    {.key = kEnvelopSigma, .value = "0.0", .place = EnvelopePlace, .label = "Sigma (deg):",
     .partnering = {.steps = kGratingSteps}},
    {.key = "EnvelopAspectRatio", .value = "1", .place = EnvelopePlace, .label = "Aspect ratio:",
     .partnering = {.steps = kRatioSteps}},
    {.key = "EnvelopOrientation", .value = "0", .place = EnvelopePlace, .label = "Orientation (deg):",
     .partnering = {.dial = true}},
};
// Derived from the table, so a row added there brings its default along.
constexpr auto kGratingDefaults = keyDefaultsOf(kGratingFields);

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

const QStringList kCarrierShapeIcons{"grating16.tif", "radial16.tif", "angular16.tif", "noise16.tif"};

// The grating's fields are wider than the other stimulus panes' fields.
constexpr int kGratingFieldWidth = 70;

// A layout of the choices side by side at the top of parent.
QHBoxLayout* choiceRow(const std::vector<RadioMatrix*>& matrices, QWidget* parent)
{
    // Passing parent installs the layout on it, so parent must not have a layout yet.
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    for (RadioMatrix* matrix : matrices)
        layout->addWidget(matrix, 0, Qt::AlignTop);
    return layout;
}

}  // namespace

std::span<const GratingStimulus::KeyDefault> GratingStimulus::keyDefaults()
{
    return kGratingDefaults;
}

GratingStimulus::GratingStimulus(DesignerServices& designer, ScreenCount screenCount, QWidget* parent)
    : PatternStimulus(designer, std::move(screenCount), kGrating, parent)
{
    // The build methods look rows up by place, so the table has to be set before buildControls().
    pane.table = kGratingFields;
    pane.width = kGratingFieldWidth;
    buildControls();
    // The shape rule gets the title shown, the envelope rule the item's position. Both lambdas
    // read the controls when they run, not now.
    finishPane({{kCarrierShape, [this] { applyCarrierShape(stimType->currentText()); }},
                {kEnvelopType, [this] { applyEnvelopeType(pane.form.indexOfSelectedItem(kEnvelopType)); }}});
}

void GratingStimulus::buildControls()
{
    // CarrierShape is the one row at ShapePlace, so front() finds it. The cast is unchecked: the
    // row must go on being made as an MWGradientPopUpButton.
    stimType = static_cast<MWGradientPopUpButton*>(pane.rows().make(this, pane.row(*pane.placed(ShapePlace).front())));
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
    choiceRow(placedMatrices(pane, NoisePlace, noise), noise)->addStretch(1);
    auto* mask = new QWidget;
    choiceRow(placedMatrices(pane, MaskPlace, mask), mask)->addStretch(1);
    // Five shapes share these three pages. The name is used twice: as object name, read back by
    // selectedCarrierTab(), and as key in carrierPages, used by selectCarrierTab(). The page added
    // first, "Grating", is the one the stack shows at the start.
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
    QHBoxLayout* gratingLayout = choiceRow(placedMatrices(pane, WavePlace, grating), grating);
    auto* values = new QVBoxLayout;
    // In place before its rows, which are made in the page.
    auto* sfGrid = new QGridLayout;
    values->addLayout(sfGrid);
    gratingLayout->addLayout(values, 1);
    pane.addPlaced(sfGrid, FrequencyPlace);
    // A box of its own lets the orientation row be hidden as a whole for shapes that have no
    // orientation.
    stimCarrierOrientationBox = new QGroupBox(grating);
    auto* orientationGrid = new QGridLayout(stimCarrierOrientationBox);
    orientationGrid->setContentsMargins(4, 4, 4, 4);
    pane.addPlaced(orientationGrid, OrientationPlace);
    values->addWidget(stimCarrierOrientationBox);
    return grating;
}

QWidget* GratingStimulus::buildEnvelope()
{
    auto* envelope = new QGroupBox(QStringLiteral("Envelope"), this);
    auto* layout = new QHBoxLayout(envelope);
    stimEnvelopType = placedMatrices(pane, EnvelopeTypePlace, envelope).front();
    layout->addWidget(stimEnvelopType, 0, Qt::AlignTop);

    // In spite of its name, this box is hidden for a full-field envelope; it holds the shape
    // choice and the number fields of the other two types.
    stimFullfieldEnvelopeBox = new QWidget(envelope);
    auto* boxLayout = choiceRow(placedMatrices(pane, EnvelopeShapePlace, stimFullfieldEnvelopeBox),
                                stimFullfieldEnvelopeBox);
    auto* grid = new QGridLayout;
    boxLayout->addLayout(grid, 1);
    pane.addPlaced(grid, EnvelopePlace);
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
    // A name without a page gives null here, and the current page stays.
    if (QWidget* page = carrierPages.value(name))
        stimCarrierShapeTabView->setCurrentWidget(page);
}

// Radial and angular gratings reuse the "Grating" page with the orientation box hidden. Noise and
// mask leave that box as it is, since it sits on a page they do not show. An unknown shape changes
// nothing.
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

// Adds to the rule above that the box's visibility is set for the other shapes as well: loading
// "Noise" hides it, and a later choice of "Grating" shows it again.
void GratingStimulus::showCarrierShape(const QString& shape)
{
    applyCarrierShape(shape);
    stimCarrierOrientationBox->setVisible(shape == QLatin1String("Grating"));
}

// Field and stepper go together; an enabled stepper could otherwise still change a disabled sigma.
void GratingStimulus::setSigmaEnabled(bool enabled)
{
    pane.form.setEnabled(QLatin1String(kEnvelopSigma), enabled);
    pane.form.setEnabled(pane.stepperOf(kEnvelopSigma), enabled);
}

void GratingStimulus::applyEnvelopeType(int row)
{
    switch (row) {
    case 0:
        // The fields are only hidden; radius and sigma keep their texts.
        stimFullfieldEnvelopeBox->setVisible(false);
        return;
    case 1:
        stimFullfieldEnvelopeBox->setVisible(true);
        // Sigma's stepper keeps its value for a Gaussian envelope chosen later.
        pane.form.setText(QLatin1String(kEnvelopSigma), QStringLiteral("0"));
        // The radius field takes its stepper's value again, because a Gaussian envelope chosen
        // before has set its text to 0.
        pane.partners.followStepper(QLatin1String(kEnvelopRadius));
        setSigmaEnabled(false);
        return;
    case 2:
        stimFullfieldEnvelopeBox->setVisible(true);
        // A Gaussian envelope is sized by sigma, so the radius goes to 0, and its stepper with it.
        // Sigma comes back from its stepper: with sigma 2, choosing "Hard Edge" puts 0 in the
        // field and leaves 2 in the stepper, and choosing "Gaussian" again restores 2.
        pane.form.setText(QLatin1String(kEnvelopRadius), QStringLiteral("0"));
        pane.partners.followField(QLatin1String(kEnvelopRadius));
        pane.partners.followStepper(QLatin1String(kEnvelopSigma));
        setSigmaEnabled(true);
        return;
    // Reached when the position is none of the three, such as no selection; everything is usable
    // and no value changes.
    default:
        stimFullfieldEnvelopeBox->setVisible(true);
        setSigmaEnabled(true);
    }
}

// Works by title on the event's own value. An unknown type shows the box with sigma enabled, like
// the default case above.
void GratingStimulus::showEnvelopeType(const QString& type)
{
    stimFullfieldEnvelopeBox->setVisible(type != QLatin1String("Full Field"));
    setSigmaEnabled(type != QLatin1String("Hard Edge"));
}

// Uses the controls' actions, so the defaults go through the same path as a choice. With "Full
// Field" as default the envelope rule only hides the box, leaving radius 1 and sigma 0.0 in place.
void GratingStimulus::applyDefaultRules()
{
    runAction(stimType);
    runAction(stimEnvelopType);
}

// The show forms matter here: a loaded Gaussian event with radius 3 keeps its 3, where
// applyEnvelopeType(2) would overwrite it with 0.
void GratingStimulus::showRules(const Dictionary& event)
{
    showCarrierShape(event.stringValue(QLatin1String(kCarrierShape)));
    showEnvelopeType(event.stringValue(QLatin1String(kEnvelopType)));
}

}  // namespace tp
