#pragma once
// The controller of the ioLab USB button box. It opens the box for a run or the device panel's test,
// serves the run's response input (flush, clock reset, trial alarm, polls in the common button mask)
// and keeps the state of the box's page in the USB devices panel: the two 4-key mask matrices that
// choose the keys the box reports, the two 4-key status matrices that light the keys held, and the
// drift of the box clock. It has no trigger editor and no pins.

#include "devices/buttonbox/IOLabBoxLink_p.h"
#include "devices/core/DeviceController_p.h"
#include "devices/core/PinBoardController_p.h"

#include <array>
#include <cstdint>

namespace tp {

// The box's page as plain state; the page shows it and hands its controls back through
// updateSettings. Row k of a matrix is key k+1 (first matrix) or key k+5 (second).
struct IOLabBoxPanelState {
    using Matrix = std::array<bool, 4>;
    Matrix keys1to4Mask{};
    Matrix keys5to8Mask{};
    Matrix keys1to4Status{};
    Matrix keys5to8Status{};
    // "%1.3f ms/s (%d s)": the box clock's drift against the host's and the seconds measured.
    QString driftingClock;
};

class ioLabBoxController final : public DeviceController, public PinBoardController {
public:
    // The names of the mask matrices as the page hands them to updateSettings.
    static const QString keys1to4MaskName;
    static const QString keys5to8MaskName;

    ioLabBoxController();
    ~ioLabBoxController() override;
    ioLabBoxController(const ioLabBoxController&) = delete;
    ioLabBoxController& operator=(const ioLabBoxController&) = delete;

    long testDevice() override;
    // Nothing to reset: records whether a box is attached (ready), absent, or the HID devices cannot
    // be listed, so that the USB table shows the box present only when it is there. Always YES.
    bool resetDevice() override;
    // Opens the box with the entry's "DeviceSettings" mask (all keys when it has none): 2 or -2.
    long openDevice(const Dictionary& entry) override;
    // The panel's test: the same with the page updated while it runs.
    long openDevice(const Dictionary& entry, bool withGUIUpdate);
    long closeDevice(const std::optional<Dictionary>& entry) override;

    void flushInputEvents() override;
    // Discards every queued message, then resets the box clock: a press left from the last trial
    // never counts in this one.
    double initInputTimer() override;
    void initTrialAlarm(double period) override;
    // Keys 1-8 as bits 0-7 and the trial alarm's heartbeat as 0x200; the box's time of the event read.
    int getInputValue(int mask, double* time) override;
    std::optional<Dictionary> getDeviceInfo() override { return deviceInfo; }
    // 0: the code of one event read (0 for none); 1: empties the queue until no key is held; 2: the
    // page's poll (masked keys held, lit in the status matrices, and the clock's drift). -1 while the
    // box is not ready.
    int testDeviceInput(long mode) override;

    // The box has no pins: these do nothing.
    void updatePins() override {}
    void turnOffAllPins() override {}
    void setPinValue(int, bool) override {}
    void setPinsConfiguration(const PinStates&) override {}
    void testPinsReadOld(PinBoardPanel& panel) override { testPins(panel); }
    void testPinsRead(PinBoardPanel& panel) override { testPins(panel); }
    void testPinsWrite(PinBoardPanel& panel) override { testPins(panel); }
    void bail(const QString& message) override;
    std::optional<Dictionary> defaultSettings() override;
    // A mask matrix changed: the settings' "mask" keeps its high byte and takes keys 1-8 from the two
    // mask matrices; it becomes the box's mask at once.
    void updateSettings(Dictionary settings, const DeviceSettingsControl& control) override;

    // The page's matrices.
    void guiSetButtonsMask(std::uint8_t mask);
    void guiSetButtonsStatus(std::uint8_t status);
    void guiSetButtonPress(int key);
    void guiSetButtonRelease(int key);
    // The first lit status key (1-8), or 0.
    int guiPressedButton() const;
    const IOLabBoxPanelState& panelState() const { return panel; }
    bool doGUIUpdate() const { return guiUpdate; }

private:
    void testPins(PinBoardPanel&);
    void setStatusCell(int key, bool lit);
    std::uint8_t maskMatricesByte() const;
    void closeBox();

    bool guiUpdate = false;
    IOLabBoxHandle iolabbox;
    std::optional<Dictionary> deviceInfo;
    IOLabBoxPanelState panel;
};

}  // namespace tp
