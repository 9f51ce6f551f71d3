#pragma once
// Reading an experiments file (the store, a set, a package's file or a downloaded set): outside
// input, checked before anything recursive runs. A file over the size bound or nesting past the
// property lists' depth bound is refused, and so are bytes that are not a property list or whose
// root is not a dictionary.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tp::experimentsfile {

// Far above a lab's store (a store of a hundred experiments is well under a megabyte), short of
// what would exhaust memory when read whole.
inline constexpr qint64 maximumSize = qint64(64) << 20;

// What was wrong with a file that could not be read, as far as it tells what is left of it to mend.
enum class ReadFailure {
    None,
    Missing,         // nothing at the path
    Folder,          // a folder stands at the path
    NotOpened,       // the system did not open it (the reason says why)
    Empty,           // not a byte in it
    TooLarge,        // over the size bound
    DamagedXml,      // XML text that does not read as a property list: cut short, bytes overwritten
    NotPropertyList, // neither XML text nor a property list
    NotExperiments,  // a property list, but not an experiments tree
};

// Whether a kept copy of such a file holds XML that an editor could mend.
inline bool isMendableInTextEditor(ReadFailure failure)
{
    return failure == ReadFailure::DamagedXml;
}

std::optional<Dictionary> fromData(const QByteArray& bytes, QString* error = nullptr, ReadFailure* failure = nullptr);
std::optional<Dictionary> read(const QString& path, QString* error = nullptr, ReadFailure* failure = nullptr);

// Writes a root form as an XML property list, whole, then in place; false (with a reason) on
// failure, the previous file left as it was.
bool write(const QString& path, const Dictionary& root, QString* error = nullptr);

// "~" at the start of a folder expanded to the home folder.
QString expandTilde(const QString& path);

// A set or package name names one file in its folder: empty, "/", "." and ".." are refused.
bool isValidSetName(const QString& name);

// True when path, with its links resolved, lies inside folder (or is folder itself).
bool isInsideFolder(const QString& path, const QString& folder);

}  // namespace tp::experimentsfile
