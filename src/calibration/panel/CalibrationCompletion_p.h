#pragma once
// How complete and how fresh a calibration record is, as the calibration panel shows it: a status
// title, picture and button state for each of the geometry, gamma and colour parts, the eight gamma
// sub-steps (measured and checked after correction, for white, red, green and blue) and an overall
// level from 0 to 100. Geometry and colour count a third each when done, even when expired; each
// gamma sub-step counts a twenty-fourth, and only while it is up to date.

#include "model/values/PropertyList.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace tp {

struct PartStatus {
    QString title;
    // "OkCheckMark" (done and up to date), "TmpCheckMark" (done but expired), "ErrorMark" (not done).
    QString image;
    bool state = false;
    bool enabled = true;
};

struct GammaSubStep {
    bool on = false;
    bool enabled = true;
};

struct CompletionLevel {
    // Indices of the gamma sub-steps: measured white, red, green, blue, then checked in that order.
    enum SubStep { MeasuredW, MeasuredR, MeasuredG, MeasuredB, CheckedW, CheckedR, CheckedG, CheckedB };

    PartStatus geometry;
    PartStatus gamma;
    PartStatus color;
    std::array<GammaSubStep, 8> gammaSteps{};
    // The accumulated level, in single precision as the steps add it.
    float level = 0.0f;
    // The level's text ("%.0f %% Completed") and the indicator's whole number (truncated).
    QString text() const;
    int indicator() const { return int(level); }
};

// The completion of a record at a time, a part being expired when its age in whole days is
// strictly greater than the threshold.
CompletionLevel updateCompletionLevel(const Dictionary& record, int thresholdDays, const QDateTime& now);

}  // namespace tp
