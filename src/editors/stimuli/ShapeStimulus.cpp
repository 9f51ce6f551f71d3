#include "editors/stimuli/ShapeStimulus.h"

#include "editors/base/DesignerServices.h"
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
constexpr StepperRange kShapeSizeSteps{0, 1000, 0.1, 3};

// A movie draws lines and points this many times thinner than the still preview.
constexpr float kMovieLineWidthDivisor = 25.0f;
// A plain number, as whatIsParameter tells it from variables, lists and expressions.
constexpr int kPlainNumber = 3;

// A converted size as a field shows a single-precision number.
QString sizeText(float value)
{
    return QString::number(double(value), 'g', 7);
}

int sidesOf(const QString& text)
{
    return int(std::trunc(FieldPartners::leadingNumber(text)));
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

void setPairShown(PaneForm& pane, const char* key, bool shown)
{
    for (const QString& control : {QString::fromLatin1(key), pane.stepperOf(key)}) {
        pane.form.setVisible(control, shown);
        pane.form.setEnabled(control, shown);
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
    pane.keys = kShapeDefaults;
    QGroupBox* shapeBox = buildShapeBox();
    QGroupBox* drawingBox = buildDrawingBox();
    layOutWithPreview({shapeBox, drawingBox}, previewColumn());
    shapeView = previewImageView();
    shapePreviewScale = previewScale();
    bindPane(pane, {{"RadiusSizeMode", [this] { applyRadiusSizeModeChoice(); }},
                    {"ShapeMode", [this] { applyDrawingMode(); }}});
    setPreviewMenu(true);
}

// The shape: its type, its sides, its size as a radius or a side, its orientation and aspect ratio.
QGroupBox* ShapeStimulus::buildShapeBox()
{
    auto* shapeBox = new QGroupBox(QStringLiteral("Shape"), this);
    auto* grid = new QGridLayout(shapeBox);
    FormRows rows = pane.rows();
    const int sizeLine =
        rows.add(grid, 0, 0,
                 {pane.choice("Type:", "ShapeType", kShapeTypes),
                  pane.field("Nb sides:", "NbSides", {.steps = StepperRange{3, 1000, 1, 0}, .whole = true}),
                  pane.choice("Size given as:", "RadiusSizeMode", kSizeModes)});
    // The radius and side pairs share one line; only the pair of the size mode is shown.
    rows.add(grid, sizeLine, 0, {pane.field("Size (deg):", "Radius", {.steps = kShapeSizeSteps})});
    rows.add(grid, sizeLine, 0, {pane.field(nullptr, "SideSize", {.steps = kShapeSizeSteps})});
    rows.add(grid, sizeLine + 1, 0,
             {pane.field("Orientation (deg):", "Orientation", {.dial = true}),
              pane.field("Aspect ratio:", "AspectRatio", {.steps = kShapeSizeSteps})});
    shapeType = pane.widget<MWGradientPopUpButton>("ShapeType");
    shapeRadiusSizeMode = pane.widget<MWGradientPopUpButton>("RadiusSizeMode");
    pane.takeField("NbSides", shapeNbSides, &shapeNbSidesStepper);
    pane.takeField("Radius", shapeRadius, &shapeRadiusStepper);
    pane.takeField("SideSize", shapeSideSize, &shapeSideSizeStepper);
    pane.takeField("Orientation", shapeOrientation, nullptr, &shapeOrientationSlider);
    pane.takeField("AspectRatio", shapeAspectRatio, &shapeAspectRatioStepper);
    setPairShown(pane, "SideSize", false);
    return shapeBox;
}

// The drawing: filled, as points or as lines, their size, and the stipple of stippled lines.
QGroupBox* ShapeStimulus::buildDrawingBox()
{
    auto* drawingBox = new QGroupBox(QStringLiteral("Drawing"), this);
    pane.rows().add(
        new QGridLayout(drawingBox), 0, 0,
        {pane.choice("Mode:", "ShapeMode", kDrawingModes),
         pane.field("Point size / line width:", "ShapeModeSize", {.steps = StepperRange{0, 1000, 1, 3}}),
         {.label = "Stipple pattern:", .name = "StippledPattern", .width = 150, .span = 2,
          .validator =
              [](QObject* parent) {
                  auto* formatter = new CustomTextFieldFormatter(parent);
                  formatter->setMinimumLength(1);
                  formatter->setMaximumLength(16);
                  return formatter;
              }},
         pane.field("Stipple scale:", "StippledScale", {.steps = StepperRange{1, 256, 1, 0}, .whole = true})});
    shapeMode = pane.widget<MWGradientPopUpButton>("ShapeMode");
    pane.takeField("ShapeModeSize", shapeModeSize, &shapeModeSizeStepper);
    pane.takeField("StippledPattern", shapeStippledPattern);
    pane.takeField("StippledScale", shapeStippledScale, &shapeStippledScaleStepper);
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
    const bool radius = pane.form.titleOfSelectedItem(QStringLiteral("RadiusSizeMode")) == QLatin1String("Radius");
    const int chosen = radius ? 1 : 2;
    if (chosen == currentRadiusSizeMode)
        return;
    appLog(QStringLiteral("shapeSizeMode has changed!!!"));
    updateRadiusSizeMode(true);
}

void ShapeStimulus::updateRadiusSizeMode(bool convert)
{
    SheetForm& form = pane.form;
    const bool radius = form.titleOfSelectedItem(QStringLiteral("RadiusSizeMode")) == QLatin1String("Radius");
    currentRadiusSizeMode = radius ? 1 : 2;
    const QString from = radius ? QStringLiteral("SideSize") : QStringLiteral("Radius");
    const QString to = radius ? QStringLiteral("Radius") : QStringLiteral("SideSize");
    const int sides = sidesOf(form.text(QStringLiteral("NbSides")));
    // A size given by a variable, a list or an expression is never converted, nor is the size of a
    // figure of fewer than three sides, which is no polygon.
    if (convert && sides >= 3 && whatIsParameter(form.text(from)) == kPlainNumber) {
        const float size = float(FieldPartners::leadingNumber(form.text(from)));
        form.setText(to, sizeText(radius ? convertSideToRadius(size, sides) : convertRadiusToSide(size, sides)));
        pane.partners.followField(to);
    }
    setPairShown(pane, "Radius", radius);
    setPairShown(pane, "SideSize", !radius);
}

void ShapeStimulus::applyDrawingMode()
{
    SheetForm& form = pane.form;
    const QString modeSizeStepper = pane.stepperOf("ShapeModeSize");
    const auto enable = [&form](std::initializer_list<QString> controls, bool enabled) {
        for (const QString& control : controls)
            form.setEnabled(control, enabled);
    };
    const std::initializer_list<QString> stipple{QStringLiteral("StippledPattern"), QStringLiteral("StippledScale"),
                                                 pane.stepperOf("StippledScale")};
    enable({QStringLiteral("ShapeModeSize"), modeSizeStepper}, true);
    enable(stipple, false);

    const QString mode = form.titleOfSelectedItem(QStringLiteral("ShapeMode"));
    const SmoothDrawingLimits limits = appServices().getSmoothDrawingLimits();
    const bool points = mode == QLatin1String("Points");
    const bool stippled = mode == QLatin1String("Stippled Lines");
    const bool lines = stippled || mode == QLatin1String("Lines");
    const float* range = points ? limits.pointSizeRange : limits.lineWidthRange;
    const float granularity = points ? limits.pointSizeGranularity : limits.lineWidthGranularity;
    // Granularity 0: the renderer has not been surveyed, so there are no limits to offer.
    if (!(points || lines) || granularity == 0.0f) {
        enable({QStringLiteral("ShapeModeSize"), modeSizeStepper}, false);
    } else {
        pane.steppers.setRange(modeSizeStepper, double(range[0]), double(range[1]));
        pane.steppers.setIncrement(modeSizeStepper, double(granularity));
    }
    if (stippled)
        enable(stipple, true);
}

void ShapeStimulus::setDefaultGUI(bool all)
{
    if (all) {
        pane.showDefaults();
        SheetForm& form = pane.form;
        const float radius = float(FieldPartners::leadingNumber(form.text(QStringLiteral("Radius"))));
        form.setText(QStringLiteral("SideSize"),
                     sizeText(convertRadiusToSide(radius, sidesOf(form.text(QStringLiteral("NbSides"))))));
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
    pane.showFields(event);

    const QString type = event.stringValue(QStringLiteral("ShapeType"));
    if (!pane.select("ShapeType", type) || type != QLatin1String("Regular Polygon"))
        appLog(QStringLiteral("Error: ShapeType '%1' in populateVisualProperties unknown").arg(type));
    const QString sizeMode = event.stringValue(QStringLiteral("RadiusSizeMode"));
    if (pane.select("RadiusSizeMode", sizeMode)) {
        currentRadiusSizeMode = sizeMode == QLatin1String("Radius") ? 1 : 2;
        updateRadiusSizeMode(false);
    } else {
        appLog(QStringLiteral("Error: ShapeRadiusSizeMode '%1' in populateVisualProperties unknown").arg(sizeMode));
    }
    const QString mode = event.stringValue(QStringLiteral("ShapeMode"));
    if (!pane.select("ShapeMode", mode))
        appLog(QStringLiteral("Error: ShapeMode '%1' in populateVisualProperties unknown").arg(mode));
    updateShapeParameter(shapeMode);
    // The drawing mode gives the size stepper its range: the stepper follows its field within it.
    pane.partners.followField(QStringLiteral("ShapeModeSize"));
    showVisualProperties(event);
}

void ShapeStimulus::getProperties(Dictionary& event)
{
    commitEditing();
    pane.write(event);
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
    const Dictionary properties = previewProperties();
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
