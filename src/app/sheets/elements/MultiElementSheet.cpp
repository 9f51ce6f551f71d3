/*
 * Moves a multi-element stimulus between its tree node and one of three element-list editors,
 * chosen by the name stored under "MEName". registerWith hands the fill, write-back, reset and
 * lock operations to the sheet framework, and the subKinds table ties a name to its editor and its
 * palette button. A fill first resets the editor if the sub-kind was just chosen, then lists the
 * node's children; a write-back reads settings and rows from the same editor and stores them in
 * the node and its children. The editor pointers are shared by these paths and may be borrowed, so
 * they must stay valid until useEditors replaces them.
 */
#include "app/sheets/elements/MultiElementSheet_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/SubKindTables_p.h"
#include "app/structure/TreeLookups_p.h"
#include "editors/base/DesignerServices.h"
#include "editors/elements/MEFListDataSource.h"
#include "editors/elements/RDKListDataSource.h"
#include "editors/elements/SSSListDataSource.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"

#include <QWidget>

namespace tp {

using namespace multielementtab;

namespace {

const QString keyMEName = QStringLiteral("MEName");
const QString elementsExamplesKind = QLatin1String(kExamplesSubKind);

// One sub-kind: the name stored in the node, the editor that lists its elements, and the
// form-model name of its palette button. A new sub-kind needs a row in the table below and a case
// in each switch on the list kind.
struct MultiElementSubKind {
    const char* subKind;
    ElementListKind list;
    const char* disclosure;
};
constexpr MultiElementSubKind subKinds[] = {
    {"RDK", ElementListKind::RandomDots, rdkDisclosure},
    {"MEF", ElementListKind::Field, mefDisclosure},
    {"SSS", ElementListKind::SampledShapes, sssDisclosure},
};

// Returns null for "Examples" as well as for an unknown name, so callers that must tell the two
// apart compare with elementsExamplesKind themselves.
const MultiElementSubKind* subKindRow(const QString& subKind)
{
    for (const MultiElementSubKind& row : subKinds)
        if (subKind == QLatin1String(row.subKind))
            return &row;
    return nullptr;
}

}  // namespace

const QStringList& MultiElementSheet::tabIdentifiers()
{
    static const QStringList tabs{QStringLiteral("RDK"), QStringLiteral("MEF"), QStringLiteral("SSS"), elementsExamplesKind};
    return tabs;
}

// The editor pointers are set from the owned editors, which works because the header declares the
// owning members before the pointers. The sheet can therefore be filled and written back before a
// window exists.
MultiElementSheet::MultiElementSheet(SheetsHost& designer, StimulusControl& control, QObject* parent)
    : QObject(parent),
      designer(designer),
      control(control),
      ownRdk(std::make_unique<RDKListDataSource>(designer.designerServices())),
      ownMef(std::make_unique<MEFListDataSource>(designer.designerServices())),
      ownSss(std::make_unique<SSSListDataSource>(designer.designerServices())),
      rdkEditor(ownRdk.get()),
      mefEditor(ownMef.get()),
      sssEditor(ownSss.get())
{
    // Kept by the sheet alone: the disclosure buttons show the palette themselves.
    for (const MultiElementSubKind& row : subKinds)
        sheetForm.declare(QLatin1String(row.disclosure));
    sheetForm.selectTab(elementsExamplesKind);
}

MultiElementSheet::~MultiElementSheet() = default;

// Each argument falls back on its own, so a caller may lend one editor and leave the others to the
// sheet. Lent editors are not owned here: their owner must call this again with null before
// destroying them.
void MultiElementSheet::useEditors(RDKListDataSource* rdk, MEFListDataSource* mef, SSSListDataSource* sss)
{
    rdkEditor = rdk ? rdk : ownRdk.get();
    mefEditor = mef ? mef : ownMef.get();
    sssEditor = sss ? sss : ownSss.get();
}

void MultiElementSheet::registerWith(PropertySheets& sheets)
{
    SheetOperations operations;
    operations.form = &sheetForm;
    // The operations capture this sheet by pointer, so it has to outlive their use by the
    // framework.
    operations.fill = [this](const TreeNode::Ptr& node) { populateMEStimuliProperties(node); };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setMEStimuliProperties(node); };
    operations.setUp = [this](const QString& subKind, const TreeNode::Ptr& node) { setMEStimuliGUI(subKind, node); };
    operations.lockChanged = [this](bool locked) { lockChanged(locked); };
    sheets.registerSheet(QStringLiteral("Multi-Elements"), std::move(operations));
    // Replaces a handler given earlier through setWrittenHandler. The handler keeps a reference to
    // the framework's object, which must therefore still exist at a write-back.
    written = [&sheets](const TreeNode::Ptr& node) { Q_EMIT sheets.nodeWritten(node); };
}

TreeNode::List MultiElementSheet::childrenOf(const TreeNode::Ptr& node) const
{
    // A null node stands for the top level of the tree. Without a tree the list is empty, and the
    // editors are filled with no rows.
    if (node)
        return node->children();
    const auto root = designer.treeData();
    return root ? root->children() : TreeNode::List();
}

float MultiElementSheet::frameRate() const
{
    const Value stored = getPropertyNode(designer.openedExperiment(), QStringLiteral("DisplayFrameRate"));
    // Only a missing value falls back to the display's rate; a stored one is used as it is.
    if (!stored.isNull())
        return stored.toFloat();
    return float(appServices().displayHZ());
}

float MultiElementSheet::durationOf(const Dictionary& properties)
{
    const QString duration = properties.stringValue(QStringLiteral("Duration"));
    // "0.5" gives 0.5, while text of another form, such as the name of a variable, gives 0 instead
    // of a misleading partial conversion.
    return whatIsParameter(duration) == SingleNumber ? duration.toFloat() : 0.0f;
}

// ---- Defaults ----

void MultiElementSheet::setDefaultRDKStimuliGUI(const TreeNode::Ptr& node)
{
    const float rate = frameRate();
    // The reset comes before the fill, so the rows are laid over fresh controls. A node without
    // data still lists its children, with duration 0.
    rdkEditor->setDefaultRDKStimuliGUI(rate);
    const SimpleNodeData* data = simpleNodeData(node);
    rdkEditor->FillTableWithElementsEvents(childrenOf(node), rate, data ? durationOf(data->properties()) : 0.0f);
}

void MultiElementSheet::setDefaultMEFStimuliGUI(const TreeNode::Ptr& node)
{
    const float rate = frameRate();
    mefEditor->setDefaultStimuliGUI(rate);
    const SimpleNodeData* data = simpleNodeData(node);
    // This editor's fill also reads the node's properties, so a node without data passes an empty
    // dictionary.
    const Dictionary properties = data ? data->properties() : Dictionary();
    mefEditor->FillTableWithElementsEvents(childrenOf(node), properties, rate, durationOf(properties));
}

void MultiElementSheet::setDefaultSSStimuliGUI(const TreeNode::Ptr& node)
{
    const float rate = frameRate();
    sssEditor->setDefaultStimuliGUI(rate);
    const SimpleNodeData* data = simpleNodeData(node);
    sssEditor->FillTableWithElementsEvents(childrenOf(node), rate, data ? durationOf(data->properties()) : 0.0f);
}

void MultiElementSheet::setDefaultRDKStimuli(Dictionary& properties) const
{
    rdkEditor->setDefaultRDKStimuli(properties);
}

void MultiElementSheet::setDefaultMEFStimuli(Dictionary& properties) const
{
    mefEditor->setDefaultStimuli(properties);
}

void MultiElementSheet::setDefaultSSStimuli(Dictionary& properties) const
{
    sssEditor->setDefaultStimuli(properties);
}

void MultiElementSheet::setMEStimuliGUI(const QString& subKind, const TreeNode::Ptr& node)
{
    using Reset = void (MultiElementSheet::*)(const TreeNode::Ptr&);
    // Indexed by the numeric value of ElementListKind, so the entries must keep that enum's order.
    // With another order a sub-kind would reset the editor of a different one.
    static constexpr Reset resets[] = {&MultiElementSheet::setDefaultRDKStimuliGUI,
                                       &MultiElementSheet::setDefaultMEFStimuliGUI,
                                       &MultiElementSheet::setDefaultSSStimuliGUI};
    if (const MultiElementSubKind* row = subKindRow(subKind))
        (this->*resets[std::size_t(row->list)])(node);
}

// ---- Fill ----

void MultiElementSheet::setDisclosures(const QString& subKind)
{
    // Checks at most one button. For "Examples" or an unknown name no row matches and all three
    // are unchecked.
    for (const MultiElementSubKind& row : subKinds)
        sheetForm.setChecked(QLatin1String(row.disclosure), subKind == QLatin1String(row.subKind));
}

void MultiElementSheet::populateMEStimuliProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    // A sub-kind that was just chosen gets its editor reset before the values are shown, so
    // nothing remains from the node displayed before. The name is read again below because this
    // call may have stored it.
    if (takeChosenSubKind(properties, keyMEName))
        setMEStimuliGUI(properties.stringValue(keyMEName), node);
    QString subKind = properties.stringValue(keyMEName);
    const TreeNode::List children = childrenOf(node);
    const float rate = frameRate();
    const float duration = durationOf(properties);
    setDisclosures(subKind);
    if (const MultiElementSubKind* row = subKindRow(subKind)) {
        switch (row->list) {
        case ElementListKind::RandomDots:
            // Missing keys are added before the editor reads the dictionary, so a node that holds
            // only its name still fills all the controls.
            setDefaultRDKStimuli(properties);
            rdkEditor->setRDKStimuliGUI(properties, rate);
            rdkEditor->FillTableWithElementsEvents(children, rate, duration);
            break;
        case ElementListKind::Field:
            mefEditor->FillTableWithElementsEvents(children, properties, rate, duration);
            break;
        case ElementListKind::SampledShapes:
            sssEditor->FillTableWithElementsEvents(children, rate, duration);
            break;
        }
        control.setStimuliControl(properties);
    } else if (subKind != elementsExamplesKind) {
        // An unknown name is logged and replaced by "Examples" in the node itself, so the next
        // fill does not report it again. The palette is left alone for both.
        appLog(QStringLiteral("Error: mestimuliName '%1' in populateMEStimuliProperties unknown or does not exist, "
                              "set to MESTIM_EXAMPLES_KIND")
                   .arg(subKind));
        subKind = elementsExamplesKind;
        properties.setValue(keyMEName, subKind);
        data->setProperties(properties);
    }
    // Selected last, when subKind holds a name that has a tab.
    sheetForm.selectTab(subKind);
    designer.propertySheets().clearResetOpenedSheet();
}

// ---- Write-back ----

void MultiElementSheet::setMEStimuliProperties(const TreeNode::Ptr& node)
{
    // Chooses the editor by the node's stored name and not by the selected tab, so the values go
    // to the kind the node really has. "Examples" has nothing to store and returns silently;
    // another unknown name is logged.
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subKind = properties.stringValue(keyMEName);
    const MultiElementSubKind* row = subKindRow(subKind);
    if (!row) {
        if (subKind != elementsExamplesKind)
            appLog(QStringLiteral("Error in setMEStimuliProperties: mestimuliName '%1' not recognized!").arg(subKind));
        return;
    }
    Dictionary settings;
    Array rows;
    switch (row->list) {
    case ElementListKind::RandomDots:
        rdkEditor->getRDKStimuliGUI(settings);
        rows = rdkEditor->getElementsList();
        break;
    case ElementListKind::Field:
        mefEditor->getGridGUI(settings);
        rows = mefEditor->getElementsList();
        break;
    case ElementListKind::SampledShapes:
        sssEditor->getStimuliGUI(settings);
        rows = sssEditor->getElementsList();
        break;
    }
    const TreeNode::List children = childrenOf(node);
    storeElementRows(row->list, properties, settings, rows, children);
    if (written) {
        // Counts the rows already matched to a child. Children that are not eligible are passed
        // over without using up a row: with 2 rows and the children A, an ineligible B, C and D,
        // the handler is told of A and C.
        qsizetype k = 0;
        for (const TreeNode::Ptr& child : children)
            if (k < rows.count() && isEligibleChild(row->list, child)) {
                written(child);
                ++k;
            }
    }
    // The palette's keys are added after the editor's settings, the counterpart of
    // setStimuliControl in the fill.
    control.getStimuliControlProperties(properties);
}

void MultiElementSheet::lockChanged(bool locked)
{
    // Goes by the selected tab, as no node is passed here. On "Examples" there is no editor to
    // update.
    const MultiElementSubKind* row = subKindRow(sheetForm.selectedTab());
    if (!row)
        return;
    switch (row->list) {
    case ElementListKind::RandomDots:
        rdkEditor->syncLockedProperties(locked);
        break;
    case ElementListKind::Field:
        mefEditor->syncLockedProperties(locked);
        break;
    case ElementListKind::SampledShapes:
        sssEditor->syncLockedProperties(locked);
        break;
    }
}

}  // namespace tp
