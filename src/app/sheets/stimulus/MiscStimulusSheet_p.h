#pragma once
// The miscellaneous stimulus sheet: the property sheet of a "Misc Stimulus" node, whose tabs show
// the sound editor ("Audio"), the plate editor ("Ishihara", the one the visual sheet shows too) or
// the examples. Like the visual sheet it picks the editor by the node's "MiscName", fills it and
// reads it back with the stimulus-control palette's keys. Main thread only.

#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/SheetForm.h"

#include <QObject>

namespace tp {

class PropertySheets;
class SheetEditors;
class SheetStimulusEditor;
class StimulusControl;

namespace miscsheet {
inline constexpr const char* disclosure = "miscDisclosure";
}  // namespace miscsheet

class MiscStimulusSheet : public QObject {
    Q_OBJECT

public:
    MiscStimulusSheet(PropertySheets& sheets, StimulusControl& control, SheetEditors& editors,
                      QObject* parent = nullptr);

    SheetForm& form() { return sheetForm; }
    void registerWith(PropertySheets& sheets);

    void setMiscStimuliGUI(const QString& subKind);
    void populateMiscStimuliProperties(const TreeNode::Ptr& node);
    void setMiscStimuliProperties(const TreeNode::Ptr& node);

private:
    SheetStimulusEditor* editorOf(const QString& subKind) const;

    PropertySheets& sheets;
    StimulusControl& control;
    SheetEditors& editors;
    SheetForm sheetForm;
};

}  // namespace tp
