/*
 * Fills the editor's tables from a composed event's children, applies edits to the rows and turns
 * the rows back into values for the event. Each fill replaces the rows, signals a reload and, when
 * there are children, selects the last row. Edits come in through setObjectValue, where kEditRules
 * decides which column stores what, and go out again as a reload signal. The static rows also own
 * their preview pictures, which are composed or shown singly according to the composition flag and
 * the selection. Saving borrows those same pictures at another size and then restores them.
 */
#include "editors/composed/EventsDataSource.h"

#include "editors/base/DesignerServices.h"
#include "editors/base/SavePreviewSettings_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/imaging/Image.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"

#include <QBuffer>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include <cmath>

namespace tp {

namespace {

// The enum's order is the order of the slots in selection, so a new table needs a slot there too.
int tableIndex(ComposedTable table)
{
    return static_cast<int>(table);
}

// A child without simple node data gets an empty name and keeps its place, because rows are
// matched to children by position.
QString nameOf(const TreeNode::Ptr& child)
{
    const SimpleNodeData* data = simpleNodeData(child);
    return data ? data->name() : QString();
}

}  // namespace

EventsDataSource::EventsDataSource(DesignerServices& designer, QObject* parent)
    : QObject(parent), appController(designer)
{
}

EventsDataSource::~EventsDataSource()
{
    // Done in the body, while the rows and pictures are still there; members are destroyed after
    // it.
    stopDynamicAnimation();
}

void EventsDataSource::endSheetEditing() const
{
    // Calling an empty std::function throws, so a data source used without a pane must be let
    // through here.
    if (endEditing)
        endEditing();
}

void EventsDataSource::reload(ComposedTable table)
{
    Q_EMIT tableReloaded(table);
}

// ---- Static table ----

std::unique_ptr<Image> EventsDataSource::previewImageWithProperties(const Dictionary& properties, float scale,
                                                                    int size) const
{
    // The background colour is read at each call, so pictures made earlier keep the old one until
    // they are remade.
    return composed::previewImageWithProperties(properties, scale, size, appController.getCurrentBackgroundColor());
}

std::unique_ptr<Image> EventsDataSource::previewImageWithProperties(const Dictionary& properties, float scale) const
{
    return previewImageWithProperties(properties, scale, composed::kPreviewSize);
}

// Builds a row even when its picture fails: the failure is logged, previewImage stays null and the
// views fall back on a caution image.
EventsDataSource::StaticRow EventsDataSource::staticRowOf(const TreeNode::Ptr& child, float scale,
                                                          const char* failure) const
{
    StaticRow row;
    row.properties = propertiesOf(child);
    row.previewImage = previewImageWithProperties(row.properties, scale);
    if (!row.previewImage)
        appLog(QString::fromLatin1(failure));
    // The stored fraction becomes a whole percentage, so 0.333 is shown as 33. Without the key the
    // row keeps its default of 100.
    if (row.properties.contains("OpStrength"))
        row.strengthName = double(std::lroundf(row.properties.floatValue("OpStrength") * 100.0f));
    row.stepperName = row.strengthName;
    row.operationName = composed::operationIndex(row.properties.stringValue("Operation"));
    row.stimulusName = nameOf(child);
    return row;
}

void EventsDataSource::FillTableWithStaticEvents(const TreeNode::List& children)
{
    staticEvents.clear();
    // The search for the longest duration starts from the field's present value, so that value
    // takes part in the comparison. With 2 in the field and children of 2 and 3, the second child
    // differs, the warning is shown and the field becomes 3.
    float d = float(doubleValueOf(staticControls.durationText));
    bool equalDurations = true;
    for (const TreeNode::Ptr& child : children) {
        staticEvents.push_back(staticRowOf(child, staticControls.previewScale, composed::kStaticFailure));
        const Dictionary& properties = staticEvents.back().properties;
        // A child with no duration counts as a mismatch but does not affect the maximum.
        if (!properties.contains("Duration")) {
            equalDurations = false;
            continue;
        }
        const float t = properties.floatValue("Duration");
        if (d != 0.0f && t != d)
            equalDurations = false;
        d = std::max(t, d);
    }
    // No duration was found in the field or the children: the controls keep their values and the
    // warning is shown.
    if (d == 0.0f) {
        equalDurations = false;
    } else {
        staticControls.durationText = QString::number(double(d));
        staticControls.durationStepper = double(d);
    }
    staticControls.durationWarningShown = !equalDurations;
    Q_EMIT controlsChanged();
    reload(ComposedTable::Static);
    if (!children.empty()) {
        // The selection comes before the preview because, with composition off, the preview shows
        // the selected row.
        selectRow(ComposedTable::Static, int(staticEvents.size()) - 1);
        previewStaticComposing();
    }
}

QStringList EventsDataSource::UpdateEventsWithOperationTable() const
{
    const QStringList titles = composed::operationTitles();
    QStringList names;
    // Answers one title per row in row order; an index outside the titles would give an empty
    // string.
    for (const StaticRow& row : staticEvents)
        names << titles.value(row.operationName);
    return names;
}

std::vector<double> EventsDataSource::UpdateEventsWithStrengthTable() const
{
    std::vector<double> strengths;
    // These are percentages as shown in the table, not the fractions that staticRowOf read.
    for (const StaticRow& row : staticEvents)
        strengths.push_back(row.strengthName);
    return strengths;
}

void EventsDataSource::updateStaticDuration(bool fromField)
{
    // Only the control that did not change is written, so the user's own text is not reformatted
    // while the stepper follows it.
    if (fromField)
        staticControls.durationStepper = double(float(doubleValueOf(staticControls.durationText)));
    else
        staticControls.durationText = QString::number(staticControls.durationStepper);
    Q_EMIT controlsChanged();
}

void EventsDataSource::previewStaticComposing()
{
    tableViewAction(ComposedTable::Static);
}

std::unique_ptr<Image> EventsDataSource::CreateComposedImage(const std::vector<StaticRow>& rows)
{
    std::vector<ComposedPart> parts;
    parts.reserve(rows.size());
    // The parts only borrow the rows' pictures, so the rows must stay unchanged until the
    // composition is made. Percentages go back to fractions here: 50 becomes 0.5.
    for (const StaticRow& row : rows)
        parts.push_back({row.previewImage.get(), composed::operationCode(composed::operationTitles().value(row.operationName)),
                         float(row.strengthName / 100.0)});
    return composed::CreateComposedImage(parts);
}

bool EventsDataSource::remakeStaticPreviews(std::vector<StaticRow>& rows, float scale, int size,
                                            const char* failure) const
{
    bool all = true;
    for (StaticRow& row : rows) {
        // A row whose picture cannot be made keeps its former one, and the rest are still remade;
        // the result is false if any row failed.
        if (auto image = previewImageWithProperties(row.properties, scale, size)) {
            row.previewImage = std::move(image);
        } else {
            appLog(QString::fromLatin1(failure));
            all = false;
        }
    }
    return all;
}

void EventsDataSource::scaleUpdateStaticComposing(float scale)
{
    // The scale is remembered because later fills and the restoring step of createStimulusPreview
    // use it.
    staticControls.previewScale = scale;
    remakeStaticPreviews(staticEvents, scale, composed::kPreviewSize, composed::kStaticFailure);
    tableViewAction(ComposedTable::Static);
}

bool EventsDataSource::createStimulusPreview(int size, const QString& fileName)
{
    if (staticEvents.empty() || fileName.isEmpty())
        return false;
    // This overwrites the pictures shown in the sheet with ones of the requested size, which is
    // why the function must end by remaking them.
    remakeStaticPreviews(staticEvents, staticControls.previewScale, size, composed::kStaticFailure);
    const QImage picture = composed::NSImageFromImage(*CreateComposedImage(staticEvents));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first, so a failed encoding never reaches the file.
    const bool encoded = !picture.isNull() && picture.save(&buffer, "TIFF");
    QString error;
    const QString path = paths::resolve(fileName);
    const bool written = encoded && plist::writeFileAtomically(path, bytes, &error);
    if (!written)
        logError(QStringLiteral("createStimulusPreview"),
                 QStringLiteral("the preview could not be written to %1 %2").arg(path, error));
    // Puts the pictures back to the sheet's preview size and redraws the static view, whether or
    // not the file was written.
    scaleUpdateStaticComposing(staticControls.previewScale);
    return written;
}

void EventsDataSource::showStaticComposition()
{
    if (staticEvents.empty())
        return;
    if (staticControls.composition) {
        staticPicture = composed::NSImageFromImage(*CreateComposedImage(staticEvents));
    } else {
        // The selection may be -1 or left from a longer table, so it is checked against the rows:
        // with 3 rows, a selection of 4 shows row 2, the last.
        int r = selection[tableIndex(ComposedTable::Static)];
        if (r < 0 || r >= int(staticEvents.size()))
            r = int(staticEvents.size()) - 1;
        const StaticRow& row = staticEvents[std::size_t(r)];
        staticPicture = row.previewImage ? composed::NSImageFromImage(*row.previewImage) : composed::cautionImage();
    }
    Q_EMIT staticViewChanged();
}

// ---- Conditional and association tables ----

void EventsDataSource::FillTableWithConditionalEvents(const std::optional<Dictionary>& conditions,
                                                      const TreeNode::List& children,
                                                      const QStringList& conditionsList)
{
    conditionalEvents.clear();
    childNames.clear();
    // The names become the items of the child pop-up. Rows store an index into this list, so it
    // must keep the order of the children.
    for (const TreeNode::Ptr& child : children)
        childNames << nameOf(child);
    for (const QString& name : conditionsList) {
        // A condition with no stored child, or no stored conditions at all, starts at -1, meaning
        // none.
        ConditionalRow row{name, -1};
        if (conditions && conditions->contains(name))
            row.stimulusName = conditions->intValue(name, -1);
        conditionalEvents.push_back(row);
    }
    reload(ComposedTable::Conditional);
    if (!children.empty())
        selectRow(ComposedTable::Conditional, int(conditionalEvents.size()) - 1);
}

Dictionary EventsDataSource::UpdateEventsWithConditionalTable() const
{
    Dictionary conditions;
    // Conditions without a child are written too, as -1, which the fill reads back as none.
    for (const ConditionalRow& row : conditionalEvents)
        conditions.setValue(row.conditionName, row.stimulusName);
    return conditions;
}

void EventsDataSource::FillTableWithAssociationEvents(const std::optional<Array>& associations,
                                                      const TreeNode::List& children)
{
    associationEvents.clear();
    const qsizetype stored = associations ? associations->count() : 0;
    // No stored associations count as zero values, so this is also logged for a new event that has
    // children.
    if (stored != qsizetype(children.size()))
        appLog(QStringLiteral("Warning: numbers of events and values differ!"));
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Values are matched to children by position. With 3 children and 2 values the third row
        // gets "undefined"; values beyond the last child are dropped and will not be read back.
        const Value value =
            qsizetype(i) < stored ? associations->at(qsizetype(i)) : Value(QStringLiteral("undefined"));
        associationEvents.push_back({nameOf(children[i]), value});
    }
    reload(ComposedTable::Association);
    if (!children.empty())
        selectRow(ComposedTable::Association, int(associationEvents.size()) - 1);
}

Array EventsDataSource::UpdateEventsWithAssociationTable() const
{
    Array values;
    // Gives exactly one value per child, in row order, including any "undefined" that was not
    // edited.
    for (const AssociationRow& row : associationEvents)
        values.append(row.valueName);
    return values;
}

// ---- All tables ----

int EventsDataSource::numberOfRows(ComposedTable table) const
{
    switch (table) {
    case ComposedTable::Static:
        return int(staticEvents.size());
    case ComposedTable::Dynamic:
        return int(dynamicEvents.size());
    case ComposedTable::Conditional:
        return int(conditionalEvents.size());
    case ComposedTable::Association:
        return int(associationEvents.size());
    }
    return 0;
}

Value EventsDataSource::objectValue(ComposedTable table, const QString& column, int row) const
{
    // A null value is the answer for a bad row, as it is for an unknown column, so views may ask
    // with a stale index.
    if (row < 0 || row >= numberOfRows(table))
        return {};
    const auto r = std::size_t(row);
    switch (table) {
    case ComposedTable::Static: {
        const StaticRow& s = staticEvents[r];
        if (column == QLatin1String("StimulusName"))
            return s.stimulusName;
        if (column == QLatin1String("OperationName"))
            return s.operationName;
        if (column == QLatin1String("StrengthName"))
            return s.strengthName;
        if (column == QLatin1String("StepperName"))
            return s.stepperName;
        return {};
    }
    case ComposedTable::Dynamic: {
        const DynamicRow& d = dynamicEvents[r];
        if (column == QLatin1String("StimulusName"))
            return d.stimulusName;
        if (column == QLatin1String("NbFrameName"))
            return d.nbFrameName;
        // Derived on each read and never stored, so it cannot disagree with the frame count: 30
        // frames of 1/60 s give 0.5 s.
        if (column == QLatin1String("DurationName"))
            return double(float(d.nbFrameName) * frameDuration);
        if (column == QLatin1String("EnableStepper"))
            return d.enableStepper;
        return {};
    }
    case ComposedTable::Conditional: {
        const ConditionalRow& c = conditionalEvents[r];
        if (column == QLatin1String("ConditionName"))
            return c.conditionName;
        if (column == QLatin1String("StimulusName"))
            return c.stimulusName;
        return {};
    }
    case ComposedTable::Association: {
        const AssociationRow& a = associationEvents[r];
        if (column == QLatin1String("StimulusName"))
            return a.stimulusName;
        if (column == QLatin1String("ValueName"))
            return a.valueName;
        return {};
    }
    }
    return {};
}

namespace {

// What an edit of a table's column stores. The dynamic table stores only on rows whose count may
// be edited, and every edit of it recomputes the mode; other columns store nothing.
enum class EditEffect { FrameCount, Operation, Strength, ConditionalChild, AssociationValue };
struct EditRule {
    ComposedTable table;
    const char* column;
    EditEffect effect;
};
// A column missing here is read-only, as the dynamic DurationName is. StrengthName and StepperName
// share one effect, so the number and its stepper stay equal whichever is edited.
constexpr EditRule kEditRules[] = {
    {ComposedTable::Dynamic, "NbFrameName", EditEffect::FrameCount},
    {ComposedTable::Static, "OperationName", EditEffect::Operation},
    {ComposedTable::Static, "StrengthName", EditEffect::Strength},
    {ComposedTable::Static, "StepperName", EditEffect::Strength},
    {ComposedTable::Conditional, "StimulusName", EditEffect::ConditionalChild},
    {ComposedTable::Association, "ValueName", EditEffect::AssociationValue},
};

const EditRule* editRule(ComposedTable table, const QString& column)
{
    for (const EditRule& rule : kEditRules)
        if (rule.table == table && column == QLatin1String(rule.column))
            return &rule;
    return nullptr;
}

}  // namespace

bool EventsDataSource::isCellEditable(ComposedTable table, const QString& column, int row) const
{
    if (row < 0 || row >= numberOfRows(table) || !editRule(table, column))
        return false;
    // Two conditions must hold: the mode allows editing of frame counts, and this row's own count
    // is adjustable.
    if (table == ComposedTable::Dynamic)
        return dynamicControls.frameCellsEnabled && dynamicEvents[std::size_t(row)].enableStepper;
    return true;
}

void EventsDataSource::setObjectValue(ComposedTable table, const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= numberOfRows(table))
        return;
    const auto r = std::size_t(row);
    // A locked dynamic row ignores the edit altogether, without recomputing or reloading.
    if (table == ComposedTable::Dynamic && !dynamicEvents[r].enableStepper)
        return;
    if (const EditRule* rule = editRule(table, column)) {
        switch (rule->effect) {
        case EditEffect::FrameCount:
            // Negative counts become 0.
            dynamicEvents[r].nbFrameName = std::max(0, value.toInt());
            break;
        case EditEffect::Operation:
            // Keeps the index within the titles, since it is later used to look one up: -1 becomes
            // 0, and a number past the end becomes the last title.
            staticEvents[r].operationName =
                std::clamp(value.toInt(), 0, int(std::size(composed::kOperationTitles)) - 1);
            break;
        case EditEffect::Strength:
            staticEvents[r].strengthName = value.toDouble();
            staticEvents[r].stepperName = staticEvents[r].strengthName;
            break;
        case EditEffect::ConditionalChild:
            conditionalEvents[r].stimulusName = value.toInt();
            break;
        case EditEffect::AssociationValue:
            associationEvents[r].valueName = value;
            break;
        }
    }
    // Comes before the reload so that views read the values as they are after the mode's rules
    // have run, not just the edited cell.
    if (table == ComposedTable::Dynamic)
        updateTemporalFrequency(DynamicSender::FlickerMode);
    // Only the table is refreshed; the static picture changes when tableViewAction or
    // previewStaticComposing is called.
    reload(table);
}

int EventsDataSource::selectedRow(ComposedTable table) const
{
    return selection[tableIndex(table)];
}

void EventsDataSource::selectRow(ComposedTable table, int row)
{
    // Staying silent on an unchanged row stops an echo when a view reports back the selection it
    // was just given. The row is not checked against the table, so readers of the selection must
    // do that.
    if (selection[tableIndex(table)] == row)
        return;
    selection[tableIndex(table)] = row;
    Q_EMIT rowSelected(table, row);
}

void EventsDataSource::tableViewAction(ComposedTable table)
{
    // With the animation on, the dynamic view belongs to the timer, so a click shows its row only
    // when composition is off. The conditional and association tables have no picture to update.
    if (table == ComposedTable::Static)
        showStaticComposition();
    else if (table == ComposedTable::Dynamic && !dynamicEvents.empty() && !dynamicControls.composition)
        showDynamicRow();
}

// ---- Previews and saving ----

float EventsDataSource::sliderOf(const PreviewMenuItem& item) const
{
    if (item.menuTitle == QLatin1String(kStaticMenu))
        return staticControls.previewScale;
    if (item.menuTitle == QLatin1String(kDynamicMenu))
        return dynamicControls.previewScale;
    return 0.0f;
}

void EventsDataSource::doOpenGLPreview(const PreviewMenuItem& item)
{
    const float s = sliderOf(item);
    // Typed text must be committed before the preview runs, or the preview would miss the latest
    // edits.
    endSheetEditing();
    // Maps the slider to a scale that stays positive for any value above -1.1: 0 gives 11 and 1
    // gives 21.
    appController.runEventPreview(appServices().getDefaultPreviewSize(), (s + 1.1f) * 10.0f, 0.0f, QString(),
                                  std::nullopt, QString());
}

void EventsDataSource::savepreviewSheetDidEnd(const SavePreviewSettings& panel, int returnCode,
                                              const PreviewMenuItem& item)
{
    const float s = sliderOf(item);
    const bool movie = item.title == QLatin1String(kSaveMovie);
    // Only a return code of 1 confirms the panel; any other end beeps and writes nothing.
    if (returnCode != 1) {
        dialogService().beep();
        return;
    }
    const int size = panel.getPreviewSize();
    const QString fileName = panel.getPreviewFileName();
    // The panel's image mode decides first; a movie is made only when image mode is off and the
    // chosen item was the movie one.
    if (panel.getImageMode()) {
        createStimulusPreview(size, fileName);
        return;
    }
    if (movie)
        appController.runEventPreview(size, (s + 1.1f) * 10.0f, float(panel.getPreviewFramerate()),
                                      panel.getPreviewCodec(), panel.getPreviewQuality(), fileName);
}

}  // namespace tp
