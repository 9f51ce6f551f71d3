/*
 * Holds the rows and control values of elements sampled along a shape, and works out the points
 * and orientations of their preview. The key table drives the defaults, copying, showing and
 * storing of the plain keys, while the nested shape dictionary and the overlap are handled by hand
 * beside it. Edits arrive through updateKey, updateCoordinateSpace or setObjectValue and go into
 * the rows. The preview is computed from the rows and not from the controls, so a row has to be
 * updated before updatePreview runs.
 */
#include "editors/elements/SSSListDataSource.h"

#include "editors/elements/ElementKeys_p.h"
#include "model/files/Log.h"
#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/elements/ElementExpression.h"
#include "runner/elements/SSSPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tp {

namespace {

// Neither key is in the key table: one holds a nested dictionary, the other defaults to a number
// and not to a text. setDefaultStimuli, copyStoredKeys and getStimuliGUI therefore deal with both
// after calling the table's helper.
const QString kShapeKey = QStringLiteral("DistributionCoordinates");
const QString kOverlapKey = QStringLiteral("Overlap");

// Built anew on each call, so two rows that take the default do not end up sharing one dictionary,
// where editing one shape would change the other.
Dictionary defaultShape()
{
    return Dictionary{{"PositionCoordinates", "Cartesian"}, {"PositionXR", "0."}, {"PositionYTheta", "0."}};
}

// A text of the preview: a per-element expression read once and run for each element, or a value
// read once.
class PreviewValue {
public:
    explicit PreviewValue(const QString& text)
    {
        // A null result marks a text that does not depend on the element. It is then read once
        // here, with 0 as the fallback, and at() returns the same number for each element.
        const QString rewritten = DotSpecificExpression(text);
        if (rewritten.isNull())
            constant = defaultFloatValue(text, 0.0f, nullptr);
        else
            perElement.emplace(rewritten);
    }
    float at(const ElementVariables& element)
    {
        return perElement ? perElement->value(element) : constant;
    }

private:
    std::optional<ElementExpression> perElement;
    float constant = 0.0f;
};

// The element count of the preview: the typed count, cut to the preview's limit with one line.
int previewCount(const QString& text)
{
    const float typed = defaultFloatValue(text, 0.0f, nullptr);
    // Written as a negated comparison so that NaN, which compares false with everything, gives 0
    // just as zero and negative counts do.
    if (!(typed > 0.0f))
        return 0;
    // Compared as a float, before the cast, because a count such as 3e9 does not fit an int. A
    // typed 25000 gives 10000 and a log line; 12.7 passes and is cut to 12.
    if (typed > float(SSSListDataSource::kPreviewElementLimit)) {
        appLog(QStringLiteral("The layout preview draws %1 of the %2 elements of a sampled shape")
                   .arg(SSSListDataSource::kPreviewElementLimit)
                   .arg(double(typed), 0, 'f', 0));
        return SSSListDataSource::kPreviewElementLimit;
    }
    return int(typed);
}

// Both titles begin with "Analytical", the prefix updatePreview looks for; rows with a title that
// starts otherwise would not be drawn.
constexpr const char* kShapeDistributions[] = {"Analytical", "Analytical with mixing"};
constexpr const char* kShapeLifetimeModes[] = {"On-Off Async", "On-Off Sync", "Field Update Async",
                                               "Field Update Sync"};
constexpr const char* kShapeDynamicModes[] = {"Async Dyn", "Sync Dyn"};

}  // namespace

using SSS = SSSListDataSource;

// Only what moves or turns the sampled points rebuilds the preview.
const ElementKey<SSS> SSS::keys[] = {
    {.key = "NbElements",
     .defaultText = "50",
     .field = stepperField(Elements, "Number:", 0, 1000000),
     .number = &SSS::nbElements,
     .reading = StepperReading::Own,
     .typed = &SSS::countTyped,
     .stepped = &SSS::countStepped,
     .then = &SSS::updatePreview,
     .enabledBy = &SSS::nbElementsStepperEnabled},
    {.key = "SpatialJitter",
     .defaultText = "0.1",
     .field = stepperField(Elements, "Position jitter (deg):", 0, 1000, 0.1)},
    {.key = "SpatialJitterType", .defaultText = "Uniform", .field = popUpField(Elements, nullptr, kJitterTypes)},
    {.key = "OrientationJitter",
     .defaultText = "10.",
     .field = stepperField(Elements, "Orientation jitter (deg):", 0, 1000)},
    {.key = "OrientationJitterType", .defaultText = "Uniform", .field = popUpField(Elements, nullptr, kJitterTypes)},
    {.key = "CoherentRotation",
     .defaultText = "0.",
     .field = numberField(Elements, "Rotation (deg):",
                          "Degrees; {x}, {y}, {r}, {theta}, {k} and {i} read each element's place"),
     .then = &SSS::updatePreview},
    {.key = "Distribution",
     .defaultText = "Analytical",
     .field = popUpField(Shape, "Distribution:", kShapeDistributions)},
    {.key = "Lifetime", .defaultText = "infinity"},
    {.key = "LifetimeMode",
     .defaultText = "On-Off Async",
     .field = popUpField(Lifetime, "Lifetime mode:", kShapeLifetimeModes),
     .text = &SSS::lifetimeModeTitle,
     .enabledBy = &SSS::lifetimeModeEnabled},
    {.key = "DynamicMode",
     .defaultText = "Async Dyn",
     .field = popUpField(Lifetime, "Dynamic mode:", kShapeDynamicModes),
     .text = &SSS::dynamicModeTitle},
    {.key = "PositionCoordinates", .defaultText = "Cartesian"},
    {.key = "PositionXR", .defaultText = "0."},
    {.key = "PositionYTheta", .defaultText = "0."},
    {.key = "Duration", .defaultText = "1.000"},
};

SSSListDataSource::SSSListDataSource(DesignerServices& services)
    : ElementListFrame(services, ElementListKind::SampledShapes)
{
    Dictionary shape = defaultShape();
    distributionCoordinates.setViewWithProperties(shape);
    // Both views report to this object, and updateCoordinateSpace tells them apart by address.
    coordinates.setStimulusDataSource(this);
    distributionCoordinates.setStimulusDataSource(this);
    keepKeyFields<SSS>(*this, keys);
}

std::span<const ElementKey<SSS>> SSSListDataSource::keyTable()
{
    return keys;
}

// Fills gaps only: a shape or overlap that the row already has is kept, whatever its value.
void SSSListDataSource::setDefaultStimuli(Dictionary& row) const
{
    addDefaultKeys<SSS>(keys, row);
    if (!row.contains(kShapeKey))
        row.setValue(kShapeKey, defaultShape());
    if (!row.contains(kOverlapKey))
        row.setValue(kOverlapKey, 0.0);
}

void SSSListDataSource::copyStoredKeys(const Dictionary& stored, Dictionary& row) const
{
    copyKeys<SSS>(keys, stored, row);
    // The child's own shape dictionary: shape edits reach the child at once.
    row.setValue(kShapeKey, stored.value(kShapeKey));
    row.setValue(kOverlapKey, stored.contains(kOverlapKey) ? stored.value(kOverlapKey) : Value(0.0));
}

void SSSListDataSource::getStimuliGUI(Dictionary& row) const
{
    storeKeys<SSS>(*this, keys, row);
    storeTimes(row);
    coordinates.getViewProperties(row);
    // The shape view needs a dictionary to write into, so a row without one is given the default
    // before its shape is fetched.
    if (!row.value(kShapeKey).isDictionary())
        row.setValue(kShapeKey, defaultShape());
    Dictionary shape = row.dictionaryValue(kShapeKey);
    distributionCoordinates.getViewProperties(shape);
    // No control of the form holds the overlap, so a row filled from the controls starts at 0 and
    // gets another value through the table.
    row.setValue(kOverlapKey, 0.0);
}

void SSSListDataSource::FillTableWithElementsEvents(const TreeNode::List& children, float frameRate,
                                                    float eventDuration)
{
    // Only a child the set cannot sample is worth a line: the others are the table's rows.
    for (const TreeNode::Ptr& child : children) {
        const SimpleNodeData* data = simpleNodeData(child);
        // A child without simple node data is passed over silently, as the message needs the kind
        // from that data. Logged children are not removed here: the whole list goes on to
        // fillTable.
        if (data && !isEligibleChild(kind(), child))
            appLog(QStringLiteral("'%1' stimulus category not supported inside Sampled-Shape Stimulus (SSS)!")
                       .arg(data->kind()));
    }
    fillTable(children, frameRate, eventDuration);
}

void SSSListDataSource::setDefaultStimuliGUI(float frameRate)
{
    // No row is passed, unlike in setStimuliGUI, which hands over the row to show.
    showKeys<SSS>(*this, keys, nullptr);
    nbElements.enabled = nbElementsStepperEnabled = true;
    Dictionary none;
    showPosition(coordinates, none);
    Dictionary shape = defaultShape();
    showPosition(distributionCoordinates, shape);
    setDefaultTimes(frameRate);
}

void SSSListDataSource::setStimuliGUI(const Dictionary& shownRow)
{
    Dictionary row = shownRow;
    showKeys<SSS>(*this, keys, &row);
    const bool unlocked = !locked();
    const QString number = row.stringValue(QStringLiteral("NbElements"));
    nbElements.text = number;
    nbElements.enabled = unlocked;
    // The stepper needs an unlocked pane and a count that is one plain number. An expression can
    // still be edited in the field, but the stepper is disabled and keeps its last value.
    nbElementsStepperEnabled = unlocked && isOneNumber(number);
    if (isOneNumber(number))
        nbElements.stepper = double(number.toInt());
    showPosition(coordinates, row);
    if (row.value(kShapeKey).isDictionary()) {
        Dictionary shape = row.dictionaryValue(kShapeKey);
        showPosition(distributionCoordinates, shape);
    }
    showLifetimeOf(row);
    showDurationOf(row);
}

void SSSListDataSource::updateKey(const char* key, bool stepped)
{
    applyKeyEdit<SSS>(*this, keys, key, stepped);
}

// Typing "120" enables the stepper and moves it to 120. Any text that is not one number disables
// it and leaves its value alone, so there is no stepping from a number the field does not show.
void SSSListDataSource::countTyped()
{
    nbElementsStepperEnabled = isOneNumber(nbElements.text);
    if (nbElementsStepperEnabled)
        nbElements.stepper = nbElements.text.toDouble();
}

void SSSListDataSource::updateCoordinateSpace(CoordinateModel& view)
{
    // While a position is being shown, a change of the view comes from the program and not from
    // the user. Without this return, showing one row could write its position into the other
    // selected rows.
    if (isShowingPosition())
        return;
    const bool centre = &view == &coordinates;
    const std::vector<int>& selected = selectedRows();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        Dictionary row = rows().at(*it).toDictionary();
        if (centre) {
            view.getViewProperties(row);
            continue;
        }
        // A row without a shape dictionary is logged and skipped; the other selected rows still
        // take the edit and the preview is still rebuilt.
        if (!row.value(kShapeKey).isDictionary()) {
            appLog(QStringLiteral("Undefined DistributionCoordinates in SSS updateCoordinateSpace: should not occur!!!"));
            continue;
        }
        Dictionary shape = row.dictionaryValue(kShapeKey);
        view.getViewProperties(shape);
    }
    updatePreview();
}

bool SSSListDataSource::isEditableColumn(const QString& column)
{
    return column == QLatin1String("OverlapName") || column == QLatin1String("StepperName");
}

// The row must lie within rows(), as it is not checked here. The overlap identifiers are not row
// keys, so they are mapped to the key that holds the value.
Value SSSListDataSource::objectValue(const QString& column, int row) const
{
    const Dictionary shown = rows().at(row).toDictionary();
    return shown.value(isEditableColumn(column) ? kOverlapKey : column);
}

void SSSListDataSource::setObjectValue(const Value& value, const QString& column, int row)
{
    if (!isEditableColumn(column) || row < 0 || row >= rows().count())
        return;
    // Nothing is written back to the list, so the edit relies on this dictionary sharing its
    // contents with the stored row. The preview needs no rebuild, because previewItem does not
    // read the overlap.
    Dictionary edited = rows().at(row).toDictionary();
    edited.setValue(kOverlapKey, value);
}

// Works in two passes, because the direction of the shape at one point is computed from the whole
// array of points: the first pass places them all, the second works out their orientations.
Dictionary SSSListDataSource::previewItem(const Dictionary& row, bool selected) const
{
    const QPointF centre = rowPosition(row);
    const float cx = float(centre.x());
    const float cy = float(centre.y());
    const Dictionary shape = row.dictionaryValue(kShapeKey);
    const QString space = shape.stringValue(QStringLiteral("PositionCoordinates"));
    // Any other coordinate name gives 0, and then each point stays on the centre.
    const int mode = space == QLatin1String("Cartesian") ? 1 : space == QLatin1String("Polar") ? 2 : 0;
    PreviewValue first(shape.stringValue(QStringLiteral("PositionXR")));
    PreviewValue second(shape.stringValue(QStringLiteral("PositionYTheta")));
    PreviewValue rotation(row.stringValue(QStringLiteral("CoherentRotation")));
    const int count = previewCount(row.stringValue(QStringLiteral("NbElements")));

    // The sampled points, in degrees.
    std::vector<DOTElement> points(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        ElementVariables element;
        // Only the index is set in this pass, since the element's place is what is being computed.
        element.i = i;
        const float u = first.at(element);
        const float v = second.at(element);
        DOTElement& point = points[std::size_t(i)];
        point.x = cx;
        point.y = cy;
        if (mode == 1) {
            point.x = cx + u;
            point.y = cy + v;
        } else if (mode == 2) {
            // The angle is typed in degrees. With a radius of 2 and an angle of 90, b is about
            // 1.571 and the point lies 2 above cy in y, with x at cx to within rounding.
            const float b = float(double(v) * std::numbers::pi / 180.0);
            point.x = cx + u * std::cos(b);
            point.y = cy + u * std::sin(b);
        }
    }

    Array xs;
    Array ys;
    Array orientations;
    for (int i = 0; i < count; ++i) {
        const DOTElement& point = points[std::size_t(i)];
        // The rotation sees the place relative to the centre: with the centre at x = 5, a point at
        // 7 is passed on as 2. The shape's direction goes into k before the expression is
        // evaluated, so a rotation text can use it.
        ElementVariables element = elementAt(point.x - cx, point.y - cy);
        element.k = sssShapeDirection(points.data(), std::uint32_t(count), std::uint32_t(i));
        element.i = i;
        const float degrees = rotation.at(element);
        xs.append(point.x);
        ys.append(point.y);
        // Degrees become radians here, so a rotation of 90 is stored as about 1.571.
        orientations.append(float(double(degrees) * std::numbers::pi / 180.0));
    }
    return Dictionary{{"PreviewType", 3},
                      {"Size", scalingFactor},
                      {"DrawMode", selected ? "Fill" : "Stroke"},
                      {"XArray", xs},
                      {"YArray", ys},
                      {"OArray", orientations}};
}

// Starts from an empty list each time and counts the rebuild even when there are no rows.
void SSSListDataSource::updatePreview()
{
    ++builds;
    preview = Array();
    const std::vector<int>& selected = selectedRows();
    for (qsizetype i = 0; i < rows().count(); ++i) {
        const Dictionary row = rows().at(i).toDictionary();
        // Skipped rows leave no placeholder, so an index into the preview need not match the row's
        // index.
        if (!row.stringValue(QStringLiteral("Distribution")).startsWith(QLatin1String("Analytical")))
            continue;
        const bool isSelected = std::find(selected.begin(), selected.end(), int(i)) != selected.end();
        preview.append(previewItem(row, isSelected));
    }
}

}  // namespace tp
