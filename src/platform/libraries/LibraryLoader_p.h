#pragma once
// Outside libraries opened when the program first needs them rather than at process start: the
// media, audio and game-pad libraries pull in well over a hundred shared objects between them,
// which would otherwise be loaded and relocated before the first window appears.
//
// A library's functions are listed once in a table of pointers typed after the library's own
// declarations, so a call through the table is checked by the compiler like a direct call. An opened
// library stays loaded for the life of the process.

#include <QString>

#include <initializer_list>

namespace tp {

class LibraryLoader {
public:
    // Opens every file named (by soname, each with its dependencies); on failure the first that
    // could not be opened is named by error().
    explicit LibraryLoader(std::initializer_list<const char*> files);
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    bool isOpen() const { return opened != 0 && error().isEmpty(); }
    const QString& error() const { return failure; }

    // The address of a function of one of the files (or of what they load), or null with error()
    // naming it.
    void* resolve(const char* name);

    // Fills a typed pointer; false (and the pointer null) when the function is missing.
    template <typename Function>
    bool resolve(Function*& pointer, const char* name)
    {
        pointer = reinterpret_cast<Function*>(resolve(name));
        return pointer != nullptr;
    }

private:
    static constexpr int kMaxFiles = 4;
    void* handles[kMaxFiles] = {};
    int opened = 0;
    QString failure;
};

}  // namespace tp

// A member of a library's table: a pointer typed after the library's own declaration of the name.
#define TP_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
// Fills the member of that name of the table `table` through the LibraryLoader `loader`.
#define TP_RESOLVE_LIBRARY_FUNCTION(name) loader.resolve(table.name, #name);
