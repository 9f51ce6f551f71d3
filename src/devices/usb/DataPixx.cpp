/*
 * Starts, stops and describes the two VPixx stimulators through the maker's client library. The
 * library reports failures through an error state of its own, which the functions here read after
 * a call and turn into 0 or -1, a log line or a ready flag. The device descriptions need no open
 * device: they only ask whether the USB product is attached.
 */
#include "devices/usb/DataPixx_p.h"

#include "devices/core/DevicePrint_p.h"
#include "devices/usb/USBDevices.h"
#include "model/files/Log.h"
#include "platform/stimulatorkits/DataPixxKit.h"

namespace tp {

namespace {

constexpr int kVPixxVendor = 1204;
constexpr int kLeftEye = 1;
constexpr int kRightEye = 0;

// One stimulator: its name, USB product, and the images shown with and without it attached.
struct Stimulator {
    const char* name;
    int product;
    const char* image;
    const char* missingImage;
    const char* missingMessage;
};

constexpr Stimulator kDataPixx{"DATAPixx", 17488, "DataPixx.jpg", "No DataPixx.jpg", "No DATAPixx connected!"};
constexpr Stimulator kViewPixx{"VIEWPixx", 22096, "ViewPixx.jpg", "No VIEWPixx.jpg", "No VIEWPixx connected!"};

// An attached stimulator gets no "DeviceStatus" key at all. Without one, the key is added as false
// and the image replaced: for the DATAPixx, "DataPixx.jpg" becomes "No DataPixx.jpg".
Dictionary stimulatorInformation(const Stimulator& stimulator)
{
    Dictionary info{{"DeviceName", stimulator.name},
                    {"DeviceManufacturer", "VPixx"},
                    {"DeviceType", "Stimulator"},
                    {"DeviceURL", "https://www.vpixx.com"},
                    {"DeviceImage", stimulator.image}};
    if (!usbDeviceConnected(kVPixxVendor, stimulator.product)) {
        appLog(QString::fromLatin1(stimulator.missingMessage));
        info.setValue(QStringLiteral("DeviceStatus"), false);
        info.setValue(QStringLiteral("DeviceImage"), stimulator.missingImage);
    }
    return info;
}

}  // namespace

int DATAPixx_Startup()
{
    // Clears an error left by an earlier call, which would otherwise be taken for a failure of
    // this open.
    DPxClearError();
    DPxOpen();
    if (DPxGetError() != kDPxSuccess) {
        appLog(QStringLiteral("DATAPixx: DATAPixx_Startup failed!"));
        return -1;
    }
    DPxSetDebug(1);
    DPxStopAllScheds();
    // Must follow the stop request, which goes through the register cache that this call exchanges
    // with the device.
    DPxUpdateRegCache();
    return 0;
}

int DATAPixx_Shutdown()
{
    DPxClose();
    if (const int error = DPxGetError(); error != kDPxSuccess) {
        devicePrint("ERROR: DATAPixx error = %d!\n", error);
        return -1;
    }
    return 0;
}

int DATAPixx_SetVideoStereoEye(int eye)
{
    if (eye == kLeftEye)
        DPxSetVidVesaLeft();
    else if (eye == kRightEye)
        DPxSetVidVesaRight();
    else
        return -1;
    // Reached only for eye 0 or 1; any other value has returned before a register is written.
    DPxWriteRegCacheAfterVideoSync();
    return 0;
}

bool DataPixx_Open()
{
    DPxClearError();
    DPxOpen();
    const int error = DPxGetError();
    if (error == kDPxFPGAUnprogrammed)
        appLog(QStringLiteral("Datapixx::Open warning: Datapixx FPGA is unprogrammed!"));
    else if (error != kDPxSuccess)
        appLog(QStringLiteral("Error opening Datapixx! Make sure it is turned on, connected, and not already open in "
                              "another application."));
    // Readiness decides the result, not the error read above, which only chooses the log message.
    return DPxIsReady() != 0;
}

Dictionary initDataPixx()
{
    return stimulatorInformation(kDataPixx);
}

Dictionary initViewPixx()
{
    return stimulatorInformation(kViewPixx);
}

int stopDataPixx()
{
    appLog(QStringLiteral("DATAPixx_Shutdown"));
    return DATAPixx_Shutdown();
}

}  // namespace tp
