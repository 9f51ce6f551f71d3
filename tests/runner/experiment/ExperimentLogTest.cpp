// The run log on its own: what it shows, what it counts and which repeats it drops.

#include "model/files/Log.h"
#include "runner/session/ExperimentLog.h"

#include <gtest/gtest.h>

#include <QTextDocument>

namespace tp {
namespace {

// Feeds messages to an ExperimentLog and compares three results: the text of the document set as
// its view, the lines captured from the application log, and the error and warning counts. The
// view is attached before the first message, so that the document holds the whole text. LogClean
// starts it with the experiment's heading, and each message follows on a tabbed line.
TEST(ExperimentLogAlone, ARepeatIsDroppedUntilTheLastMessagesAreForgotten)
{
    QTextDocument document;
    ExperimentLog log;
    log.setLogView(&document);
    log.LogClean(QStringLiteral("Contrast"));
    // Capturing starts after the heading, so the expected lines are the four messages alone.
    LogCapture captured;
    log.LogError(QStringLiteral("A"));
    log.LogWarning(QStringLiteral("W"));
    // Dropped although a warning came in between: the last error is remembered apart from the last
    // warning.
    log.LogError(QStringLiteral("A"));
    log.LogWarning(QStringLiteral("W"));
    log.forgetLastMessages();
    log.LogError(QStringLiteral("A"));
    log.LogWarning(QStringLiteral("W"));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Running Experiment 'Contrast'\n\tA\n\tW\n\tA\n\tW\n"));
    EXPECT_EQ(captured.lines(), (QStringList{"A", "W", "A", "W"}));
    // Three errors were logged and one was dropped, which leaves 2; dropped repeats are not
    // counted.
    EXPECT_EQ(log.errorCount(), 2);
    EXPECT_EQ(log.warningCount(), 2);
}

TEST(ExperimentLogAlone, EachPresentationsWarningIsShownThoughItRepeatsTheLast)
{
    QTextDocument document;
    ExperimentLog log;
    log.setLogView(&document);
    log.LogClean(QStringLiteral("Loops"));
    const QString missed = QStringLiteral("29/30 missed frames occurred while running event 'Loop'");
    log.LogPresentationWarning(missed);
    log.LogPresentationWarning(missed);
    // Dropped because the presentation warning before it counts as the last warning, so the total
    // stays at 2.
    log.LogWarning(missed);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Running Experiment 'Loops'\n\t%1\n\t%1\n").arg(missed));
    EXPECT_EQ(log.warningCount(), 2) << "an ordinary repeat is still dropped";
}

TEST(ExperimentLogAlone, TitlesAndMessagesNeitherCountNorRaiseAFlag)
{
    ExperimentLog log;
    log.LogTitle(QStringLiteral("A"));
    log.LogMsg(QStringLiteral("A"));
    EXPECT_FALSE(log.IsError());
    EXPECT_FALSE(log.IsWarning());
    // The same text went out as a title and a message, yet the warning still counts.
    log.LogWarning(QStringLiteral("A"));
    EXPECT_FALSE(log.IsError());
    EXPECT_TRUE(log.IsWarning());
    EXPECT_EQ(log.errorCount(), 0);
    EXPECT_EQ(log.warningCount(), 1);
}

TEST(ExperimentLogAlone, TheClosingSummaryCountsTheFramesItIsGiven)
{
    QTextDocument document;
    ExperimentLog log;
    log.setLogView(&document);
    // Starting from now gives 0 minutes and 0 seconds.
    log.LogFinish(MonotonicClock::now(), 3);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("\tRunning took: 0 minutes 0 seconds\n\tGrabbed screenshots: 3 "
                                                     "frames\nExperiment ended with 0 Warnings, 0 Errors\n"));
}

}  // namespace
}  // namespace tp
