/*
 * Checks the log that a run keeps of itself, which goes to a text document with colours and bold
 * type and to the application log as plain lines. The helpers flatten the document into spans of
 * equally formatted text, so that a test can compare content and look in one step. LogClean begins
 * a log with its header and resets the counts and the remembered messages. Errors and warnings are
 * then counted unless they repeat the last of their kind, and LogFinish closes with the running
 * time and the totals.
 */
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <string>
#include <vector>

namespace tp {
namespace {

// One run of equally formatted text in the log document.
struct Span {
    std::string text;
    std::string colour;  // "black", "red", "blue" or the colour's name
    bool bold;
    bool operator==(const Span&) const = default;
};

// Lets GoogleTest print spans readably when a comparison fails. It is found through Span's
// namespace, so it must stay beside the type.
std::ostream& operator<<(std::ostream& out, const Span& span)
{
    return out << '{' << span.text << ", " << span.colour << (span.bold ? ", bold}" : "}");
}

std::string colourName(const QColor& colour)
{
    if (colour == QColor(Qt::black))
        return "black";
    if (colour == QColor(Qt::red))
        return "red";
    if (colour == QColor(Qt::blue))
        return "blue";
    // Any other colour comes out as Qt's "#rrggbb" text, so an unexpected one shows up in the
    // failure message.
    return colour.name().toStdString();
}

// The document's text runs, one line (block) after another; empty blocks are skipped.
std::vector<Span> spans(const QTextDocument& document)
{
    std::vector<Span> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment ends where the format changes, so a line with three formats gives three
            // spans.
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            out.push_back({fragment.text().toStdString(), colourName(format.foreground().color()),
                           format.fontWeight() == QFont::Bold});
        }
    return out;
}

// Gives each test a document that already holds the header line of a run called Contrast.
class RunLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.setLogView(&document);
        run.LogClean(QStringLiteral("Contrast"));
        log.clear();
    }
    std::vector<Span> linesAfterHeader() const
    {
        // Relies on the header being there: with an empty document begin() + 1 would be out of
        // range.
        std::vector<Span> all = spans(document);
        return {all.begin() + 1, all.end()};
    }

    // The run is given its address, so the document is declared first and outlives the run.
    QTextDocument document;
    Experiment run;
    LogCapture log;
};

TEST_F(RunLog, HeaderTitlesAndMessages)
{
    run.LogTitle(QStringLiteral("RUN-TIME"));
    run.LogMsg(QStringLiteral("Session #1"));
    // Messages are indented by a tab in the document while titles are not.
    EXPECT_EQ(spans(document), (std::vector<Span>{{"Running Experiment 'Contrast'", "black", true},
                                                  {"RUN-TIME", "black", false},
                                                  {"\tSession #1", "black", false}}));
    // The application log gets the same texts without the tab, and the header is not among them.
    EXPECT_EQ(log.lines(), (QStringList{"RUN-TIME", "Session #1"}));
}

TEST_F(RunLog, RepeatsOfTheLastErrorOrWarningAreDropped)
{
    // The last error and the last warning are remembered apart. A warning between two equal errors
    // doesn't make the second one new, but a different error does, and an error is shown even when
    // its text equals the last warning.
    const struct {
        const char* name;
        std::vector<std::pair<char, const char*>> logged;  // 'E' error, 'W' warning
        std::vector<Span> shown;
        int errors, warnings;
    } cases[] = {
        {"equal errors", {{'E', "A"}, {'E', "A"}}, {{"\tA", "red", false}}, 1, 0},
        {"a warning between equal errors", {{'E', "A"}, {'W', "W"}, {'E', "A"}},
         {{"\tA", "red", false}, {"\tW", "blue", false}}, 1, 1},
        {"another error between", {{'E', "A"}, {'E', "B"}, {'E', "A"}},
         {{"\tA", "red", false}, {"\tB", "red", false}, {"\tA", "red", false}}, 3, 0},
        {"equal warnings", {{'W', "W"}, {'W', "W"}, {'E', "W"}},
         {{"\tW", "blue", false}, {"\tW", "red", false}}, 1, 1},
    };
    for (const auto& c : cases) {
        // The rows share one run, so without this the counts and the remembered messages of one
        // row would carry over into the next.
        run.LogClean(QStringLiteral("Contrast"));
        log.clear();
        QStringList expectedLog;
        for (const auto& [kind, text] : c.logged)
            kind == 'E' ? run.LogError(QString::fromUtf8(text)) : run.LogWarning(QString::fromUtf8(text));
        EXPECT_EQ(linesAfterHeader(), c.shown) << c.name;
        EXPECT_EQ(run.errorCount(), c.errors) << c.name;
        EXPECT_EQ(run.warningCount(), c.warnings) << c.name;
        EXPECT_EQ(run.IsError(), c.errors > 0) << c.name;
        EXPECT_EQ(run.IsWarning(), c.warnings > 0) << c.name;
        // The application log must hold the shown lines minus their leading tab, which means that
        // a dropped repeat is missing there as well.
        for (const Span& line : c.shown)
            expectedLog << QString::fromStdString(line.text.substr(1));
        EXPECT_EQ(log.lines(), expectedLog) << c.name;
    }
}

TEST_F(RunLog, CleaningStartsAFreshLog)
{
    run.LogError(QStringLiteral("A"));
    run.LogWarning(QStringLiteral("W"));
    run.LogClean(QStringLiteral("Next"));
    EXPECT_FALSE(run.IsError());
    EXPECT_FALSE(run.IsWarning());
    EXPECT_EQ(run.errorCount(), 0);
    EXPECT_EQ(run.warningCount(), 0);
    run.LogError(QStringLiteral("A"));  // no longer the last error
    // The lines logged before the cleaning are gone from the document, and the error A appears
    // again although it was the last error before.
    EXPECT_EQ(spans(document), (std::vector<Span>{{"Running Experiment 'Next'", "black", true},
                                                  {"\tA", "red", false}}));
}

TEST_F(RunLog, FinishGivesTheRunningTimeAndTheBoldCounts)
{
    run.LogWarning(QStringLiteral("W"));
    run.LogError(QStringLiteral("A"));
    run.LogError(QStringLiteral("B"));
    log.clear();
    // A start 125.7 seconds back gives 2 minutes and 5 seconds: the fraction is cut, not rounded.
    // The test has 0.3 seconds left before the text would say 6.
    const MonotonicTime start = MonotonicClock::now() - secondsToDuration(125.7);
    run.LogFinish(start);
    const std::vector<Span> lines = linesAfterHeader();
    // One warning, two errors, two lines of figures and a closing line in three formats make eight
    // spans. It must be an ASSERT, since the iterators below skip the first three.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(std::vector<Span>(lines.begin() + 3, lines.end()),
              (std::vector<Span>{{"\tRunning took: 2 minutes 5 seconds", "black", false},
                                 {"\tGrabbed screenshots: 0 frames", "black", false},
                                 {"Experiment ended with ", "black", true},
                                 {"1 Warnings,", "blue", true},
                                 {" 2 Errors", "red", true}}));
    // The closing line with the counts is written to the document only.
    EXPECT_EQ(log.lines(), (QStringList{"Running took: 2 minutes 5 seconds", "Grabbed screenshots: 0 frames"}));
}

// No document is attached here, so logging and counting must not depend on one.
TEST(RunLogWithoutView, LinesStillReachTheApplicationLogAndCount)
{
    Experiment run;
    LogCapture log;
    run.LogClean(QStringLiteral("Calibration"));
    run.LogError(QStringLiteral("A"));
    run.LogWarning(QStringLiteral("W"));
    run.LogMsg(QStringLiteral("M"));
    EXPECT_EQ(log.lines(), (QStringList{"A", "W", "M"}));
    EXPECT_EQ(run.errorCount(), 1);
    EXPECT_EQ(run.warningCount(), 1);
}

}  // namespace
}  // namespace tp
