/*
 * Checks a validator that judges an edit by its length alone, and its conversion between text and
 * Value.
 */
#include "model/values/PropertyList.h"
#include "widgets/controls/CustomTextFieldFormatter.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tp;

TEST(CustomTextFieldFormatter, AcceptsOnlyEditsWithinTheLengthLimits)
{
    CustomTextFieldFormatter formatter;
    EXPECT_EQ(formatter.minimumLength(), 0);
    EXPECT_EQ(formatter.maximumLength(), INT_MAX);
    EXPECT_TRUE(formatter.isPartialStringValid(""));

    // With both limits at 4, only texts of exactly four characters pass, letters as well as
    // digits.
    formatter.setMinimumLength(4);
    formatter.setMaximumLength(4);
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"1234", true}, {"1", false}, {"", false}, {"12345", false},
                          {"abcd", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = c.text;
        int pos = 0;
        // A text that is too short is Invalid too, not Intermediate, so it is refused like one
        // that is too long.
        EXPECT_EQ(formatter.validate(text, pos),
                  c.valid ? QValidator::Acceptable : QValidator::Invalid);
        EXPECT_EQ(text, c.text);  // nothing proposed in place of a refused edit
    }

    Value value;
    EXPECT_TRUE(formatter.getObjectValue(value, "ab12"));
    EXPECT_EQ(value.toString(), "ab12");
    EXPECT_EQ(formatter.stringForObjectValue(value), "ab12");
}
