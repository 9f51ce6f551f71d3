/*
 * Builds the word lists for response menus from constant tables and finds the one that belongs to
 * a device. atStart() fills a new object, and inputsOfDevice() then picks one of that object's own
 * lists, so an object that was never filled answers with empty lists. Sound paths and sound names
 * run in parallel: one position means the same file in both.
 */
#include "app/structure/ResponseVocabularies_p.h"

#include "model/values/StringExtensions.h"

#include <QFileInfo>

#include <array>

namespace tp {

namespace {

constexpr std::array<const char*, 3> mouseButtons{"Right Button", "Left Button", "Middle Button"};
constexpr std::array<const char*, 15> buttonBoxButtons{
    "Right Button", "Left Button", "Middle Button", "Top Button", "Bottom Button",
    "Key 1",        "Key 2",       "Key 3",         "Key 4",      "Key 5",
    "Key 6",        "Key 7",       "Key 8",         "TTL",        "TA"};
// An entry with a comma, such as "a,z", is one list item; nothing here splits it.
constexpr std::array<const char*, 17> keyboardInputs{
    "a,z",          "right_arrow",  "left_arrow",    "up_arrow",     "down_arrow",  "left_shift",
    "right_shift",  "left_control", "right_control", "left_option",  "right_option",
    "left_apple",   "right_apple",  "sb",            "esc",          "del",         "return"};
constexpr std::array<const char*, 3> keypadInputs{"0_keypad,9_keypad", "enter_keypad",
                                                  "period_keypad"};
constexpr int gamepadButtonCount = 16;

}  // namespace

QStringList ResponseVocabularies::inputsOfDevice(const QString& device) const
{
    struct DeviceInputs {
        const char* device;
        // A pointer to member lets one constant table serve every object: it names which list to
        // return, and the lookup applies it to the current object.
        QStringList ResponseVocabularies::*inputs;
    };
    // "Gamepad" and "Joystick" share one list, so a change to it affects both devices.
    static constexpr DeviceInputs table[] = {
        {"Mouse", &ResponseVocabularies::MouseButtonArray},    {"Button Box", &ResponseVocabularies::BBoxButtonArray},
        {"Gamepad", &ResponseVocabularies::GamingButtonArray}, {"Joystick", &ResponseVocabularies::GamingButtonArray},
        {"Keyboard", &ResponseVocabularies::KeyboardInputArray}, {"Keypad", &ResponseVocabularies::KeypadInputArray},
    };
    for (const DeviceInputs& entry : table)
        if (device == QLatin1String(entry.device))
            return this->*entry.inputs;
    return {};
}

QStringList soundNamesOf(const QStringList& soundPaths)
{
    QStringList names;
    names.reserve(soundPaths.size());
    // Only the last extension is cut, so "tone.low.wav" gives "tone.low". Equal names are kept,
    // because dropping one would shift the names against their paths.
    for (const QString& path : soundPaths)
        names.append(QFileInfo(path).completeBaseName());
    return names;
}

ResponseVocabularies ResponseVocabularies::atStart(const QStringList& soundPaths)
{
    // IntervalInputArray and DiscVariableValueArray are not filled below and start empty.
    ResponseVocabularies lists;
    const QString undefined = QStringLiteral("undefined");
    lists.ResponseInputArray = {undefined, undefined, undefined};
    lists.YesNoResponseArray = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Unsure")};
    lists.AdjustResponseArray = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("!")};
    lists.theSoundsList = soundPaths;
    lists.SoundArray = soundNamesOf(soundPaths);
    lists.MouseButtonArray = stringListOf(mouseButtons);
    lists.BBoxButtonArray = stringListOf(buttonBoxButtons);
    // Counts from 1 so that the labels run from "Button 1" to "Button 16".
    for (int button = 1; button <= gamepadButtonCount; ++button)
        lists.GamingButtonArray.append(QStringLiteral("Button %1").arg(button));
    lists.KeyboardInputArray = stringListOf(keyboardInputs);
    lists.KeypadInputArray = stringListOf(keypadInputs);
    return lists;
}

}  // namespace tp
