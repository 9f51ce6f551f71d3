#pragma once
// The machine-wide store: one XML property list per application identifier, <store>/<identifier>
// .plist in the machine-wide folder of paths::machineWideStore(), whose root is a dictionary of
// values shared by every user of the computer. The store keeps nothing in memory: every read and
// write goes to the file.
//
// The store is one place only: a value missing from it is missing, with no fallback to a user's own
// preferences (a user could otherwise override what the administrator stored). A write never
// replaces a file that exists but cannot be read as a dictionary, whose other keys would be lost.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

// Stands for the running application's own identifier, paths::bundleIdentifier.
inline constexpr const char* currentApplicationIdentifier = "kCFPreferencesCurrentApplication";

// The store file of an identifier; empty when none is given, it names no plain file name
// (a separator, a leading dot) or the identifier or the path is longer than 1023 bytes.
QString CFPreferences_CopyApplicationSupportCFURLRef(const QString& identifier);
// Whether the file of the identifier can be named and the folder that holds it exists.
bool CFPreferences_ApplicationSupportAppAvailable(const QString& identifier);
// The folder that holds the file of the identifier; empty when the file cannot be named.
QString CFPreferences_ApplicationSupportAppFolder(const QString& identifier);
// The property list of an XML (or binary) property-list file; nullopt when it cannot be read or
// parsed.
std::optional<Value> CFProperty_CreateFromXMLFile(const QString& path);
// Stores the value under the key, or removes the key for a null value, keeping the file's other
// keys: the missing folders are made (0755), the file is written whole beside its place and then
// put in place, and left 0644 in a 0755 folder. False when the file cannot be named, exists but
// cannot be read as a dictionary, or cannot be written; the reason goes to error.
bool CFPreferences_SetApplicationSupportAppValue(const QString& key, const Value& value,
                                                 const QString& identifier,
                                                 QString* error = nullptr);
// The value under the key, or null when there is none or the file cannot be read.
Value CFPreferences_CopyApplicationSupportAppValue(const QString& key, const QString& identifier);

// A read that tells a missing value from a store that cannot be read, for readers that must fail
// closed.
struct MachineWideValue {
    enum class Status { Absent, Found, Unreadable };
    Status status = Status::Absent;
    Value value;
    QString file;    // the store file (or the identifier when it cannot be named)
    QString reason;  // why it cannot be read
};
MachineWideValue readMachineWideValue(const QString& key, const QString& identifier);

}  // namespace tp
