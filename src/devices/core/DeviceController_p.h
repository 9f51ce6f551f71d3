#pragma once
// The base of every device controller: the controller's own state code and its device name, the
// mapping of that code onto the common device status, and the answers of a kind that lacks an
// ability (a USB board evaluates and sends no trigger; a trigger output reads no buttons).
//
// A controller derives from it, picks its status mapping and overrides what its device can do.

#include "devices/core/DeviceStatus_p.h"
#include "model/services/IODeviceController.h"

#include <functional>
#include <memory>

namespace tp {

class DeviceController : public IODeviceController {
public:
    // The common status (1, -1, -2 or -3) of the controller's state code through its mapping.
    int getDeviceStatus() override;
    QString nameDevice() const override { return deviceName; }

    // No trigger: logs one warning naming the device on the run and gives nothing.
    std::optional<Dictionary> evaluateData(const Dictionary& settings, RunServices& run, TrialContext* trial,
                                           float duration, EventContext* event) override;
    // Sends nothing: -2.
    int sendEventData(const std::optional<Dictionary>& eventData) override;

    // Not a response box: nothing pending, no box clock (the host time is the reset), no alarm, no
    // buttons (the time is left alone) and no box information.
    void flushInputEvents() override {}
    double initInputTimer() override;
    void initTrialAlarm(double period) override { (void)period; }
    int getInputValue(int mask, double* time) override;
    std::optional<Dictionary> getDeviceInfo() override { return std::nullopt; }

protected:
    DeviceController(StatusMapping mapping, long initialStatus, QString name = {});
    ~DeviceController() override;

    // The controller's editor view, made once by the given maker (when one is registered) and kept
    // from then on; null without a maker.
    template <typename Maker, typename Controller>
    DevicePropertiesView* keptView(const Maker& maker, Controller& self)
    {
        if (!propertiesView && maker)
            propertiesView = maker(self);
        return propertiesView.get();
    }

    const StatusMapping mapping;
    long status;         // the controller's own state code, read through the mapping
    QString deviceName;  // the name used in messages

private:
    std::unique_ptr<DevicePropertiesView> propertiesView;
};

}  // namespace tp
