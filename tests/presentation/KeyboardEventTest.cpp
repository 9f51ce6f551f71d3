/*
 * Checks how a string of key names becomes a set of accepted keys, what is logged when a string is
 * refused, and what a set prints about itself. The table test flattens a parsed set into one line
 * of text with describe and compares it with the expected text. The later tests go through
 * createKeyboardEvent, whose shared pointer is empty on refusal, where initWithKeysString gives an
 * empty optional. Log checks need their LogCapture in scope while the call under test runs.
 */
#include "presentation/input/KeyboardEvent.h"

#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tp {
namespace {

// A key set written as the keys it accepts, so a table row reads like the key string.
std::string describe(const KeyboardEvent& keys)
{
    // The mask comes first, then the flag indexes in a fixed group order, whatever the order in
    // the key string: "right_gui,left_alt,left_option" gives modifier2 before modifier7. Expected
    // texts must follow this order exactly.
    std::string text = "bits=" + std::to_string(keys.getkeysAccepted());
    const auto list = [&text](const char* group, const auto& flags) {
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (flags[i])
                text += std::string(" ") + group + std::to_string(i);
    };
    list("letter", keys.getAZlettersAccepted());
    list("digit", keys.getdigitsAccepted());
    list("keypad", keys.getkeypadAccepted());
    list("arrow", keys.getarrowsAccepted());
    list("modifier", keys.getmodifiersAccepted());
    if (keys.getspacebarAccepted())
        text += " space";
    if (keys.getreturnAccepted())
        text += " return";
    if (keys.getescapeAccepted())
        text += " escape";
    if (keys.getdeleteAccepted())
        text += " delete";
    if (keys.getperiodAccepted())
        text += " period";
    return text;
}

struct KeyCase {
    const char* keys;
    const char* accepted;  // null: the string is refused
};

// Digits 1 and 9 sit at 0 and 8, and 0 comes last at 9; on the keypad 7 is at 7, but 0 is at 10,
// since index 0 is enter's. Space sets 32 alone, while escape gives 32 + 64 = 96 and period 32 +
// 128 = 160. An empty item ends the parse without refusing, so "a,,b" keeps only the a. Blanks
// before a name are skipped, but one after it refuses the string.
const KeyCase keyCases[] = {
    {"A,B", "bits=1 letter0 letter1"},
    {"return, sb", "bits=32 space return"},
    {"0", "bits=2 digit9"},
    {"1,9", "bits=2 digit0 digit8"},
    {"0_keypad", "bits=4 keypad10"},
    {"7_KEYPAD", "bits=4 keypad7"},
    {"enter_keypad", "bits=4 keypad0"},
    {"period_keypad", "bits=4 keypad11"},
    {"x_keypad", "bits=4"},
    {"left_shift", "bits=16 modifier1"},
    {"right_apple", "bits=16 modifier7"},
    {"right_gui,left_alt,left_option", "bits=16 modifier2 modifier7"},
    {"left_control,right_control", "bits=16 modifier0 modifier4"},
    {"right_arrow,left_arrow,down_arrow,up_arrow", "bits=8 arrow0 arrow1 arrow2 arrow3"},
    {"space,spacebar", "bits=32 space"},
    {"esc", "bits=96 escape"},
    {"Escape", "bits=96 escape"},
    {"period", "bits=160 period"},
    {"del,delete", "bits=32 delete"},
    {"", "bits=0"},
    {"a,,b", "bits=1 letter0"},
    {",a", "bits=0"},
    {"a, ,b", "bits=1 letter0"},
    {"a,", "bits=1 letter0"},
    {"  a,\tb", "bits=1 letter0 letter1"},
    {".,;", "bits=0"},
    {"a ", nullptr},
    {"enter", nullptr},
    {"front_arrow", nullptr},
    {"middle_shift", nullptr},
    {"left_thumb", nullptr},
    {"enter_the_keypad", nullptr},
    {"ten_keypad", nullptr},
    {"\xC3\xA9", nullptr},
    {"Any Key", nullptr},  // a name of the button lists, not of key strings
};

TEST(KeyboardEvent, KeyStringsParseToTheirKeys)
{
    for (const KeyCase& c : keyCases) {
        const std::optional<KeyboardEvent> keys = KeyboardEvent::initWithKeysString(QString::fromUtf8(c.keys));
        if (!c.accepted) {
            EXPECT_FALSE(keys.has_value()) << '"' << c.keys << '"';
            continue;
        }
        ASSERT_TRUE(keys.has_value()) << '"' << c.keys << '"';
        EXPECT_EQ(describe(*keys), c.accepted) << '"' << c.keys << '"';
    }
}

TEST(KeyboardEvent, RefusalsLogOnlyWhereTheyHaveAMessage)
{
    const struct {
        const char* keys;
        const char* message;  // null: no line
    } cases[] = {
        {"enter", "Error in initWithKeysString: enable to convert Keystroke 'enter'"},
        {"ten_keypad", "Error in initWithKeysString: enable to convert Keystroke 'ten'"},
        {"a_b_c", "Error in initWithKeysString: enable to convert Keystroke 'a_b_c'"},
        {"\xC3\xA9", "Error in canBeConvertedToEncoding: enable to convert to NSASCIIStringEncoding"},
        {"front_arrow", nullptr},
        {"left_thumb", nullptr},
    };
    for (const auto& c : cases) {
        // A fresh capture per row keeps one row's message out of the next, as the comparison below
        // wants exactly one line.
        LogCapture log;
        EXPECT_FALSE(KeyboardEvent::createKeyboardEvent(QString::fromUtf8(c.keys))) << c.keys;
        if (c.message)
            EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.message)}) << c.keys;
        else
            EXPECT_TRUE(log.lines().isEmpty()) << c.keys;
    }
}

TEST(KeyboardEvent, SharedSetsComeFromTheFactory)
{
    const std::shared_ptr<const KeyboardEvent> keys = KeyboardEvent::createKeyboardEvent(QStringLiteral("f,j"));
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->getkeysAccepted(), KeyGroup::Letters);
    // Letters count from a = 0, so f is 5 and j is 9.
    EXPECT_EQ(keys->getAZlettersAccepted()[5], 1);
    EXPECT_EQ(keys->getAZlettersAccepted()[9], 1);
}

TEST(KeyboardEvent, LogListsOnlyTheSpecialKeys)
{
    const auto keys = KeyboardEvent::createKeyboardEvent(QStringLiteral("a,period,sb,esc,return,del"));
    ASSERT_TRUE(keys);
    LogCapture log;
    keys->NSLog();
    // The letter a is accepted but not listed, and the lines keep their own order, not that of the
    // string. The outer parentheses stop the macro from splitting the braced list at its commas.
    EXPECT_EQ(log.lines(), (QStringList{"KeyboardEvent:", "\t - Accepts Special Keys", "\t\tSpace Bar",
                                        "\t\tReturn", "\t\tDelete", "\t\tEscape", "\t\tPeriod"}));
}

}  // namespace
}  // namespace tp
