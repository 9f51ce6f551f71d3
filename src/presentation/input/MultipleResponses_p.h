#pragma once
// Multiple responses within one presentation: the history of input changes and its analysis, the
// dictionary a procedure keeps for its report.

#include "model/values/PropertyList.h"

#include <QString>

#include <vector>

namespace tp {

inline constexpr const char* kNoInputName = "None";

// One change of the input held: its time on the response clock (seconds) and its name, one of the
// fixed input names of the devices (kept during the frames without making text).
struct ResponseChange {
    float time = 0.0f;
    const char* input = kNoInputName;
};

// Bit of the multiple flag: releases ("None") end a period and are measured like any input.
inline constexpr int kMultipleMeasuresReleases = 8;

// The history as stored: an array of {"Time", "Input"}.
Array multipleResponseHistory(const std::vector<ResponseChange>& history);

// By input name: {"NbPressed", "Duration", "MeanDuration", "StdDuration"}. A period runs from a
// press to the next change that counts; endTime closes the last one.
Dictionary analyseMultipleResponses(const std::vector<ResponseChange>& history, int multiple,
                                    float endTime);

}  // namespace tp
