// Fixation marks as the 8-bit ISO 8859-2 (Latin-2) codes the stimulus window draws.

#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A run turns one mark into a single Latin-2 byte, and each row gives the text, the byte expected
// and the error logged, if any.
TEST(FixationMarks, OneMarkBecomesItsLatin2Code)
{
    struct Case {
        QString text;
        unsigned char code;
        const char* error;
    };
    // A null and an empty text both give a space without an error. Two characters, or one that
    // Latin-2 lacks such as the euro sign, give '?' and a run error.
    const Case cases[] = {
        {QString(), ' ', nullptr},
        {"", ' ', nullptr},
        {"+", '+', nullptr},
        {QString::fromUtf8("č"), 0xE8, nullptr},
        {QString::fromUtf8("ß"), 0xDF, nullptr},
        {"ab", '?', "Error in CheckFixationMark: FixationMark 'ab' should be one character only"},
        {QString::fromUtf8("€"), '?',
         "Error in CheckFixationMark: unable to convert FixationMark '€' to NSASCIIStringEncoding"},
    };
    for (const Case& c : cases) {
        // Each row gets its own run, because an error from one row would still be set in the next.
        Experiment run;
        LogCapture log;
        // Plain char may be signed, so without the cast 0xE8 could compare as a negative number.
        EXPECT_EQ(static_cast<unsigned char>(run.CheckFixationMark(c.text)), c.code) << c.text.toStdString();
        EXPECT_EQ(run.IsError(), c.error != nullptr) << c.text.toStdString();
        if (c.error) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.error))) << log.lines().join("\n").toStdString();
        }
    }
}

TEST(FixationMarks, SeveralMarksBecomeOneCodeEach)
{
    Experiment run;
    EXPECT_EQ(run.CheckMultipleFixationMarks(""), QByteArray(" "));
    EXPECT_EQ(run.CheckMultipleFixationMarks("+x"), QByteArray("+x"));
    EXPECT_EQ(run.CheckMultipleFixationMarks(QString::fromUtf8("+ő")), QByteArray("+\xF5"));
    EXPECT_FALSE(run.IsError());

    LogCapture log;
    // A single mark that can't be converted falls back to '?', but here one such character voids
    // the whole text, even though '+' alone would convert.
    EXPECT_EQ(run.CheckMultipleFixationMarks(QString::fromUtf8("+€")), std::nullopt);
    EXPECT_TRUE(log.contains(QString::fromUtf8(
        "Error in CheckMultipleFixationMarks: unable to convert FixationMark '+€' to NSASCIIStringEncoding")));
}

}  // namespace
}  // namespace tp
