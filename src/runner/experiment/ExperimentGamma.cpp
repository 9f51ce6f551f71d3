// A full-screen run linearises its display with the gamma fits of its calibration, in the form
// its chromatic mode takes: the display's own transfer formula, or correction values applied while
// textures are made (the video-processor modes, whose display transfer is made linear).

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/GammaCalibration.h"

namespace tp {
namespace {

// Runs as a series of gates ending at the window. The calibration dictionaries are taken from the
// experiment's properties, their chromatic mode is compared with the run's, and the reading sets
// become one gamma and gain per gun. Reading sets that are missing, do not match the mode or hold
// unusable numbers end the setup with an error in the run log and the result 9. Otherwise the
// result is 0, also when there is no window to correct.
constexpr const char* kGunNames[3] = {"Red", "Green", "Blue"};


}  // namespace

int Experiment::setGammaSettings(const ExperimentNode& node)
{
    appLog(QStringLiteral("setGammaSettings"));
    const Dictionary properties = experimentProperties(node);
    const std::optional<Dictionary> calibration = namedCalibration(properties);
    std::optional<Dictionary> gammaCalibration;
    std::optional<Dictionary> readingSets;
    // Each level is taken only if it really is a dictionary, so an entry of another type counts as
    // absent. readingSets can therefore be filled only when gammaCalibration is.
    if (calibration && calibration->value(QStringLiteral("GammaCalibration")).isDictionary()) {
        gammaCalibration = calibration->dictionaryValue(QStringLiteral("GammaCalibration"));
        if (gammaCalibration->value(QStringLiteral("ReadingSets")).isDictionary())
            readingSets = gammaCalibration->dictionaryValue(QStringLiteral("ReadingSets"));
    }
    // A mismatch of modes only warns and the setup goes on; a calibration that names no mode skips
    // the comparison without a warning.
    if (gammaCalibration && gammaCalibration->contains(QStringLiteral("ChromaticMode"))) {
        const QString calibrationMode = gammaCalibration->stringValue(QStringLiteral("ChromaticMode"));
        if (getCodeForChromaticMode(calibrationMode) != ChromaticMode)
            LogWarning(QStringLiteral("Warning: Mismatch between calibration targeted chromatic mode (%1) and "
                                      "experiment chromatic mode (%2)")
                           .arg(calibrationMode, getChromaticModeForCode(int(ChromaticMode))));
    }

    const GammaReading reading = readGammaReadingSets(readingSets, ChromaticMode);
    // An absent level prints as (null), so the details line shows at which depth the calibration
    // breaks off.
    const auto text = [](const std::optional<Dictionary>& part) {
        return part ? describe(*part) : QStringLiteral("(null)");
    };
    const QString details =
        QStringLiteral("calName = %1 calinfo = %2 gammacal = %3 ReadingSets = %4")
            .arg(properties.stringValue(QStringLiteral("CalibrationName"), QStringLiteral("(null)")), text(calibration),
                 text(gammaCalibration), text(readingSets));
    if (reading.status == GammaReadingStatus::NotMatching) {
        appLog(QStringLiteral("Error in Gamma Calibration information 2: ") + details);
        LogError(QStringLiteral("Gamma calibration information does not match the necessary requirements of the "
                                "Chromatic Mode!"));
        return 9;
    }
    if (reading.status == GammaReadingStatus::Missing) {
        appLog(QStringLiteral("Error in Gamma Calibration information 1: ") + details);
        LogError(QStringLiteral("Some Gamma calibration information is missing!"));
        return 9;
    }
    // Logged before the validity test on purpose: when a gun is refused, the numbers of all three
    // are already in the application log.
    appLog(QStringLiteral("Gamma Function: Gamma, Gain"));
    for (int gun = 0; gun < 3; ++gun)
        appLog(QString::asprintf("\t%s:\t%f %f", kGunNames[gun], reading.guns[gun].gamma, reading.guns[gun].gain));
    // An infinite or negative exponent would load a display table that shows nothing right.
    if (reading.status == GammaReadingStatus::NotValid) {
        // invalidGun indexes both the readings and kGunNames, so with the NotValid status it has
        // to lie between 0 and 2.
        const GunResponse& gun = reading.guns[reading.invalidGun];
        LogError(QStringLiteral("The gamma calibration of the %1 gun is not valid (gamma %2, gain %3): both must be "
                                "finite and positive!")
                     .arg(QLatin1String(kGunNames[reading.invalidGun]))
                     .arg(gun.gamma)
                     .arg(gun.gain));
        return 9;
    }
    // Tested only after the calibration checks, so a run without a window still reports a bad
    // calibration and returns 9 for it.
    if (!window)
        return 0;

    // The two forms exclude each other: this branch hands over a pair of doubles per gun and
    // returns, so the transfer formulas below are not loaded as well.
    if (reading.correction == GammaCorrection::ProcessorValues) {
        std::array<std::array<double, 2>, 3> pairs;
        for (int gun = 0; gun < 3; ++gun)
            pairs[gun] = processorCorrection(reading.guns[gun]);
        window->setDisplayTransfer(pairs[0].data(), pairs[1].data(), pairs[2].data(), 1);
        return 0;
    }
    std::array<std::array<float, 3>, 3> formulas;
    for (int gun = 0; gun < 3; ++gun)
        formulas[gun] = displayTransferFormula(reading.guns[gun]);
    window->setTransferByFormulaForRed(formulas[0].data(), formulas[1].data(), formulas[2].data());
    for (int gun = 0; gun < 3; ++gun)
        appLog(QString::asprintf("Corrected %s Gamma: %f, %f, %f", kGunNames[gun], double(formulas[gun][0]),
                                 double(formulas[gun][1]), double(formulas[gun][2])));
    return 0;
}

}  // namespace tp
