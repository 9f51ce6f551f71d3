#pragma once
// The modes of a dynamic composition and what each makes of the frequency field, the frame counts
// and the preview animation: one row of data per mode title, read by the dynamic table's rules
// (EventsDataSource) instead of comparing titles.

#include <QString>
#include <QStringList>

namespace tp {

struct DynamicMode {
    enum Timing {
        OwnFrames,  // "None": each child for its own frames; the duration is their sum
        OneFrame,   // "Fused": one frame per child
        Periodic,   // one period spans passesPerPeriod passes through the children
        Unknown,    // a title no mode has: nothing is recomputed, nothing animates
    };
    const char* title;
    Timing timing;
    int passesPerPeriod;  // Periodic only
    bool reverses;        // every other pass is shown with the contrast reversed
    bool showsFrequency;  // the frequency field, its stepper and its label are shown
};

namespace dynamicmodes {

// The modes in the order of the mode pop-up.
inline constexpr DynamicMode kModes[] = {
    {"None", DynamicMode::OwnFrames, 0, false, false},
    {"Fused", DynamicMode::OneFrame, 0, false, true},
    {"Temporal Frequency", DynamicMode::Periodic, 1, false, true},
    {"Contrast Reversal", DynamicMode::Periodic, 2, true, true},
    {"On-Off", DynamicMode::Periodic, 2, true, true},
};
inline constexpr DynamicMode kUnknownMode{"", DynamicMode::Unknown, 0, false, true};

// The mode of a title (compared exactly); kUnknownMode for any other.
const DynamicMode& modeOf(const QString& title);
QStringList titles();

}  // namespace dynamicmodes
}  // namespace tp
