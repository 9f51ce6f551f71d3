#include "editors/stimuli/ShapeStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/stimuli/controls/PairedControls_p.h"
#include "editors/stimuli/controls/PaneRows_p.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "stimuli/previews/ShapePreview.h"
#include "widgets/controls/CustomTextFieldFormatter.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>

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

constexpr DrawnStimulus::Preview kShapePreview{
    .viewName = "shapeView", .magnifiedForFile = true, .operation = "createShapePreview"};
constexpr stimuluspane::Steps kShapeSizeSteps{0, 1000, 0.1, 3};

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

// The shape as the preview draws it: for a movie, at its time and with thinner lines and points.
QImage drawShape(int size, float magnification, const Dictionary& properties, const RGBAColor& background,
                 long* flags, float time = 0.0f, float lineWidthDivisor = 1.0f)
{
    long kind = 0;
    float rgb1[4] = {};
    float rgb2[4] = {};
    return createShapeStimulusPreview(size, magnification, properties, flags, rgb1, rgb2, &kind, background, time,
                                      lineWidthDivisor);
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

ShapeStimulus::ShapeStimulus(DesignerServices& designer, QWidget* parent)
    : DrawnStimulus(designer, kShapePreview, parent)
{
    QGroupBox* shapeBox = buildShapeBox();
    QGroupBox* drawingBox = buildDrawingBox();
    layOutWithPreview({shapeBox, drawingBox}, previewColumn());
    shapeView = previewImageView();
    shapePreviewScale = previewScale();
    bindKeyedControls(keyed);
    setPreviewMenu(true);
}

// The shape: its type, its sides, its size as a radius or a side, its orientation and aspect ratio.
QGroupBox* ShapeStimulus::buildShapeBox()
{
    auto* shapeBox = new QGroupBox(QStringLiteral("Shape"), this);
    stimuluspane::PaneRows(new QGridLayout(shapeBox), shapeBox, keyed)
        .add({{.label = "Type:", .key = "ShapeType", .popUp = &shapeType, .titles = kShapeTypes},
              {.label = "Nb sides:", .key = "NbSides", .field = &shapeNbSides, .stepper = &shapeNbSidesStepper,
               .steps = {3, 1000, 1, 0}, .count = true},
              {.label = "Size given as:", .key = "RadiusSizeMode", .popUp = &shapeRadiusSizeMode, .titles = kSizeModes,
               .rule = [this] { applyRadiusSizeModeChoice(); }},
              // The radius and side pairs share one row; only the pair of the size mode is shown.
              {.label = "Size (deg):", .key = "Radius", .field = &shapeRadius, .stepper = &shapeRadiusStepper,
               .steps = kShapeSizeSteps},
              {.key = "SideSize", .field = &shapeSideSize, .stepper = &shapeSideSizeStepper, .steps = kShapeSizeSteps,
               .sharesRowAbove = true},
              {.label = "Orientation (deg):", .key = "Orientation", .field = &shapeOrientation,
               .dial = &shapeOrientationSlider},
              {.label = "Aspect ratio:", .key = "AspectRatio", .field = &shapeAspectRatio,
               .stepper = &shapeAspectRatioStepper, .steps = kShapeSizeSteps}});
    setPairShown(shapeSideSize, shapeSideSizeStepper, false);
    return shapeBox;
}

// The drawing: filled, as points or as lines, their size, and the stipple of stippled lines.
QGroupBox* ShapeStimulus::buildDrawingBox()
{
    auto* drawingBox = new QGroupBox(QStringLiteral("Drawing"), this);
    stimuluspane::PaneRows rows(new QGridLayout(drawingBox), drawingBox, keyed);
    rows.add({{.label = "Mode:", .key = "ShapeMode", .popUp = &shapeMode, .titles = kDrawingModes,
               .rule = [this] { applyDrawingMode(); }},
              {.label = "Point size / line width:", .key = "ShapeModeSize", .field = &shapeModeSize,
               .stepper = &shapeModeSizeStepper, .steps = {0, 1000, 1, 3}}});
    shapeStippledPattern = new QLineEdit(drawingBox);
    auto* formatter = new CustomTextFieldFormatter(shapeStippledPattern);
    formatter->setMinimumLength(1);
    formatter->setMaximumLength(16);
    shapeStippledPattern->setValidator(formatter);
    shapeStippledPattern->setMinimumWidth(150);
    rows.place(QStringLiteral("Stipple pattern:"), shapeStippledPattern, {}, true);
    keyed.fields.push_back({"StippledPattern", shapeStippledPattern});
    rows.add({{.label = "Stipple scale:", .key = "StippledScale", .field = &shapeStippledScale,
               .stepper = &shapeStippledScaleStepper, .steps = {1, 256, 1, 0}, .count = true}});
    return drawingBox;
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
        keyed.showDefaults(kShapeDefaults);
        shapeSideSize->setText(
            sizeText(convertRadiusToSide(float(leadingNumber(shapeRadius->text())), sidesOf(shapeNbSides))));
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
    keyed.showFields(event);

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
    // The drawing mode gives the size stepper its range: the stepper follows its field within it.
    stepperFollowsField(shapeModeSizeStepper, shapeModeSize);
    showVisualProperties(event);
}

void ShapeStimulus::getProperties(Dictionary& event)
{
    commitEditing();
    keyed.write(event, "ShapeStimulus");
    writeVisualProperties(event);
}

QStringList ShapeStimulus::modulationTypes() const
{
    return kShapeModulationTypes;
}

QImage ShapeStimulus::drawPicture(int size, float magnification, const Dictionary& properties,
                                  const RGBAColor& background, long* flags)
{
    return drawShape(size, magnification, properties, background, flags);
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
        picture = drawShape(size, magnification, properties, background, &flags, time, kMovieLineWidthDivisor);
        showPreviewFlags(flags, true);
        if (picture.isNull())
            return MovieFrame::NotMade;
        previewImageView()->setPixmap(QPixmap::fromImage(picture));
        return MovieFrame::Made;
    };
    return writePreviewMovie(size, frameRate, codec, quality, fileName,
                             properties.doubleValue(QStringLiteral("Duration")), frameAt);
}

}  // namespace tp
