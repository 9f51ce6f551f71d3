#pragma once
// The gamma procedure's runs on the calibration manager's idle runner, with the colorimeter
// drivers and the dialog service's progress indicator. What is started, shown or refreshed in the
// panel is handed in as callbacks, so the procedure reaches no widget.

#include "calibration/panel/GammaCalibrationProcedure_p.h"

#include <functional>

namespace tp {

class GammaRunOnExperiment : public GammaRunPort {
public:
    struct PanelSide {
        // Starts the instrument of a measurement type and shows it in the device drawer.
        std::function<void(const QString& measurementType)> startInstrument;
        // Copies the drawer's options into the device information.
        std::function<void()> storeDeviceOptions;
        std::function<void()> selfCalibrate;
        std::function<void(const Dictionary& gammaRecord)> refresh;
    };

    GammaRunOnExperiment(CalibrationController& manager, PanelSide panel);

    std::optional<Dictionary> gammaRun(const Dictionary& calibration, const std::array<double, 6>& transfer,
                                       int runMode, bool escapeToStart, bool escapeToFinish, bool doGammaCorrection,
                                       const std::optional<Dictionary>& device) override;
    int gammaTableCapacity(const Dictionary& calibration) override;
    std::optional<Dictionary> readyInstrument(const QString& measurementType) override;
    bool needsSelfCalibration(const QString& measurementType) override;
    void selfCalibrate() override;
    void stopInstrument(const QString& measurementType) override;
    void setProgressShown(bool shown) override;
    void refreshAfterRun(const Dictionary& gammaRecord) override;

private:
    CalibrationController& manager;
    PanelSide side;
};

}  // namespace tp
