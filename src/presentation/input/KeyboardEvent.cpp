/*
 * Turns a comma-separated key string into a set of accept flags, with group bits that say which
 * kinds of key occur in it. The text is lowercased once, cut at commas and handed item by item to
 * acceptItem, which deals with single characters and plain words and passes "first_second" pairs
 * to acceptJoinedItem. Accepting a key means setting its flag and adding its group bit to
 * keysACCEPT, so a new key needs both. The first item that fails discards the whole set.
 */
#include "presentation/input/KeyboardEvent.h"

#include "model/files/Log.h"

#include <string_view>

namespace tp {
namespace {

// The position is the index into arrowsAccepted, so the order has to match the device's arrow
// table: "down_arrow" sets flag 2.
constexpr std::string_view arrowWords[] = {"right", "left", "down", "up"};

struct ModifierName {
    std::string_view name;
    int index;  // on the left side; the right side is 4 further
};
// "alt" and "option" share index 2, "apple" and "gui" share index 3, so either word sets the same
// flag.
constexpr ModifierName modifierWords[] = {
    {"control", 0}, {"shift", 1}, {"alt", 2}, {"option", 2}, {"apple", 3}, {"gui", 3},
};

// Slots of keypadAccepted around the digits: 1 to 9 sit at their own value, which leaves 0 for
// Enter and moves the zero key to 10.
constexpr int keypadEnter = 0;
constexpr int keypadZero = 10;
constexpr int keypadPeriod = 11;

// The match is case-sensitive; it works with the lowercase tables because the key string was
// lowercased before it was cut.
bool equals(const QString& text, std::string_view name)
{
    return text == QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

int indexIn(const auto& names, const QString& text)
{
    int i = 0;
    for (const std::string_view name : names) {
        if (equals(text, name))
            return i;
        ++i;
    }
    return -1;
}

void logUnconvertible(const QString& keystroke)
{
    appLog(QStringLiteral("Error in initWithKeysString: enable to convert Keystroke '%1'").arg(keystroke));
}

// Top-row digit index: 1 to 9 first, then 0.
int digitIndex(QChar c)
{
    // '1' gives 0, '9' gives 8 and '0' gives 9. The caller must have checked for an ASCII digit,
    // as other characters give an index outside digitsAccepted.
    return c == u'0' ? 9 : c.unicode() - u'1';
}

}  // namespace

std::shared_ptr<const KeyboardEvent> KeyboardEvent::createKeyboardEvent(const QString& keysString)
{
    std::optional<KeyboardEvent> keys = initWithKeysString(keysString);
    if (!keys)
        return nullptr;
    // Goes through the public copy constructor, since make_shared cannot reach the private default
    // one.
    return std::make_shared<const KeyboardEvent>(*keys);
}

std::optional<KeyboardEvent> KeyboardEvent::initWithKeysString(const QString& keysString)
{
    KeyboardEvent keys;
    const QString text = keysString.toLower();
    qsizetype position = 0;
    while (position < text.size()) {
        // Leading blanks are skipped, but blanks before a comma stay in the item: "a, b" is
        // accepted, "a ,b" is not.
        while (position < text.size() && text.at(position).isSpace())
            ++position;
        qsizetype end = text.indexOf(u',', position);
        if (end < 0)
            end = text.size();
        // With "a,,b" the set holds a alone and b is not read; an empty string gives an empty set,
        // not an error.
        if (end == position)  // an empty item ends the list
            break;
        if (!keys.acceptItem(text.mid(position, end - position)))
            return std::nullopt;
        position = end + 1;
    }
    return keys;
}

bool KeyboardEvent::acceptItem(const QString& item)
{
    if (item.size() == 1) {
        const QChar c = item.at(0);
        if (c.unicode() > 0x7F) {
            appLog(QStringLiteral(
                "Error in canBeConvertedToEncoding: enable to convert to NSASCIIStringEncoding"));
            return false;
        }
        if (c >= u'a' && c <= u'z') {
            AZlettersAccepted[c.unicode() - u'a'] = 1;
            keysACCEPT |= KeyGroup::Letters;
        } else if (c >= u'0' && c <= u'9') {
            digitsAccepted[digitIndex(c)] = 1;
            keysACCEPT |= KeyGroup::Digits;
        }
        return true;  // any other single character is ignored
    }

    // An item with two underscores splits into three parts, so it goes on to the word table and
    // fails there.
    const QStringList parts = item.split(u'_');
    if (parts.size() == 2)
        return acceptJoinedItem(parts.at(0), parts.at(1));

    struct Word {
        std::string_view text;
        char KeyboardEvent::*flag;
        std::int32_t bits;
    };
    // Escape and period carry two bits (32 + 64 = 96 and 32 + 128 = 160), so they can be told
    // apart from the other special keys by the group bits alone.
    static constexpr Word words[] = {
        {"sb", &KeyboardEvent::spacebarAccepted, KeyGroup::Special},
        {"space", &KeyboardEvent::spacebarAccepted, KeyGroup::Special},
        {"spacebar", &KeyboardEvent::spacebarAccepted, KeyGroup::Special},
        {"return", &KeyboardEvent::returnAccepted, KeyGroup::Special},
        {"esc", &KeyboardEvent::escapeAccepted, KeyGroup::Special | KeyGroup::Escape},
        {"escape", &KeyboardEvent::escapeAccepted, KeyGroup::Special | KeyGroup::Escape},
        {"del", &KeyboardEvent::deleteAccepted, KeyGroup::Special},
        {"delete", &KeyboardEvent::deleteAccepted, KeyGroup::Special},
        {"period", &KeyboardEvent::periodAccepted, KeyGroup::Special | KeyGroup::Period},
    };
    for (const Word& word : words) {
        if (equals(item, word.text)) {
            this->*word.flag = 1;
            keysACCEPT |= word.bits;
            return true;
        }
    }
    logUnconvertible(item);
    return false;
}

bool KeyboardEvent::acceptJoinedItem(const QString& first, const QString& second)
{
    if (second == u"arrow") {
        const int arrow = indexIn(arrowWords, first);
        if (arrow < 0)
            return false;
        arrowsAccepted[arrow] = 1;
        keysACCEPT |= KeyGroup::Arrows;
        return true;
    }
    if (second == u"keypad") {
        if (first == u"enter") {
            keypadAccepted[keypadEnter] = 1;
        } else if (first == u"period") {
            keypadAccepted[keypadPeriod] = 1;
        } else if (first.size() == 1) {
            const QChar c = first.at(0);
            // "5_keypad" sets flag 5, "0_keypad" sets flag 10.
            if (c >= u'1' && c <= u'9')
                keypadAccepted[c.unicode() - u'0'] = 1;
            else if (c == u'0')
                keypadAccepted[keypadZero] = 1;
            // another single character sets the keypad group without a key
        } else {
            logUnconvertible(first);
            return false;
        }
        keysACCEPT |= KeyGroup::Keypad;
        return true;
    }
    for (const ModifierName& modifier : modifierWords) {
        if (!equals(second, modifier.name))
            continue;
        int side;
        if (first == u"left")
            side = 0;
        else if (first == u"right")
            side = 4;
        else
            return false;
        // "right_shift" gives 1 + 4 = 5, "left_alt" gives 2 + 0 = 2.
        modifiersAccepted[modifier.index + side] = 1;
        keysACCEPT |= KeyGroup::Modifiers;
        return true;
    }
    return false;
}

// The two heading lines are written even when no special key is accepted.
void KeyboardEvent::NSLog() const
{
    appLog(QStringLiteral("KeyboardEvent:"));
    appLog(QStringLiteral("\t - Accepts Special Keys"));
    struct Named {
        char KeyboardEvent::*flag;
        const char* name;
    };
    static constexpr Named specialKeys[] = {
        {&KeyboardEvent::spacebarAccepted, "\t\tSpace Bar"},
        {&KeyboardEvent::returnAccepted, "\t\tReturn"},
        {&KeyboardEvent::deleteAccepted, "\t\tDelete"},
        {&KeyboardEvent::escapeAccepted, "\t\tEscape"},
        {&KeyboardEvent::periodAccepted, "\t\tPeriod"},
    };
    for (const Named& key : specialKeys)
        if (this->*key.flag)
            appLog(QString::fromLatin1(key.name));
}

}  // namespace tp
