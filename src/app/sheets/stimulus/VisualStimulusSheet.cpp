/*
 * Loads a visual stimulus node into its form, collects the form's values again and resets it,
 * through the editor that the node's VisualName selects in kVisualSubKinds. The framework drives
 * it through the closures set in registerWith. Both directions work on the node's dictionary and
 * visit the editor first and the stimulus control after it. Sub-kinds without an editor only hide
 * the properties box.
 */
#include "app/sheets/stimulus/VisualStimulusSheet_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/SubKindTables_p.h"
#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"

namespace tp {

namespace {

const QString visualNameKey = QStringLiteral("VisualName");
const QString basicSubKind = QStringLiteral("Basic");
const QString customSubKind = QStringLiteral("Custom");

}  // namespace

VisualStimulusSheet::VisualStimulusSheet(PropertySheets& sheets, StimulusControl& control, SheetEditors& editors,
                                         QObject* parent)
    : QObject(parent), sheets(sheets), control(control), editors(editors)
{
    // Kept by the sheet alone: the disclosure button shows the palette itself.
    sheetForm.declare(QLatin1String(visualsheet::propertiesBox));
    sheetForm.declare(QLatin1String(visualsheet::disclosure));
    // The box starts shown and the disclosure unchecked; populateVisualProperties checks it once a
    // node is loaded.
    sheetForm.setVisible(QLatin1String(visualsheet::propertiesBox), true);
    sheetForm.setChecked(QLatin1String(visualsheet::disclosure), false);
}

void VisualStimulusSheet::registerWith(PropertySheets& framework)
{
    // The closures capture this and form points at a member, so the sheet has to outlive the
    // framework's use of them.
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this](const TreeNode::Ptr& node) { populateVisualProperties(node); };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setVisualProperties(node); };
    // The box is shown first because setVisualGUI can only hide it.
    operations.setUp = [this](const QString& subKind, const TreeNode::Ptr&) {
        sheetForm.setVisible(QLatin1String(visualsheet::propertiesBox), true);
        setVisualGUI(subKind);
    };
    operations.setUpSame = [this](const QString& subKind) { resetSameSubKind(subKind); };
    operations.lockChanged = [this](bool locked) { control.lockChanged(locked); };
    framework.registerSheet(QStringLiteral("Visual Stimulus"), std::move(operations));
}

void VisualStimulusSheet::setVisualGUI(const QString& subKind)
{
    // A null row is an unknown name, while Examples has a row without an editor. Both leave editor
    // null and hide the box.
    const EditorSubKind* row = editorSubKind(kVisualSubKinds, subKind);
    SheetStimulusEditor* editor = row && row->hasEditor ? editors.editor(row->role) : nullptr;
    if (editor)
        editor->setDefaultGUI(true);
    if (!row || !row->hasEditor)
        sheetForm.setVisible(QLatin1String(visualsheet::propertiesBox), false);
    control.controlViews().enabledTextureMode(subKind != basicSubKind);
}

void VisualStimulusSheet::resetSameSubKind(const QString& subKind)
{
    // Unlike setVisualGUI, this leaves the texture mode alone, since the sub-kind stays the same.
    sheetForm.setVisible(QLatin1String(visualsheet::propertiesBox), subKind != QLatin1String(kExamplesSubKind));
    const EditorSubKind* row = editorSubKind(kVisualSubKinds, subKind);
    if (SheetStimulusEditor* editor = row && row->hasEditor ? editors.editor(row->role) : nullptr)
        editor->setDefaultGUI(false);
}

void VisualStimulusSheet::populateVisualProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    resetMaximumContrast();
    Dictionary properties = data->properties();
    // A node fresh from the category pop-up gets its VisualName here, and its editor is reset
    // before it is filled below.
    if (takeChosenSubKind(properties, visualNameKey))
        setVisualGUI(properties.stringValue(visualNameKey));
    QString subKind = properties.stringValue(visualNameKey);
    // Undoes a hiding by setVisualGUI or by the node shown before; the branches below hide the box
    // again where no editor applies.
    sheetForm.setVisible(QLatin1String(visualsheet::propertiesBox), true);

    const EditorSubKind* row = editorSubKind(kVisualSubKinds, subKind);
    // An unknown or missing name becomes Examples and is stored in the node, so the next fill
    // finds a valid row.
    if (!row) {
        appLog(QStringLiteral("Error: visualName '%1' in populateVisualProperties unknown or does not exist, set to "
                              "VISUAL_EXAMPLES_KIND")
                   .arg(subKind));
        subKind = QLatin1String(kExamplesSubKind);
        properties.setValue(visualNameKey, subKind);
        data->setProperties(properties);
        sheetForm.setVisible(QLatin1String(visualsheet::propertiesBox), false);
    } else if (!row->hasEditor) {
        sheetForm.setVisible(QLatin1String(visualsheet::propertiesBox), false);
    } else if (SheetStimulusEditor* editor = editors.editor(row->role)) {
        if (subKind == customSubKind)
            editor->resetParamList();
        // The defaults go in first, so that setProperties and the stimulus control below load from
        // a dictionary that already holds them.
        editor->setDefault(properties);
        editor->setProperties(properties);
    }
    sheetForm.setChecked(QLatin1String(visualsheet::disclosure), true);
    control.setStimuliControl(properties);
    sheetForm.selectTab(subKind);
    sheets.clearResetOpenedSheet();
}

void VisualStimulusSheet::setVisualProperties(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subKind = properties.stringValue(visualNameKey);
    const EditorSubKind* row = editorSubKind(kVisualSubKinds, subKind);
    // Nothing is repaired here, unlike in populateVisualProperties: an unknown name is logged and
    // neither the editor nor the control is read.
    if (!row) {
        appLog(QStringLiteral("Error in setVisualProperties: visualName '%1' not recognized!").arg(subKind));
        return;
    }
    if (!row->hasEditor)
        return;
    SheetStimulusEditor* editor = editors.editor(row->role);
    if (editor)
        editor->getProperties(properties);
    control.getStimuliControlProperties(properties);
    // Only after getProperties has read the editor's values.
    if (editor && subKind == customSubKind)
        editor->cleanUp();
}

void VisualStimulusSheet::copyPreview(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data || data->kind() != QLatin1String("Visual Stimulus"))
        return;
    // The sheet is set up for this node before the preview is taken. The name is read afterwards,
    // since filling the sheet can replace an unknown one with Examples.
    sheets.setupProperties(node);
    const EditorSubKind* row = editorSubKind(kVisualSubKinds, data->properties().stringValue(visualNameKey));
    if (SheetStimulusEditor* editor = row && row->hasEditor ? editors.editor(row->role) : nullptr)
        editor->copyPreview();
}

}  // namespace tp
