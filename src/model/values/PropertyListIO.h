#pragma once
// Property-list files and bytes: XML and binary, read and written through libplist. This is the one
// place where the value model meets the file format.

#include "model/values/PropertyList.h"

#include <optional>

namespace tp::plist {

enum class Format { Xml, Binary };

// How deep arrays and dictionaries may nest in what is read: far above any real file (an
// experiment tree takes two levels per level of the tree, and trees nest about ten levels).
inline constexpr int maximumNesting = 1024;

// Reads XML or binary property-list bytes; nullopt (with a reason in error) when they don't parse,
// nest deeper than maximumNesting, or hold a string with a NUL character.
std::optional<Value> fromData(const QByteArray& bytes, QString* error = nullptr);
std::optional<Value> readFile(const QString& path, QString* error = nullptr);

QByteArray toData(const Value& value, Format format = Format::Xml);

// Who may read a written file: as the process's file-creation mask allows, or its owner only (a
// file that may hold a pass phrase or what a lock is checked against).
enum class Access { Default, OwnerOnly };

// Writes the whole file beside its destination, then puts it in place: a failed write never leaves
// a half-written file where the old one was.
bool writeFile(const QString& path, const Value& value, Format format = Format::Xml,
               QString* error = nullptr, Access access = Access::Default);

// Writes bytes the same way, making the folder first; shared by every writer of user files.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         Access access = Access::Default);

// The same into a folder that must already exist.
bool replaceFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                      Access access = Access::Default);

}  // namespace tp::plist
