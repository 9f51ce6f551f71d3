#pragma once
// libsndfile, the reader of AIFF and WAV sound files, opened on first use (see LibraryLoader_p.h).

#include "platform/libraries/LibraryLoader_p.h"

#include <sndfile.h>

#define TP_SNDFILE_FUNCTIONS(X)                                                                                       \
    X(sf_close) X(sf_open) X(sf_open_virtual) X(sf_readf_float) X(sf_strerror)

namespace tp {

struct SndfileLibrary {
    TP_SNDFILE_FUNCTIONS(TP_LIBRARY_FUNCTION)
    bool loaded = false;
    QString error;  // why it is not loaded
};

// Opened by the first call, from any thread; every call answers the same table.
const SndfileLibrary& sndfile();

}  // namespace tp
