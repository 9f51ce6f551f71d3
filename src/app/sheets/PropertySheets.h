#pragma once
// The property-sheet framework of the designer: it opens the sheet of the selected node's category
// (the dispatch table), has the sheet filled from the node, guards the changes of tab (a change of
// sub-kind needs the Control key) and the sheet's lock, writes the sheet back into the node on OK,
// stamps the experiment as modified, and keeps the display description (thePsychDisplay) in step
// with the edited experiment. Each category's sheet registers its operations (SheetOperations); the
// widgets show the registered form model and call the framework's actions. Main thread only.
//
// A change of sub-kind made with Control resets the sheet's working copy only: OK stores the new
// sub-kind with the new controls' values over an emptied dictionary, Cancel leaves the node as it
// was.

#include "app/sheets/SheetDispatch_p.h"
#include "model/tree/SimpleTreeNode.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tp {

class SheetsHost;
class CalibrationSource;
class DesignerDialogs;
class ExperimentDisplayEnvironment;
class SheetForm;

// What a category's sheet gives the framework.
// Why a sheet's values cannot be stored: the control to change, and the alert that says so.
struct SheetRefusal {
    QString control;
    QString title;
    QString message;
};

struct SheetOperations {
    // The sheet's controls; its selected tab is the category's tab view's.
    SheetForm* form = nullptr;
    // Fill the sheet from the node (populate…Properties) and write it back (set…Properties).
    std::function<void(const TreeNode::Ptr&)> fill;
    std::function<void(const TreeNode::Ptr&)> writeBack;
    // After a Control-click on another tab: the controls of the new sub-kind (set…GUI).
    std::function<void(const QString& subKind, const TreeNode::Ptr&)> setUp;
    // After a click on the tab of the sub-kind the node already has: the controls' defaults (only
    // the procedure and visual sheets have this).
    std::function<void(const QString& subKind)> setUpSame;
    // Stops what the sheet plays (movies, sounds, animations).
    std::function<void()> stopMedia;
    // The sheet's lock button changed: the sheet's own rules (state: locked).
    std::function<void(bool locked)> lockChanged;
    // Asked at OK: the reason the sheet's values cannot be stored, none when they can.
    std::function<std::optional<SheetRefusal>()> refusal;
    // A tab change on a node without properties changes nothing (all but method and procedure).
    bool ignoreTabChangeWithoutProperties = true;
    // The experiment's tabs are sections of one experiment, not sub-kinds.
    bool tabsAreSections = false;
};

class PropertySheets : public QObject {
    Q_OBJECT

public:
    // The tab views whose delegate is the designer.
    enum class TabView { Category, StimulusControl };

    PropertySheets(SheetsHost& designer, DesignerDialogs& dialogs, QObject* parent = nullptr);
    ~PropertySheets() override;

    // The selected nodes of the outline (none by default).
    void setSelection(std::function<TreeNode::List()> selected) { selection = std::move(selected); }
    // The application's display for nodes outside a described experiment, and the calibrations.
    void setDisplayEnvironment(const ExperimentDisplayEnvironment* environment) { display = environment; }
    void setCalibrationSource(CalibrationSource* source) { calibrations = source; }
    // Marks a node protected (the outline's setNode:withProtection:).
    void setProtector(std::function<void(const TreeNode::Ptr&)> protect) { protector = std::move(protect); }

    // A category's sheet plugs in; a kind outside the dispatch table is refused.
    bool registerSheet(const QString& kind, SheetOperations operations);
    const SheetOperations* operationsFor(const QString& kind) const;

    // ---- Opening ----
    // Opens the sheet of the one selected node; false when none opens.
    bool openPropertiesSheet();
    // Sets the sheet up for the node and answers the title "%@ Event entitled \"%@\"".
    QString setupProperties(const TreeNode::Ptr& node);
    void initPsychDisplay();

    // ---- Tabs ----
    // The guard of a tab change on the open sheet; Control as the current event holds it.
    bool shouldSelectTabViewItem(TabView view, const QString& tab);
    bool shouldSelectTabViewItem(TabView view, const QString& tab, bool controlHeld);
    // After the change: the new tab's identifier.
    void didSelectTabViewItem(TabView view, const QString& tab);

    // ---- Lock ----
    // The lock button of the open sheet changed to locked (true) or unlocked.
    void lockunlockProperties(bool locked);
    bool lockingStatus() const { return locking; }
    bool lockedDuration() const { return durationLocked; }

    // ---- Ending ----
    // OK: the sheet ends and writes its values back, or, when it refuses them, stays open and shows
    // the refusal, which it answers.
    std::optional<SheetRefusal> theSheetOK();
    void theSheetCancel() { sheetDidEnd(0); }
    void sheetDidEnd(int returnCode);

    // The kind of the open sheet; empty when none is open.
    QString currentPropertiesSheet() const { return openedKind; }
    TreeNode::Ptr currentSelectedNode() const { return editedNode; }
    bool isResettingOpenedSheet() const { return resetOpenedSheet; }
    void clearResetOpenedSheet() { resetOpenedSheet = false; }
    // The sub-kind a Control-click chose for the open sheet, empty when none.
    QString pendingSubKindReset() const { return resetFrom; }

Q_SIGNALS:
    // The sheet of a kind is shown on the designer window with the title, or hidden again.
    void sheetShown(const QString& kind, const QString& title);
    void sheetHidden(const QString& kind);
    // The designer window's title and the application's menus.
    void designerTitleChanged(const QString& title);
    void menusEnabled(bool enabled);
    // A sheet is about to be set up (what its set-up logs may open the log drawer).
    void sheetOpening();
    void logDrawerCloseRequested();
    // Closes the attached pop-up, the colour panel and the palettes.
    void sheetEnding();
    // The node's properties were written back.
    void nodeWritten(const TreeNode::Ptr& node);

private:
    TreeNode::List selectedNodes() const;
    SheetOperations* openedOperations();

    SheetsHost& designer;
    DesignerDialogs& dialogs;
    std::function<TreeNode::List()> selection;
    std::function<void(const TreeNode::Ptr&)> protector;
    const ExperimentDisplayEnvironment* display = nullptr;
    CalibrationSource* calibrations = nullptr;
    QHash<QString, SheetOperations> sheets;
    TreeNode::Ptr editedNode;
    QString openedKind;
    QString resetFrom;  // the former sub-kind of a pending reset
    bool resetOpenedSheet = false;
    bool locking = false;
    bool durationLocked = false;
};

}  // namespace tp
