/*
 * Runs the life of a property sheet from opening to write-back, for sheets registered by kind as
 * sets of callbacks. Opening takes the one selected node, rebuilds the display record that
 * conversions use, collects the experiment's variables and lets the kind's fill callback show the
 * node. While the sheet is open, tab changes are first permitted or refused and then carried out,
 * with a change of sub-kind held in resetFrom until the sheet ends. Ending clears the open state
 * first and writes the node back only on the code 1. The kind in openedKind ties these steps
 * together: when it is empty, no sheet is open.
 */
#include "app/sheets/PropertySheets.h"

#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerLog.h"
#include "app/sheets/ExperimentDisplayEnvironment.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/structure/ExperimentVariables.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/numerics/PsychDisplay.h"
#include "model/numerics/ViewingGeometry.h"
#include "model/tree/ParentExperimentNode.h"
#include "model/values/ValueStrings.h"
#include "runner/experiment/CalibrationSource.h"
#include "widgets/forms/SheetForm.h"

#include <QDateTime>
#include <QGuiApplication>

namespace tp {

namespace {

const QString experimentKind = QStringLiteral("Experiment");
const QString examplesTab = QStringLiteral("Examples");

const SimpleNodeData* dataOf(const TreeNode::Ptr& node)
{
    return simpleNodeData(node);
}

// The keys that describe the display of an experiment.
constexpr const char* displayKeys[] = {"DisplayWidthMM", "DisplayHeightMM", "DisplayViewingDistance",
                                       "DisplayIndex",   "DisplayWidth",    "DisplayHeight"};

// The display a sheet's previews and conversions take: its index, mode and size, and the viewing
// distance.
struct SheetDisplayFigures {
    // Zero stands for unknown: initPsychDisplay computes a pixel size only when both width and
    // height are above zero.
    int displayIndex = 0;
    int width = 0;
    int height = 0;
    float widthMM = 0;
    float heightMM = 0;
    float distance = 0;
};

// The display an experiment describes; with its calibration, a measured square sizes the screen in
// a preview as in the run, and the calibration's colour matrices become the current ones.
SheetDisplayFigures sheetDisplayOfExperiment(const Dictionary& properties, CalibrationSource* calibrations)
{
    SheetDisplayFigures figures;
    figures.widthMM = properties.floatValue(QStringLiteral("DisplayWidthMM"));
    figures.heightMM = properties.floatValue(QStringLiteral("DisplayHeightMM"));
    figures.distance = properties.floatValue(QStringLiteral("DisplayViewingDistance"));
    figures.displayIndex = properties.intValue(QStringLiteral("DisplayIndex"));
    figures.width = properties.intValue(QStringLiteral("DisplayWidth"));
    figures.height = properties.intValue(QStringLiteral("DisplayHeight"));
    // Without a calibration name or a calibration source, the sizes stored in the experiment stand
    // as they are and the current colour matrices are not touched.
    if (!properties.contains(QStringLiteral("CalibrationName")) || !calibrations)
        return figures;
    const QString resolution =
        resolutionString(figures.width, figures.height, properties.intValue(QStringLiteral("DisplayBitsPerPixel")),
                         properties.intValue(QStringLiteral("DisplayFrameRate")));
    // The lookup needs the display index and the full resolution text as well as the name, so a
    // calibration is asked for in the mode the experiment describes.
    const std::optional<Dictionary> calibration = calibrations->RetrieveCalibration(
        properties.stringValue(QStringLiteral("CalibrationName")), figures.displayIndex, resolution);
    // When no calibration is found, an empty dictionary goes in for the measurement, and the
    // geometry is worked out from the stored sizes, mode and distance alone.
    const DisplayGeometry geometry = displayGeometry(
        figures.widthMM, figures.heightMM, figures.width, figures.height, figures.distance,
        calibration ? calibration->dictionaryValue(QStringLiteral("GeometryCalibration")) : Dictionary());
    figures.widthMM = geometry.widthMM;
    figures.heightMM = geometry.heightMM;
    // This must happen before sheetColourMatrices runs, because that function reads the source's
    // current matrices for the new display record.
    if (calibration && calibration->contains(QStringLiteral("ColorCalibration")))
        calibrations->updateColorimetricMatrices(calibration->dictionaryValue(QStringLiteral("ColorCalibration")));
    return figures;
}

// The application's display, for a node outside a described experiment.
SheetDisplayFigures sheetDisplayOfEnvironment(const ExperimentDisplayEnvironment& display)
{
    SheetDisplayFigures figures;
    figures.widthMM = float(display.screenSize().width());
    figures.heightMM = float(display.screenSize().height());
    figures.distance = display.viewingDistance();
    // Only the width and height are wanted here, so null pointers go in for the two remaining
    // details.
    getResolutionDetails(display.selectedResolution(), &figures.width, &figures.height, nullptr, nullptr);
    figures.displayIndex = display.selectedDisplayIndex();
    return figures;
}

// The calibration's current colour matrices and reference white; a missing one is null.
struct SheetColourMatrices {
    const double* lmsToRgb = nullptr;
    const double* rgbToLms = nullptr;
    const double* xyzToRgb = nullptr;
    const double* rgbToXyz = nullptr;
    const double* xyzReference = nullptr;
};

// The matrices, each logged, or a warning on the designer's log where there is none.
SheetColourMatrices sheetColourMatrices(CalibrationSource* calibrations, DesignerLog& log)
{
    SheetColourMatrices matrices;
    // The values are matched to the fields by position, so their order here must follow the order
    // of declaration in SheetColourMatrices. All are pointers to double, so the compiler would
    // accept a swapped pair.
    if (calibrations)
        matrices = {calibrations->returnLMStoRGB(), calibrations->returnRGBtoLMS(), calibrations->returnXYZtoRGB(),
                    calibrations->returnRGBtoXYZ(), calibrations->returnXYZref()};
    struct Logged {
        const double* values;
        const char* label;
        const char* missing;
    };
    const Logged logged[] = {
        {matrices.lmsToRgb, "LMStoRGB", "No color calibration data available for the LMS to RGB matrix!"},
        {matrices.rgbToLms, "RGBtoLMS", "No color calibration data available for the RGB to LMS matrix!"},
        {matrices.xyzToRgb, "XYZtoRGB", "No color calibration data available for the XYZ to RGB matrix!"},
        {matrices.rgbToXyz, "RGBtoXYZ", "No color calibration data available for the RGB to XYZ matrix!"},
    };
    for (const Logged& matrix : logged) {
        if (!matrix.values)
            log.LogWarning(QLatin1String(matrix.missing));
        else
            displayMatrix(matrix.values, matrix.label);
    }
    // The reference white is handled apart from the table because it is a vector of three numbers,
    // not a matrix for displayMatrix.
    if (!matrices.xyzReference)
        log.LogWarning(QStringLiteral("No color calibration data available for the Reference White!"));
    else
        appLogf("XYZRef: %f %f %f", matrices.xyzReference[0], matrices.xyzReference[1], matrices.xyzReference[2]);
    return matrices;
}

}  // namespace

PropertySheets::PropertySheets(SheetsHost& designer, DesignerDialogs& dialogs, QObject* parent)
    : QObject(parent), designer(designer), dialogs(dialogs)
{
}

PropertySheets::~PropertySheets() = default;

// Answers false and stores nothing for a kind without a dispatch row, since tab changes and the
// write-back need that row's sub-kind key. Registering a kind again replaces its earlier
// operations.
bool PropertySheets::registerSheet(const QString& kind, SheetOperations operations)
{
    if (!sheetDispatchRow(kind))
        return false;
    sheets.insert(kind, std::move(operations));
    return true;
}

// The answer points into the container of sheets, so use it at once and do not keep it across a
// later registerSheet.
const SheetOperations* PropertySheets::operationsFor(const QString& kind) const
{
    const auto it = sheets.constFind(kind);
    return it == sheets.constEnd() ? nullptr : &*it;
}

// Answers null when no sheet is open, so callers have to test the result before they reach for a
// callback.
SheetOperations* PropertySheets::openedOperations()
{
    const auto it = sheets.find(openedKind);
    return openedKind.isEmpty() || it == sheets.end() ? nullptr : &*it;
}

TreeNode::List PropertySheets::selectedNodes() const
{
    return selection ? selection() : TreeNode::List();
}

// ---- Opening ----

bool PropertySheets::openPropertiesSheet()
{
    // A sheet edits exactly one node; with no selection or several nodes nothing is emitted and
    // nothing changes.
    const TreeNode::List selected = selectedNodes();
    if (selected.size() != 1)
        return false;
    Q_EMIT sheetOpening();
    const QString title = setupProperties(selected.front());
    // setupProperties reports failure through an empty openedKind, not through its title, which it
    // returns in both cases. Stopping here keeps the menus enabled and the window's title
    // unchanged.
    if (openedKind.isEmpty())
        return false;
    Q_EMIT logDrawerCloseRequested();
    Q_EMIT menusEnabled(false);
    Q_EMIT designerTitleChanged(title);
    const SimpleNodeData* data = dataOf(selected.front());
    // The lock is set after the fill, so the node's protection does not hinder tab choices made
    // while filling. sheetDidEnd takes it off again.
    if (data && data->isProtected())
        locking = true;
    Q_EMIT sheetShown(openedKind, title);
    return true;
}

// Prepares the shared state in a fixed order and then calls the kind's fill. The edited node is
// stored first because initPsychDisplay looks up the experiment through it, and the display record
// and variables are ready before the fill, which may use them.
QString PropertySheets::setupProperties(const TreeNode::Ptr& node)
{
    editedNode = node;
    const SimpleNodeData* data = dataOf(node);
    const QString kind = data ? data->kind() : QString();
    const QString name = data ? data->name() : QString();
    initPsychDisplay();

    // Variables of the experiment opened before are dropped first, so they cannot mix with those
    // of this one.
    designer.variables().clear();
    designer.setOpenedExperiment(findParentExperimentNode(node));
    if (designer.openedExperiment())
        designer.variables().getVariablesFromSingleNode(designer.openedExperiment());

    durationLocked = false;
    // Set before the fill so that the first tab choice outside the stimulus control view passes
    // unconditionally; shouldSelectTabViewItem uses the flag up.
    resetOpenedSheet = true;
    resetFrom.clear();
    const SheetOperations* operations = operationsFor(kind);
    if (operations && operations->fill) {
        openedKind = kind;
        operations->fill(node);
    } else {
        if (kind == QLatin1String("Undefined"))
            dialogs.runAlert(QStringLiteral("This event cannot be edited because its category is set to 'Undefined'"),
                             QStringLiteral("Click on the pop-up menu in the 'Category' column and select one of the "
                                            "available options!"),
                             {QStringLiteral("OK")});
        else
            appLog(QStringLiteral("Error: '%1' is not a recognized kind yet...").arg(kind));
        // A kind from an earlier opening may not remain here, since openPropertiesSheet would take
        // it as a sign that this one succeeded.
        openedKind.clear();
        resetOpenedSheet = false;
    }
    return QStringLiteral("%1 Event entitled \"%2\"").arg(kind, name);
}

// Chooses the source of the display figures, then replaces the global display record. An
// experiment that holds all the display keys describes its own display; otherwise the
// application's display is taken, and with neither the figures stay zero.
void PropertySheets::initPsychDisplay()
{
    const TreeNode::Ptr experiment = findParentExperimentNode(editedNode);
    const SimpleNodeData* data = dataOf(experiment);
    const Dictionary properties = data ? data->properties() : Dictionary();
    bool described = data != nullptr;
    // One missing key is enough to reject the experiment's description, so its figures are never
    // mixed with those of the application's display.
    for (const char* key : displayKeys)
        described = described && properties.contains(QLatin1String(key));

    SheetDisplayFigures figures;
    if (described)
        figures = sheetDisplayOfExperiment(properties, calibrations);
    else if (display)
        figures = sheetDisplayOfEnvironment(*display);
    const SheetColourMatrices matrices = sheetColourMatrices(calibrations, designer.designerLog());

    // A display of unknown size or mode has no pixel size; the record then converts nothing.
    const bool sized = figures.width > 0 && figures.height > 0;
    // The size of a pixel in millimetres is the mean of its width and height. A screen of 400 by
    // 330 mm at 1600 by 1100 pixels gives 0.25 and 0.3, so 0.275. The test for zero also guards
    // the divisions.
    const float pixelSize =
        sized ? (figures.widthMM / float(figures.width) + figures.heightMM / float(figures.height)) * 0.5f : 0.0f;
    // The former record is released before its replacement is built, so that only one is held at a
    // time.
    thePsychDisplay = FreePsychDisplay(thePsychDisplay);
    thePsychDisplay = CurrentPsychDisplay::Record(InitPsychDisplay(
        figures.displayIndex, figures.width, figures.height, pixelSize, figures.distance, matrices.lmsToRgb,
        matrices.xyzToRgb, matrices.rgbToLms, matrices.rgbToXyz, matrices.xyzReference));
    if (calibrations)
        calibrations->syncWithDisplayResolution(false);
}

// ---- Tabs ----

bool PropertySheets::shouldSelectTabViewItem(TabView view, const QString& tab)
{
    // The keyboard is read only here; the other overload takes the key's state as an argument and
    // so gives the same answer whatever keys are down.
    const bool control = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    return shouldSelectTabViewItem(view, tab, control);
}

// Decides whether a tab may be chosen. A pending first choice passes outside the stimulus control
// view, even under a lock. After that, a category sheet whose tabs are sub-kinds may leave its
// current tab only from "Examples" or with Control held, which guards against losing settings by a
// stray click. What remains is subject to the lock.
bool PropertySheets::shouldSelectTabViewItem(TabView view, const QString& tab, bool controlHeld)
{
    (void)tab;
    const SheetOperations* operations = openedOperations();
    const bool sections = operations && operations->tabsAreSections;
    if (resetOpenedSheet) {
        if (view != TabView::StimulusControl) {
            resetOpenedSheet = false;
            return true;
        }
    } else if (view == TabView::Category && !sections) {
        // The tab being left decides, not the one wanted. A sheet without a form yields an empty
        // name, which is not "Examples", so it needs the Control key.
        const QString current = operations && operations->form ? operations->form->selectedTab() : QString();
        if (current != examplesTab && !controlHeld)
            return false;
    }
    // Sections of one sheet can still be browsed under a lock, because choosing one does not
    // change the node's sub-kind.
    if (locking && !(view == TabView::Category && sections))
        return false;
    return true;
}

// Follows a tab choice that has been made: it brings the form model into line, then sets the sheet
// up for a new sub-kind or shows the present one again. Sheets whose tabs are sections stop after
// the first step.
void PropertySheets::didSelectTabViewItem(TabView view, const QString& tab)
{
    if (view == TabView::StimulusControl)
        return;
    const TreeNode::List selected = selectedNodes();
    SheetOperations* operations = openedOperations();
    if (selected.size() != 1 || !operations)
        return;
    // The test avoids choosing a tab again that the form already shows.
    if (operations->form && operations->form->selectedTab() != tab)
        operations->form->selectTab(tab);
    if (operations->tabsAreSections)
        return;
    const TreeNode::Ptr& node = selected.front();
    const SimpleNodeData* data = dataOf(node);
    const SheetDispatchRow* row = sheetDispatchRow(openedKind);
    if (!data || !row)
        return;
    if (operations->stopMedia && openedKind == QLatin1String("Multimedia"))
        operations->stopMedia();
    // The node's sub-kind, as a pending reset left it.
    const QString current =
        resetFrom.isEmpty() ? data->properties().stringValue(QLatin1String(row->subKindKey)) : resetFrom;
    // A pending reset counts as content, so only a node with neither properties nor a reset is
    // treated as empty.
    const bool empty = resetFrom.isEmpty() && data->properties().isEmpty();
    if (empty && operations->ignoreTabChangeWithoutProperties)
        return;
    if (tab != current) {
        resetFrom = current;
        if (operations->setUp)
            operations->setUp(tab, node);
    } else if (operations->setUpSame) {
        operations->setUpSame(current);
    }
}

// ---- Lock ----

void PropertySheets::lockunlockProperties(bool locked)
{
    // Locking needs no permission. Unlocking asks for authorization only when a password is set,
    // and a refusal leaves the sheet locked.
    if (locked)
        locking = true;
    else if (dialogs.isPasswordSet())
        locking = !dialogs.checkUnlockAuthorization();
    else
        locking = false;
    SheetOperations* operations = openedOperations();
    if (operations && operations->lockChanged)
        operations->lockChanged(locked);
    // Only a request to lock reaches the protector; unlocking the sheet does not call it.
    if (locked && editedNode && protector)
        protector(editedNode);
}

// ---- Ending ----

std::optional<SheetRefusal> PropertySheets::theSheetOK()
{
    // A refusal is shown to the user and handed back without ending the sheet, so the entries stay
    // open for correction. Without one, the sheet ends with the code that writes the node.
    const SheetOperations* operations = openedOperations();
    if (operations && operations->refusal)
        if (std::optional<SheetRefusal> refused = operations->refusal()) {
            dialogs.runAlert(refused->title, refused->message, {QStringLiteral("OK")});
            return refused;
        }
    sheetDidEnd(1);
    return std::nullopt;
}

// Closes the sheet and, for the code 1 alone, writes the selected node. The closing signals and
// the release of the lock come before that decision, so they also happen on a cancel.
void PropertySheets::sheetDidEnd(int returnCode)
{
    Q_EMIT sheetEnding();
    const QString kind = openedKind;
    // Looked up now because the search goes by openedKind, which is cleared below; stopMedia could
    // not be found afterwards.
    SheetOperations* operations = openedOperations();
    Q_EMIT sheetHidden(kind);
    Q_EMIT designerTitleChanged(QStringLiteral("Experiment Designer"));
    Q_EMIT menusEnabled(true);
    locking = false;
    if (operations && operations->stopMedia)
        operations->stopMedia();
    // The pending sub-kind is copied before it is cleared: the write-back still needs it, while
    // the next sheet must start without one.
    const QString former = resetFrom;
    resetFrom.clear();
    openedKind.clear();
    if (returnCode != 1) {
        dialogs.beep();
        return;
    }
    // The selection is read afresh and its kind looked up again, so the node written is the one
    // selected at this moment. With no single selection nothing is written.
    const TreeNode::List selected = selectedNodes();
    if (selected.size() != 1)
        return;
    const TreeNode::Ptr node = selected.front();
    const SimpleNodeData* data = dataOf(node);
    const QString nodeKind = data ? data->kind() : QString();
    const SheetDispatchRow* row = sheetDispatchRow(nodeKind);
    const SheetOperations* written = operationsFor(nodeKind);
    if (!row || !written || !written->writeBack) {
        appLog(QStringLiteral("Error: '%1' is not a recognized kind yet...").arg(nodeKind));
        return;
    }
    Dictionary properties = data->properties();
    // After a change of sub-kind the dictionary is emptied down to its sub-kind key, so that
    // settings of the former sub-kind do not linger beside the new ones. A sheet with a form then
    // replaces that key's value with its chosen tab.
    if (!former.isEmpty()) {
        properties.clear();
        properties.setValue(QLatin1String(row->subKindKey), former);
    }
    if (written->form)
        properties.setValue(QLatin1String(row->subKindKey), written->form->selectedTab());
    // Runs after the sub-kind key is set, so the callback comes second and has the last word on
    // the node's properties.
    written->writeBack(node);
    const TreeNode::Ptr experiment = findParentExperimentNode(node);
    // The time of change is recorded on the experiment that holds the node, and this step is
    // passed over when there is none.
    if (const SimpleNodeData* experimentData = dataOf(experiment)) {
        Dictionary experimentProperties = experimentData->properties();
        experimentProperties.setValue(QStringLiteral("ExpLastModified"), QDateTime::currentDateTime());
    }
    // Sent last, so that listeners hear of the node after the write-back and the time stamp are
    // done.
    Q_EMIT nodeWritten(node);
}

}  // namespace tp
