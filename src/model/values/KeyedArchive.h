#pragma once
// Keyed archives: the binary property list in which the platform's keyed archiver writes an object
// graph ("$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": UID}, "$objects": the
// objects, each container a record pointing at its class record and at its members by UID). Only
// the graph of one dictionary of integers, reals, booleans, strings, arrays and dictionaries is
// read or written here: it is what the companion device's messages hold, and an archive from the
// network is outside input, so anything else is refused rather than guessed at.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tp::plist {

// How deep arrays and dictionaries may nest inside an archive's root dictionary (the root is
// level 1): far above any message, far below what would strain the stack.
inline constexpr int maximumArchiveNesting = 32;

// The keyed archive of a dictionary as a binary property list: strings and numbers are written
// once and shared, as the archiver does. Empty (with a reason in error) when the dictionary holds
// a value of another kind (null, date, data) or nests deeper than maximumArchiveNesting.
QByteArray keyedArchiveData(const Dictionary& root, QString* error = nullptr);

// The root dictionary of a keyed archive. Refused (nullopt with a reason in error): bytes that are
// not a binary property list, a top level not laid out as above, a UID outside "$objects" or
// pointing at "$null", an object that refers back to itself through its members, a class other
// than NSDictionary, NSArray, NSString and their mutable forms, keys that are not strings, a value
// of another kind, nesting deeper than maximumArchiveNesting, and a root that is not a dictionary.
// An object that several members share is read once and shared in the result.
std::optional<Dictionary> dictionaryFromKeyedArchive(const QByteArray& bytes, QString* error = nullptr);

}  // namespace tp::plist
