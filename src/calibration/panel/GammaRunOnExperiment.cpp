/*
 * Carries out the steps of a gamma procedure by forwarding them to the calibration manager's
 * experiment runner and display list, the colorimeter drivers and the dialog service. Work that
 * belongs to the panel goes through the callbacks in side, each tested before its call, so an
 * unset callback turns its step into a no-op. The manager's device information links the steps:
 * readyInstrument judges and returns it, and gammaRun passes it to the runner.
 */
#include "calibration/panel/GammaRunOnExperiment_p.h"

#include "calibration/colorimeters/ColorimeterChoice_p.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "model/services/DialogService.h"
#include "presentation/display/DirectDisplay.h"

namespace tp {

GammaRunOnExperiment::GammaRunOnExperiment(CalibrationController& manager, PanelSide panel)
    : manager(manager), side(std::move(panel))
{
}

std::optional<Dictionary> GammaRunOnExperiment::gammaRun(const Dictionary& calibration,
                                                         const std::array<double, 6>& transfer, int runMode,
                                                         bool escapeToStart, bool escapeToFinish,
                                                         bool doGammaCorrection, const std::optional<Dictionary>& device)
{
    // The drawer's options have to be stored before the next statement reads the device
    // information, or the run would use the previous options.
    if (device && side.storeDeviceOptions)
        side.storeDeviceOptions();
    // The device argument only decides whether device information is passed at all. The content
    // comes from the manager, because storeDeviceOptions may have changed it since the caller
    // obtained its copy.
    return manager.experimentController().GammaCorrection(calibration, transfer.data(), true,
                                                          device ? manager.getCalibrationDeviceInfo() : std::nullopt,
                                                          runMode, escapeToStart, escapeToFinish, doGammaCorrection);
}

int GammaRunOnExperiment::gammaTableCapacity(const Dictionary& calibration)
{
    return manager.directDisplay().GammaTableCapacity(calibration.intValue(QLatin1String(calibration::kDisplayIndex)));
}

std::optional<Dictionary> GammaRunOnExperiment::readyInstrument(const QString& measurementType)
{
    // Ready takes three things: device information exists, it names a known device, and its status
    // is true.
    const auto ready = [this] {
        const std::optional<Dictionary>& info = manager.getCalibrationDeviceInfo();
        return info && panel::isKnownDevice(info->stringValue(QStringLiteral("DeviceName")))
            && info->boolValue(QStringLiteral("DeviceStatus"));
    };
    if (!ready() && side.startInstrument)
        side.startInstrument(measurementType);
    // Read again because startInstrument may have replaced the information. Readiness is not
    // tested a second time, so a returned dictionary alone does not prove that the instrument
    // started.
    return manager.getCalibrationDeviceInfo();
}

bool GammaRunOnExperiment::needsSelfCalibration(const QString& measurementType)
{
    // Any other type answers false here, before a driver is looked up.
    if (measurementType != QLatin1String("Spyder 4") && measurementType != QLatin1String("ColorCal 2"))
        return false;
    Colorimeter* driver = colorimeterNamed(measurementType);
    return driver && driver->needsCalibrate(0);
}

void GammaRunOnExperiment::selfCalibrate()
{
    if (side.selfCalibrate)
        side.selfCalibrate();
}

void GammaRunOnExperiment::stopInstrument(const QString& measurementType)
{
    // The Eye-One has no stop.
    if (measurementType.startsWith(QLatin1String("Spyder")) || measurementType == QLatin1String("ColorCal 2"))
        if (Colorimeter* driver = colorimeterNamed(measurementType))
            driver->stop();
}

void GammaRunOnExperiment::setProgressShown(bool shown)
{
    dialogService().setProgressShown(shown);
}

void GammaRunOnExperiment::refreshAfterRun(const Dictionary& gammaRecord)
{
    if (side.refresh)
        side.refresh(gammaRecord);
}

}  // namespace tp
