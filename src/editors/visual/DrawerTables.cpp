/*
 * Answers lookups on the drawer's fixed tables: which input events a device offers, which groups a
 * termination type shows and which blending factors a render mode has. Event lists are built once,
 * on first use, and handed out as copies. Loading and choosing share namedEvents and differ only
 * in what they do with a device it does not know.
 */
#include "editors/visual/DrawerTables.h"

namespace tp {
namespace {

// Counts from 1 to count inclusive: "Key" with 8 gives "Key 1" to "Key 8". A count of 0 gives an
// empty list.
QStringList numbered(const char* prefix, int count)
{
    QStringList list;
    for (int n = 1; n <= count; ++n)
        list << QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(n);
    return list;
}

const DeviceEvents& mouseEvents()
{
    static const DeviceEvents events{{"Right Button", "Left Button", "Middle Button", "Any Button"},
                                     QStringLiteral("TerminationMouseEvents")};
    return events;
}

const DeviceEvents& buttonBoxEvents()
{
    static const DeviceEvents events{
        QStringList{"Right Button", "Left Button", "Middle Button", "Top Button", "Bottom Button", "Any Button"}
            + numbered("Key", 8) + QStringList{"Any Key", "TTL", "TA"},
        QStringLiteral("TerminationBBoxEvents")};
    return events;
}

const DeviceEvents& gamingEvents()
{
    static const DeviceEvents events{numbered("Button", 16), QStringLiteral("TerminationGamingEvents")};
    return events;
}

// The comma belongs to the entry, so "a,z" is one suggestion and not two. Keyboard and keypad
// lists share one key, so both devices load their text from the same place.
const DeviceEvents& keyboardEvents()
{
    static const DeviceEvents events{{"a,z", "right_arrow", "left_arrow", "up_arrow", "down_arrow", "left_shift",
                                      "right_shift", "left_control", "right_control", "left_option",
                                      "right_option", "left_apple", "right_apple", "sb", "esc", "del", "return"},
                                     QStringLiteral("TerminationKeyboardEvents")};
    return events;
}

const DeviceEvents& keypadEvents()
{
    static const DeviceEvents events{{"0_keypad,9_keypad", "enter_keypad", "period_keypad"},
                                     QStringLiteral("TerminationKeyboardEvents")};
    return events;
}

// The lists shared by loading and choosing.
const DeviceEvents* namedEvents(const QString& device)
{
    if (device == QLatin1String("Mouse"))
        return &mouseEvents();
    if (device == QLatin1String("Button Box"))
        return &buttonBoxEvents();
    if (device == QLatin1String("Gamepad") || device == QLatin1String("Joystick"))
        return &gamingEvents();
    return nullptr;
}

}  // namespace

std::optional<DeviceEvents> eventsForLoadedDevice(const QString& device)
{
    if (const DeviceEvents* events = namedEvents(device))
        return *events;
    if (device == QLatin1String("Keyboard"))
        return keyboardEvents();
    if (device == QLatin1String("Keypad"))
        return keypadEvents();
    return std::nullopt;
}

DeviceEvents eventsForChosenDevice(const QString& device)
{
    if (const DeviceEvents* events = namedEvents(device))
        return *events;
    return keyboardEvents();
}

// "Subject Input" shows device and events, "First that occurs" adds the duration, and "Duration"
// shows the duration alone. Unknown text is treated like "Subject Input".
TerminationGroups groupsForTerminationType(const QString& type)
{
    if (type == QLatin1String("Duration"))
        return TerminationGroups{false, false, true};
    return TerminationGroups{true, true, type == QLatin1String("First that occurs")};
}

const RenderModeFactors* fixedFactorsOf(const QString& mode)
{
    for (const RenderModeFactors& row : kRenderModes)
        if (row.source && mode == QLatin1String(row.mode))
            return &row;
    return nullptr;
}

QStringList renderModeTitles()
{
    QStringList list;
    for (const RenderModeFactors& row : kRenderModes)
        list << QString::fromLatin1(row.mode);
    return list;
}

}  // namespace tp
