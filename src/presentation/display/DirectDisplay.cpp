/*
 * Turns positions in the display list into server display ids and carries out mode switches and
 * gamma loads on them through one DisplayBackend. Init has to run first: count starts at 0, and
 * until it is set every index is refused. A mode switch goes from the nearest-mode search through
 * the snapshot of all modes to the server; a gamma load goes through loadTransfer, which the table
 * and formula setters share. The gamma getters compare the display's ramp with the last one loaded
 * to decide whether the caller's own numbers can be given back. Saved modes and ramps are keyed by
 * DisplayID, not by position, so they outlast a new Init.
 */
#include "presentation/display/DirectDisplay.h"

#include "model/files/Log.h"
#include "presentation/display/Edid.h"
#include "presentation/display/GammaRamps.h"
#include "presentation/display/RampStateFile.h"
#include "presentation/display/XRandRDisplayBackend.h"
#include "presentation/gl/PresentationState_p.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace tp {

namespace {

void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed at once, so the text is not held back in the buffer when stdout is a pipe or a file.
    std::fflush(stdout);
}

unsigned long toPixels(float value)
{
    // Drops the fraction, so 1023.9 gives 1023. Negative sizes and NaN fail the comparison and
    // give 0, which keeps them out of a conversion to unsigned that would be undefined.
    return value > 0.0f ? static_cast<unsigned long>(value) : 0ul;
}

}  // namespace

DirectDisplay& displayList()
{
    std::unique_ptr<DirectDisplay>& displays = presentationState.display.displays;
    if (!displays)
        displays = std::make_unique<DirectDisplay>();
    return *displays;
}

long effectiveRefreshRate(double rate)
{
    const long rounded = std::lround(rate);
    // 59.94 rounds to 60; 0.3 rounds to 0 and -1.0 to -1, and both are then taken as 60.
    return rounded == 0 || rounded == -1 ? 60 : rounded;
}

DirectDisplay::DirectDisplay() : server(std::make_unique<XRandRDisplayBackend>()) {}

DirectDisplay::DirectDisplay(std::unique_ptr<DisplayBackend> backend) : server(std::move(backend))
{
}

// The body runs before the members are destroyed, so the server connection is still there for both
// restores. The colours are put back even when the modes could not be.
DirectDisplay::~DirectDisplay()
{
    // The X server keeps a changed mode and gamma after the process ends; give the displays back.
    RestorePermanentConfiguration();
    RestoreColorSettings();
}

void DirectDisplay::setBackend(std::unique_ptr<DisplayBackend> backend)
{
    // Everything cleared below is keyed by ids of the old connection, which mean nothing on the
    // new one. Saved modes and ramps are dropped here, not restored; a caller that wants them back
    // must restore before the swap.
    server = std::move(backend);
    count = 0;
    ids.clear();
    mainIndex = 0;
    captured.clear();
    permanentModes.clear();
    permanentRamps.clear();
    loadedTransfers.clear();
    rampOwners.clear();
    // The file describes ramps of the old server. It is removed only if this object wrote it, so a
    // file left by an earlier run stays.
    if (rampFileWritten)
        removeRampStateFile();
    rampFileWritten = false;
}

unsigned DirectDisplay::Init()
{
    std::vector<DisplayID> active;
    if (!server->activeDisplays(active) || active.empty()) {
        // The old ids stay in the vector, but with count at 0 validIndex refuses every index, so
        // none of them is reached.
        count = 0;
        return 0;
    }
    ids = std::move(active);
    count = unsigned(ids.size());
    return count;
}

long DirectDisplay::get_value(const Dictionary& mode, const QString& key)
{
    const Value value = mode.value(key);
    return value.isNumber() ? long(value.toLongLong()) : -1;
}

float DirectDisplay::get_floatvalue(const Dictionary& mode, const QString& key)
{
    const Value value = mode.value(key);
    return value.isNumber() ? value.toFloat() : -1.0f;
}

Dictionary DirectDisplay::modeDictionary(const DisplayMode& mode)
{
    return Dictionary{{"Mode", mode.mode},
                      {"Width", mode.width},
                      {"Height", mode.height},
                      {"BitsPerPixel", mode.bitsPerPixel},
                      {"RefreshRate", mode.refreshRate}};
}

// The server's nearest mode: the requested depth first, then the nearest size, then the nearest
// rate; among equals the first listed.
bool DirectDisplay::findBestMode(int index, float width, float height, unsigned long bitsPerPixel,
                                 double refreshRate, DisplayMode& best, bool& matches)
{
    matches = false;
    const long w = long(toPixels(width));
    const long h = long(toPixels(height));
    const std::vector<DisplayMode> modes = server->availableModes(ids[size_t(index)]);
    if (modes.empty())
        return false;
    // Tuples compare from the left and false sorts before true, so a mode of the requested depth
    // beats any other. Asked for 1024 x 768 at 60 Hz, a 1024 x 768 mode at 75 Hz scores (false, 0,
    // 15) and a 1280 x 1024 mode at 60 Hz scores (false, 512, 0): the first wins, since size comes
    // before rate.
    auto score = [&](const DisplayMode& m) {
        return std::make_tuple(m.bitsPerPixel != long(bitsPerPixel),
                               std::labs(m.width - w) + std::labs(m.height - h),
                               std::fabs(double(effectiveRefreshRate(m.refreshRate)) - refreshRate));
    };
    best = *std::min_element(modes.begin(), modes.end(), [&](const DisplayMode& a,
                                                             const DisplayMode& b) {
        return score(a) < score(b);
    });
    // The mode's rate is rounded but the requested one is not, so a request has to be a whole
    // number of hertz: 60 matches a mode of 59.94 Hz, while 59.94 matches nothing.
    matches = best.width == w && best.height == h && best.bitsPerPixel == long(bitsPerPixel)
              && refreshRate == double(effectiveRefreshRate(best.refreshRate));
    return true;
}

bool DirectDisplay::CheckDisplayMode(int index, float width, float height,
                                     unsigned long bitsPerPixel, double refreshRate)
{
    DisplayMode best;
    bool matches = false;
    return validIndex(index)
           && findBestMode(index, width, height, bitsPerPixel, refreshRate, best, matches)
           && matches;
}

bool DirectDisplay::SetDisplayMode(int index, float width, float height,
                                   unsigned long bitsPerPixel, double refreshRate)
{
    if (!validIndex(index))
        return false;
    DisplayMode best;
    bool matches = false;
    // Found and matching are separate answers: a nearest mode that is not exact is only reported
    // to the user, never switched to.
    const bool found = findBestMode(index, width, height, bitsPerPixel, refreshRate, best, matches);
    const long bestRate = effectiveRefreshRate(best.refreshRate);
    if (!matches) {
        printOut(QString::asprintf("Failed to set Display Mode to %.0f x %.0f %d bits %d Hz\n",
                                   double(width), double(height), int(bitsPerPixel),
                                   int(refreshRate)));
        if (found)
            printOut(QString::asprintf("Closest Display Mode is: %d x %d %d bits %d Hz\n",
                                       int(best.width), int(best.height), int(best.bitsPerPixel),
                                       int(bestRate)));
        return false;
    }
    printOut(QString::asprintf("Setting Display Mode to %d x %d %d bits %d Hz\n", int(best.width),
                               int(best.height), int(best.bitsPerPixel), int(bestRate)));

    const DisplayID id = ids[size_t(index)];
    DisplayMode before;
    const bool knewBefore = server->currentMode(id, before);
    // The display already has this mode, so nothing is switched and no permanent configuration is
    // saved.
    if (knewBefore && before == best)
        return true;
    // This has to come before the switch; afterwards the server would report the new mode as the
    // one to go back to.
    savePermanentConfiguration();
    if (server->switchToMode(id, best))
        return true;
    // A refused switch may have left the display half-configured: put back what it had.
    if (knewBefore)
        server->switchToMode(id, before);
    return false;
}

void DirectDisplay::savePermanentConfiguration()
{
    // A filled map is the state before the first switch. Reading again on a later switch would
    // replace it with modes this process had set itself.
    if (!permanentModes.empty())
        return;
    std::vector<DisplayID> active;
    // Asks the server afresh instead of using ids, so displays that became active since the last
    // Init are saved as well.
    if (!server->activeDisplays(active))
        return;
    for (DisplayID id : active) {
        DisplayMode mode;
        // A display whose mode cannot be read gets no entry, and the restore then leaves it alone.
        if (server->currentMode(id, mode))
            permanentModes[id] = mode;
    }
}

bool DirectDisplay::RestorePermanentConfiguration()
{
    bool restored = true;
    for (const auto& [id, mode] : permanentModes) {
        DisplayMode current;
        // A display already back in its saved mode is not switched again.
        if (server->currentMode(id, current) && current == mode)
            continue;
        // The switch stands left of the && so that it still runs after an earlier display has
        // failed.
        restored = server->switchToMode(id, mode) && restored;
    }
    // After any failure the whole map is kept, so that a later call can try again; displays
    // already put back are then skipped. Once it is cleared, the next mode switch takes a new
    // snapshot. With nothing saved the loop does not run and the answer is true.
    if (restored)
        permanentModes.clear();
    return restored;
}

void DirectDisplay::DumpDisplayModeValues(const Dictionary& mode)
{
    const float rate = get_floatvalue(mode, "RefreshRate");
    printOut(QString::asprintf("   ----- Display Mode Info for %ld -----\n",
                               get_value(mode, "Mode")));
    printOut(QString::asprintf("   Bounds = %ld x %ld\n", get_value(mode, "Width"),
                               get_value(mode, "Height")));
    printOut(QString::asprintf("   bpp = %ld, hz = %ld\n", get_value(mode, "BitsPerPixel"),
                               std::lround(rate)));
}

void DirectDisplay::DumpCurrentDisplayMode(int index)
{
    const Value mode = CurrentModeDictionary(index);
    if (mode.isDictionary())
        DumpDisplayModeValues(mode.toDictionary());
}

Value DirectDisplay::CurrentModeDictionary(int index)
{
    DisplayMode mode;
    if (!validIndex(index) || !server->currentMode(ids[size_t(index)], mode))
        return Value();
    return modeDictionary(mode);
}

bool DirectDisplay::Capture(int index)
{
    if (!validIndex(index))
        return false;
    // Capture is only a mark in this set and makes no server call. Inserting an id already there
    // reports false, which is the answer for a display that is held.
    return captured.insert(ids[size_t(index)]).second;
}

bool DirectDisplay::Release(int index)
{
    // A display that was not captured ends here, before any mode is touched.
    if (!validIndex(index) || captured.erase(ids[size_t(index)]) == 0)
        return false;
    // Puts back the modes of all saved displays, not just this one. A failure is logged, but the
    // display still counts as released and the answer stays true.
    if (!RestorePermanentConfiguration())
        logWarning("Release", "the displays' earlier modes could not all be restored");
    return true;
}

bool DirectDisplay::isCaptured(int index) const
{
    return validIndex(index) && captured.count(ids[size_t(index)]) != 0;
}

bool DirectDisplay::DisplayScreenSize(int index, QSizeF& size)
{
    if (!validIndex(index))
        return false;
    // Both start at 0, so if the server fills in nothing the size is 0 x 0 and the answer is
    // false.
    double width = 0.0;
    double height = 0.0;
    server->screenSizeMillimetres(ids[size_t(index)], width, height);
    size = QSizeF(width, height);
    return width != 0.0 || height != 0.0;
}

Array DirectDisplay::GetAllDisplayModes()
{
    Array entries;
    for (unsigned i = 0; i < count; ++i) {
        // If the server names no listed display as main, mainIndex keeps its former value.
        if (server->isMain(ids[i]))
            mainIndex = i;
        for (const DisplayMode& mode : server->availableModes(ids[i])) {
            if (mode.bitsPerPixel != 32)
                continue;
            // Mode 3 of display 0, 1920 x 1080 at 59.94 Hz, becomes "0;3;1920;1080;32;60".
            entries.append(QString::asprintf("%d;%d;%d;%d;%d;%d", int(i), int(mode.mode),
                                             int(mode.width), int(mode.height), 32,
                                             int(effectiveRefreshRate(mode.refreshRate))));
        }
    }
    return entries;
}

Array DirectDisplay::GetAllDisplayFullModes()
{
    Array all;
    for (unsigned i = 0; i < count; ++i) {
        Array modes;
        for (const DisplayMode& mode : server->availableModes(ids[i]))
            modes.append(modeDictionary(mode));
        // A display without modes still adds an empty array, so positions here agree with display
        // indexes. Unlike GetAllDisplayModes, all depths are listed and the rates are not rounded.
        all.append(modes);
    }
    return all;
}

int DirectDisplay::GetFrameDurationBeamPosition(int index, int samples, double& mean, double& sd)
{
    (void)samples;
    (void)mean;
    (void)sd;
    // mean and sd are left as the caller set them, whichever answer is given.
    if (!validIndex(index))
        return -1;
    printOut(QStringLiteral("Potential problem: Beam Position is not valid!!!\n"));
    return 1;
}

long DirectDisplay::GetDisplayColorBits(int index)
{
    DisplayMode mode;
    if (!validIndex(index) || !server->currentMode(ids[size_t(index)], mode))
        return 0;
    return mode.bitsPerPixel;
}

int DirectDisplay::BitsPerSample(int index)
{
    return validIndex(index) ? server->bitsPerSample(ids[size_t(index)]) : 0;
}

int DirectDisplay::GammaTableCapacity(int index)
{
    return validIndex(index) ? server->gammaRampSize(ids[size_t(index)]) : 0;
}

DisplayID DirectDisplay::displayID(int index) const
{
    return validIndex(index) ? ids[size_t(index)] : 0;
}

bool DirectDisplay::bounds(int index, DisplayBounds& out)
{
    return validIndex(index) && server->bounds(ids[size_t(index)], out);
}

// The index must already be valid; both callers check it. The order of the steps matters: save the
// original ramp, write the state file, change the display, and only then record the transfer as
// loaded.
bool DirectDisplay::loadTransfer(int index, LoadedTransfer loaded)
{
    const DisplayID id = ids[size_t(index)];
    const int size = server->gammaRampSize(id);
    if (size <= 0)
        return false;
    loaded.written = loaded.hasFormula
                         ? GammaRamp{rampFromFormula(loaded.formula[0], size),
                                     rampFromFormula(loaded.formula[1], size),
                                     rampFromFormula(loaded.formula[2], size)}
                         : rampFromTables(loaded.red, loaded.green, loaded.blue, size);
    // Only the first change saves the ramp. On a second load the display holds a ramp of this
    // process, which must not take the place of the original.
    if (!permanentRamps.count(id)) {
        GammaRamp original;
        if (server->gammaRamp(id, original)) {
            permanentRamps[id] = std::move(original);
            // The output name and identity are stored with the ramp, because the state file is
            // later written by DisplayID, without an index to look them up by.
            rampOwners[id] = {outputNameOf(index), identityOf(index)};
        }
    }
    // Written before the display changes, so a crash between the two steps leaves a file that
    // already holds the original.
    keepRampsForTheNextStart(id, loaded.written);
    if (!server->setGammaRamp(id, loaded.written))
        return false;
    // Recorded only after the server took the ramp. A refused load leaves the former record in
    // place, which still serves as the previous ramp in the state file.
    loadedTransfers[id] = std::move(loaded);
    return true;
}

void DirectDisplay::keepRampsForTheNextStart(DisplayID id, const GammaRamp& loading)
{
    std::vector<SavedRamp> ramps;
    ramps.reserve(permanentRamps.size());
    for (const auto& [display, original] : permanentRamps) {
        SavedRamp saved;
        const RampOwner& owner = rampOwners[display];
        saved.output = owner.output;
        saved.identity = owner.identity;
        saved.original = original;
        const auto held = loadedTransfers.find(display);
        // Loading B over an original A saves original A, previous A, loaded B; loading C next
        // saves original A, previous B, loaded C. Displays other than id get the same ramp as
        // previous and loaded, since theirs is not changing.
        saved.previous = held != loadedTransfers.end() ? held->second.written : original;
        saved.loaded = display == id ? loading : saved.previous;
        ramps.push_back(std::move(saved));
    }
    // The write stands first so that it runs each time. The flag stays set once any write has
    // succeeded, so that a later failed write does not keep the file from being removed.
    rampFileWritten = writeRampStateFile(ramps) || rampFileWritten;
}

QString DirectDisplay::outputNameOf(int index)
{
    return validIndex(index) ? QString::fromStdString(server->outputName(ids[size_t(index)])) : QString();
}

QString DirectDisplay::identityOf(int index)
{
    if (!validIndex(index))
        return {};
    const std::vector<std::uint8_t> block = server->edidBlock(ids[size_t(index)]);
    if (block.empty())
        return {};
    return identityOfEDID(QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
}

QString DirectDisplay::nameForReaders(int index)
{
    const QString identity = identityOf(index);
    // A display on output HDMI-1 without an identity reads "HDMI-1 (no EDID identification)". If
    // the output name is empty too, index 2 reads "Display #2 (no EDID identification)"; an index
    // outside the list also ends this way.
    if (!identity.isEmpty())
        return identity;
    const QString output = outputNameOf(index);
    return unidentifiedDisplayName(output.isEmpty() ? QStringLiteral("Display #%1").arg(index) : output);
}

QString unidentifiedDisplayName(const QString& output)
{
    return QStringLiteral("%1 (no EDID identification)").arg(output);
}

// What this process loaded, while the display still holds exactly that ramp.
const DirectDisplay::LoadedTransfer* DirectDisplay::stillLoaded(DisplayID id, GammaRamp& current)
{
    const auto found = loadedTransfers.find(id);
    // The whole ramp has to be equal. One entry changed by another program is enough to give null,
    // and the getters then work from the ramp itself.
    if (found == loadedTransfers.end() || !(found->second.written == current))
        return nullptr;
    return &found->second;
}

bool DirectDisplay::SetDisplayTransferByTable(int index, int entries, const float* red,
                                              const float* green, const float* blue)
{
    if (!validIndex(index) || entries <= 0 || !red || !green || !blue)
        return false;
    LoadedTransfer loaded;
    // The three tables get the same length here, which is why the reader below checks only the
    // size of red.
    loaded.red.assign(red, red + entries);
    loaded.green.assign(green, green + entries);
    loaded.blue.assign(blue, blue + entries);
    return loadTransfer(index, std::move(loaded));
}

bool DirectDisplay::GetDisplayTransferByTable(int index, int capacity, float* red, float* green,
                                              float* blue, int& entries)
{
    entries = 0;
    if (!validIndex(index) || capacity <= 0 || !red || !green || !blue)
        return false;
    const DisplayID id = ids[size_t(index)];
    GammaRamp current;
    if (!server->gammaRamp(id, current) || current.size() == 0)
        return false;
    // After a load by formula the tables are empty, so reading goes on to the ramp below.
    // Otherwise the caller's floats come back without the rounding of the 16-bit ramp, cut to
    // capacity if there are more.
    if (const LoadedTransfer* loaded = stillLoaded(id, current); loaded && !loaded->red.empty()) {
        entries = std::min(capacity, int(loaded->red.size()));
        std::copy_n(loaded->red.begin(), entries, red);
        std::copy_n(loaded->green.begin(), entries, green);
        std::copy_n(loaded->blue.begin(), entries, blue);
        return true;
    }
    entries = std::min(capacity, current.size());
    tableFromRamp(current.red, entries, red);
    tableFromRamp(current.green, entries, green);
    tableFromRamp(current.blue, entries, blue);
    // Entries another program left as this process loaded them still read as loaded.
    const auto found = loadedTransfers.find(id);
    // Entry k stands for the same step in the given table, the written ramp and the present one
    // only when all have the same length and the whole ramp is read. A table resampled to another
    // size, or a shorter read, keeps the values taken from the ramp.
    if (found != loadedTransfers.end() && int(found->second.red.size()) == current.size()
        && entries == current.size()) {
        const LoadedTransfer& loaded = found->second;
        const std::vector<float>* given[3] = {&loaded.red, &loaded.green, &loaded.blue};
        const std::vector<std::uint16_t>* written[3] = {&loaded.written.red, &loaded.written.green,
                                                        &loaded.written.blue};
        const std::vector<std::uint16_t>* now[3] = {&current.red, &current.green, &current.blue};
        float* out[3] = {red, green, blue};
        // Each gun and entry is judged by itself. With 256 entries per gun, if another program
        // changed only red entry 10, that one value comes from the ramp and the other 767 are the
        // floats first given.
        for (int gun = 0; gun < 3; ++gun)
            for (int k = 0; k < entries; ++k)
                if ((*now[gun])[size_t(k)] == (*written[gun])[size_t(k)])
                    out[gun][k] = (*given[gun])[size_t(k)];
    }
    return true;
}

bool DirectDisplay::SetDisplayTransferToLinearGamma(int index, signed char divideBy256)
{
    if (!validIndex(index))
        return false;
    float table[256];
    // With 255 the last entry is 255 / 255 = 1.0, full output. With 256 it is 255 / 256 =
    // 0.99609375, and entry 128 is exactly 0.5.
    const float divisor = divideBy256 ? 256.0f : 255.0f;
    for (int k = 0; k < 256; ++k)
        table[k] = float(k) / divisor;
    return SetDisplayTransferByTable(index, 256, table, table, table);
}

bool DirectDisplay::SetDisplayTransferByFormula(int index, const GunFormula& red,
                                                const GunFormula& green, const GunFormula& blue)
{
    if (!validIndex(index)) {
        appLog(QString::asprintf(
            "WARNING: display_num(%d) >= num_displays(%d) in SetDisplayTransferByFormula", index,
            int(count)));
        return false;
    }
    LoadedTransfer loaded;
    // The flag selects the formula in loadTransfer and lets GetDisplayTransferByFormula give these
    // values back unchanged.
    loaded.hasFormula = true;
    loaded.formula[0] = red;
    loaded.formula[1] = green;
    loaded.formula[2] = blue;
    return loadTransfer(index, std::move(loaded));
}

bool DirectDisplay::GetDisplayTransferByFormula(int index, GunFormula& red, GunFormula& green,
                                                GunFormula& blue)
{
    if (!validIndex(index))
        return false;
    const DisplayID id = ids[size_t(index)];
    GammaRamp current;
    if (!server->gammaRamp(id, current) || current.size() == 0)
        return false;
    if (const LoadedTransfer* loaded = stillLoaded(id, current); loaded && loaded->hasFormula) {
        red = loaded->formula[0];
        green = loaded->formula[1];
        blue = loaded->formula[2];
        return true;
    }
    // After a load by table, or once the ramp has been changed from outside, no exact formula is
    // known, so each gun's is derived from the ramp the display holds now.
    red = formulaFromRamp(current.red);
    green = formulaFromRamp(current.green);
    blue = formulaFromRamp(current.blue);
    return true;
}

bool DirectDisplay::RestoreColorSettings()
{
    bool restored = true;
    // Each display is tried even after another has failed. The iterator moves on through the
    // result of erase, since the erased one is no longer valid.
    for (auto it = permanentRamps.begin(); it != permanentRamps.end();) {
        if (server->setGammaRamp(it->first, it->second)) {
            loadedTransfers.erase(it->first);
            rampOwners.erase(it->first);
            // With its entry gone, the next gamma load on this display saves the ramp it finds
            // then as the new original.
            it = permanentRamps.erase(it);
        } else {
            // The saved ramp is kept, so that a later call can try this display again.
            restored = false;
            ++it;
        }
    }
    // The file stays as long as one display still waits for its original ramp, so that the next
    // start can still put it back.
    if (permanentRamps.empty() && rampFileWritten) {
        removeRampStateFile();
        rampFileWritten = false;
    }
    return restored;
}

}  // namespace tp
