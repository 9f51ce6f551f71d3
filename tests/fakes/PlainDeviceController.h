#pragma once
// A device controller without inputs, ready and sending whatever it is given: the base of the
// tests' controllers, which override only what they look at.

#include "model/services/IODeviceController.h"

namespace tp::test {

class PlainDeviceController : public IODeviceController {
public:
    int getDeviceStatus() override { return 1; }
    int sendEventData(const std::optional<Dictionary>&) override { return 2; }
    void flushInputEvents() override {}
    double initInputTimer() override { return 0.0; }
    void initTrialAlarm(double) override {}
    int getInputValue(int, double*) override { return 0; }
    std::optional<Dictionary> getDeviceInfo() override { return std::nullopt; }
};

}  // namespace tp::test
