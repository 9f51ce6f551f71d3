/*
 * Keeps its state in public fields that a test sets directly, and answers both interfaces from
 * them. Calibrations enter through addCalibration, are listed by LookForCalibrationEntries and
 * fetched by name through RetrieveCalibration, all against the same map. The display choice, the
 * current calibration and the expired names are separate fields: setting one updates none of the
 * others.
 */
#pragma once
// A workstation's displays and calibrations as the experiment's display settings see them: a list
// of display modes, the Display preferences' choice, and calibrations stored per display and mode
// (each with its own expiry).

#include "app/sheets/ExperimentDisplayEnvironment.h"
#include "runner/experiment/CalibrationSource.h"

#include <map>
#include <set>
#include <tuple>

namespace tp::test {

// The workstation's first mode, chosen at the start, as a resolution string.
inline const QString kMode1024 = QStringLiteral("1024 x 768  32 bits  60 Hz");

class FakeDisplayWorkstation : public ExperimentDisplayEnvironment, public CalibrationSource {
public:
    // The last four numbers of the first entry are those of kMode1024: 1024, 768, 32 and 60.
    QStringList modes{QStringLiteral("0;1;1024;768;32;60"), QStringLiteral("0;2;1280;1024;32;75"),
                      QStringLiteral("1;1;1920;1080;32;60")};
    int display = 0;
    int resolutionIndex = 0;
    // Records are found by exact text, so a calibration meant for this mode must be added under
    // the same string, double spaces included.
    QString resolution = kMode1024;
    QSizeF screen{320.0, 240.0};
    float distance = 570.0f;
    QString background = QStringLiteral("0.500000;0.500000;0.500000;1.000000");
    QString chromaticMode = QStringLiteral("RGB");
    QString rendering = QStringLiteral("2D");
    bool useGPU = false;
    bool glsl = false;
    // Empty until a test sets it; adding a calibration does not make it current.
    std::optional<Dictionary> current;
    QString displayName = QStringLiteral("Lab Monitor");
    // Calibrations by (display, resolution) in list order, and the names that have expired.
    std::map<std::pair<int, QString>, std::vector<Dictionary>> records;
    // Matched by name alone, so one entry expires the records of that name under every display and
    // mode.
    std::set<QString> expired;

    // A calibration named name for a display and mode; geometry: a square of 100 pixels measuring
    // one inch, unless told otherwise.
    Dictionary& addCalibration(const QString& name, int forDisplay, const QString& forResolution,
                               bool withGeometry = true)
    {
        Dictionary record{{"Name", name}, {"DisplayIndex", forDisplay}, {"Resolution", forResolution}};
        if (withGeometry)
            record.setValue("GeometryCalibration",
                            Dictionary{{"SquarePixelSize", 100}, {"SquareUnitSize", 1}, {"Unit", "in"}});
        // The first calibration for a display and mode creates its list, and a name added twice is
        // kept twice. The returned reference lets a test edit the stored record, but only until
        // the next addition to the same list, which may move its elements.
        auto& list = records[{forDisplay, forResolution}];
        list.push_back(record);
        return list.back();
    }

    // ---- ExperimentDisplayEnvironment ----
    QStringList displaymodesArray() const override { return modes; }
    int selectedDisplayIndex() const override { return display; }
    int selectedResolutionIndex() const override { return resolutionIndex; }
    QString selectedResolution() const override { return resolution; }
    QSizeF screenSize() const override { return screen; }
    float viewingDistance() const override { return distance; }
    QString defaultBackgroundColor() const override { return background; }
    QString defaultChromaticMode() const override { return chromaticMode; }
    QString defaultRendering() const override { return rendering; }
    bool useGPUPreference() const override { return useGPU; }
    bool isGLSLEnabled() const override { return glsl; }
    // The object is its own calibration source; the cast is needed because this const method hands
    // out a non-const pointer.
    CalibrationSource* calibrations() const override { return const_cast<FakeDisplayWorkstation*>(this); }
    std::optional<Dictionary> currentCalibration() const override { return current; }
    bool isCalibrationExpired(const Dictionary& calibration) const override
    {
        return expired.count(calibration.stringValue("Name")) > 0;
    }
    QString uniqueDisplayName(int) const override { return displayName; }

    // ---- CalibrationSource ----
    QStringList LookForCalibrationEntries(int forDisplay, const QString& forResolution) override
    {
        QStringList names;
        // Unlike the indexing in addCalibration, find leaves the map unchanged when nothing is
        // stored; the result is then an empty list.
        const auto found = records.find({forDisplay, forResolution});
        if (found != records.end())
            for (const Dictionary& record : found->second)
                names << record.stringValue("Name");
        return names;
    }
    std::optional<Dictionary> RetrieveCalibration(const QString& name, int forDisplay,
                                                  const QString& forResolution) override
    {
        const auto found = records.find({forDisplay, forResolution});
        // With duplicate names the record added first wins.
        if (found != records.end())
            for (const Dictionary& record : found->second)
                if (record.stringValue("Name") == name)
                    return record;
        return std::nullopt;
    }
    void updateColorimetricMatrices(const Dictionary&) override {}
    // There are no matrices here: these return null, so a caller must not dereference the results.
    const double* returnLMStoRGB() const override { return nullptr; }
    const double* returnXYZtoRGB() const override { return nullptr; }
    const double* returnRGBtoLMS() const override { return nullptr; }
    const double* returnRGBtoXYZ() const override { return nullptr; }
    const double* returnXYZref() const override { return nullptr; }
    void syncWithDisplayResolution(bool) override {}
};

}  // namespace tp::test
