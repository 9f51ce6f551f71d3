/*
 * Runs the pane that edits a polygon event. One table of keys, defaults and rows drives the
 * building of the controls, the completion of an event and the binding of the actions. A change of
 * a control reaches updateShapeParameter, which commits typing, runs the rule bound to that
 * control and then redraws; only the size mode and the drawing mode have rules that do anything.
 * The size mode lives both in its pop-up and in currentRadiusSizeMode, and a difference between
 * the two is what marks a real change. The still preview and the movie frames go through the same
 * drawing function, with only time and line width differing.
 */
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
#include <utility>
#include <vector>

namespace tp {

namespace {

// The keys the pane's rules and conversions name.
namespace shapekey {
// Each string is the key of a value in the event and also the name of its control in the pane's
// form. A changed spelling would therefore no longer find the values in events already stored.
constexpr const char* type = "ShapeType";
constexpr const char* sides = "NbSides";
constexpr const char* sizeMode = "RadiusSizeMode";
constexpr const char* radius = "Radius";
constexpr const char* sideSize = "SideSize";
constexpr const char* orientation = "Orientation";
constexpr const char* aspectRatio = "AspectRatio";
constexpr const char* mode = "ShapeMode";
constexpr const char* modeSize = "ShapeModeSize";
constexpr const char* stippleScale = "StippledScale";
constexpr const char* stipplePattern = "StippledPattern";
}  // namespace shapekey

// Where the pane places each of its rows. The radius and the side share one line, only the pair of
// the size mode shown; the stipple pattern's row is the pane's own (a text of one to sixteen marks).
enum ShapePlace {
    ShapeTopPlace,
    RadiusPlace,
    SidePlace,
    ShapeBottomPlace,
    DrawingPlace,
    StipplePlace,
    StippleEndPlace,
};

// The titles of these pop-ups are also the values compared with what an event holds, as text.
// setProperties and applyDrawingMode spell some of them out again, so a title renamed here must be
// renamed there too.
constexpr const char* kShapeTypes[] = {"Regular Polygon"};
constexpr const char* kSizeModes[] = {"Radius", "Side Size"};  // the first: the size is the radius
constexpr const char* kDrawingModes[] = {"Fill", "Points", "Lines", "Stippled Lines"};
constexpr StepperRange kShapeSizeSteps{0, 1000, 0.1, 3};

// Each key of a shape event, with its default and its row.
constexpr KeyedField kShapeFields[] = {
    {.key = shapekey::type, .value = "Regular Polygon", .place = ShapeTopPlace, .label = "Type:",
     .titles = kShapeTypes},
    {.key = shapekey::sides, .value = "3", .place = ShapeTopPlace, .label = "Nb sides:",
     .partnering = {.steps = StepperRange{3, 1000, 1, 0}, .whole = true}},
    {.key = shapekey::sizeMode, .value = "Radius", .place = ShapeTopPlace, .label = "Size given as:",
     .titles = kSizeModes},
    {.key = shapekey::radius, .value = "1", .place = RadiusPlace, .label = "Size (deg):",
     .partnering = {.steps = kShapeSizeSteps}},
    {.key = shapekey::sideSize, .value = "1", .place = SidePlace, .partnering = {.steps = kShapeSizeSteps}},
    {.key = shapekey::orientation, .value = "0", .place = ShapeBottomPlace, .label = "Orientation (deg):",
     .partnering = {.dial = true}},
    {.key = shapekey::aspectRatio, .value = "1", .place = ShapeBottomPlace, .label = "Aspect ratio:",
     .partnering = {.steps = kShapeSizeSteps}},
    {.key = shapekey::mode, .value = "Fill", .place = DrawingPlace, .label = "Mode:", .titles = kDrawingModes},
    {.key = shapekey::modeSize, .value = "1", .place = DrawingPlace, .label = "Point size / line width:",
     .partnering = {.steps = StepperRange{0, 1000, 1, 3}}},
    {.key = shapekey::stipplePattern, .value = "0101010101010101", .place = StipplePlace},
    {.key = shapekey::stippleScale, .value = "1", .place = StippleEndPlace, .label = "Stipple scale:",
     .partnering = {.steps = StepperRange{1, 256, 1, 0}, .whole = true}},
};
// Derived from the table at compile time, so that a key added to the table gets its default
// without a second list to keep in step.
constexpr auto kShapeDefaults = keyDefaultsOf(kShapeFields);


// Handed to the visual properties both on a reset and when an event is shown, through
// modulationTypes().
const QStringList kShapeModulationTypes{"Contrast", "Luminance"};

constexpr DrawnStimulus::Preview kShapePreview{
    .viewName = "shapeView", .magnifiedForFile = true, .operation = "createShapePreview"};

// A movie draws lines and points this many times thinner than the still preview.
constexpr float kMovieLineWidthDivisor = 25.0f;
// A plain number, as whatIsParameter tells it from variables, lists and expressions.
constexpr int kPlainNumber = 3;

// A converted size as a field shows a single-precision number.
QString sizeText(float value)
{
    // Seven significant digits suit a float, and 'g' drops trailing zeros: 2.5 is shown as 2.5,
    // and 1.7320508 as 1.732051.
    return QString::number(double(value), 'g', 7);
}

int sidesOf(const QString& text)
{
    // The fraction is cut off, not rounded: 3.9 counts as 3 sides, and 2.9 as 2, which is below
    // the minimum for a conversion.
    return int(std::trunc(FieldPartners::leadingNumber(text)));
}

// The shape as the preview draws it: for a movie, at its time and with thinner lines and points.
QImage drawShape(int size, float magnification, const Dictionary& properties, const RGBAColor& background,
                 long* flags, float time = 0.0f, float lineWidthDivisor = 1.0f)
{
    // The generator's signature asks for the two colours and the colour kind; they are dropped
    // here, and the caller gets only the picture and the flags.
    long kind = 0;
    float rgb1[4] = {};
    float rgb2[4] = {};
    return createShapeStimulusPreview(size, magnification, properties, flags, rgb1, rgb2, &kind, background, time,
                                      lineWidthDivisor);
}

// Switches a field together with its stepper, so that neither is left visible or usable without
// the other.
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
    // The keys and the table must be in place before the boxes are built, because the rows are
    // taken from them. The binding comes last, since it looks up the controls those rows have
    // made.
    pane.keys = kShapeDefaults;
    pane.table = kShapeFields;
    QGroupBox* shapeBox = buildShapeBox();
    QGroupBox* drawingBox = buildDrawingBox();
    layOutWithPreview({shapeBox, drawingBox}, previewColumn());
    shapeView = previewImageView();
    shapePreviewScale = previewScale();
    // Only these two choices change other controls. The remaining ones are bound with an empty
    // rule, so a change of theirs just redraws the preview.
    bindPane(pane, {{shapekey::sizeMode, [this] { applyRadiusSizeModeChoice(); }},
                    {shapekey::mode, [this] { applyDrawingMode(); }}});
    setPreviewMenu(true);
}

// The shape: its type, its sides, its size as a radius or a side, its orientation and aspect ratio.
QGroupBox* ShapeStimulus::buildShapeBox()
{
    auto* shapeBox = new QGroupBox(QStringLiteral("Shape"), this);
    auto* grid = new QGridLayout(shapeBox);
    FormRows rows = pane.rows();
    // The line after the top rows. Both size pairs are put on it and the bottom rows start one
    // line below, so each pair has to stay one line high.
    const int sizeLine =
        rows.add(grid, 0, 0, pane.placedRows(ShapeTopPlace));
    // The radius and side pairs share one line; only the pair of the size mode is shown.
    rows.add(grid, sizeLine, 0, pane.placedRows(RadiusPlace));
    rows.add(grid, sizeLine, 0, pane.placedRows(SidePlace));
    rows.add(grid, sizeLine + 1, 0, pane.placedRows(ShapeBottomPlace));
    shapeType = pane.widget<MWGradientPopUpButton>(shapekey::type);
    shapeRadiusSizeMode = pane.widget<MWGradientPopUpButton>(shapekey::sizeMode);
    pane.takeField(shapekey::sides, shapeNbSides, &shapeNbSidesStepper);
    pane.takeField(shapekey::radius, shapeRadius, &shapeRadiusStepper);
    pane.takeField(shapekey::sideSize, shapeSideSize, &shapeSideSizeStepper);
    // The orientation has a dial and no stepper, hence the null in the stepper's position.
    pane.takeField(shapekey::orientation, shapeOrientation, nullptr, &shapeOrientationSlider);
    pane.takeField(shapekey::aspectRatio, shapeAspectRatio, &shapeAspectRatioStepper);
    // The pane starts in the state that currentRadiusSizeMode = 1 and the default title "Radius"
    // describe.
    setPairShown(pane, shapekey::sideSize, false);
    return shapeBox;
}

// The drawing: filled, as points or as lines, their size, and the stipple of stippled lines.
QGroupBox* ShapeStimulus::buildDrawingBox()
{
    auto* drawingBox = new QGroupBox(QStringLiteral("Drawing"), this);
    std::vector<FormRow> rows = pane.placedRows(DrawingPlace);
    // Written by hand because it needs a validator for its length. The table keeps the key for its
    // default, but StipplePlace is never passed to placedRows, so no second row is made. Pushing
    // it here, before the StippleEndPlace rows, puts the pattern between the mode's size and the
    // stipple scale.
    rows.push_back({.label = "Stipple pattern:",
                    .name = QLatin1String(shapekey::stipplePattern),
                    .width = 150,
                    .span = 2,
                    .validator = [](QObject* parent) {
                        auto* formatter = new CustomTextFieldFormatter(parent);
                        formatter->setMinimumLength(1);
                        formatter->setMaximumLength(16);
                        return formatter;
                    }});
    for (FormRow& row : pane.placedRows(StippleEndPlace))
        rows.push_back(std::move(row));
    pane.rows().add(new QGridLayout(drawingBox), 0, 0, rows);
    shapeMode = pane.widget<MWGradientPopUpButton>(shapekey::mode);
    pane.takeField(shapekey::modeSize, shapeModeSize, &shapeModeSizeStepper);
    pane.takeField(shapekey::stipplePattern, shapeStippledPattern);
    pane.takeField(shapekey::stippleScale, shapeStippledScale, &shapeStippledScaleStepper);
    return drawingBox;
}

// Ending the typing may itself send the action of the field that had the focus; that update then
// runs nested in this one, before the sender's own rule, which therefore reads committed text.
void ShapeStimulus::updateShapeParameter(QObject* sender)
{
    commitEditing();
    if (runAction(sender, "updateShapeParameter"))
        updateStimulusPreview(nullptr);
}

// A pop-up also sends its action when the title already selected is chosen again. Without the
// comparison with the remembered mode, choosing "Side Size" twice would convert the hidden, older
// radius again and overwrite a side typed in the meantime.
void ShapeStimulus::applyRadiusSizeModeChoice()
{
    const bool radius =
        pane.form.titleOfSelectedItem(QLatin1String(shapekey::sizeMode)) == QLatin1String(kSizeModes[0]);
    const int chosen = radius ? 1 : 2;
    if (chosen == currentRadiusSizeMode)
        return;
    appLog(QStringLiteral("shapeSizeMode has changed!!!"));
    updateRadiusSizeMode(true);
}

void ShapeStimulus::updateRadiusSizeMode(bool convert)
{
    SheetForm& form = pane.form;
    const bool radius = form.titleOfSelectedItem(QLatin1String(shapekey::sizeMode)) == QLatin1String(kSizeModes[0]);
    // Remembered before anything else, so that a later choice of the same title counts as no
    // change, whether this call came from the user or from loading an event.
    currentRadiusSizeMode = radius ? 1 : 2;
    // The source is the pair about to be hidden, as it holds the size that was being edited. Going
    // from "Radius" to "Side Size", radius is false, so the text is read from the radius field and
    // written to the side field.
    const QString from = radius ? QLatin1String(shapekey::sideSize) : QLatin1String(shapekey::radius);
    const QString to = radius ? QLatin1String(shapekey::radius) : QLatin1String(shapekey::sideSize);
    const int sides = sidesOf(form.text(QLatin1String(shapekey::sides)));
    // A size given by a variable, a list or an expression is never converted, nor is the size of a
    // figure of fewer than three sides, which is no polygon.
    if (convert && sides >= 3 && whatIsParameter(form.text(from)) == kPlainNumber) {
        const float size = float(FieldPartners::leadingNumber(form.text(from)));
        form.setText(to, sizeText(radius ? convertSideToRadius(size, sides) : convertRadiusToSide(size, sides)));
        // Text set by code does not send editingFinished, so the stepper has to be told to take
        // over the new number.
        pane.partners.followField(to);
    }
    // Done whether or not a size was converted, so that loading an event, or a size given as an
    // expression, still shows the right pair.
    setPairShown(pane, shapekey::radius, radius);
    setPairShown(pane, shapekey::sideSize, !radius);
}

// Begins from a fixed state, size enabled and stipple disabled, and then adjusts it, so the result
// depends on the selected mode and the limits but not on the mode before. With known limits,
// "Fill" ends with both groups disabled, "Points" and "Lines" with only the size enabled, and
// "Stippled Lines" with both enabled.
void ShapeStimulus::applyDrawingMode()
{
    SheetForm& form = pane.form;
    const QString modeSizeStepper = pane.stepperOf(shapekey::modeSize);
    const auto enable = [&form](std::initializer_list<QString> controls, bool enabled) {
        for (const QString& control : controls)
            form.setEnabled(control, enabled);
    };
    // A named initializer_list keeps its strings alive as long as itself, so it can be used twice
    // below. Assigning a braced list to it later would leave it pointing at destroyed strings.
    const std::initializer_list<QString> stipple{QLatin1String(shapekey::stipplePattern),
                                                 QLatin1String(shapekey::stippleScale),
                                                 pane.stepperOf(shapekey::stippleScale)};
    enable({QLatin1String(shapekey::modeSize), modeSizeStepper}, true);
    enable(stipple, false);

    const QString mode = form.titleOfSelectedItem(QLatin1String(shapekey::mode));
    const SmoothDrawingLimits limits = appServices().getSmoothDrawingLimits();
    const bool points = mode == QLatin1String("Points");
    const bool stippled = mode == QLatin1String("Stippled Lines");
    const bool lines = stippled || mode == QLatin1String("Lines");
    // For "Fill" this picks the line limits, but they are not used: the branch below disables the
    // size instead.
    const float* range = points ? limits.pointSizeRange : limits.lineWidthRange;
    const float granularity = points ? limits.pointSizeGranularity : limits.lineWidthGranularity;
    // Granularity 0: the renderer has not been surveyed, so there are no limits to offer.
    if (!(points || lines) || granularity == 0.0f) {
        enable({QLatin1String(shapekey::modeSize), modeSizeStepper}, false);
    } else {
        // Points and lines have limits of their own, so the stepper's range and increment are set
        // again at each change of mode.
        pane.steppers.setRange(modeSizeStepper, double(range[0]), double(range[1]));
        pane.steppers.setIncrement(modeSizeStepper, double(granularity));
    }
    // Does not depend on the limits: the pattern and its scale can be edited even where the size
    // is disabled because the renderer has not been surveyed.
    if (stippled)
        enable(stipple, true);
}

void ShapeStimulus::setDefaultGUI(bool all)
{
    if (all) {
        pane.showDefaults();
        SheetForm& form = pane.form;
        // The table gives the side a default of 1 like the radius. It is replaced by the side that
        // belongs to the default radius and number of sides, so that both fields describe the same
        // polygon.
        const float radius = float(FieldPartners::leadingNumber(form.text(QLatin1String(shapekey::radius))));
        form.setText(QLatin1String(shapekey::sideSize),
                     sizeText(convertRadiusToSide(radius, sidesOf(form.text(QLatin1String(shapekey::sides))))));
        // Matches the default title "Radius"; a stale 2 would make the next action of the pop-up
        // look like a change and convert the sizes.
        currentRadiusSizeMode = 1;
    }
    resetVisualProperties();
    // Passing the drawing-mode pop-up as the sender runs its rule, which brings the size and
    // stipple controls in line with "Fill", and then redraws.
    if (all)
        updateShapeParameter(shapeMode);
}

void ShapeStimulus::setDefault(Dictionary& event)
{
    addMissingKeys(event, kShapeDefaults);
    completeVisualProperties(event);
}

// Expects an event already completed by setDefault. A title that a pop-up does not know is logged,
// and the loading goes on with the remaining values.
void ShapeStimulus::setProperties(Dictionary& event)
{
    pane.showFields(event);

    const QString type = event.stringValue(QLatin1String(shapekey::type));
    if (!pane.select(shapekey::type, type) || type != QLatin1String("Regular Polygon"))
        appLog(QStringLiteral("Error: ShapeType '%1' in populateVisualProperties unknown").arg(type));
    const QString sizeMode = event.stringValue(QLatin1String(shapekey::sizeMode));
    if (pane.select(shapekey::sizeMode, sizeMode)) {
        currentRadiusSizeMode = sizeMode == QLatin1String(kSizeModes[0]) ? 1 : 2;
        // Nothing is converted on loading: the event holds both sizes, and each field must show
        // its text as stored.
        updateRadiusSizeMode(false);
    } else {
        appLog(QStringLiteral("Error: ShapeRadiusSizeMode '%1' in populateVisualProperties unknown").arg(sizeMode));
    }
    const QString mode = event.stringValue(QLatin1String(shapekey::mode));
    if (!pane.select(shapekey::mode, mode))
        appLog(QStringLiteral("Error: ShapeMode '%1' in populateVisualProperties unknown").arg(mode));
    updateShapeParameter(shapeMode);
    // The drawing mode gives the size stepper its range: the stepper follows its field within it.
    pane.partners.followField(QLatin1String(shapekey::modeSize));
    showVisualProperties(event);
}

// Every redraw comes through here as well, by way of previewProperties, so the preview is made
// from what the controls show and not from the event last loaded.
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
    // The defaults of drawShape apply: time 0 and lines and points at full width.
    return drawShape(size, magnification, properties, background, flags);
}

bool ShapeStimulus::createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                                       const QString& fileName)
{
    // Background, magnification and properties are read once, before the first frame, so that all
    // frames show the same stimulus and differ only in time.
    const RGBAColor background = getRGBAfromString(designer.getCurrentBackgroundColor());
    const float magnification = previewMagnification(size, fileName);
    const Dictionary properties = previewProperties();
    // Captures by reference, which holds because writePreviewMovie calls it only before it
    // returns.
    const auto frameAt = [&](float time, QImage& picture) {
        long flags = 0;
        picture = drawShape(size, magnification, properties, background, &flags, time, kMovieLineWidthDivisor);
        showPreviewFlags(flags, true);
        // A missing picture ends the sequence; the frames added before it are still written to the
        // file.
        if (picture.isNull())
            return MovieFrame::NotMade;
        // The frame has to be put into the view here, since writePreviewMovie only repaints the
        // view.
        previewImageView()->setPixmap(QPixmap::fromImage(picture));
        return MovieFrame::Made;
    };
    return writePreviewMovie(size, frameRate, codec, quality, fileName,
                             properties.doubleValue(QStringLiteral("Duration")), frameAt);
}

}  // namespace tp
