#pragma once
// What the results list needs of the analysis window around it: the outline view of the result
// tree (reload, selection), the plot view's redisplay and the panes that show the analysis
// settings. The analysis window implements it; a results list without one works on its tree alone.

#include "model/values/PropertyList.h"

#include <vector>

namespace tp {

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
};

}  // namespace tp
