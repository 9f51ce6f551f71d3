#pragma once
// An outline view of the result tree that records what the results list asks of it, with a
// selection the test sets.

#include "data/results/ResultsOutline_p.h"

#include <optional>
#include <vector>

namespace tp::test {

class RecordingOutline : public ResultsOutline {
public:
    int reloads = 0;
    int deselections = 0;
    std::vector<int> selectedRows;
    std::vector<Dictionary> selection;
    int refreshes = 0;
    int redisplays = 0;
    int settingsShown = 0;
    std::optional<Dictionary> parent;  // the item the selected row lies under

    void reloadData() override { ++reloads; }
    void deselectAll() override
    {
        ++deselections;
        selection.clear();
    }
    void selectRowAlone(int row) override { selectedRows.push_back(row); }
    std::vector<Dictionary> selectedItems() const override { return selection; }
    void refreshForSelection() override { ++refreshes; }
    void plotNeedsDisplay() override { ++redisplays; }
    void settingsChanged() override { ++settingsShown; }
    std::optional<Dictionary> parentOfSelectedRow() const override { return parent; }
};

}  // namespace tp::test
