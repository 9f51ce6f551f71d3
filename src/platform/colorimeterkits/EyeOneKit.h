#pragma once
// The Eye-One's measuring library is closed and made for another platform. These are its calls as
// the Eye-One driver uses them. They go to a registered kit; without one they answer as the library
// does when no instrument is attached. Tests register a scripted kit.

#include <QByteArray>

namespace tp {

// Results of the library's calls: 0 for success, else a result code.
enum I1Result : int {
    kI1Success = 0,
    kI1DeviceNotConnected = 1,
};

class EyeOneKit {
public:
    virtual ~EyeOneKit() = default;
    virtual int isConnected() = 0;
    virtual int calibrate() = 0;
    virtual QByteArray getOption(const char* key) = 0;
    virtual int setOption(const char* key, const char* value) = 0;
    virtual int triggerMeasurement() = 0;
    virtual int getTriStimulus(float* values, int index) = 0;
};

// Registers the kit behind the calls (not owned); null restores the kit without an instrument.
void setEyeOneKit(EyeOneKit* kit);

// 0 when an instrument of the device type last set is attached.
int I1_IsConnected();
int I1_Calibrate();
// The option's text ("Version", "SerialNumber", "LastError"), valid until the next call.
const char* I1_GetOption(const char* key);
int I1_SetOption(const char* key, const char* value);
int I1_TriggerMeasurement();
// Fills three values in the colour space last set.
int I1_GetTriStimulus(float* values, int index);

}  // namespace tp
