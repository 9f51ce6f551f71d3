#include "platform/libraries/LibraryLoader_p.h"

#include <dlfcn.h>

namespace tp {

LibraryLoader::LibraryLoader(std::initializer_list<const char*> files)
{
    for (const char* file : files) {
        if (opened == kMaxFiles || !failure.isEmpty())
            break;
        // Loaded into the global namespace, as a link would have done: a library loaded by another
        // part of the process (a test's own link among them) is the same copy, with the same state.
        void* handle = dlopen(file, RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* text = dlerror();
            failure = QStringLiteral("Error in loading the library %1: %2")
                          .arg(QString::fromLatin1(file), QString::fromLocal8Bit(text ? text : "not found"));
            break;
        }
        handles[opened++] = handle;
    }
}

void* LibraryLoader::resolve(const char* name)
{
    for (int i = 0; i < opened; ++i)
        if (void* address = dlsym(handles[i], name))
            return address;
    if (failure.isEmpty())
        failure = QStringLiteral("Error in loading the library function %1").arg(QString::fromLatin1(name));
    return nullptr;
}

}  // namespace tp
