/*
 * Keeps the level texts of a constant-stimuli editor in step with its count, minimum, maximum and
 * spacing fields. For generated spacing the fields determine the list through updateLevels; for
 * custom spacing the list is edited directly and the fields follow it through showListBounds.
 * Levels stay texts and are converted to single precision for comparing and computing.
 */
#include "methods/editors/ConstantStimuliLevels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tp {
namespace {

// A level text's number, read as the platform reads a string's float value.
float floatOf(const QString& text)
{
    return float(doubleValueOf(text));
}

QString levelText(float value)
{
    return QString::asprintf("%f", double(value));
}

// A field showing a float value: its shortest text of single precision.
QString fieldText(float value)
{
    return QString::number(double(value), 'g', 7);
}

}  // namespace

std::weak_ordering compareFloatStrings(const QString& text, const QString& other)
{
    const float a = floatOf(text);
    const float b = floatOf(other);
    // Texts that read as the same number, such as "1" and "1.0", are equivalent though they differ
    // as strings.
    if (a < b)
        return std::weak_ordering::less;
    return b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

void ConstantStimuliLevels::setLevels(const Array& values)
{
    levels = values.toStringList();
    selectedLevel = -1;
}

Array ConstantStimuliLevels::getLevels() const
{
    Array values;
    for (const QString& text : levels)
        values.append(text);
    return values;
}

LevelSpacing ConstantStimuliLevels::spacing() const
{
    if (spacingItem < 0 || spacingItem >= int(std::size(kLevelSpacings)))
        return LevelSpacing::Undefined;
    return kLevelSpacings[spacingItem].spacing;
}

LevelControls ConstantStimuliLevels::enabledControls() const
{
    const bool custom = spacing() == LevelSpacing::Custom;
    // In the order of the struct's fields: minimum, maximum, add, remove, table.
    return LevelControls{!custom, !custom, custom, custom, custom};
}

void ConstantStimuliLevels::selectRow(int row)
{
    selectedLevel = row >= 0 && row < levels.size() ? row : -1;
}

bool ConstantStimuliLevels::setLevel(int row, const QString& text)
{
    if (!canEditLevels() || row < 0 || row >= levels.size())
        return false;
    levels[row] = text;
    sortLevels();
    // The count is left alone because replacing a text does not change the number of levels.
    showListBounds(false);
    selectedLevel = row;
    return true;
}

void ConstantStimuliLevels::updateLevels(LevelsSender sender)
{
    // The uniform and logarithmic rules divide by the count minus one: the count starts at 2.
    const int requested = sender == LevelsSender::CountStepper ? stepperValue : intValueOf(countText);
    const int count = std::max(requested, kMinimumGeneratedLevels);
    // Both controls take the corrected count, so a request for 1 shows as 2 in the field and the
    // stepper.
    stepperValue = count;
    countText = QString::number(count);
    if (spacing() != LevelSpacing::Custom)
        generateLevels(count);
    selectedLevel = -1;
}

void ConstantStimuliLevels::generateLevels(int count)
{
    const float m = floatOf(minimumText);
    const float M = floatOf(maximumText);
    const LevelSpacing shown = spacing();
    levels.clear();
    for (int i = 0; i < count; ++i) {
        // Both rules run from minimum to maximum. Uniform from 0 to 10 with 5 levels gives 0, 2.5,
        // 5, 7.5, 10. Logarithmic from 0 to 99 with 3 levels takes powers 1, 10, 100 and shifts
        // them by minimum minus 1, giving 0, 9, 99.
        float level = 0.0f;
        if (shown == LevelSpacing::Uniform)
            level = float(i) * (M - m) / float(count - 1) + m;
        else if (shown == LevelSpacing::Log10)
            level = powf(10.0f, float(i) * log10f(1.0f + M - m) / float(count - 1)) + m - 1.0f;
        levels.append(levelText(level));
    }
}

void ConstantStimuliLevels::addLevel()
{
    if (spacing() != LevelSpacing::Custom || levels.size() < 2)
        return;
    levels.append(levelText((floatOf(levels.at(0)) + floatOf(levels.at(1))) / 2.0f));
    sortLevels();
    showListBounds(true);
}

void ConstantStimuliLevels::removeLevel()
{
    // Five levels can drop to four, but a list of four stays as it is.
    if (spacing() != LevelSpacing::Custom || selectedLevel < 0 || levels.size() <= kFewestRemovableList)
        return;
    levels.removeAt(selectedLevel);
    selectedLevel = -1;
    showListBounds(true);
}

void ConstantStimuliLevels::sortLevels()
{
    // The stable sort keeps levels of equal value in their previous order.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const QString& a, const QString& b) { return compareFloatStrings(a, b) < 0; });
}

void ConstantStimuliLevels::showListBounds(bool withCount)
{
    // First and last are the extremes only in a sorted list, so sorting comes before this call. An
    // empty list leaves both fields unchanged.
    if (!levels.isEmpty()) {
        minimumText = fieldText(floatOf(levels.first()));
        maximumText = fieldText(floatOf(levels.last()));
    }
    if (withCount) {
        stepperValue = int(levels.size());
        countText = QString::number(levels.size());
    }
}

}  // namespace tp
