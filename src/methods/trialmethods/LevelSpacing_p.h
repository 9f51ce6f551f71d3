#pragma once
// How the levels of a method are spaced: the "SelectionLevel" texts the designer stores, their codes
// in the methods, and the items of the levels editor's spacing popup (in table order).

#include <QString>

namespace tp {

enum class LevelSpacing : long {
    Undefined = 0,
    Uniform = 1,  // equal steps from the minimum to the maximum
    Log10 = 2,    // equal ratios, shifted so that the minimum and the maximum are levels
    Custom = 3,   // a list of values
};

struct LevelSpacingRow {
    LevelSpacing spacing;
    const char* text;
};

inline constexpr LevelSpacingRow kLevelSpacings[] = {
    {LevelSpacing::Uniform, "Uniform"},
    {LevelSpacing::Log10, "Log 10"},
    {LevelSpacing::Custom, "Custom"},
};

// The spacing of a "SelectionLevel" text; Undefined for any other text.
inline LevelSpacing levelSpacingOf(const QString& text)
{
    for (const LevelSpacingRow& row : kLevelSpacings)
        if (text == QLatin1String(row.text))
            return row.spacing;
    return LevelSpacing::Undefined;
}

// The spacing generated from a minimum, a maximum and a count (rather than listed).
inline bool isGeneratedSpacing(LevelSpacing spacing)
{
    return spacing == LevelSpacing::Uniform || spacing == LevelSpacing::Log10;
}

// Uniform and logarithmic spacing divide by the count minus one.
inline constexpr int kMinimumGeneratedLevels = 2;

}  // namespace tp
