/*
 * Forwards each DPx call to the registered kit, or to a built-in object when there is none. The
 * kit is looked up anew on every call, so a change of kit takes effect from the next call. The
 * built-in object records an error for calls that need a device and keeps it until it is cleared.
 */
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
    // Needs no device, so it leaves the error as it is.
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
// Whoever registers a kit must keep it alive until it is replaced or null is set.
DataPixxKit* registeredDataPixx = nullptr;

DataPixxKit& dataPixxKit()
{
    return registeredDataPixx ? *registeredDataPixx : noStimulator;
}

}  // namespace

void setDataPixxKit(DataPixxKit* kit)
{
    // An error held by the built-in object is not reset here and shows again once null is set.
    registeredDataPixx = kit;
}

void DPxOpen()
{
    dataPixxKit().open();
}

void DPxClose()
{
    dataPixxKit().close();
}

int DPxGetError()
{
    return dataPixxKit().getError();
}

void DPxClearError()
{
    dataPixxKit().clearError();
}

int DPxIsReady()
{
    return dataPixxKit().isReady() ? 1 : 0;
}

void DPxSetDebug(int level)
{
    dataPixxKit().setDebug(level);
}

void DPxStopAllScheds()
{
    dataPixxKit().stopAllScheds();
}

void DPxUpdateRegCache()
{
    dataPixxKit().updateRegCache();
}

void DPxSetVidVesaLeft()
{
    dataPixxKit().setVidVesaLeft();
}

void DPxSetVidVesaRight()
{
    dataPixxKit().setVidVesaRight();
}

void DPxWriteRegCacheAfterVideoSync()
{
    dataPixxKit().writeRegCacheAfterVideoSync();
}

}  // namespace tp
