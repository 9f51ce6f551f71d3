#include "editors/stimuli/ShapeStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/stimuli/PairedControls_p.h"
#include "editors/stimuli/StimulusPaneControls_p.h"
#include "editors/visual/VisualProperties.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "stimuli/previews/ShapePreview.h"
#include "widgets/controls/CustomTextFieldFormatter.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace tp {

namespace {

constexpr ShapeStimulus::KeyDefault kShapeDefaults[] = {
    {"ShapeType", "Regular Polygon"},
    {"NbSides", "3"},
    {"RadiusSizeMode", "Radius"},
    {"Radius", "1"},
    {"SideSize", "1"},
    {"Orientation", "0"},
    {"AspectRatio", "1"},
    {"ShapeMode", "Fill"},
    {"ShapeModeSize", "1"},
    {"StippledScale", "1"},
    {"StippledPattern", "0101010101010101"},
};

const QStringList kShapeModulationTypes{"Contrast", "Luminance"};
const QStringList kShapeTypes{"Regular Polygon"};
const QStringList kSizeModes{"Radius", "Side Size"};
const QStringList kDrawingModes{"Fill", "Points", "Lines", "Stippled Lines"};

// A movie draws lines and points this many times thinner than the still preview.
constexpr float kMovieLineWidthDivisor = 25.0f;
// A plain number, as whatIsParameter tells it from variables, lists and expressions.
constexpr int kPlainNumber = 3;

// A converted size as a field shows a single-precision number.
QString sizeText(float value)
{
    return QString::number(double(value), 'g', 7);
}

int sidesOf(const QLineEdit* field)
{
    return int(std::trunc(leadingNumber(field->text())));
}

void setPairShown(QLineEdit* field, ValueStepper* stepper, bool shown)
{
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(stepper)}) {
        control->setVisible(shown);
        control->setEnabled(shown);
    }
}

}  // namespace

std::span<const ShapeStimulus::KeyDefault> ShapeStimulus::keyDefaults()
{
    return kShapeDefaults;
}

ShapeStimulus::ShapeStimulus(DesignerServices& designer, QWidget* parent) : StimulusEditor(designer, parent)
{
    buildControls();
    registerActions();
    setPreviewMenu(true);
}

void ShapeStimulus::buildControls()
{
    QGroupBox* shapeBox = buildShapeBox();
    QGroupBox* drawingBox = buildDrawingBox();
    layOutWithPreview({shapeBox, drawingBox}, buildPreviewColumn());

    fields = {{"NbSides", shapeNbSides},           {"Radius", shapeRadius},
              {"SideSize", shapeSideSize},         {"Orientation", shapeOrientation},
              {"AspectRatio", shapeAspectRatio},   {"StippledScale", shapeStippledScale},
              {"StippledPattern", shapeStippledPattern}, {"ShapeModeSize", shapeModeSize}};
    popUps = {{"ShapeType", shapeType}, {"ShapeMode", shapeMode}, {"RadiusSizeMode", shapeRadiusSizeMode}};
}

// The shape: its type, its sides, its size as a radius or a side, its orientation and aspect ratio.
QGroupBox* ShapeStimulus::buildShapeBox()
{
    auto* shapeBox = new QGroupBox(QStringLiteral("Shape"), this);
    auto* grid = new QGridLayout(shapeBox);
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* control, QWidget* partner = nullptr) {
        grid->addWidget(new QLabel(label, shapeBox), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(control, row, 1);
        if (partner)
            grid->addWidget(partner, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    shapeType = popUp<MWGradientPopUpButton>(shapeBox, kShapeTypes);
    addRow(QStringLiteral("Type:"), shapeType);
    shapeNbSides = numberField(shapeBox, stimuluspane::fieldWidth);
    shapeNbSidesStepper = stepper(shapeBox, 3, 1000, 1, 0);
    addRow(QStringLiteral("Nb sides:"), shapeNbSides, shapeNbSidesStepper);
    shapeRadiusSizeMode = popUp<MWGradientPopUpButton>(shapeBox, kSizeModes);
    addRow(QStringLiteral("Size given as:"), shapeRadiusSizeMode);
    // The radius and side pairs share one row; only the pair of the size mode is shown.
    shapeRadius = numberField(shapeBox, stimuluspane::fieldWidth);
    shapeRadiusStepper = stepper(shapeBox, 0, 1000, 0.1, 3);
    shapeSideSize = numberField(shapeBox, stimuluspane::fieldWidth);
    shapeSideSizeStepper = stepper(shapeBox, 0, 1000, 0.1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Size (deg):"), shapeBox), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(shapeRadius, row, 1);
    grid->addWidget(shapeSideSize, row, 1);
    grid->addWidget(shapeRadiusStepper, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(shapeSideSizeStepper, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
    ++row;
    shapeOrientation = numberField(shapeBox, stimuluspane::fieldWidth);
    shapeOrientationSlider = stimuluspane::angleDial(shapeBox);
    addRow(QStringLiteral("Orientation (deg):"), shapeOrientation, shapeOrientationSlider);
    shapeAspectRatio = numberField(shapeBox, stimuluspane::fieldWidth);
    shapeAspectRatioStepper = stepper(shapeBox, 0, 1000, 0.1, 3);
    addRow(QStringLiteral("Aspect ratio:"), shapeAspectRatio, shapeAspectRatioStepper);
    setPairShown(shapeSideSize, shapeSideSizeStepper, false);
    return shapeBox;
}

// The drawing: filled, as points or as lines, their size, and the stipple of stippled lines.
QGroupBox* ShapeStimulus::buildDrawingBox()
{
    auto* drawingBox = new QGroupBox(QStringLiteral("Drawing"), this);
    auto* drawing = new QGridLayout(drawingBox);
    shapeMode = popUp<MWGradientPopUpButton>(drawingBox, kDrawingModes);
    drawing->addWidget(new QLabel(QStringLiteral("Mode:"), drawingBox), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    drawing->addWidget(shapeMode, 0, 1);
    shapeModeSize = numberField(drawingBox, stimuluspane::fieldWidth);
    shapeModeSizeStepper = stepper(drawingBox, 0, 1000, 1, 3);
    drawing->addWidget(new QLabel(QStringLiteral("Point size / line width:"), drawingBox), 1, 0,
                       Qt::AlignRight | Qt::AlignVCenter);
    drawing->addWidget(shapeModeSize, 1, 1);
    drawing->addWidget(shapeModeSizeStepper, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    shapeStippledPattern = new QLineEdit(drawingBox);
    auto* formatter = new CustomTextFieldFormatter(shapeStippledPattern);
    formatter->setMinimumLength(1);
    formatter->setMaximumLength(16);
    shapeStippledPattern->setValidator(formatter);
    shapeStippledPattern->setMinimumWidth(150);
    drawing->addWidget(new QLabel(QStringLiteral("Stipple pattern:"), drawingBox), 2, 0,
                       Qt::AlignRight | Qt::AlignVCenter);
    drawing->addWidget(shapeStippledPattern, 2, 1, 1, 2);
    shapeStippledScale = numberField(drawingBox, stimuluspane::fieldWidth);
    shapeStippledScaleStepper = stepper(drawingBox, 1, 256, 1, 0);
    drawing->addWidget(new QLabel(QStringLiteral("Stipple scale:"), drawingBox), 3, 0,
                       Qt::AlignRight | Qt::AlignVCenter);
    drawing->addWidget(shapeStippledScale, 3, 1);
    drawing->addWidget(shapeStippledScaleStepper, 3, 2, Qt::AlignLeft | Qt::AlignVCenter);
    return drawingBox;
}

QWidget* ShapeStimulus::buildPreviewColumn()
{
    const PreviewColumn made = makePreviewColumn(QStringLiteral("shapeView"), kPreviewSize, kScaleSteps);
    shapeView = made.view;
    shapePreviewScale = made.scale;
    return made.column;
}

void ShapeStimulus::pairCount(QLineEdit* field, ValueStepper* stepper)
{
    onAction(field, [field, stepper] { stepperFollowsFieldAsInteger(stepper, field); });
    onAction(stepper, [field, stepper] { fieldFollowsStepperAsInteger(field, stepper); });
    connect(field, &QLineEdit::editingFinished, &lambdaScope, [this, field] { updateShapeParameter(field); });
    connect(stepper, &ValueStepper::valueChanged, &lambdaScope, [this, stepper] { updateShapeParameter(stepper); });
}

void ShapeStimulus::registerActions()
{
    pairCount(shapeNbSides, shapeNbSidesStepper);
    pairCount(shapeStippledScale, shapeStippledScaleStepper);
    pairWithStepper(shapeRadius, shapeRadiusStepper);
    pairWithStepper(shapeSideSize, shapeSideSizeStepper);
    pairWithStepper(shapeAspectRatio, shapeAspectRatioStepper);
    pairWithStepper(shapeModeSize, shapeModeSizeStepper);
    pairWithDial(shapeOrientation, shapeOrientationSlider);
    onAction(shapeStippledPattern, [] {});
    connect(shapeStippledPattern, &QLineEdit::editingFinished, &lambdaScope,
            [this] { updateShapeParameter(shapeStippledPattern); });
    onAction(shapeType, [] {});
    onAction(shapeRadiusSizeMode, [this] { applyRadiusSizeModeChoice(); });
    onAction(shapeMode, [this] { applyDrawingMode(); });
    for (MWGradientPopUpButton* popUp : {shapeType, shapeRadiusSizeMode, shapeMode})
        connect(popUp, &QComboBox::activated, &lambdaScope, [this, popUp] { updateShapeParameter(popUp); });
}

void ShapeStimulus::updateShapeParameter(QObject* sender)
{
    commitEditing();
    if (runAction(sender, "updateShapeParameter"))
        updateStimulusPreview(nullptr);
}

void ShapeStimulus::applyRadiusSizeModeChoice()
{
    const int chosen = shapeRadiusSizeMode->currentText() == QLatin1String("Radius") ? 1 : 2;
    if (chosen == currentRadiusSizeMode)
        return;
    appLog(QStringLiteral("shapeSizeMode has changed!!!"));
    updateRadiusSizeMode(true);
}

void ShapeStimulus::updateRadiusSizeMode(bool convert)
{
    const bool radius = shapeRadiusSizeMode->currentText() == QLatin1String("Radius");
    currentRadiusSizeMode = radius ? 1 : 2;
    QLineEdit* from = radius ? shapeSideSize : shapeRadius;
    QLineEdit* to = radius ? shapeRadius : shapeSideSize;
    ValueStepper* toStepper = radius ? shapeRadiusStepper : shapeSideSizeStepper;
    const int sides = sidesOf(shapeNbSides);
    // A size given by a variable, a list or an expression is never converted, nor is the size of a
    // figure of fewer than three sides, which is no polygon.
    if (convert && sides >= 3 && whatIsParameter(from->text()) == kPlainNumber) {
        const float size = float(leadingNumber(from->text()));
        to->setText(sizeText(radius ? convertSideToRadius(size, sides) : convertRadiusToSide(size, sides)));
        stepperFollowsField(toStepper, to);
    }
    setPairShown(shapeRadius, shapeRadiusStepper, radius);
    setPairShown(shapeSideSize, shapeSideSizeStepper, !radius);
}

void ShapeStimulus::applyDrawingMode()
{
    shapeModeSize->setEnabled(true);
    shapeModeSizeStepper->setEnabled(true);
    shapeStippledPattern->setEnabled(false);
    shapeStippledScale->setEnabled(false);
    shapeStippledScaleStepper->setEnabled(false);

    const QString mode = shapeMode->currentText();
    const SmoothDrawingLimits limits = appServices().getSmoothDrawingLimits();
    const bool points = mode == QLatin1String("Points");
    const bool stippled = mode == QLatin1String("Stippled Lines");
    const bool lines = stippled || mode == QLatin1String("Lines");
    const float* range = points ? limits.pointSizeRange : limits.lineWidthRange;
    const float granularity = points ? limits.pointSizeGranularity : limits.lineWidthGranularity;
    // Granularity 0: the renderer has not been surveyed, so there are no limits to offer.
    if (!(points || lines) || granularity == 0.0f) {
        shapeModeSize->setEnabled(false);
        shapeModeSizeStepper->setEnabled(false);
    } else {
        const QSignalBlocker blocker(shapeModeSizeStepper);
        shapeModeSizeStepper->setRange(double(range[0]), double(range[1]));
        shapeModeSizeStepper->setSingleStep(double(granularity));
    }
    if (stippled) {
        shapeStippledPattern->setEnabled(true);
        shapeStippledScale->setEnabled(true);
        shapeStippledScaleStepper->setEnabled(true);
    }
}

void ShapeStimulus::setDefaultGUI(bool all)
{
    if (all) {
        for (QLineEdit* field : {shapeRadius, shapeSideSize, shapeAspectRatio, shapeModeSize, shapeStippledScale})
            field->setText(QStringLiteral("1"));
        shapeOrientation->setText(QStringLiteral("0"));
        dialFollowsField(shapeOrientationSlider, shapeOrientation);
        shapeNbSides->setText(QStringLiteral("3"));
        shapeStippledPattern->setText(defaultOf(kShapeDefaults, "StippledPattern"));
        shapeSideSize->setText(
            sizeText(convertRadiusToSide(float(leadingNumber(shapeRadius->text())), sidesOf(shapeNbSides))));
        for (ValueStepper* stepper : {shapeRadiusStepper, shapeSideSizeStepper, shapeAspectRatioStepper,
                                      shapeModeSizeStepper}) {
            const QSignalBlocker blocker(stepper);
            stepper->setValue(1.0);
        }
        {
            const QSignalBlocker blocker(shapeNbSidesStepper);
            shapeNbSidesStepper->setValue(3.0);
        }
        stimuluspane::selectTitle(shapeType, QStringLiteral("Regular Polygon"));
        stimuluspane::selectTitle(shapeMode, QStringLiteral("Fill"));
        stimuluspane::selectTitle(shapeRadiusSizeMode, QStringLiteral("Radius"));
        currentRadiusSizeMode = 1;
    }
    resetVisualProperties();
    if (all)
        updateShapeParameter(shapeMode);
}

void ShapeStimulus::setDefault(Dictionary& event)
{
    addMissingKeys(event, kShapeDefaults);
    completeVisualProperties(event);
}

void ShapeStimulus::setProperties(Dictionary& event)
{
    for (const FieldKey& entry : fields)
        if (entry.field != shapeModeSize)
            entry.field->setText(event.stringValue(QString::fromLatin1(entry.key)));
    stepperFollowsField(shapeRadiusStepper, shapeRadius);
    stepperFollowsField(shapeSideSizeStepper, shapeSideSize);
    stepperFollowsField(shapeAspectRatioStepper, shapeAspectRatio);
    dialFollowsField(shapeOrientationSlider, shapeOrientation);
    stepperFollowsFieldAsInteger(shapeNbSidesStepper, shapeNbSides);

    const QString type = event.stringValue(QStringLiteral("ShapeType"));
    if (!stimuluspane::selectTitle(shapeType, type) || type != QLatin1String("Regular Polygon"))
        appLog(QStringLiteral("Error: ShapeType '%1' in populateVisualProperties unknown").arg(type));
    const QString sizeMode = event.stringValue(QStringLiteral("RadiusSizeMode"));
    if (stimuluspane::selectTitle(shapeRadiusSizeMode, sizeMode)) {
        currentRadiusSizeMode = sizeMode == QLatin1String("Radius") ? 1 : 2;
        updateRadiusSizeMode(false);
    } else {
        appLog(QStringLiteral("Error: ShapeRadiusSizeMode '%1' in populateVisualProperties unknown").arg(sizeMode));
    }
    const QString mode = event.stringValue(QStringLiteral("ShapeMode"));
    if (!stimuluspane::selectTitle(shapeMode, mode))
        appLog(QStringLiteral("Error: ShapeMode '%1' in populateVisualProperties unknown").arg(mode));
    updateShapeParameter(shapeMode);
    shapeModeSize->setText(event.stringValue(QStringLiteral("ShapeModeSize")));
    stepperFollowsField(shapeModeSizeStepper, shapeModeSize);
    showVisualProperties(event);
}

void ShapeStimulus::getProperties(Dictionary& event)
{
    commitEditing();
    writeKeyedControls(event, fields, popUps);
    writeVisualProperties(event);
}

QStringList ShapeStimulus::modulationTypes() const
{
    return kShapeModulationTypes;
}

double ShapeStimulus::previewScaleValue() const
{
    return double(shapePreviewScale->value()) / kScaleSteps;
}

void ShapeStimulus::updateStimulusPreview(QObject* sender)
{
    (void)sender;
    createShapePreview(kPreviewSize, QString());
}

void ShapeStimulus::showPreviewFlags(long flags, bool movie)
{
    if (!movie || (flags & 1))
        visualProperties()->setOverflowIndicator((flags & 1) != 0);
    cautionShown = (flags & 4) != 0;
    if (cautionShown)
        shapeView->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kPreviewSize, kPreviewSize));
}

void ShapeStimulus::createShapePreview(int size, const QString& fileName)
{
    const RGBAColor background = getRGBAfromString(designer.getCurrentBackgroundColor());
    const float magnification = previewMagnification(size, fileName);
    Dictionary properties;
    getProperties(properties);
    long flags = 0;
    long kind = 0;
    float rgb1[4] = {};
    float rgb2[4] = {};
    const QImage picture =
        createShapeStimulusPreview(size, magnification, properties, &flags, rgb1, rgb2, &kind, background);
    showPreviewFlags(flags, false);
    if (picture.isNull())
        return;
    if (!fileName.isEmpty() && !writeTIFFPicture(picture, fileName))
        logError(QStringLiteral("createShapePreview"), QStringLiteral("cannot write '%1'").arg(fileName));
    shapeView->setPixmap(QPixmap::fromImage(picture));
}

bool ShapeStimulus::createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                                       const QString& fileName)
{
    const RGBAColor background = getRGBAfromString(designer.getCurrentBackgroundColor());
    const float magnification = previewMagnification(size, fileName);
    Dictionary properties;
    getProperties(properties);
    const auto frameAt = [&](float time, QImage& picture) {
        long flags = 0;
        long kind = 0;
        float rgb1[4] = {};
        float rgb2[4] = {};
        picture = createShapeStimulusPreview(size, magnification, properties, &flags, rgb1, rgb2, &kind, background,
                                             time, kMovieLineWidthDivisor);
        showPreviewFlags(flags, true);
        if (picture.isNull())
            return MovieFrame::NotMade;
        shapeView->setPixmap(QPixmap::fromImage(picture));
        return MovieFrame::Made;
    };
    return writePreviewMovie(size, frameRate, codec, quality, fileName,
                             properties.doubleValue(QStringLiteral("Duration")), frameAt);
}

}  // namespace tp
