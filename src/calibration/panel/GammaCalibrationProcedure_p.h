#pragma once
// The gamma page's measurements without widgets: the four actions of the do-calibration pop-up,
// one gamma run with the transfer it needs, and the filing of its readings, fits and correction
// checks into the gamma record. The run itself, the instrument and what the panel shows after a
// run are reached through GammaRunPort, so the chain runs against a recording port in tests.
// Main thread only; a run blocks it.

#include "model/values/PropertyList.h"

#include <QString>

#include <array>
#include <optional>

namespace tp {

class CalibrationController;
class GammaPageModel;

class GammaRunPort {
public:
    virtual ~GammaRunPort() = default;
    // The full-screen gamma run: transfer holds three (exponent, maximum) pairs, red, green, blue.
    virtual std::optional<Dictionary> gammaRun(const Dictionary& calibration, const std::array<double, 6>& transfer,
                                               int runMode, bool escapeToStart, bool escapeToFinish,
                                               bool doGammaCorrection, const std::optional<Dictionary>& device) = 0;
    // The gamma-table entries of the calibration's display.
    virtual int gammaTableCapacity(const Dictionary& calibration) = 0;
    // The instrument of the measurement type, started when it is not ready: its device information
    // with "DeviceStatus" YES, or none.
    virtual std::optional<Dictionary> readyInstrument(const QString& measurementType) = 0;
    // The device's own query whether it must self-calibrate now, and the self-calibration.
    virtual bool needsSelfCalibration(const QString& measurementType) = 0;
    virtual void selfCalibrate() = 0;
    // Stops the driver of a Spyder or ColorCAL II after its run; nothing for the others.
    virtual void stopInstrument(const QString& measurementType) = 0;
    virtual void setProgressShown(bool shown) = 0;
    // After a filed run: the page, its plot, the completion level.
    virtual void refreshAfterRun(const Dictionary& gammaRecord) = 0;
};

class GammaCalibrationProcedure {
public:
    GammaCalibrationProcedure(CalibrationController& manager, GammaPageModel& page, GammaRunPort& port);

    // The chosen item of the do-calibration pop-up: "Gamma Measurement", "Correction Checking",
    // "Both for current gun" or "Both for all guns". The Bits# table is saved after every action.
    void gammaCalibrate(const QString& action);
    // The gamma record with the page stored into it, the instrument ready; none otherwise.
    std::optional<Dictionary> initGammaCalibration();
    // One run of the kind ("Gamma Measurement" or "Correction Checking"), filed: true when it was
    // made and its readings kept.
    bool performGammaCalibration(Dictionary gammaRecord, const QString& device, const QString& kind,
                                 bool escapeToStart, bool escapeToFinish);
    // The single-step form: one run of the kind, waiting for Escape at its start and end, without
    // self-calibration, for the measurement types "Readings", "Eye-One", "Spyder 2", "Spyder 3" and
    // "Gamma". With "Gamma" no instrument is used: a measurement files the typed gamma, a check runs
    // with its correction. True when something was filed.
    bool gammaCalibrateOld(const QString& kind);

    // The run mode of a gun title: 1 "White", 0 "Red"/"Green"/"Blue", 5 "Mono 9.6", 4 "Mono 10.8", else -1.
    static int runModeOfGun(const QString& guns);
    static bool runsMeasurementType(const QString& type);

private:
    bool allGunsChain(Dictionary gammaRecord, const QString& device);
    std::optional<std::array<double, 6>> transferFor(const Dictionary& gammaRecord, const QString& key, int runMode,
                                                     const QString& kind) const;
    bool readingCountFits(Dictionary gammaRecord, int runMode);
    bool runAndFile(Dictionary gammaRecord, const QString& device, const QString& kind, bool escapeToStart,
                    bool escapeToFinish, const std::array<double, 6>& transfer, bool selfCalibration);
    bool typedGammaStep(Dictionary gammaRecord, const QString& kind);
    // Lowers the reading count to what the run's gamma precision tells apart; false when it did.
    bool runToldReadingsApart(Dictionary gammaRecord, int runMode, const Dictionary& result);
    bool file(Dictionary gammaRecord, const QString& key, int runMode, const QString& kind, const Dictionary& result);

    CalibrationController& manager;
    GammaPageModel& page;
    GammaRunPort& port;
};

}  // namespace tp
