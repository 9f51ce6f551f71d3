/*
 * Lines kept with keepLogLine wait in a fixed number of slots and are written ahead of the next
 * ordinary line, by writeKeptLogLines, or when a capture's lines are read.
 */
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(KeptLogLines, AreWrittenInOrderBeforeTheNextLine)
{
    LogCapture log;
    appLog(QStringLiteral("before"));
    keepLogLine("kept %d", 1);
    keepLogLine("kept '%s'", "two");
    EXPECT_EQ(log.lines(), (QStringList{"before", "kept 1", "kept 'two'"}));
    keepLogLine("kept %d", 3);
    appLog(QStringLiteral("after"));
    writeKeptLogLines();
    EXPECT_EQ(log.lines(), (QStringList{"before", "kept 1", "kept 'two'", "kept 3", "after"}));
}

TEST(KeptLogLines, BelongToTheCaptureAliveWhenTheyWereKept)
{
    LogCapture outer;
    keepLogLine("outer");
    {
        LogCapture inner;
        // Still waiting when the inner capture ends, this line must not surface in the outer one.
        keepLogLine("inner");
    }
    EXPECT_EQ(outer.lines(), (QStringList{"outer"}));
}

TEST(KeptLogLines, LinesBeyondTheSlotsAreCountedNotWritten)
{
    LogCapture log;
    // Three more than the slots hold, so reading gives every slot plus one line that counts the
    // loss.
    for (int i = 0; i < kKeptLogLineCount + 3; ++i)
        keepLogLine("line %d", i);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), kKeptLogLineCount + 1);
    EXPECT_EQ(lines.at(kKeptLogLineCount - 1), QString::asprintf("line %d", kKeptLogLineCount - 1));
    EXPECT_EQ(lines.last(), "Warning in keepLogLine: 3 log lines were dropped");

    const QByteArray longLine(kKeptLogLineSize + 100, 'x');
    keepLogLine("%s", longLine.constData());
    // One character of the slot is left for the terminating null.
    EXPECT_EQ(log.lines().last().size(), kKeptLogLineSize - 1);
}

}  // namespace
}  // namespace tp
