/*
 * Moves a "Multimedia" node's list and settings between the node, the list editor of its sub-kind
 * and the stimulus-control palette. The "MultimediaName" value selects a row of kMediaSubKinds,
 * which names the list editor, the key of the list and the disclosure button. Filling resets that
 * editor, gives it defaults, settings and list in turn, and then loads the palette. Reading back
 * takes the list, the editor's settings and the palette's keys in that order. Examples have no row
 * of their own in the table and are handled apart.
 */
#include "app/sheets/stimulus/MultimediaSheet_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/SubKindTables_p.h"
#include "model/files/Log.h"
#include "app/structure/TreeLookups_p.h"

namespace tp {

namespace {

const QString multimediaNameKey = QStringLiteral("MultimediaName");

}  // namespace

MultimediaSheet::MultimediaSheet(PropertySheets& sheets, StimulusControl& control, SheetEditors& editors,
                                 std::function<TreeNode::Ptr()> experimentNode, QObject* parent)
    : QObject(parent), sheets(sheets), control(control), editors(editors), experimentNode(std::move(experimentNode))
{
    // Kept by the sheet alone: the disclosure buttons show the palette themselves.
    for (const MediaSubKind& row : kMediaSubKinds)
        sheetForm.declare(QLatin1String(row.disclosure));
    setAllDisclosures(false);
}

void MultimediaSheet::registerWith(PropertySheets& framework)
{
    // The captured pointer and the form's address tie these operations to this object, which must
    // outlive the framework's use of them.
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this](const TreeNode::Ptr& node) { populateMultimediaProperties(node); };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setMultimediaProperties(node); };
    operations.setUp = [this](const QString& subKind, const TreeNode::Ptr&) { setMultimediaGUI(subKind); };
    operations.stopMedia = [this] { stopMedia(); };
    framework.registerSheet(QStringLiteral("Multimedia"), std::move(operations));
}

void MultimediaSheet::resetList(MediaListKind kind)
{
    // An editor the designer has not handed in is null here, and the reset is then skipped.
    if (SheetListEditor* editor = editors.listEditor(kind)) {
        editor->resetList();
        editor->setDefaultGUI();
    }
}

void MultimediaSheet::setDefaultMultimediaTextGUI() { resetList(MediaListKind::Text); }
void MultimediaSheet::setDefaultMultimediaImageGUI() { resetList(MediaListKind::Image); }
void MultimediaSheet::setDefaultMultimediaMovieGUI() { resetList(MediaListKind::Movie); }
void MultimediaSheet::setDefaultMultimediaSoundGUI() { resetList(MediaListKind::Sound); }

void MultimediaSheet::setMultimediaGUI(const QString& subKind)
{
    using Reset = void (MultimediaSheet::*)();
    // Indexed by the number behind MediaListKind, so the entries must stand in the order of that
    // enum's values. A new or moved kind needs the same change here, or the wrong list is emptied.
    static constexpr Reset resets[] = {&MultimediaSheet::setDefaultMultimediaTextGUI,
                                       &MultimediaSheet::setDefaultMultimediaImageGUI,
                                       &MultimediaSheet::setDefaultMultimediaMovieGUI,
                                       &MultimediaSheet::setDefaultMultimediaSoundGUI};
    if (const MediaSubKind* row = mediaSubKind(subKind))
        (this->*resets[std::size_t(row->list)])();
}

void MultimediaSheet::setAllDisclosures(bool on)
{
    for (const MediaSubKind& row : kMediaSubKinds)
        sheetForm.setChecked(QLatin1String(row.disclosure), on);
}

QString MultimediaSheet::textBackgroundColour(const Dictionary& properties) const
{
    // Presence decides, not content: a "ClearColor" that is present but empty still wins over the
    // experiment's colour.
    if (properties.contains(controlkey::clearColor))
        return properties.stringValue(controlkey::clearColor);
    const Value experiment =
        getPropertyNode(experimentNode ? experimentNode() : nullptr, QStringLiteral("DisplayBackgroundColor"));
    // A missing colour must stay a null string, which tells the list editor that there is no
    // background.
    return experiment.isNull() ? QString() : experiment.toString();
}

void MultimediaSheet::populateMultimediaProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    // The reset has to come before the filling below, which would otherwise be wiped out again.
    if (takeChosenSubKind(properties, multimediaNameKey))
        setMultimediaGUI(properties.stringValue(multimediaNameKey));
    QString subKind = properties.stringValue(multimediaNameKey);
    // Only the filled tab's button is on.
    setAllDisclosures(false);
    if (const MediaSubKind* row = mediaSubKind(subKind)) {
        if (SheetListEditor* editor = editors.listEditor(row->list)) {
            // The old entries go first, then the missing keys are added so that setGUI sees the
            // completed settings. The list is loaded last.
            editor->resetList();
            editor->setDefaultDict(properties);
            editor->setGUI(properties, false);
            // Only the text list is given a background; the image, movie and sound lists get the
            // null string.
            const QString background = row->list == MediaListKind::Text ? textBackgroundColour(properties) : QString();
            editor->setList(properties.arrayValue(QLatin1String(row->listKey)), background);
        }
        // Set outside the editor check, so the button is on even when the tab has no editor to
        // show.
        sheetForm.setChecked(QLatin1String(row->disclosure), true);
    } else if (subKind == QLatin1String(kExamplesSubKind)) {
        setAllDisclosures(true);
    } else {
        appLog(QStringLiteral("Error: multimediaName '%1' in populateMultimediaProperties unknown or does not exist, "
                              "set to MULTIMEDIA_EXAMPLES_KIND")
                   .arg(subKind));
        // An unknown name becomes the examples name and is stored in the node right away, with the
        // buttons set as for examples.
        subKind = QLatin1String(kExamplesSubKind);
        properties.setValue(multimediaNameKey, subKind);
        data->setProperties(properties);
        setAllDisclosures(true);
    }
    // Runs for examples too, so the palette shows this node's settings and not those of the node
    // shown before.
    control.setStimuliControl(properties);
    sheetForm.selectTab(subKind);
    sheets.clearResetOpenedSheet();
}

void MultimediaSheet::setMultimediaProperties(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subKind = properties.stringValue(multimediaNameKey);
    if (const MediaSubKind* row = mediaSubKind(subKind)) {
        if (SheetListEditor* editor = editors.listEditor(row->list)) {
            properties.setValue(QLatin1String(row->listKey), editor->getList());
            editor->getGUI(properties);
        }
        // The palette's keys are read even without a list editor, since they do not depend on it.
        control.getStimuliControlProperties(properties);
        return;
    }
    // Examples have no list to read and pass silently; any other name without a row is logged.
    if (subKind != QLatin1String(kExamplesSubKind))
        appLog(QStringLiteral("Error in multimediaProperties: multimediaName '%1' not recognized!").arg(subKind));
}

void MultimediaSheet::stopMedia()
{
    // Every list editor is asked, not just the one of the open tab, because a list may still be
    // playing behind another tab.
    for (const MediaSubKind& row : kMediaSubKinds)
        if (SheetListEditor* editor = editors.listEditor(row.list))
            editor->stopPlaying();
}

}  // namespace tp
