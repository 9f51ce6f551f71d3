/*
 * Checks calibration records against the connected displays through a private DirectDisplay, whose
 * backend remembers the answers about modes and EDID. The constructor wraps the backend of the
 * given list, hands the wrapper to the snapshot and initialises it. isCalibrationValid then
 * matches a record's mode through the snapshot and its display name through the decoded identity.
 * The caches are filled on first request, keyed by display id and never cleared, so seeing changed
 * modes or EDID data takes a new object.
 */
#include "calibration/records/CalibrationDisplays_p.h"

#include "calibration/records/CalibrationRecord.h"
#include "model/files/Log.h"
#include "model/values/ValueStrings.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/Edid.h"

#include <map>

namespace tp {

// The server's answers about modes and EDID, asked once per display; everything else is passed on.
class CalibrationDisplays::RememberingBackend final : public DisplayBackend {
public:
    explicit RememberingBackend(DisplayBackend& server) : server(server) {}

    bool activeDisplays(std::vector<DisplayID>& ids) override { return server.activeDisplays(ids); }
    bool isMain(DisplayID id) override { return server.isMain(id); }
    std::vector<DisplayMode> availableModes(DisplayID id) override
    {
        auto found = modes.find(id);
        // An empty answer is remembered as well, so a display that reports no modes is not asked
        // again.
        if (found == modes.end())
            found = modes.emplace(id, server.availableModes(id)).first;
        return found->second;
    }
    bool currentMode(DisplayID id, DisplayMode& mode) override { return server.currentMode(id, mode); }
    bool bounds(DisplayID id, DisplayBounds& out) override { return server.bounds(id, out); }
    // A snapshot never changes a display.
    bool switchToMode(DisplayID, const DisplayMode&) override { return false; }
    bool screenSizeMillimetres(DisplayID id, double& width, double& height) override
    {
        return server.screenSizeMillimetres(id, width, height);
    }
    int bitsPerSample(DisplayID id) override { return server.bitsPerSample(id); }
    int gammaRampSize(DisplayID id) override { return server.gammaRampSize(id); }
    bool gammaRamp(DisplayID id, GammaRamp& ramp) override { return server.gammaRamp(id, ramp); }
    // Refused like a mode switch, so work on the snapshot cannot load a gamma table into a real
    // display.
    bool setGammaRamp(DisplayID, const GammaRamp&) override { return false; }
    std::vector<std::uint8_t> edidBlock(DisplayID id) override
    {
        auto found = edids.find(id);
        if (found == edids.end())
            found = edids.emplace(id, server.edidBlock(id)).first;
        return found->second;
    }

    std::string outputName(DisplayID id) override { return server.outputName(id); }

    // The identity of a display, decoded once.
    QString identity(DisplayID id)
    {
        auto found = identities.find(id);
        if (found == identities.end()) {
            // Goes through the remembering edidBlock, so decoding shares its single server
            // request. A null identity is kept too and is not decoded again.
            const std::vector<std::uint8_t> block = edidBlock(id);
            found = identities
                        .emplace(id, identityOfEDID(QByteArray(reinterpret_cast<const char*>(block.data()),
                                                               qsizetype(block.size()))))
                        .first;
        }
        return found->second;
    }

private:
    // Borrowed from the display list given to CalibrationDisplays, so that list's backend must
    // outlive this object.
    DisplayBackend& server;
    std::map<DisplayID, std::vector<DisplayMode>> modes;
    std::map<DisplayID, std::vector<std::uint8_t>> edids;
    std::map<DisplayID, QString> identities;
};

CalibrationDisplays::CalibrationDisplays(DirectDisplay& displays)
{
    auto backend = std::make_unique<RememberingBackend>(displays.backend());
    // The plain pointer has to be taken before the move empties backend. It gives access to
    // identity(), which the DisplayBackend interface used by the snapshot does not offer here.
    remembered = backend.get();
    snapshot = std::make_unique<DirectDisplay>(std::move(backend));
    snapshot->Init();
}

// Defined here because the header only declares DirectDisplay and RememberingBackend, and
// destroying the unique_ptr needs the complete DirectDisplay.
CalibrationDisplays::~CalibrationDisplays() = default;

QString CalibrationDisplays::identity(int display)
{
    // The index may come straight from a stored record, so it is checked before it is turned into
    // an id. With no active displays every index yields the null string.
    if (display < 0 || unsigned(display) >= snapshot->count)
        return {};
    return remembered->identity(snapshot->displayID(display));
}

QString CalibrationDisplays::outputName(int display)
{
    return snapshot->outputNameOf(display);
}

bool CalibrationDisplays::isCalibrationValid(const Dictionary& record)
{
    int width = 0, height = 0, bits = 0, rate = 0;
    getResolutionDetails(record.stringValue(QLatin1String(calibration::kResolution)), &width, &height, &bits, &rate);
    const int display = record.intValue(QLatin1String(calibration::kDisplayIndex));
    // The mode is tested first, so a record whose display or mode is gone is rejected without
    // decoding an EDID or logging a name mismatch.
    if (!snapshot->CheckDisplayMode(display, float(width), float(height), (unsigned long)(bits), double(rate)))
        return false;
    // A record that stores no display name is accepted on its mode alone.
    if (!record.contains(QLatin1String(calibration::kDisplayName)))
        return true;
    const QString stored = record.stringValue(QLatin1String(calibration::kDisplayName));
    const QString current = identity(display);
    // The null test is needed because Qt treats a null and an empty string as equal: a stored ""
    // would otherwise match a display that gives no identity.
    if (!current.isNull() && stored == current)
        return true;
    appLog(QStringLiteral("Display names do not match: Display #%1 is named '%2' instead of '%3'")
               .arg(display)
               .arg(current.isNull() ? QStringLiteral("(null)") : current, stored));
    return false;
}

}  // namespace tp
