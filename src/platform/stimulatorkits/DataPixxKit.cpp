#include "platform/stimulatorkits/DataPixxKit.h"

namespace tp {

namespace {

// No stimulator: an open or any call that needs the device fails with "no device".
class NoStimulator final : public DataPixxKit {
public:
    void open() override { error = kDPxNoDevice; }
    void close() override { error = kDPxNoDevice; }
    int getError() override { return error; }
    void clearError() override { error = kDPxSuccess; }
    bool isReady() override { return false; }
    void setDebug(int) override {}
    void stopAllScheds() override { error = kDPxNoDevice; }
    void updateRegCache() override { error = kDPxNoDevice; }
    void setVidVesaLeft() override { error = kDPxNoDevice; }
    void setVidVesaRight() override { error = kDPxNoDevice; }
    void writeRegCacheAfterVideoSync() override { error = kDPxNoDevice; }

private:
    int error = kDPxSuccess;
};

NoStimulator noStimulator;
DataPixxKit* registered = nullptr;

DataPixxKit& kit()
{
    return registered ? *registered : noStimulator;
}

}  // namespace

void setDataPixxKit(DataPixxKit* kit)
{
    registered = kit;
}

void DPxOpen()
{
    kit().open();
}

void DPxClose()
{
    kit().close();
}

int DPxGetError()
{
    return kit().getError();
}

void DPxClearError()
{
    kit().clearError();
}

int DPxIsReady()
{
    return kit().isReady() ? 1 : 0;
}

void DPxSetDebug(int level)
{
    kit().setDebug(level);
}

void DPxStopAllScheds()
{
    kit().stopAllScheds();
}

void DPxUpdateRegCache()
{
    kit().updateRegCache();
}

void DPxSetVidVesaLeft()
{
    kit().setVidVesaLeft();
}

void DPxSetVidVesaRight()
{
    kit().setVidVesaRight();
}

void DPxWriteRegCacheAfterVideoSync()
{
    kit().writeRegCacheAfterVideoSync();
}

}  // namespace tp
