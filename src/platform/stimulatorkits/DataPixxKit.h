#pragma once
// The stimulator maker's client library is not made for this platform. These are its calls as the
// stimulator wrappers use them. They go to a registered kit; without one they answer as the library
// does when no stimulator is attached: every open fails and the device is never ready. Tests
// register a scripted kit.

namespace tp {

// The error codes the wrappers tell apart (0: no error).
enum DPxErrorCode : int {
    kDPxSuccess = 0,
    kDPxNoDevice = -1001,
    kDPxFPGAUnprogrammed = -1002,
};

class DataPixxKit {
public:
    virtual ~DataPixxKit() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual int getError() = 0;
    virtual void clearError() = 0;
    virtual bool isReady() = 0;
    virtual void setDebug(int level) = 0;
    virtual void stopAllScheds() = 0;
    virtual void updateRegCache() = 0;
    virtual void setVidVesaLeft() = 0;
    virtual void setVidVesaRight() = 0;
    virtual void writeRegCacheAfterVideoSync() = 0;
};

// Registers the kit behind the calls (not owned); null restores the kit without a stimulator.
void setDataPixxKit(DataPixxKit* kit);

void DPxOpen();
void DPxClose();
// The error of the last call that failed, until it is cleared.
int DPxGetError();
void DPxClearError();
// Non-zero when a stimulator is open and ready.
int DPxIsReady();
void DPxSetDebug(int level);
void DPxStopAllScheds();
void DPxUpdateRegCache();
// The eye of the VESA stereo signal shown next; takes effect with the register cache written.
void DPxSetVidVesaLeft();
void DPxSetVidVesaRight();
void DPxWriteRegCacheAfterVideoSync();

}  // namespace tp
