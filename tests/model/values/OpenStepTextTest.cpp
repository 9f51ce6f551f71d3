/*
 * Pins the exact text that openStepText gives for property-list values: the layout of nested
 * containers, the quoting of strings, the digits of numbers and the forms of null, booleans and
 * data. Expected texts are compared character by character, so a change in indentation or
 * punctuation fails here. Numbers are instead parsed back and must give the same value.
 */
#include "model/values/OpenStepText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tp {
namespace {

TEST(OpenStepText, NestedEntryIsWrittenLineByLineWithIndentedBlocks)
{
    // The members are listed out of order on purpose of the check: the output is sorted by key,
    // from ChildReport to "Trial Index". Members end in a semicolon, array elements are parted by
    // commas with none after the last, and empty containers still take an opening and a closing
    // line.
    const Dictionary entry{
        {"Kind", "Multimedia"},
        {"Name", "Text Event"},
        {"Onset", 0.5},
        {"Trial Index", 3},
        {"Selection", Array{"left", Array{}, Dictionary{{"x", 1}}}},
        {"ChildReport", Dictionary{{"Name", "Grating"}, {"Inner", Dictionary{}}}},
    };
    EXPECT_EQ(openStepText(entry).toStdString(),
              "{\n"
              "    ChildReport = {\n"
              "        Inner = {\n"
              "        };\n"
              "        Name = Grating;\n"
              "    };\n"
              "    Kind = Multimedia;\n"
              "    Name = \"Text Event\";\n"
              "    Onset = 0.5;\n"
              "    Selection = (\n"
              "        left,\n"
              "        (\n"
              "        ),\n"
              "        {\n"
              "            x = 1;\n"
              "        }\n"
              "    );\n"
              "    \"Trial Index\" = 3;\n"
              "}");
}

TEST(OpenStepText, StringsAreQuotedAndEscapedWhereTheFormNeedsIt)
{
    // Text stays bare only when it is not empty and has no character that needs quotes. The second
    // case lists punctuation that may stay bare; accented letters force quotes but are written
    // unescaped.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Hit", "Hit"},
        {"a_b$c+d/e:f.g-h", "a_b$c+d/e:f.g-h"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"say \"yes\"", "\"say \\\"yes\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab", "\"line\\nbreak\\ttab\""},
        {"a;b=c", "\"a;b=c\""},
        {"(paren)", "\"(paren)\""},
        {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openStepText(QString::fromUtf8(c.text)).toStdString(), c.written) << c.text;
}

TEST(OpenStepText, NumbersReadBackToTheSameValue)
{
    // The values are compared exactly, so enough digits must be written. double(0.1f) is about
    // 0.10000000149, which must not shorten to 0.1, and the last two are the largest and the
    // smallest positive double.
    const double values[] = {0.0, 1.0, -2.5, 0.1, 1.0 / 3.0, double(0.1f), 1e-7, 6.02214076e23, 123456789.123456789,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    for (double v : values) {
        const QString text = openStepText(v);
        bool ok = false;
        EXPECT_EQ(text.toDouble(&ok), v) << text.toStdString();
        EXPECT_TRUE(ok) << text.toStdString();
        EXPECT_FALSE(text.startsWith(u'"')) << text.toStdString();
    }
    // This is 2^53 + 1, the first whole number a double cannot hold; an integer written by way of
    // double would end in 992.
    EXPECT_EQ(openStepText(qint64(9007199254740993LL)), "9007199254740993");
}

TEST(OpenStepText, OtherValues)
{
    EXPECT_EQ(openStepText(true), "1");
    EXPECT_EQ(openStepText(Value()), "\"<null>\"");
    // Bytes are grouped by four: five bytes give eight hex digits, a space and the last two.
    EXPECT_EQ(openStepText(QByteArray::fromHex("0a1b2c3d4e")), "<0a1b2c3d 4e>");
    EXPECT_EQ(describe(Value()), "(null)");
    EXPECT_EQ(describe(Dictionary{{"a", 1}}), openStepText(Dictionary{{"a", 1}}));
}

}  // namespace
}  // namespace tp
