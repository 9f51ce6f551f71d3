/*
 * Answers display queries and loads or checks transfer tables by passing the work to a
 * DirectDisplay list held by reference. Calls that take a display number use it as given, while
 * the gamma calls act on DisplayIndex, which must be set first. Some queries rebuild the list with
 * Init before they read it and others use the list as it stands, so indices from an earlier
 * listing may not match after a rebuild. Failures come back as 0 or an empty size, with most
 * details going to the log.
 */
#include "presentation/display/DisplayServices.h"

#include "model/files/Log.h"
#include "presentation/gl/PresentationState_p.h"

#include <cstdio>
#include <vector>

namespace tp {

namespace {

constexpr int kTransferTableEntries = 256;
constexpr int kBeamSamples = 100;

// The triple order is minimum, maximum, gamma; writeTriple stores in the same order, so a formula
// read from the display can be handed straight back.
GunFormula formulaOf(const float* triple)
{
    return GunFormula{triple[0], triple[1], triple[2]};
}

void writeTriple(const GunFormula& formula, float* triple)
{
    triple[0] = formula.minimum;
    triple[1] = formula.maximum;
    triple[2] = formula.gamma;
}

}  // namespace

DisplayServices::DisplayServices(DirectDisplay& list) : list(list) {}

double DisplayServices::transferDivisor()
{
    // The vendor code is read on each call, so the presentation state's capabilities must be
    // filled in before a table is computed.
    return presentationState.caps.GraphicsVendor == 1 ? 255.0 : 256.0;
}

Array DisplayServices::GetDisplaysInfo()
{
    list.Init();
    return list.GetAllDisplayModes();
}

Array DisplayServices::GetDisplaysFullInfo()
{
    return list.GetAllDisplayFullModes();
}

QSizeF DisplayServices::GetCalibrationInfo(int display)
{
    list.Init();
    QSizeF size(0.0, 0.0);
    if (!list.DisplayScreenSize(display, size))
        size = QSizeF(0.0, 0.0);
    // The message needs both sides to be zero; a size with only one side zero is returned without
    // it.
    if (size.width() == 0.0 && size.height() == 0.0) {
        // One whole line per call, so that repeated calls stay readable.
        std::fprintf(stdout, "Error in GetCalibrationInfo: display %d reports no physical size\n", display);
        std::fflush(stdout);
    }
    return size;
}

unsigned DisplayServices::getMainDisplayIndex() const
{
    return list.mainIndex;
}

Value DisplayServices::getMainDisplayInfo()
{
    return list.CurrentModeDictionary(int(list.mainIndex));
}

DisplayID DisplayServices::getDisplayID(unsigned index) const
{
    // An index past the end gives 0 instead of reading outside the list.
    return index < list.count ? list.ids[index] : 0;
}

int DisplayServices::getFrameDurationBeamPosition(int display, int samples, double& meanDuration,
                                                  double& stdDuration)
{
    return list.GetFrameDurationBeamPosition(display, samples, meanDuration, stdDuration);
}

double DisplayServices::CheckFrameRateThroughBeamPosition(int display)
{
    list.Init();
    double mean = 0.0;
    double sd = 0.0;
    const int result = list.GetFrameDurationBeamPosition(display, kBeamSamples, mean, sd);
    // Result 0 means a measured mean in seconds, so a mean of 0.01 gives 100 Hz; a mean that is
    // not positive gives 0.0 instead of a division by zero. Result 1 becomes 0.0, and other codes
    // are passed on as the return value, so callers must test the sign before using it as a rate.
    if (result == 0)
        return mean > 0.0 ? 1.0 / mean : 0.0;
    if (result == 1)
        return 0.0;
    return double(result);
}

int DisplayServices::getBitsPerSample()
{
    return list.BitsPerSample(DisplayIndex);
}

int DisplayServices::getGammaTableCapacity()
{
    return list.GammaTableCapacity(DisplayIndex);
}

char DisplayServices::getTransferByFormulaForRed(float* red, float* green, float* blue)
{
    GunFormula r, g, b;
    // The caller's triples are written only after the read succeeds, so on failure they keep their
    // old contents.
    if (!red || !green || !blue || !list.GetDisplayTransferByFormula(DisplayIndex, r, g, b))
        return 0;
    writeTriple(r, red);
    writeTriple(g, green);
    writeTriple(b, blue);
    return 1;
}

char DisplayServices::setTransferByFormulaForRed(const float* red, const float* green, const float* blue)
{
    if (!red || !green || !blue)
        return 0;
    // The table length follows the display's own capacity, not a fixed 256. A capacity of 0 leaves
    // the vectors empty, skips the load, and ends in the failure log and a return of 0.
    const int capacity = list.GammaTableCapacity(DisplayIndex);
    appLog(QString::asprintf("setTransferByTable (%d entries)", capacity));
    const GunFormula guns[3] = {formulaOf(red), formulaOf(green), formulaOf(blue)};
    static constexpr const char* kGunLines[3] = {"Red Gamma = (%f,%f,%f)",
                                                 "Green Gamma = (%f,%f,%f)",
                                                 "Blue Gamma = (%f,%f,%f)"};
    for (int gun = 0; gun < 3; ++gun)
        appLog(QString::asprintf(kGunLines[gun], double(guns[gun].minimum),
                                 double(guns[gun].maximum), double(guns[gun].gamma)));

    std::vector<float> tables[3];
    const double divisor = transferDivisor();
    for (int gun = 0; gun < 3; ++gun) {
        tables[gun].resize(size_t(capacity));
        transferTableFromFormula(guns[gun], capacity, divisor, tables[gun].data());
    }
    const bool loaded = capacity > 0
                        && list.SetDisplayTransferByTable(DisplayIndex, capacity, tables[0].data(),
                                                          tables[1].data(), tables[2].data());
    if (!loaded)
        appLog("Failed to set Gamma correction!!!");
    return loaded ? 1 : 0;
}

char DisplayServices::setFixedIdentityDisplayTransferForRed(const float* red, const float* green,
                                                            const float* blue)
{
    if (!red || !green || !blue) {
        // A single null table is enough to drop all three and ask for the linear gamma instead,
        // with an argument that depends on the graphics vendor.
        const bool nvidia = presentationState.caps.GraphicsVendor == 1;
        return list.SetDisplayTransferToLinearGamma(DisplayIndex, nvidia ? 0 : 1) ? 1 : 0;
    }
    appLog("Use Fixed Id LUT for Bits#!");
    return list.SetDisplayTransferByTable(DisplayIndex, kTransferTableEntries, red, green, blue) ? 1 : 0;
}

char DisplayServices::checkDisplayTransferTableForRed(const float* red, const float* green, const float* blue)
{
    if (!red || !green || !blue)
        return 0;
    float current[3][kTransferTableEntries];
    int sampleCount = 0;
    const bool read = list.GetDisplayTransferByTable(DisplayIndex, kTransferTableEntries,
                                                     current[0], current[1], current[2],
                                                     sampleCount);
    // A table with a different number of entries cannot be compared entry by entry, so it counts
    // as a failure even when the read itself worked.
    if (!read || sampleCount != kTransferTableEntries) {
        appLog(QString::asprintf("checkDisplayTransferTableForRed failed: error = %d sampleCount = %d",
                                 read ? 0 : 1, sampleCount));
        return 0;
    }
    const float* expected[3] = {red, green, blue};
    static constexpr const char* kMismatchLines[3] = {"Red mismtaches: %f instead of %f",
                                                      "Green mismtaches: %f instead of %f",
                                                      "Blue mismtaches: %f instead of %f"};
    int mismatches = 0;
    for (int k = 0; k < kTransferTableEntries; ++k) {
        bool differs = false;
        for (int gun = 0; gun < 3; ++gun) {
            // The comparison is exact, with no tolerance, so a display that rounds the loaded
            // values to its own precision reports mismatches.
            if (current[gun][k] == expected[gun][k])
                continue;
            differs = true;
            appLog(QString::asprintf(kMismatchLines[gun], double(current[gun][k]),
                                     double(expected[gun][k])));
        }
        // Counts entries, not guns: an entry that differs in red and blue logs two lines but adds
        // one.
        mismatches += differs ? 1 : 0;
    }
    if (mismatches > 0)
        appLog(QString::asprintf("checkDisplayTransferTableForRed failed with %d mismatches",
                                 mismatches));
    return mismatches == 0 ? 1 : 0;
}

void DisplayServices::releaseFullScreenDisplay(int display)
{
    // A mismatch is only logged; the display passed in is the one released, not DisplayIndex.
    if (display != DisplayIndex)
        appLog("Opened and Closed Display are not the same!!!!");
    list.RestorePermanentConfiguration();
    if (!list.Release(display))
        appLog("closeFullScreen failed!!!");
}

}  // namespace tp
