#include "platform/libraries/SndfileLibrary.h"

namespace tp {

namespace {

SndfileLibrary load()
{
    LibraryLoader loader{"libsndfile.so.1"};
    SndfileLibrary table;
    TP_SNDFILE_FUNCTIONS(TP_RESOLVE_LIBRARY_FUNCTION)
    table.loaded = loader.isOpen();
    table.error = loader.error();
    return table;
}

}  // namespace

const SndfileLibrary& sndfile()
{
    static const SndfileLibrary table = load();
    return table;
}

}  // namespace tp
