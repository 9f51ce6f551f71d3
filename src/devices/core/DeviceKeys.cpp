/*
 * Turns a DeviceKey into its stored dictionary name by using the enumerator's value as an index
 * into a table. A compile-time check ties the table to the enum, and the first lookup converts the
 * names to QStrings that later calls share.
 */
#include "devices/core/DeviceKeys_p.h"

#include <array>

namespace tp {

namespace {

struct KeyName {
    DeviceKey key;
    const char* name;
};

// Positions matter: each row must sit at its enumerator's value, so a new key goes in the same
// place here and in the enum. The text is what stored dictionaries are searched by, so changing it
// loses existing entries. Case counts, as "Mask" and "mask" are separate keys.
constexpr std::array kKeyNames{
    KeyName{DeviceKey::DeviceProduct, "DeviceProduct"},
    KeyName{DeviceKey::DeviceUse, "DeviceUse"},
    KeyName{DeviceKey::DeviceType, "DeviceType"},
    KeyName{DeviceKey::DeviceStatus, "DeviceStatus"},
    KeyName{DeviceKey::DeviceIndex, "DeviceIndex"},
    KeyName{DeviceKey::DeviceDefault, "DeviceDefault"},
    KeyName{DeviceKey::DevicePort, "DevicePort"},
    KeyName{DeviceKey::DeviceIP, "DeviceIP"},
    KeyName{DeviceKey::DeviceSettings, "DeviceSettings"},
    KeyName{DeviceKey::Speed, "Speed"},
    KeyName{DeviceKey::DataBits, "DataBits"},
    KeyName{DeviceKey::StopBits, "StopBits"},
    KeyName{DeviceKey::Parity, "Parity"},
    KeyName{DeviceKey::Handshaking, "Handshaking"},
    KeyName{DeviceKey::LocalEcho, "LocalEcho"},
    KeyName{DeviceKey::RunTime, "RunTime"},
    KeyName{DeviceKey::DeviceEnabled, "DeviceEnabled"},
    KeyName{DeviceKey::TriggerProperties, "TriggerProperties"},
    KeyName{DeviceKey::TriggerDevice, "TriggerDevice"},
    KeyName{DeviceKey::Commands, "Commands"},
    KeyName{DeviceKey::Command, "Command"},
    KeyName{DeviceKey::Type, "Type"},
    KeyName{DeviceKey::Value, "Value"},
    KeyName{DeviceKey::ConcatenateData, "ConcatenateData"},
    KeyName{DeviceKey::ConcatenateSeparator, "ConcatenateSeparator"},
    KeyName{DeviceKey::Endianness, "Endianness"},
    KeyName{DeviceKey::Duration, "Duration"},
    KeyName{DeviceKey::Code, "Code"},
    KeyName{DeviceKey::Label, "Label"},
    KeyName{DeviceKey::Description, "Description"},
    KeyName{DeviceKey::Keys, "Keys"},
    KeyName{DeviceKey::Name, "Name"},
    KeyName{DeviceKey::Mode, "Mode"},
    KeyName{DeviceKey::Device, "Device"},
    KeyName{DeviceKey::Time, "Time"},
    KeyName{DeviceKey::productID, "productID"},
    KeyName{DeviceKey::modelID, "modelID"},
    KeyName{DeviceKey::modelNo, "modelNo"},
    KeyName{DeviceKey::Buttons, "Buttons"},
    KeyName{DeviceKey::VersionMajor, "VersionMajor"},
    KeyName{DeviceKey::VersionMinor, "VersionMinor"},
    KeyName{DeviceKey::ResetTime, "ResetTime"},
    KeyName{DeviceKey::Status, "Status"},
    KeyName{DeviceKey::Mask, "Mask"},
    KeyName{DeviceKey::TrialAlarmPeriod, "TrialAlarmPeriod"},
    KeyName{DeviceKey::mask, "mask"},
};

// Finds a left-out or swapped row: without Speed (value 9), DataBits (value 10) would sit at index
// 9 and fail the comparison.
constexpr bool inDeclarationOrder()
{
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (static_cast<std::size_t>(kKeyNames[i].key) != i)
            return false;
    // The loop cannot notice rows missing at the end, so the size is checked against the last
    // enumerator. A key declared after mask must take its place in this line.
    return static_cast<std::size_t>(DeviceKey::mask) + 1 == kKeyNames.size();
}
static_assert(inDeclarationOrder(), "every key once, in the order of its declaration");

}  // namespace

const QString& deviceKey(DeviceKey key)
{
    // Built once, on the first call, and kept, so the returned references stay valid between
    // calls.
    static const auto names = [] {
        std::array<QString, kKeyNames.size()> result;
        for (std::size_t i = 0; i < kKeyNames.size(); ++i)
            result[i] = QString::fromLatin1(kKeyNames[i].name);
        return result;
    }();
    return names[static_cast<std::size_t>(key)];
}

}  // namespace tp
