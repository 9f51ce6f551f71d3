#pragma once
// The gamma page of the calibration panel without its widgets: which guns a chromatic mode allows
// and selects, the fixed reading counts of the bit-stealing guns, the typed gamma, the lines that
// show the current gun's values and the data sets of the gamma plot. The record is the truth; the
// page's own state is only what its controls show. Main thread only.

#include "model/values/PropertyList.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace tp {

class CalibrationController;
struct GammaPage;

// The items of the guns pop-up, in pop-up order.
enum class GammaGun { White, Red, Green, Blue, Mono96, Mono108 };
inline constexpr int kGammaGunCount = 6;

// The controls of the page that the record does not hold.
struct GammaPageControls {
    std::array<bool, kGammaGunCount> gunEnabled{true, true, true, true, true, true};
    // The plot's check boxes: "RGB", "R", "G", "B".
    std::array<bool, 4> plotted{false, false, false, false};
    // "Gamma Measurement" at index 1 of the do-calibration pop-up.
    bool gammaMeasurementOffered = true;
    QString gammaValue;
    QString minMaxLuminance;
    QString lastCalibrationDate;
    QString gammaBits;
    QString gunBits;
    // With the measurement type "Gamma" the gamma field and stepper are enabled and the
    // do-calibration pop-up is not; otherwise the reverse. Left alone while the panel is locked.
    bool gammaFieldEnabled = false;
    bool doCalibrationEnabled = true;
};

class GammaPageModel {
public:
    explicit GammaPageModel(CalibrationController& manager);

    GammaPage& page();
    GammaPageControls& controls() { return shown; }
    const GammaPageControls& controls() const { return shown; }

    static QString gunTitle(GammaGun gun);
    static std::optional<GammaGun> gunOfTitle(const QString& title);
    // The reading-set key of a gun title ("White" "RGB", "Red" "R", ..., "Mono 10.8" "MBS10.8").
    static QString setKeyOfGun(const QString& title);

    // Selects and enables the guns of the chromatic mode (the gun change runs between the two).
    void syncChromaticMode();
    // The guns pop-up or the measurement type changed: bit stealing checked, page stored, values shown.
    void changeGammaGun();
    // Enables the bit-stealing guns and sets the reading count and the do-calibration items.
    void checkBitStealing();
    // Fills the controls from a gamma record; the plot is left to plotGammaCalibration.
    void updateGammaCalibrationGUI(const Dictionary& gammaRecord);
    // The selected gun's check box, its gamma, luminance range and ages.
    void updateGUIGammaValue(const Dictionary& gammaRecord);
    // A typed gamma replaces the set of the record's gun. A text that is not a positive finite
    // number is refused: the field shows the stored value again and false is returned.
    bool updateGammaValue(const QString& typed);

    // The data sets of the plot of these reading sets, in drawing order. A measured set without a
    // fit is fitted now and keeps its fit.
    Array plotGammaCalibration(Dictionary readingSets) const;

    // "Last Calibration/Checking: %@/%@ days ago" of a set (each "?" when its date is missing).
    static QString lastCalibrationLine(const std::optional<Dictionary>& set, const QDateTime& now);
    // The legend of a correction check with its linearity.
    static Dictionary linearityLegend(float rSquared);

private:
    std::optional<Dictionary> gammaRecord() const;
    bool bitStealingAllowed() const;
    bool drawsSet(const QString& key, const QString& selectedGun) const;

    CalibrationController& manager;
    GammaPageControls shown;
};

}  // namespace tp
