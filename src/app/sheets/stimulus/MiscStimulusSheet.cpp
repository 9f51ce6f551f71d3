/*
 * Connects a "Misc Stimulus" node with the editor of its sub-kind and with the shared
 * stimulus-control palette. The "MiscName" value is looked up in kMiscSubKinds, and the row found
 * decides whether an editor takes part and which one. Filling completes the properties with the
 * editor's defaults, shows them in the editor, then hands the same dictionary to the palette.
 * Reading back asks in the same order, editor first and palette second. The property sheet
 * framework drives all this through the operations registered here.
 */
#include "app/sheets/stimulus/MiscStimulusSheet_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/SubKindTables_p.h"
#include "model/files/Log.h"

namespace tp {

namespace {

const QString miscNameKey = QStringLiteral("MiscName");

}  // namespace

MiscStimulusSheet::MiscStimulusSheet(PropertySheets& sheets, StimulusControl& control, SheetEditors& editors,
                                     QObject* parent)
    : QObject(parent), sheets(sheets), control(control), editors(editors)
{
    // Kept by the sheet alone: the disclosure button shows the palette itself.
    sheetForm.declare(QLatin1String(miscsheet::disclosure));
    sheetForm.setChecked(QLatin1String(miscsheet::disclosure), false);
}

void MiscStimulusSheet::registerWith(PropertySheets& framework)
{
    // The operations capture this sheet and point at its form, so the sheet must live as long as
    // the framework may call them.
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this](const TreeNode::Ptr& node) { populateMiscStimuliProperties(node); };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setMiscStimuliProperties(node); };
    operations.setUp = [this](const QString& subKind, const TreeNode::Ptr&) { setMiscStimuliGUI(subKind); };
    framework.registerSheet(QStringLiteral("Misc Stimulus"), std::move(operations));
}

SheetStimulusEditor* MiscStimulusSheet::editorOf(const QString& subKind) const
{
    // An unknown name, a row without an editor and an editor not handed to the set all give null,
    // so callers need only one check.
    const EditorSubKind* row = editorSubKind(kMiscSubKinds, subKind);
    return row && row->hasEditor ? editors.editor(row->role) : nullptr;
}

void MiscStimulusSheet::setMiscStimuliGUI(const QString& subKind)
{
    if (SheetStimulusEditor* editor = editorOf(subKind))
        editor->setDefaultGUI(true);
}

void MiscStimulusSheet::populateMiscStimuliProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    if (takeChosenSubKind(properties, miscNameKey))
        setMiscStimuliGUI(properties.stringValue(miscNameKey));
    QString subKind = properties.stringValue(miscNameKey);
    const EditorSubKind* row = editorSubKind(kMiscSubKinds, subKind);
    if (!row) {
        appLog(QStringLiteral("Error: miscstimuliName '%1' in populateMiscStimuliProperties unknown or does not "
                              "exist, set to MISCSTIM_EXAMPLES_KIND")
                   .arg(subKind));
        // The fallback name is stored in the node at once, not merely shown, so the node no longer
        // carries the unknown name.
        subKind = QLatin1String(kExamplesSubKind);
        properties.setValue(miscNameKey, subKind);
        data->setProperties(properties);
    } else if (row->hasEditor) {
        if (SheetStimulusEditor* editor = editors.editor(row->role)) {
            // Missing keys are added first, so setProperties and the palette below both work on
            // the completed dictionary.
            editor->setDefault(properties);
            editor->setProperties(properties);
        }
        sheetForm.setChecked(QLatin1String(miscsheet::disclosure), true);
        control.setStimuliControl(properties);
    }
    sheetForm.selectTab(subKind);
    sheets.clearResetOpenedSheet();
}

void MiscStimulusSheet::setMiscStimuliProperties(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subKind = properties.stringValue(miscNameKey);
    const EditorSubKind* row = editorSubKind(kMiscSubKinds, subKind);
    if (!row) {
        appLog(QStringLiteral("Error in setMiscStimuliProperties: mestimuliName '%1' not recognized!").arg(subKind));
        return;
    }
    if (!row->hasEditor)
        return;
    if (SheetStimulusEditor* editor = editors.editor(row->role))
        editor->getProperties(properties);
    // The palette comes last because it also removes the keys of groups that are switched off,
    // whatever the editor has put in before.
    control.getStimuliControlProperties(properties);
}

}  // namespace tp
