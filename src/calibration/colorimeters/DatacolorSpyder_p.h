#pragma once
// The Spyder 3 and Spyder 4 drivers, twins over their maker's kit that differ in names, texts and
// device number. Each keeps a running flag and the calibration index chosen by the screen type,
// which lives for the process: a set mode before the device runs keeps it for the next init.

#include "calibration/colorimeters/Colorimeter_p.h"

#include <cstdint>

namespace tp {

// What tells the twins apart.
struct DatacolorSpyderModel {
    const char* name;           // "Spyder 3"
    const char* image;          // picture when found
    const char* missingImage;   // picture when not found
    std::uint16_t product;      // USB product, also the kit's device number
    const char* prefix;         // "Datacolor Spyder3: "
    const char* startupCall;    // logged name of the kit's start call
    const char* readingCall;    // logged name of the kit's reading call
    const char* shutdownCall;   // logged name of the kit's shut-down call
    bool selfCalibration;       // offers a self-calibration (the Spyder 4)
};

class DatacolorSpyder final : public Colorimeter {
public:
    explicit DatacolorSpyder(const DatacolorSpyderModel& model) : model(model) {}

    Dictionary init() override;
    // "ScreenType": "CRT" and "LCD (TFT)" 2, "CCFL LCD" 3, "Wide-Gamut CCFL LCD" 4, "White LED LCD"
    // 5, "Wide-Gamut RGB LED LCD" 6, "CCFL2 LCD" 7, anything else 2; selected at once when the
    // device runs (-2 when refused).
    int setMode(const Dictionary& options) override;
    // Integrates over seconds x 60 cycles.
    int startMeasurement(const QString& space, float* values, float seconds) override;
    QString error() override;
    void stop() override;
    // The Spyder 4 selects calibration index 2 again, whatever the screen type; the Spyder 3 has no
    // self-calibration (NO).
    bool selfCalibrate() override;

    bool isRunning() const { return running; }
    int calibrationIndex() const { return index; }

private:
    const DatacolorSpyderModel& model;
    bool running = false;
    int index = 2;
};

extern const DatacolorSpyderModel spyder3Model;
extern const DatacolorSpyderModel spyder4Model;

}  // namespace tp
