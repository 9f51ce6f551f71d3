#pragma once
// What the results list needs of the analysis window around it: the outline view of the result
// tree (reload, selection), the plot view's redisplay, the panes that show the analysis settings,
// the fitting groups, and the data-table area (one table, or a tab per result table). The analysis
// window implements it; a results list without one works on its tree alone, and the window parts
// a test does not watch answer nothing.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>
#include <vector>

class QTableView;

namespace tp {

// What the properties box shows: one of the three panes, nothing, or what it showed before.
enum class PropertiesPane { Keep, Empty, Fitting, Staircase, Adjustment };

// The groups of the fitting pane that are enabled together.
enum class FittingGroup { Settings, Performance, ReactionTime, Custom };

// One of an experiment's result tables, as its tab shows it.
struct ResultTable {
    QString name;
    Dictionary data;
};

class ResultsOutline {
public:
    virtual ~ResultsOutline() = default;

    // The tree changed: the outline shows it anew.
    virtual void reloadData() = 0;
    virtual void deselectAll() = 0;
    // Selects the row alone (rows count the visible items from 0).
    virtual void selectRowAlone(int row) = 0;
    // The items of the selected rows, in row order.
    virtual std::vector<Dictionary> selectedItems() const = 0;
    // The window refreshes its tables and plot for the current selection.
    virtual void refreshForSelection() = 0;
    // The plot view draws again.
    virtual void plotNeedsDisplay() = 0;
    // The analysis settings were changed here: the panes show them again.
    virtual void settingsChanged() = 0;

    // The item of the nearest row above the selected one whose level is one less; the first row
    // is never taken.
    virtual std::optional<Dictionary> parentOfSelectedRow() const { return std::nullopt; }
    virtual void showPropertiesPane(PropertiesPane pane) { (void)pane; }
    virtual void enableFittingGroup(FittingGroup group, bool enabled)
    {
        (void)group;
        (void)enabled;
    }
    // The custom-fit group emptied and disabled, or prepared for a summary table.
    virtual void resetCustomFittingProperties() {}
    virtual void updateCustomFittingPropertiesWith(const Dictionary& table) { (void)table; }
    // The fit progress bar: shown from 0 to maximum and at 0, or stopped, at 0 and hidden; its
    // value; the start/stop button's state (set without its action).
    virtual void showFittingProgress(bool shown, int maximum)
    {
        (void)shown;
        (void)maximum;
    }
    virtual void setFittingProgress(int value) { (void)value; }
    virtual void setFittingButton(bool on) { (void)on; }
    // A line beside the fit button saying why no fit started; empty hides it.
    virtual void showFittingMessage(const QString& message) { (void)message; }
    // The custom functions were added, removed or renamed: the functions pop-up shows the list again.
    virtual void customFunctionItemsChanged() {}
    // The single data table bound to the data (none: no rows), shown and enabled or hidden and
    // disabled; the tabs are hidden.
    virtual void showDataTable(const std::optional<Dictionary>& data, bool shown)
    {
        (void)data;
        (void)shown;
    }
    // The tabs replaced by one per table, in order, each bound to its table; the chosen one (an
    // index into tables) is selected, or with none the last one added stays selected.
    virtual void showTableTabs(const std::vector<ResultTable>& tables, std::optional<int> chosen)
    {
        (void)tables;
        (void)chosen;
    }

    // The single data table, and the table of the selected tab (none without tabs shown).
    virtual QTableView* dataTable() const { return nullptr; }
    virtual QTableView* selectedTabTable() const { return nullptr; }
    // The session data text of the item read back from the tables the window shows while it walks
    // the item's rows; none when the outline does not show the item.
    virtual std::optional<QString> sessionDataTextShown(const Dictionary& item)
    {
        (void)item;
        return std::nullopt;
    }
};

}  // namespace tp
