#pragma once
// The multi-element sheet: the property sheet of a "Multi-Elements" node, a random-dot kinematogram
// ("RDK"), a multi-element field ("MEF") or a sampled-shape stimulus ("SSS"), stored under "MEName",
// plus "Examples". The node's eligible children are its element sets, one row each in the element
// list of the sub-kind's editor (RDKListDataSource, MEFListDataSource, SSSListDataSource). The sheet
// resets the editor of a chosen sub-kind, fills it from the node and its children, and writes back
// the editor's settings into the node, the rows under "ElementList" and each row into its child
// (storeElementRows, the editors' own save), with the stimulus-control palette's keys. Main thread
// only.

#include "editors/elements/ElementListFrame.h"
#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/SheetForm.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tp {

class SheetsHost;
class MEFListDataSource;
class PropertySheets;
class RDKListDataSource;
class SSSListDataSource;
class StimulusControl;

// The names of the sheet's controls in the form model.
namespace multielementtab {
inline constexpr const char* rdkDisclosure = "rdkDisclosure";
inline constexpr const char* mefDisclosure = "mefDisclosure";
inline constexpr const char* sssDisclosure = "sssDisclosure";
}  // namespace multielementtab

class MultiElementSheet : public QObject {
    Q_OBJECT

public:
    static const QStringList& tabIdentifiers();

    MultiElementSheet(SheetsHost& designer, StimulusControl& control, QObject* parent = nullptr);
    ~MultiElementSheet() override;

    SheetForm& form() { return sheetForm; }
    // The element-list editors: the sheet's own until its window hands over those of its panes
    // (null gives the sheet its own back).
    RDKListDataSource& rdk() { return *rdkEditor; }
    MEFListDataSource& mef() { return *mefEditor; }
    SSSListDataSource& sss() { return *sssEditor; }
    void useEditors(RDKListDataSource* rdk, MEFListDataSource* mef, SSSListDataSource* sss);
    // Plugs the sheet into the framework's row "Multi-Elements".
    void registerWith(PropertySheets& sheets);

    // ---- Defaults ----
    // Each resets its editor's controls for the frame rate and fills its list with the node's
    // children (null: the children of the tree's root).
    void setDefaultRDKStimuliGUI(const TreeNode::Ptr& node);
    void setDefaultMEFStimuliGUI(const TreeNode::Ptr& node);
    void setDefaultSSStimuliGUI(const TreeNode::Ptr& node);
    // The editor adds its missing keys, never replacing a present one.
    void setDefaultRDKStimuli(Dictionary& properties) const;
    void setDefaultMEFStimuli(Dictionary& properties) const;
    void setDefaultSSStimuli(Dictionary& properties) const;
    // The reset of the sub-kind; other names do nothing.
    void setMEStimuliGUI(const QString& subKind, const TreeNode::Ptr& node);

    // ---- Fill and write-back ----
    void populateMEStimuliProperties(const TreeNode::Ptr& node);
    void setMEStimuliProperties(const TreeNode::Ptr& node);
    // Told of every child the write-back changed.
    void setWrittenHandler(std::function<void(const TreeNode::Ptr&)> handler) { written = std::move(handler); }

    // The frame rate given to the lists: the edited experiment's "DisplayFrameRate", else the
    // application's refresh rate.
    float frameRate() const;
    // The duration given to the lists: the node's "Duration" when it is one number, else 0.
    static float durationOf(const Dictionary& properties);

    // The lock changed: the editor of the selected tab follows it.
    void lockChanged(bool locked);

private:
    TreeNode::List childrenOf(const TreeNode::Ptr& node) const;
    void setDisclosures(const QString& subKind);

    SheetsHost& designer;
    StimulusControl& control;
    SheetForm sheetForm;
    std::unique_ptr<RDKListDataSource> ownRdk;
    std::unique_ptr<MEFListDataSource> ownMef;
    std::unique_ptr<SSSListDataSource> ownSss;
    RDKListDataSource* rdkEditor;
    MEFListDataSource* mefEditor;
    SSSListDataSource* sssEditor;
    std::function<void(const TreeNode::Ptr&)> written;
};

}  // namespace tp
