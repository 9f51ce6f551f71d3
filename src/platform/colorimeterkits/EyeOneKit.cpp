/*
 * Passes the I1_ calls on to the registered kit, or to a stand-by kit that reports no connected
 * device. Success is 0 here, and the stand-by kit explains its failures through the LastError
 * option.
 */
#include "platform/colorimeterkits/EyeOneKit.h"

#include <cstring>

namespace tp {

namespace {

class NoEyeOne final : public EyeOneKit {
public:
    int isConnected() override { return kI1DeviceNotConnected; }
    int calibrate() override { return kI1DeviceNotConnected; }
    QByteArray getOption(const char* key) override
    {
        return std::strcmp(key, "LastError") == 0 ? QByteArray("No Eye-One instrument is attached") : QByteArray();
    }
    // Options are accepted and dropped, so setting up succeeds and the absence shows only when
    // connecting, calibrating or measuring.
    int setOption(const char*, const char*) override { return kI1Success; }
    int triggerMeasurement() override { return kI1DeviceNotConnected; }
    int getTriStimulus(float*, int) override { return kI1DeviceNotConnected; }
};

NoEyeOne noEyeOneInstrument;
EyeOneKit* registeredEyeOne = nullptr;

EyeOneKit& eyeOneKit()
{
    return registeredEyeOne ? *registeredEyeOne : noEyeOneInstrument;
}

}  // namespace

void setEyeOneKit(EyeOneKit* kit)
{
    registeredEyeOne = kit;
}

int I1_IsConnected()
{
    return eyeOneKit().isConnected();
}

int I1_Calibrate()
{
    return eyeOneKit().calibrate();
}

const char* I1_GetOption(const char* key)
{
    // The static copy keeps the text alive after the return. The next call replaces it, whatever
    // its key, so two results cannot be held at once.
    static QByteArray text;
    text = eyeOneKit().getOption(key);
    return text.constData();
}

int I1_SetOption(const char* key, const char* value)
{
    return eyeOneKit().setOption(key, value);
}

int I1_TriggerMeasurement()
{
    return eyeOneKit().triggerMeasurement();
}

int I1_GetTriStimulus(float* values, int index)
{
    return eyeOneKit().getTriStimulus(values, index);
}

}  // namespace tp
