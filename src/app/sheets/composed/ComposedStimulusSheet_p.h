#pragma once
// The composed-stimulus sheet: the property sheet of a "Composed Stimuli" node, whose children are
// the stimuli the composition combines. Its tabs are the sub-kinds "Static", "Dynamic", "Timeline",
// "Conditional" and "Association" (stored under "ComposeName"), and "Examples". Each tab shows a
// composer table over the node's children (EventsDataSource, TimelineDataSource) with a few fields
// of the composition: the durations, the dynamic mode and frequency live in the table editors'
// controls, the loop and order matrices, the loop count and the association variable in this
// sheet's form model. Filling completes the node with its sub-kind's defaults and loads the fields
// and tables; writing back stores the fields in the node and the rows in its children
// (ComposedChildWrites_p.h). "Static" and "Dynamic" also load and store the stimulus-control palette.
// Main thread only.

#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/SheetForm.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tp {

class SheetsHost;
class EventsDataSource;
class PropertySheets;
class StimulusControl;
class TimelineDataSource;

// The names of the sheet's controls in the form model.
namespace composedtab {
inline constexpr const char* staticDisclosure = "complexstimuliStaticDisclosure";
inline constexpr const char* dynamicDisclosure = "complexstimuliDynamicDisclosure";
inline constexpr const char* dynamicLoop = "complexstimuliDynamicLoop";
inline constexpr const char* dynamicOrder = "complexstimuliDynamicOrder";
inline constexpr const char* dynamicNbLoop = "complexstimuliDynamicNbLoop";
inline constexpr const char* associationParameter = "complexstimuliAssociationParameter";
}  // namespace composedtab

class ComposedStimulusSheet : public QObject {
    Q_OBJECT

public:
    static const QStringList& tabIdentifiers();

    ComposedStimulusSheet(SheetsHost& designer, StimulusControl& control, QObject* parent = nullptr);
    ~ComposedStimulusSheet() override;

    SheetForm& form() { return sheetForm; }
    // The table editors the sheet fills and reads: its own until the sheet's window hands over
    // those of its panes (null gives the sheet its own back).
    EventsDataSource& events() { return *eventsEditor; }
    TimelineDataSource& timeline() { return *timelineEditor; }
    void useEditors(EventsDataSource* events, TimelineDataSource* timeline);
    // Plugs the sheet into the framework's row "Composed Stimuli".
    void registerWith(PropertySheets& sheets);

    // ---- Defaults: missing keys only ----
    static void setDefaultComplexStimuliStatic(Dictionary properties);
    static void setDefaultComplexStimuliDynamic(Dictionary properties);
    static void setDefaultComplexStimuliTimeline(Dictionary properties);
    static void setDefaultComplexStimuliConditional(Dictionary properties);
    static void setDefaultComplexStimuliAssociation(Dictionary properties);
    // Each resets its tab's fields and fills its table with the node's children (null: the
    // children of the tree's root).
    void setDefaultComplexStimuliStaticGUI(const TreeNode::Ptr& node);
    void setDefaultComplexStimuliDynamicGUI(const TreeNode::Ptr& node);
    void setDefaultComplexStimuliTimelineGUI(const TreeNode::Ptr& node);
    void setDefaultComplexStimuliConditionalGUI(const TreeNode::Ptr& node);
    void setDefaultComplexStimuliAssociationGUI(const TreeNode::Ptr& node);
    // The reset of the sub-kind; other names do nothing.
    void setComplexStimuliGUI(const QString& subKind, const TreeNode::Ptr& node);

    // ---- Fill and write-back ----
    void populateComplexStimuliProperties(const TreeNode::Ptr& node);
    void setComplexStimuliProperties(const TreeNode::Ptr& node);
    // Told of every node the write-back changed: the node, then each child written.
    void setWrittenHandler(std::function<void(const TreeNode::Ptr&)> handler) { written = std::move(handler); }

    // The frame rate of the dynamic and timeline tables: the edited experiment's
    // "DisplayFrameRate", else the application's refresh rate.
    float frameRate() const;
    static QString addAlreadyInitializedMarker(const QString& text);

private:
    TreeNode::List childrenOf(const TreeNode::Ptr& node) const;
    void populateStatic(Dictionary properties, const TreeNode::List& children);
    void populateDynamic(Dictionary properties, const TreeNode::List& children);
    void populateTimeline(Dictionary properties, const TreeNode::List& children);
    void populateAssociation(Dictionary properties, const TreeNode::List& children);
    void writeStatic(Dictionary properties, const TreeNode::List& children);
    void writeDynamic(Dictionary properties, const TreeNode::List& children);
    void writeTimeline(Dictionary properties, const TreeNode::List& children);
    void writeAssociation(Dictionary properties) const;
    void showDisclosure(const char* name);
    void tellWritten(const TreeNode::List& nodes) const;

    SheetsHost& designer;
    StimulusControl& control;
    SheetForm sheetForm;
    std::unique_ptr<EventsDataSource> ownEvents;
    std::unique_ptr<TimelineDataSource> ownTimeline;
    EventsDataSource* eventsEditor;
    TimelineDataSource* timelineEditor;
    std::function<void(const TreeNode::Ptr&)> written;
};

}  // namespace tp
