#pragma once
// The set of keys accepted as an answer on a keyboard or keypad, parsed once from a key string such
// as "a,b", "left_arrow,right_arrow" or "sb". The flag arrays follow the order of the keyboard
// device's key tables, so index i of a flag array and of the device's state array are the same key.

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace tp {

// Group bits of KeyboardEvent::getkeysAccepted.
namespace KeyGroup {
constexpr std::int32_t Letters = 1;
constexpr std::int32_t Digits = 2;
constexpr std::int32_t Keypad = 4;
constexpr std::int32_t Arrows = 8;
constexpr std::int32_t Modifiers = 16;
constexpr std::int32_t Special = 32;  // space bar, Return, Escape, Delete, period
constexpr std::int32_t Escape = 64;
constexpr std::int32_t Period = 128;
}  // namespace KeyGroup

class KeyboardEvent {
public:
    // The key set of a key string, or null when the string has an error (logged where it has a message).
    static std::shared_ptr<const KeyboardEvent> createKeyboardEvent(const QString& keysString);
    static std::optional<KeyboardEvent> initWithKeysString(const QString& keysString);

    std::int32_t getkeysAccepted() const { return keysACCEPT; }
    const std::array<char, 26>& getAZlettersAccepted() const { return AZlettersAccepted; }
    // Top-row digits 1 to 9, then 0.
    const std::array<char, 10>& getdigitsAccepted() const { return digitsAccepted; }
    // Keypad Enter, 1 to 9, 0, period.
    const std::array<char, 12>& getkeypadAccepted() const { return keypadAccepted; }
    // Right, left, down, up.
    const std::array<char, 4>& getarrowsAccepted() const { return arrowsAccepted; }
    // Left control, shift, option, apple, then the same on the right.
    const std::array<char, 8>& getmodifiersAccepted() const { return modifiersAccepted; }
    char getreturnAccepted() const { return returnAccepted; }
    char getescapeAccepted() const { return escapeAccepted; }
    char getspacebarAccepted() const { return spacebarAccepted; }
    char getdeleteAccepted() const { return deleteAccepted; }
    char getperiodAccepted() const { return periodAccepted; }

    // Writes the set's special keys to the application log.
    void NSLog() const;

private:
    KeyboardEvent() = default;
    bool acceptItem(const QString& item);
    bool acceptJoinedItem(const QString& first, const QString& second);

    std::int32_t keysACCEPT = 0;
    std::array<char, 26> AZlettersAccepted{};
    std::array<char, 10> digitsAccepted{};
    std::array<char, 12> keypadAccepted{};
    std::array<char, 4> arrowsAccepted{};
    std::array<char, 8> modifiersAccepted{};
    char returnAccepted = 0;
    char escapeAccepted = 0;
    char spacebarAccepted = 0;
    char deleteAccepted = 0;
    char periodAccepted = 0;
};

}  // namespace tp
