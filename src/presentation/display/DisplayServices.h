#pragma once
// The display services of the stimulus window, over a DirectDisplay list (the process-wide
// displayList() unless told otherwise). The stimulus window derives from this class; the application
// uses a bare instance for the display list, the main display and the screen sizes.
//
// The first group uses no window state. The second acts on the window's display, DisplayIndex.

#include "model/values/PropertyList.h"
#include "presentation/display/DirectDisplay.h"

#include <QSizeF>

namespace tp {

class DisplayServices {
public:
    explicit DisplayServices(DirectDisplay& list = displayList());
    virtual ~DisplayServices() = default;

    // ---- no window state ----
    // Reads the display list, then every display's 32-bit modes as "%d;%d;%d;%d;%d;%d" strings.
    Array GetDisplaysInfo();
    // Per display, the array of its mode dictionaries (from the last display list).
    Array GetDisplaysFullInfo();
    // Physical size in millimetres; (0, 0) when unknown or for a display outside the list.
    QSizeF GetCalibrationInfo(int display);
    unsigned getMainDisplayIndex() const;
    // The main display's current mode dictionary, null when unknown.
    Value getMainDisplayInfo();
    DisplayID getDisplayID(unsigned index) const;
    int getFrameDurationBeamPosition(int display, int samples, double& meanDuration,
                                     double& stdDuration);
    // The refresh rate in Hz measured from the beam position; 0.0 where there is no beam position,
    // -1.0 for a display outside the list.
    double CheckFrameRateThroughBeamPosition(int display);

    // ---- the window's display ----
    int displayIndex() const { return DisplayIndex; }
    void setDisplayIndex(int index) { DisplayIndex = index; }

    int getBitsPerSample();
    int getGammaTableCapacity();
    // Each argument points at a (minimum, maximum, gamma) triple. 1 on success, else 0.
    char getTransferByFormulaForRed(float* red, float* green, float* blue);
    // Loads the transfer table computed from the triples (maxima above 1.0 are used as 1.0).
    char setTransferByFormulaForRed(const float* red, const float* green, const float* blue);
    // Loads three 256-entry tables unchanged; with any of them null, the linear table.
    char setFixedIdentityDisplayTransferForRed(const float* red, const float* green, const float* blue);
    // 1 when the display's current transfer equals the three 256-entry tables entry for entry.
    char checkDisplayTransferTableForRed(const float* red, const float* green, const float* blue);

    // The display side of ending the full-screen form: restores the permanent display
    // configuration and releases the capture of display i, logging a mismatch with DisplayIndex
    // and a failed release; every step runs.
    void releaseFullScreenDisplay(int display);

protected:
    DirectDisplay& list;
    int DisplayIndex = 0;

private:
    // 256 (NVIDIA: 255), the divisor of the window's transfer tables.
    static double transferDivisor();
};

}  // namespace tp
