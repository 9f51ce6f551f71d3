/*
 * Moves a composition between its node, the form model and the table editors. The framework enters
 * through the operations that registerWith installs: filling reads the sub-kind from the node's
 * properties, adds missing defaults where that sub-kind has some, loads the fields and tables and
 * selects the tab; write-back branches on the same stored sub-kind and takes the values out again.
 * Both directions go through eventsEditor and timelineEditor, which point either to the sheet's
 * own editors or to those of its window, so the code is the same with or without a window. Within
 * a fill the order matters, since some fields are derived from values set just before them.
 */
#include "app/sheets/composed/ComposedStimulusSheet_p.h"

#include "app/sheets/composed/ComposedChildWrites_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/SheetValues_p.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/SubKindTables_p.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/TreeLookups_p.h"
#include "editors/base/DesignerServices.h"
#include "editors/composed/EventsDataSource.h"
#include "editors/timeline/TimelineDataSource.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"

#include <QWidget>

namespace tp {

using namespace composedtab;

namespace {

// The composed node's own keys, each spelled once.
namespace composedkey {
// The keys are built from literals, so data() is a null-terminated string that the constexpr
// default tables below can hold directly.
constexpr QLatin1String composeName{"ComposeName"};
constexpr QLatin1String duration{"Duration"};
constexpr QLatin1String nameLevel{"NameLevel"};
constexpr QLatin1String conditions{"Conditions"};
constexpr QLatin1String associations{"Associations"};
constexpr QLatin1String dynamicMode{"DynamicMode"};
constexpr QLatin1String dynamicTF{"DynamicTF"};
constexpr QLatin1String dynamicLoop{"DynamicLoop"};
constexpr QLatin1String dynamicNbLoop{"DynamicNbLoop"};
constexpr QLatin1String dynamicOrder{"DynamicOrder"};
}  // namespace composedkey

// These names serve three purposes at once: the value stored under "ComposeName", the tab
// identifier in the form model and the branch taken in fill and write-back. A changed spelling
// would make existing nodes fall into the unknown branch.
const QString staticKind = QStringLiteral("Static");
const QString dynamicKind = QStringLiteral("Dynamic");
const QString timelineKind = QStringLiteral("Timeline");
const QString conditionalKind = QStringLiteral("Conditional");
const QString associationKind = QStringLiteral("Association");
const QString composedExamplesKind = QLatin1String(kExamplesSubKind);

// The defaults are texts, as the fields show them. The GUI resets further down spell the same
// values again, so a change here has to be made there too.
constexpr KeyDefault staticDefaults[] = {{composedkey::duration.data(), "0."}};
constexpr KeyDefault dynamicDefaults[] = {
    {composedkey::dynamicMode.data(), "Fused"},
    {composedkey::dynamicTF.data(), "0"},
    {composedkey::dynamicLoop.data(), "Play until"},
    {composedkey::dynamicNbLoop.data(), "0"},
    {composedkey::dynamicOrder.data(), "Normal"},
    {composedkey::duration.data(), "1."},
};
constexpr KeyDefault timelineDefaults[] = {{composedkey::duration.data(), "1.0"}};
constexpr KeyDefault associationDefaults[] = {{composedkey::nameLevel.data(), ExperimentVariables::placeholder}};

// The rows of the loop and order matrices, which are also the stored values.
const QStringList loopRows{QStringLiteral("Play once"), QStringLiteral("Play"), QStringLiteral("Play until")};
const QStringList orderRows{QStringLiteral("Normal"), QStringLiteral("Back and Forth"), QStringLiteral("Random")};
// The zero-based position of "Play until" in loopRows, which is also the default of "DynamicLoop";
// reordering the rows means changing this number.
constexpr int playUntilRow = 2;

}  // namespace

const QStringList& ComposedStimulusSheet::tabIdentifiers()
{
    // Built once, on the first call, and returned by reference from then on.
    static const QStringList tabs{staticKind, dynamicKind, timelineKind, conditionalKind, associationKind,
                                  composedExamplesKind};
    return tabs;
}

// The own editors are declared before the raw pointers in the class, so they are already built
// when the pointers take their addresses. The pointers are therefore valid from the start, before
// a window exists.
ComposedStimulusSheet::ComposedStimulusSheet(SheetsHost& designer, StimulusControl& control, QObject* parent)
    : QObject(parent),
      designer(designer),
      control(control),
      ownEvents(std::make_unique<EventsDataSource>(designer.designerServices())),
      ownTimeline(std::make_unique<TimelineDataSource>(designer.designerServices())),
      eventsEditor(ownEvents.get()),
      timelineEditor(ownTimeline.get())
{
    // Which kind's drawer of stimulus control is the sheet's, kept by the sheet alone: the
    // disclosure buttons show the palette itself.
    sheetForm.declare(QLatin1String(staticDisclosure));
    sheetForm.declare(QLatin1String(dynamicDisclosure));
    for (const QString& row : loopRows)
        sheetForm.addItem(QLatin1String(dynamicLoop), row);
    for (const QString& row : orderRows)
        sheetForm.addItem(QLatin1String(dynamicOrder), row);
    // The rows have to be added before one is selected by index. The starting values equal those
    // of setDefaultComplexStimuliDynamicGUI.
    sheetForm.selectItemAtIndex(QLatin1String(dynamicLoop), playUntilRow);
    sheetForm.selectItemAtIndex(QLatin1String(dynamicOrder), 0);
    sheetForm.setText(QLatin1String(dynamicNbLoop), QStringLiteral("0"));
    sheetForm.setText(QLatin1String(associationParameter), QLatin1String(ExperimentVariables::placeholder));
    sheetForm.selectTab(composedExamplesKind);
}

// Defined here, where the editor classes are complete types; the header has just forward
// declarations, with which unique_ptr could not delete them.
ComposedStimulusSheet::~ComposedStimulusSheet() = default;

void ComposedStimulusSheet::useEditors(EventsDataSource* events, TimelineDataSource* timeline)
{
    // Each pointer falls back separately, so a caller may replace one editor and leave the other
    // to the sheet. Neither is null afterwards, which the rest of the class relies on when it uses
    // them unchecked. Nothing is carried over here from the editor used before.
    eventsEditor = events ? events : ownEvents.get();
    timelineEditor = timeline ? timeline : ownTimeline.get();
}

void ComposedStimulusSheet::registerWith(PropertySheets& sheets)
{
    // The lambdas hold this sheet's address and the form's, so the sheet must live as long as the
    // framework may call them.
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this](const TreeNode::Ptr& node) { populateComplexStimuliProperties(node); };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setComplexStimuliProperties(node); };
    operations.setUp = [this](const QString& subKind, const TreeNode::Ptr& node) {
        setComplexStimuliGUI(subKind, node);
    };
    // The pointer is read when the operation runs, so it stops the animation of the editor in use
    // at that time, even if useEditors has changed it since registration.
    operations.stopMedia = [this] { eventsEditor->stopDynamicAnimation(); };
    sheets.registerSheet(QStringLiteral("Composed Stimuli"), std::move(operations));
    // Replaces a handler set earlier with setWrittenHandler. It keeps a reference to sheets, which
    // must therefore outlive the last write-back.
    written = [&sheets](const TreeNode::Ptr& node) { Q_EMIT sheets.nodeWritten(node); };
}

// ---- Defaults ----

void ComposedStimulusSheet::setDefaultComplexStimuliStatic(Dictionary properties)
{
    addMissingKeys(properties, staticDefaults);
}

void ComposedStimulusSheet::setDefaultComplexStimuliDynamic(Dictionary properties)
{
    addMissingKeys(properties, dynamicDefaults);
}

void ComposedStimulusSheet::setDefaultComplexStimuliTimeline(Dictionary properties)
{
    addMissingKeys(properties, timelineDefaults);
}

// This sub-kind has no default to add: when "Conditions" is missing, the fill passes nullopt to
// the table instead.
void ComposedStimulusSheet::setDefaultComplexStimuliConditional(Dictionary)
{
}

void ComposedStimulusSheet::setDefaultComplexStimuliAssociation(Dictionary properties)
{
    addMissingKeys(properties, associationDefaults);
}

TreeNode::List ComposedStimulusSheet::childrenOf(const TreeNode::Ptr& node) const
{
    if (node)
        return node->children();
    // With no node the children of the tree's root are used, and with no tree either the result is
    // an empty list, so callers need no check of their own.
    const auto root = designer.treeData();
    return root ? root->children() : TreeNode::List();
}

float ComposedStimulusSheet::frameRate() const
{
    // A rate stored in the experiment wins over the display's, so the tables use the rate the
    // experiment names even on another screen.
    const Value stored = getPropertyNode(designer.openedExperiment(), QStringLiteral("DisplayFrameRate"));
    if (!stored.isNull())
        return stored.toFloat();
    return float(appServices().displayHZ());
}

QString ComposedStimulusSheet::addAlreadyInitializedMarker(const QString& text)
{
    return composedwrites::addAlreadyInitializedMarker(text);
}

void ComposedStimulusSheet::setDefaultComplexStimuliStaticGUI(const TreeNode::Ptr& node)
{
    // The text is set before updateStaticDuration is called, the same order as in populateStatic.
    eventsEditor->staticControls.durationText = QStringLiteral("0.");
    eventsEditor->updateStaticDuration(true);
    eventsEditor->FillTableWithStaticEvents(childrenOf(node));
}

void ComposedStimulusSheet::setDefaultComplexStimuliDynamicGUI(const TreeNode::Ptr& node)
{
    // Brings the form model and the editor's controls back to the values of dynamicDefaults, then
    // fills the table. The fields are split between the two places, so a reset of just one would
    // leave values of another node behind.
    sheetForm.selectItemAtIndex(QLatin1String(dynamicLoop), playUntilRow);
    sheetForm.selectItemAtIndex(QLatin1String(dynamicOrder), 0);
    sheetForm.setText(QLatin1String(dynamicNbLoop), QStringLiteral("0"));
    EventsDataSource::DynamicControls& controls = eventsEditor->dynamicControls;
    controls.frequencyText = QStringLiteral("0");
    controls.durationText = QStringLiteral("1.");
    controls.mode = QStringLiteral("Fused");
    eventsEditor->FillTableWithDynamicEvents(childrenOf(node), frameRate());
}

void ComposedStimulusSheet::setDefaultComplexStimuliTimelineGUI(const TreeNode::Ptr& node)
{
    timelineEditor->timelineDuration = QStringLiteral("1.0");
    timelineEditor->FillTableWithTimelineEvents(childrenOf(node), frameRate());
}

void ComposedStimulusSheet::setDefaultComplexStimuliConditionalGUI(const TreeNode::Ptr& node)
{
    // nullopt stands for no stored conditions, so the table starts from the children and the
    // condition list alone.
    eventsEditor->FillTableWithConditionalEvents(std::nullopt, childrenOf(node),
                                                 retrieveConditionsList(node));
}

void ComposedStimulusSheet::setDefaultComplexStimuliAssociationGUI(const TreeNode::Ptr& node)
{
    sheetForm.setText(QLatin1String(associationParameter), QLatin1String(ExperimentVariables::placeholder));
    // An index of -1 means that no entry of the variable box is selected; the placeholder text
    // stands alone.
    sheetForm.selectItemAtIndex(QLatin1String(associationParameter), -1);
    eventsEditor->FillTableWithAssociationEvents(std::nullopt, childrenOf(node));
}

void ComposedStimulusSheet::setComplexStimuliGUI(const QString& subKind, const TreeNode::Ptr& node)
{
    using Reset = void (ComposedStimulusSheet::*)(const TreeNode::Ptr&);
    // Pairs each sub-kind with its reset as a member function pointer. "Examples" is absent
    // because that tab has neither fields nor a table, so the loop below finds no match and does
    // nothing. A new sub-kind needs a row here as well as a branch in fill and write-back.
    static const std::pair<QString, Reset> resets[] = {
        {staticKind, &ComposedStimulusSheet::setDefaultComplexStimuliStaticGUI},
        {dynamicKind, &ComposedStimulusSheet::setDefaultComplexStimuliDynamicGUI},
        {timelineKind, &ComposedStimulusSheet::setDefaultComplexStimuliTimelineGUI},
        {conditionalKind, &ComposedStimulusSheet::setDefaultComplexStimuliConditionalGUI},
        {associationKind, &ComposedStimulusSheet::setDefaultComplexStimuliAssociationGUI},
    };
    for (const auto& [kind, reset] : resets)
        if (subKind == kind)
            (this->*reset)(node);
}

// ---- Fill ----

void ComposedStimulusSheet::showDisclosure(const char* name)
{
    // Both marks are cleared first, so that at most one is set afterwards; null leaves both off.
    sheetForm.setChecked(QLatin1String(staticDisclosure), false);
    sheetForm.setChecked(QLatin1String(dynamicDisclosure), false);
    if (name)
        sheetForm.setChecked(QLatin1String(name), true);
}

void ComposedStimulusSheet::populateComplexStimuliProperties(const TreeNode::Ptr& node)
{
    // Without node data the method returns before it touches anything, so the form and the tables
    // keep what they showed.
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    // When a sub-kind has just been chosen, its tab is reset before the normal fill. The fill
    // below still runs and puts the node's own values over the reset ones.
    if (takeChosenSubKind(properties, composedkey::composeName))
        setComplexStimuliGUI(properties.stringValue(composedkey::composeName), node);
    // Read after takeChosenSubKind, which works on the same key, so that the branches below use
    // the value it leaves there.
    QString subKind = properties.stringValue(composedkey::composeName);
    const TreeNode::List children = childrenOf(node);
    // Clears the marks left from the node shown before; populateStatic and populateDynamic set
    // their own again, and the other sub-kinds leave both off.
    showDisclosure(nullptr);
    if (subKind == staticKind) {
        populateStatic(properties, children);
    } else if (subKind == dynamicKind) {
        populateDynamic(properties, children);
    } else if (subKind == timelineKind) {
        populateTimeline(properties, children);
    } else if (subKind == conditionalKind) {
        eventsEditor->FillTableWithConditionalEvents(
            properties.contains(composedkey::conditions)
                ? std::optional<Dictionary>(properties.dictionaryValue(composedkey::conditions))
                : std::nullopt,
            children, retrieveConditionsList(node));
    } else if (subKind == associationKind) {
        populateAssociation(properties, children);
    } else if (subKind != composedExamplesKind) {
        // An unknown name is logged and replaced by "Examples" in the node itself, so the next
        // fill finds a known sub-kind and the tab selected below exists.
        appLog(QStringLiteral("Error: complexstimuliName '%1' in populateComplexStimuliProperties unknown or does "
                              "not exist, set to COMPLEXSTIM_EXAMPLES_KIND")
                   .arg(subKind));
        subKind = composedExamplesKind;
        properties.setValue(composedkey::composeName, subKind);
        data->setProperties(properties);
    }
    // The tab is selected after the tables are filled, and with the corrected name when the stored
    // one was unknown.
    sheetForm.selectTab(subKind);
    designer.propertySheets().clearResetOpenedSheet();
}

void ComposedStimulusSheet::populateStatic(Dictionary properties, const TreeNode::List& children)
{
    // Adding the defaults first means that the duration read next has a value even for a node that
    // never had one.
    setDefaultComplexStimuliStatic(properties);
    eventsEditor->staticControls.durationText = properties.stringValue(composedkey::duration);
    eventsEditor->updateStaticDuration(true);
    eventsEditor->FillTableWithStaticEvents(children);
    showDisclosure(staticDisclosure);
    control.setStimuliControl(properties);
}

void ComposedStimulusSheet::populateDynamic(Dictionary properties, const TreeNode::List& children)
{
    setDefaultComplexStimuliDynamic(properties);
    EventsDataSource::DynamicControls& controls = eventsEditor->dynamicControls;
    controls.mode = properties.stringValue(composedkey::dynamicMode);
    sheetForm.setText(QLatin1String(dynamicNbLoop), properties.stringValue(composedkey::dynamicNbLoop));
    controls.frequencyText = properties.stringValue(composedkey::dynamicTF);
    controls.durationText = properties.stringValue(composedkey::duration);
    // The adjust control is shown when the children do not follow the composition's duration. The
    // comparison uses the marked form of the text, so durationText has to be set before this line.
    // writeDynamic reads the flag again to decide whether to pass the duration to the children.
    controls.adjustDurationShown =
        !composedwrites::childrenFollowDuration(children, addAlreadyInitializedMarker(controls.durationText));
    if (controls.mode == QLatin1String("Fused")) {
        // In "Fused" mode the frequency is not taken from the node but is half the display's
        // refresh rate: at 60 Hz the field shows "30". A later write-back stores this text under
        // "DynamicTF".
        controls.frequencyText = QString::number(double(appServices().displayHZ()) * 0.5);
    } else if (controls.mode == QLatin1String("None")) {
        controls.frequencyText = QStringLiteral("0");
        controls.frequencyEnabled = false;
    }
    const QString loop = properties.stringValue(composedkey::dynamicLoop);
    // A name that is not among the rows is logged and the selection stays as it was; indexOf would
    // give -1 for it.
    if (loopRows.contains(loop))
        sheetForm.selectItemAtIndex(QLatin1String(dynamicLoop), int(loopRows.indexOf(loop)));
    else
        appLog(QStringLiteral("Error: DynamicLoop '%1' in populateComplexStimuliProperties unknown").arg(loop));
    const QString order = properties.stringValue(composedkey::dynamicOrder);
    if (orderRows.contains(order))
        sheetForm.selectItemAtIndex(QLatin1String(dynamicOrder), int(orderRows.indexOf(order)));
    else
        appLog(QStringLiteral("Error: DynamicOrder '%1' in populateComplexStimuliProperties unknown").arg(order));
    eventsEditor->FillTableWithDynamicEvents(children, frameRate());
    showDisclosure(dynamicDisclosure);
    control.setStimuliControl(properties);
}

void ComposedStimulusSheet::populateTimeline(Dictionary properties, const TreeNode::List& children)
{
    setDefaultComplexStimuliTimeline(properties);
    // The duration and the children's rows go to the same editor, and the rate is the one the
    // dynamic table uses as well.
    const float rate = frameRate();
    timelineEditor->timelineDuration = properties.stringValue(composedkey::duration);
    timelineEditor->FillTableWithTimelineEvents(children, rate);
}

void ComposedStimulusSheet::populateAssociation(Dictionary properties, const TreeNode::List& children)
{
    setDefaultComplexStimuliAssociation(properties);
    const QString variable = properties.stringValue(composedkey::nameLevel);
    // The variable is offered to the experiment's list first, and the index that comes back is
    // what the box selects.
    const int index = designer.variables().addVariable(variable);
    // Shown in every case, so that the box never shows a name left from another node.
    sheetForm.setText(QLatin1String(associationParameter), variable);
    // The list's own notFound value is turned into -1, the form's index for no selection. The text
    // set above still shows the stored name.
    sheetForm.control(QLatin1String(associationParameter)).selected =
        index == ExperimentVariables::notFound ? -1 : index;
    // A missing "Associations" key is passed as nullopt, so the table can tell it from a stored
    // but empty list.
    eventsEditor->FillTableWithAssociationEvents(
        properties.contains(composedkey::associations)
            ? std::optional<Array>(properties.arrayValue(composedkey::associations))
            : std::nullopt,
        children);
}

// ---- Write-back ----

void ComposedStimulusSheet::tellWritten(const TreeNode::List& nodes) const
{
    // The handler is optional; without one the nodes are still written, just not announced.
    if (written)
        for (const TreeNode::Ptr& node : nodes)
            written(node);
}

void ComposedStimulusSheet::setComplexStimuliProperties(const TreeNode::Ptr& node)
{
    // Mirrors the fill: the branch is chosen from the sub-kind stored in the node, not from the
    // selected tab. "Conditional" and "Association" store their tables under keys of the
    // composition itself, while the other three tables are written to the children. "Examples" has
    // nothing to store.
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subKind = properties.stringValue(composedkey::composeName);
    const TreeNode::List children = childrenOf(node);
    if (subKind == staticKind)
        writeStatic(properties, children);
    else if (subKind == dynamicKind)
        writeDynamic(properties, children);
    else if (subKind == timelineKind)
        writeTimeline(properties, children);
    else if (subKind == conditionalKind)
        properties.setValue(composedkey::conditions, eventsEditor->UpdateEventsWithConditionalTable());
    else if (subKind == associationKind)
        writeAssociation(properties);
    else if (subKind != composedExamplesKind)
        appLog(QStringLiteral("Error in setComplexStimuliProperties: complexstimuliName '%1' not recognized!")
                   .arg(subKind));
}

void ComposedStimulusSheet::writeStatic(Dictionary properties, const TreeNode::List& children)
{
    properties.setValue(composedkey::duration, eventsEditor->staticControls.durationText);
    // The operation and strength columns are read separately and written to the children together;
    // the nodes that writeStaticRows returns are then announced.
    tellWritten(composedwrites::writeStaticRows(eventsEditor->UpdateEventsWithOperationTable(),
                                                eventsEditor->UpdateEventsWithStrengthTable(), children));
    control.getStimuliControlProperties(properties);
}

void ComposedStimulusSheet::writeDynamic(Dictionary properties, const TreeNode::List& children)
{
    // The mode, frequency and duration come from the editor's controls, the loop count, loop and
    // order from the form model, the same split as in populateDynamic.
    const EventsDataSource::DynamicControls& controls = eventsEditor->dynamicControls;
    properties.setValue(composedkey::duration, controls.durationText);
    properties.setValue(composedkey::dynamicTF, controls.frequencyText);
    properties.setValue(composedkey::dynamicNbLoop, sheetForm.text(QLatin1String(dynamicNbLoop)));
    properties.setValue(composedkey::dynamicMode, controls.mode);
    const int loop = sheetForm.indexOfSelectedItem(QLatin1String(dynamicLoop));
    // The index is checked because nothing may be selected. In that case the error is logged and
    // "DynamicLoop" keeps its stored value; index 1, for example, stores "Play".
    if (loop >= 0 && loop < loopRows.size())
        properties.setValue(composedkey::dynamicLoop, loopRows.at(loop));
    else
        appLog(QStringLiteral("Error in Selected DynamicLoop in setComplexStimuliProperties: %1 does not exist!")
                   .arg(loop));
    const int order = sheetForm.indexOfSelectedItem(QLatin1String(dynamicOrder));
    // The same rule as for the loop: an index outside the rows leaves "DynamicOrder" untouched.
    if (order >= 0 && order < orderRows.size())
        properties.setValue(composedkey::dynamicOrder, orderRows.at(order));
    else
        appLog(QStringLiteral("Error in Selected DynamicOrder in setComplexStimuliProperties: %1 does not exist!")
                   .arg(order));
    // When the adjust control is hidden, the children follow the composition, so the marked
    // duration is passed along with their rows. When it is shown, nullopt is passed instead.
    const QString marked = addAlreadyInitializedMarker(controls.durationText);
    tellWritten(composedwrites::writeDynamicRows(eventsEditor->UpdateEventsWithDynamicTable(), children,
                                                 controls.adjustDurationShown ? std::nullopt
                                                                              : std::optional<QString>(marked)));
    control.getStimuliControlProperties(properties);
}

void ComposedStimulusSheet::writeTimeline(Dictionary properties, const TreeNode::List& children)
{
    // The composition's duration goes to its own node; the rows go to the children, whose written
    // nodes are then announced.
    properties.setValue(composedkey::duration, timelineEditor->timelineDuration);
    tellWritten(composedwrites::writeTimelineRows(timelineEditor->UpdateEventsWithTimelineTable(), children));
}

void ComposedStimulusSheet::writeAssociation(Dictionary properties) const
{
    // The rows are stored in the composition and not in the children, so no child is announced
    // here.
    properties.setValue(composedkey::associations, eventsEditor->UpdateEventsWithAssociationTable());
    const QString typed = sheetForm.text(QLatin1String(associationParameter));
    // A single reference "[name]" is stored as the variable's name.
    const bool reference = whatIsParameter(typed) == SingleVariable;
    // mid drops the first and last character: "[contrast]" has 10 characters, so 8 are taken from
    // position 1 and "contrast" is stored. Other text is stored as typed.
    properties.setValue(composedkey::nameLevel, reference ? typed.mid(1, typed.size() - 2) : typed);
}

}  // namespace tp
