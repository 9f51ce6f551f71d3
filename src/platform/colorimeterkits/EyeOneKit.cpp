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
    int setOption(const char*, const char*) override { return kI1Success; }
    int triggerMeasurement() override { return kI1DeviceNotConnected; }
    int getTriStimulus(float*, int) override { return kI1DeviceNotConnected; }
};

NoEyeOne noInstrument;
EyeOneKit* registered = nullptr;

EyeOneKit& kit()
{
    return registered ? *registered : noInstrument;
}

}  // namespace

void setEyeOneKit(EyeOneKit* kit)
{
    registered = kit;
}

int I1_IsConnected()
{
    return kit().isConnected();
}

int I1_Calibrate()
{
    return kit().calibrate();
}

const char* I1_GetOption(const char* key)
{
    static QByteArray text;
    text = kit().getOption(key);
    return text.constData();
}

int I1_SetOption(const char* key, const char* value)
{
    return kit().setOption(key, value);
}

int I1_TriggerMeasurement()
{
    return kit().triggerMeasurement();
}

int I1_GetTriStimulus(float* values, int index)
{
    return kit().getTriStimulus(values, index);
}

}  // namespace tp
