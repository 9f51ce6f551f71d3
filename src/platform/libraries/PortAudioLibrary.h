#pragma once
// PortAudio, the sound devices' streams, opened on first use (see LibraryLoader_p.h).

#include "platform/libraries/LibraryLoader_p.h"

#include <portaudio.h>

#define TP_PORTAUDIO_FUNCTIONS(X)                                                                                     \
    X(Pa_AbortStream) X(Pa_CloseStream) X(Pa_GetDeviceInfo) X(Pa_GetErrorText) X(Pa_GetHostApiInfo)                   \
    X(Pa_HostApiDeviceIndexToDeviceIndex) X(Pa_HostApiTypeIdToHostApiIndex) X(Pa_Initialize)                          \
    X(Pa_IsFormatSupported) X(Pa_IsStreamActive) X(Pa_IsStreamStopped) X(Pa_OpenDefaultStream) X(Pa_StartStream)      \
    X(Pa_Terminate)

namespace tp {

struct PortAudioLibrary {
    TP_PORTAUDIO_FUNCTIONS(TP_LIBRARY_FUNCTION)
    bool loaded = false;
    QString error;  // why it is not loaded
};

// Opened by the first call, from any thread; every call answers the same table.
const PortAudioLibrary& portAudio();

}  // namespace tp
