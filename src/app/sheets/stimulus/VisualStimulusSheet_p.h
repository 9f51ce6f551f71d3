#pragma once
// The visual stimulus sheet: the property sheet of a "Visual Stimulus" node. Each tab shows the
// stimulus editor of a sub-kind ("Basic", "Advanced", "Checkerboard", "Custom", "Ishihara") or the
// examples; the sheet picks the editor by the node's "VisualName", has it add its defaults, loads
// the node into it and reads it back, with the stimulus-control palette's keys. Its form holds the
// common-properties box and the disclosure button that opens the palette. Main thread only.

#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/SheetForm.h"

#include <QObject>

namespace tp {

class PropertySheets;
class SheetEditors;
class StimulusControl;

namespace visualsheet {
inline constexpr const char* propertiesBox = "visualPropertiesBox";
inline constexpr const char* disclosure = "visualDisclosure";
}  // namespace visualsheet

class VisualStimulusSheet : public QObject {
    Q_OBJECT

public:
    VisualStimulusSheet(PropertySheets& sheets, StimulusControl& control, SheetEditors& editors,
                        QObject* parent = nullptr);

    SheetForm& form() { return sheetForm; }
    // Plugs the sheet into the framework's row "Visual Stimulus".
    void registerWith(PropertySheets& sheets);

    // Resets the editor of a sub-kind (a new sub-kind or a change of tab).
    void setVisualGUI(const QString& subKind);
    void populateVisualProperties(const TreeNode::Ptr& node);
    void setVisualProperties(const TreeNode::Ptr& node);
    // A click on the tab of the node's own sub-kind: its editor's controls go back to their defaults.
    void resetSameSubKind(const QString& subKind);
    // Puts the preview of the node's editor on the clipboard; other sub-kinds do nothing.
    void copyPreview(const TreeNode::Ptr& node);

private:
    PropertySheets& sheets;
    StimulusControl& control;
    SheetEditors& editors;
    SheetForm sheetForm;
};

}  // namespace tp
