#pragma once
// Direct control of the displays: the active display list and its modes, exact-match mode
// switching, capture for a run, physical size and gamma transfer by formula or by table.
//
// The display list is a snapshot taken by Init; every index is a position in it, and an index
// outside it is answered with false, 0, null or (0, 0) without touching any display.
//
// The first mode switch of the process saves every display's mode (the permanent configuration);
// RestorePermanentConfiguration puts them back, and Release does so for a captured display. The
// first gamma change of a display saves its ramp, which RestoreColorSettings puts back. While any
// ramp is changed, the saved ramps are also kept in the ramp state file (RampStateFile), written
// before each change, so that the next start can put them back after a crash; RestoreColorSettings
// removes the file.

#include "model/values/PropertyList.h"
#include "presentation/display/DisplayBackend.h"
#include "presentation/display/GammaRamps.h"

#include <QSizeF>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tp {

class DirectDisplay {
public:
    // On the X server named by DISPLAY.
    DirectDisplay();
    explicit DirectDisplay(std::unique_ptr<DisplayBackend> backend);
    ~DirectDisplay();
    DirectDisplay(const DirectDisplay&) = delete;
    DirectDisplay& operator=(const DirectDisplay&) = delete;

    DisplayBackend& backend() { return *server; }
    // Replaces the server connection (tests); drops the display list and every saved state.
    void setBackend(std::unique_ptr<DisplayBackend> backend);

    // Reads the active display list; the count, 0 on failure.
    unsigned Init();

    // A mode dictionary's integer / float value, -1 when absent or not a number.
    static long get_value(const Dictionary& mode, const QString& key);
    static float get_floatvalue(const Dictionary& mode, const QString& key);
    // The mode dictionary of a mode ("Mode", "Width", "Height", "BitsPerPixel", "RefreshRate").
    static Dictionary modeDictionary(const DisplayMode& mode);

    // True when the best mode for these parameters has exactly this size, depth and rate
    // (a rate of 0 counts as 60 Hz).
    bool CheckDisplayMode(int index, float width, float height, unsigned long bitsPerPixel,
                          double refreshRate);
    // Switches only to an exactly matching mode; a failed switch puts the display back.
    bool SetDisplayMode(int index, float width, float height, unsigned long bitsPerPixel,
                        double refreshRate);

    static void DumpDisplayModeValues(const Dictionary& mode);
    void DumpCurrentDisplayMode(int index);

    // Takes the display for this process's run; false when it is held already. The exclusive
    // screen itself is the stimulus window's full-screen, input-grabbing surface.
    bool Capture(int index);
    // Gives a captured display back and restores the permanent configuration.
    bool Release(int index);
    bool isCaptured(int index) const;

    bool DisplayScreenSize(int index, QSizeF& size);

    // "%d;%d;%d;%d;%d;%d" (display, mode, width, height, 32, rate) for every 32-bit mode; sets
    // mainIndex.
    Array GetAllDisplayModes();
    // Per display, the array of its mode dictionaries.
    Array GetAllDisplayFullModes();
    // The current mode's dictionary, null when the index is outside the list.
    Value CurrentModeDictionary(int index);

    // Linux has no scanning-beam position: always 1 (no valid beam position), -1 for a bad index.
    int GetFrameDurationBeamPosition(int index, int samples, double& mean, double& sd);

    long GetDisplayColorBits(int index);
    int BitsPerSample(int index);
    int GammaTableCapacity(int index);
    DisplayID displayID(int index) const;
    bool bounds(int index, DisplayBounds& bounds);
    // The name of the display's first output and its EDID identity string; empty when unknown.
    QString outputNameOf(int index);
    QString identityOf(int index);
    // The display as a reader is told of it: its EDID identity; for a display that gives none, the
    // name of its first output (or "Display #n") marked as unidentified.
    QString nameForReaders(int index);

    bool GetDisplayTransferByFormula(int index, GunFormula& red, GunFormula& green,
                                     GunFormula& blue);
    bool SetDisplayTransferByFormula(int index, const GunFormula& red, const GunFormula& green,
                                     const GunFormula& blue);
    // Table entry k = k / 256 with divideBy256 set, else k / 255, in all three guns.
    bool SetDisplayTransferToLinearGamma(int index, signed char divideBy256);
    // Loads tables of count floats (0..1) per gun, resampled to the display's ramp size.
    bool SetDisplayTransferByTable(int index, int count, const float* red, const float* green,
                                   const float* blue);
    // Reads the display's tables into room for capacity floats per gun; count = entries read.
    // Tables loaded by this process read back exactly as given while the display still holds them.
    bool GetDisplayTransferByTable(int index, int capacity, float* red, float* green, float* blue,
                                   int& count);

    // Every display back to the mode it had before this process first switched one.
    bool RestorePermanentConfiguration();
    // Every display whose gamma this process changed back to the ramp it had before.
    bool RestoreColorSettings();

    unsigned count = 0;
    std::vector<DisplayID> ids;
    unsigned mainIndex = 0;

private:
    struct LoadedTransfer {
        GammaRamp written;
        std::vector<float> red, green, blue;
        bool hasFormula = false;
        GunFormula formula[3];
    };

    bool validIndex(int index) const { return index >= 0 && unsigned(index) < count; }
    bool findBestMode(int index, float width, float height, unsigned long bitsPerPixel,
                      double refreshRate, DisplayMode& best, bool& matches);
    void savePermanentConfiguration();
    // Writes every changed display's first ramp, with the ramp about to be loaded on `id`.
    void keepRampsForTheNextStart(DisplayID id, const GammaRamp& loading);
    // Loads the tables or formula of a transfer into the display's ramp, saving the ramp it
    // replaces the first time.
    bool loadTransfer(int index, LoadedTransfer loaded);
    const LoadedTransfer* stillLoaded(DisplayID id, GammaRamp& current);

    std::unique_ptr<DisplayBackend> server;
    std::set<DisplayID> captured;
    std::map<DisplayID, DisplayMode> permanentModes;
    std::map<DisplayID, GammaRamp> permanentRamps;
    std::map<DisplayID, LoadedTransfer> loadedTransfers;
    struct RampOwner {
        QString output;
        QString identity;
    };
    std::map<DisplayID, RampOwner> rampOwners;
    bool rampFileWritten = false;
};

// The process-wide display list of the stimulus window, the frame loop and the application, on the
// X server named by DISPLAY; made on first use and kept in the presentation state.
DirectDisplay& displayList();

// A refresh rate as the system counts it: rounded, and 60 Hz for a display that reports none.
long effectiveRefreshRate(double rate);

// "<output> (no EDID identification)": how a display without an EDID identity is named.
QString unidentifiedDisplayName(const QString& output);

}  // namespace tp
