#pragma once
// What the levels editor of a constant-stimuli method holds and does, without its widgets: the level
// list ("Values" of the method node, one text per row), the spacing popup (uniform, logarithmic,
// custom), the count field with its stepper, the minimum and maximum fields, the lock, the selected
// row, and which controls are enabled. The panel shows this state and forwards its controls' actions
// here.
//
// Uniform and logarithmic levels are generated from the minimum, the maximum and the count (in single
// precision, written "%f"); the method generates its own from "MinLevel", "MaxLevel" and "NbLevels"
// at run time, so the list matters to it only for custom spacing, where it reads "Values" as stored.

#include "methods/trialmethods/LevelSpacing_p.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <compare>

namespace tp {

// Orders two level texts by the numbers they read as (their leading numeric part, in single
// precision): "9" comes before "10".
std::weak_ordering compareFloatStrings(const QString& text, const QString& other);

// The control whose change asks for the levels again.
enum class LevelsSender { CountStepper, CountField, MinimumField, MaximumField, SpacingPopup };

// Which controls take input: the minimum and maximum fields for generated spacing, the list with
// its add and remove buttons for custom spacing.
struct LevelControls {
    bool minimumField = true;
    bool maximumField = true;
    bool addButton = false;
    bool removeButton = false;
    bool levelsTable = false;

    bool operator==(const LevelControls&) const = default;
};

class ConstantStimuliLevels {
public:
    // A custom list is never shortened below this many levels by removal.
    static constexpr int kFewestRemovableList = 4;

    // ---- the list, as the designer stores it under "Values"
    // Takes the texts of the array (an empty list for none); no row selected.
    void setLevels(const Array& values);
    // A new array of the level texts.
    Array getLevels() const;

    // ---- the table
    int numberOfRows() const { return int(levels.size()); }
    // The text of a row; a null string outside the list.
    QString levelAt(int row) const { return row >= 0 && row < levels.size() ? levels.at(row) : QString(); }
    // Levels can be edited only in custom spacing and while the lock is off.
    bool canEditLevels() const { return !locked && spacing() == LevelSpacing::Custom; }
    // The edited text replaces the row's, the list is sorted again, the minimum and maximum fields show
    // the first and last levels and the row is selected. Ignored (false) when levels cannot be edited
    // or the row is outside the list.
    bool setLevel(int row, const QString& text);
    // The selected row, or none (-1) for a row outside the list.
    void selectRow(int row);
    int selectedRow() const { return selectedLevel; }

    // ---- the controls
    void setLocked(bool on) { locked = on; }
    bool isLocked() const { return locked; }
    // The spacing popup's item: 0 uniform, 1 logarithmic, 2 custom (the order of kLevelSpacings).
    void setSpacingItem(int item) { spacingItem = item; }
    int getSpacingItem() const { return spacingItem; }
    // The spacing the popup shows; Undefined for an item outside the table.
    LevelSpacing spacing() const;
    void setCountText(const QString& text) { countText = text; }
    QString getCountText() const { return countText; }
    void setStepperValue(int value) { stepperValue = value; }
    int getStepperValue() const { return stepperValue; }
    void setMinimumText(const QString& text) { minimumText = text; }
    QString getMinimumText() const { return minimumText; }
    void setMaximumText(const QString& text) { maximumText = text; }
    QString getMaximumText() const { return maximumText; }
    LevelControls enabledControls() const;

    // ---- the actions
    // After a change of the count, minimum, maximum or spacing: the count field and the stepper are
    // brought into step (the sender's value wins, raised to 2 levels at least), and for uniform and
    // logarithmic spacing the list is generated again; a custom list is kept. No row is selected.
    void updateLevels(LevelsSender sender);
    // Custom spacing only: adds the mean of the first two levels, sorts the list and shows its
    // minimum, maximum and count. A list of fewer than two levels has no such mean: nothing is added.
    void addLevel();
    // Custom spacing only: removes the selected level when the list holds more than
    // kFewestRemovableList levels, then shows the list's minimum, maximum and count.
    void removeLevel();

private:
    void generateLevels(int count);
    void sortLevels();
    // The minimum and maximum fields take the first and last levels, the count field and the stepper
    // the number of levels.
    void showListBounds(bool withCount);

    QStringList levels;
    int selectedLevel = -1;
    bool locked = false;
    int spacingItem = 0;
    QString countText;
    int stepperValue = 0;
    QString minimumText;
    QString maximumText;
};

}  // namespace tp
