#pragma once
// The connected displays as a calibration is checked against them: a snapshot of the active display
// list in which each display is asked once for its modes and its EDID, however many records are
// checked. Mode matching is the display list's own (DirectDisplay::CheckDisplayMode).

#include "model/values/PropertyList.h"

#include <QString>

#include <memory>

namespace tp {

class DirectDisplay;

class CalibrationDisplays {
public:
    // Reads the active displays of the list's server.
    explicit CalibrationDisplays(DirectDisplay& displays);
    ~CalibrationDisplays();
    CalibrationDisplays(const CalibrationDisplays&) = delete;
    CalibrationDisplays& operator=(const CalibrationDisplays&) = delete;

    // The EDID identity of the display at an index; null when it gives none or the index lies
    // outside the active displays.
    QString identity(int display);
    // The server's name of the display's first output ("DP-1"); empty when it names none.
    QString outputName(int display);
    // The record's display exists with its mode, and the record's "DisplayName", when it has one,
    // is that display's identity (a mismatch is logged).
    bool isCalibrationValid(const Dictionary& record);

private:
    class RememberingBackend;
    RememberingBackend* remembered;
    std::unique_ptr<DirectDisplay> snapshot;
};

}  // namespace tp
