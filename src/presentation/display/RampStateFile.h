#pragma once
// The gamma ramps a process has changed, kept in a file of the state folder while they are changed,
// so that a process that ends without giving them back (a crash, SIGKILL) leaves the next start what
// it needs to put them back. Each entry names its display by output name and EDID identity (display
// identifiers are not kept across server restarts) and holds the ramp the display had first and the
// ramps this process loaded last (the one being loaded, and the one before it): a display that holds
// neither has been changed by another client since, and is left alone.

#include "presentation/display/DisplayBackend.h"

#include <QString>

#include <vector>

namespace tp {

class DirectDisplay;

struct SavedRamp {
    QString output;
    QString identity;
    GammaRamp original;
    GammaRamp loaded;
    GammaRamp previous;
};

// <state folder>/DisplayRamps.state
QString rampStateFilePath();
// Written whole, then put in place.
bool writeRampStateFile(const std::vector<SavedRamp>& ramps);
// The entries of the file; none when there is no file or it cannot be read.
std::vector<SavedRamp> readRampStateFile();
void removeRampStateFile();

// At start-up: puts each ramp left by a process that did not give it back on the display that has
// its output name and identity and still holds a ramp that process loaded; logs every other entry
// as left alone; removes the file. The number of ramps put back.
int restoreRampsLeftByAnEndedProcess(DirectDisplay& displays);

}  // namespace tp
