#pragma once
// The application and the calibration manager as a run's set-up sees them, without the designer:
// device controllers and properties by name, sounds by name, a main display of a chosen size, the
// timing preferences, and calibrations by name with or without colour matrices. Device controllers
// record what the run asks of them.

#include "fakes/FakeInputDevices.h"
#include "fakes/PlainDeviceController.h"
#include "model/services/AppServices.h"
#include "model/services/IODeviceController.h"
#include "runner/experiment/CalibrationSource.h"

#include <array>
#include <map>
#include <optional>

namespace tp::test {

// A device controller whose open and close answer as told, counting the calls.
class RecordingDeviceController : public PlainDeviceController {
public:
    long openAnswer = 2;
    long closeAnswer = 2;
    int opens = 0;
    int closes = 0;

    int getDeviceStatus() override { return opens > closes ? 1 : -1; }
    long openDevice(const Dictionary&) override
    {
        ++opens;
        return openAnswer;
    }
    long closeDevice(const std::optional<Dictionary>&) override
    {
        ++closes;
        return closeAnswer;
    }
};

// A response box that opens for a run.
class OpenableBoxController : public FakeBoxController {
public:
    long openDevice(const Dictionary&) override { return 2; }
    long closeDevice(const std::optional<Dictionary>&) override { return 2; }
};

// Registered as the application's services for its lifetime.
class FakeRunApplication : public AppServices {
public:
    struct Device {
        IODeviceController* controller = nullptr;
        std::optional<Dictionary> properties;
    };
    std::map<QString, Device> devices;
    std::map<QString, QString> sounds;  // name to file
    Dictionary mainDisplay;             // empty: the display list's main display
    int mainDisplayIndex = -1;
    int timingCheckSeconds = 0;
    float precisionFrameDuration = 1.1f;
    int createEventsReport = 0;  // the events report: 1 live, 0 at the end
    QRect propertiesSheet;
    std::optional<RGBAColor> blankingColor;
    bool glsl = false;    // the user default "GLSL"
    bool useGPU = false;  // the GPU preference

    FakeRunApplication() { setAppServices(this); }
    ~FakeRunApplication() override { setAppServices(nullptr); }
    FakeRunApplication(const FakeRunApplication&) = delete;
    FakeRunApplication& operator=(const FakeRunApplication&) = delete;

    // A device of the application's tables: enabled on this computer or not, missing (-1) or not.
    void addDevice(const QString& name, IODeviceController* controller, bool enabled = true, int status = 1)
    {
        devices[name] = {controller, Dictionary{{"DeviceDefault", enabled}, {"DeviceStatus", status}}};
    }

    IODeviceController* getControllerForDevice(const QString& name) const override
    {
        const auto found = devices.find(name);
        return found == devices.end() ? nullptr : found->second.controller;
    }
    std::optional<Dictionary> getPropertiesForDevice(const QString& name) const override
    {
        const auto found = devices.find(name);
        return found == devices.end() ? std::nullopt : found->second.properties;
    }
    QString selectedMovie(const QString& name) const override
    {
        const auto found = sounds.find(name);
        return found == sounds.end() ? QString() : found->second;
    }
    std::optional<RGBAColor> getBlankingColor() const override { return blankingColor; }
    int getTheCreateEventsReport() const override { return createEventsReport; }
    int getMainDisplayIndex() const override { return mainDisplayIndex; }
    Dictionary getMainDisplayInfo() const override { return mainDisplay; }
    int getCheckVideoTimingSecs() const override { return timingCheckSeconds; }
    float getPrecisionFrameDuration() const override { return precisionFrameDuration; }
    QRect currentPropertiesSheet() const override { return propertiesSheet; }
    bool isGLSLEnabled() const override { return glsl; }
    bool getUseGPU() const override { return useGPU; }
};

// Calibrations by name (for any display and mode); colour matrices only when given.
class FakeCalibrationSource : public CalibrationSource {
public:
    std::map<QString, Dictionary> calibrations;
    std::optional<std::array<double, 9>> matrix;  // every colour matrix, when set
    std::optional<std::array<double, 3>> white;
    QStringList requests;  // "name@display@resolution" of each retrieval
    int matrixUpdates = 0;
    int synchronisations = 0;

    QStringList LookForCalibrationEntries(int, const QString&) override
    {
        QStringList names;
        for (const auto& entry : calibrations)
            names << entry.first;
        return names;
    }
    std::optional<Dictionary> RetrieveCalibration(const QString& name, int display,
                                                  const QString& resolution) override
    {
        requests << QStringLiteral("%1@%2@%3").arg(name).arg(display).arg(resolution);
        const auto found = calibrations.find(name);
        return found == calibrations.end() ? std::nullopt : std::optional<Dictionary>(found->second);
    }
    void updateColorimetricMatrices(const Dictionary&) override { ++matrixUpdates; }
    const double* returnLMStoRGB() const override { return matrixData(); }
    const double* returnXYZtoRGB() const override { return matrixData(); }
    const double* returnRGBtoLMS() const override { return matrixData(); }
    const double* returnRGBtoXYZ() const override { return matrixData(); }
    const double* returnXYZref() const override { return white ? white->data() : nullptr; }
    void syncWithDisplayResolution(bool) override { ++synchronisations; }

private:
    const double* matrixData() const { return matrix ? matrix->data() : nullptr; }
};

}  // namespace tp::test
