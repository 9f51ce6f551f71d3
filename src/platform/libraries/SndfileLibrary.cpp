/*
 * Opens libsndfile on first use and shares one table of its functions.
 */
#include "platform/libraries/SndfileLibrary.h"

namespace tp {

namespace {

SndfileLibrary loadSndfileLibrary()
{
    LibraryLoader loader{"libsndfile.so.1"};
    SndfileLibrary table;
    // If the file did not open, every pointer stays null and the open error is kept.
    TP_SNDFILE_FUNCTIONS(TP_RESOLVE_LIBRARY_FUNCTION)
    table.loaded = loader.isOpen();
    table.error = loader.error();
    return table;
}

}  // namespace

const SndfileLibrary& sndfile()
{
    static const SndfileLibrary table = loadSndfileLibrary();
    return table;
}

}  // namespace tp
