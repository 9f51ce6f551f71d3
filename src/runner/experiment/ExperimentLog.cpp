// The run log: the lines the experimenter reads during and after a run, each also written to the
// application log. Errors are red and warnings blue, both indented and not bold; only the header and
// the closing counts are bold.

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace tp {
namespace {

// Messages pass through appendLine, which writes the application log first and then the coloured
// line in logView; errors and warnings go through logCounted before that, which drops repeats and
// keeps the counts and flags. Without a logView the counting and the application log still work.
// LogClean has to precede a run's messages, because it resets the counts that LogFinish prints.
const QColor kBlack(Qt::black);
const QColor kBlue(Qt::blue);
const QColor kRed(Qt::red);

}  // namespace

void Experiment::appendTextToLog(const QString& text, const QColor& color, bool isBold)
{
    if (!logView)
        return;
    QTextCharFormat format;
    format.setForeground(color);
    format.setFontWeight(isBold ? QFont::Bold : QFont::Normal);
    // A new cursor sent to the end makes every call append, and the explicit format keeps the
    // colour and weight of the preceding text from carrying over.
    QTextCursor cursor(logView);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
}

void Experiment::appendLine(const QString& prefix, const QString& message, const QColor& color)
{
    appLog(message);
    appendTextToLog(prefix + message + u'\n', color, false);
}

void Experiment::LogClean(const QString& experimentName)
{
    if (logView) {
        logView->clear();
        logView->setDefaultFont(QGuiApplication::font());
    }
    appendTextToLog(QStringLiteral("Running Experiment '%1'\n").arg(experimentName), kBlack, true);
    logerror = false;
    logwarning = false;
    nberrors = 0;
    nbwarnings = 0;
    // Clearing makes the strings null, which logCounted reads as no message yet, so the first
    // error of a new run is kept even if it equals the last one of the previous run.
    lasterrormsg.clear();
    lastwarningmsg.clear();
}

void Experiment::LogTitle(const QString& message)
{
    appendLine(QString(), message, kBlack);
}

void Experiment::LogMsg(const QString& message)
{
    appendLine(QStringLiteral("\t"), message, kBlack);
}

void Experiment::logCounted(const QString& message, const QColor& color, QString& last, unsigned& count, bool& flag)
{
    // Only an immediate repeat of the same kind is dropped: A, A, B, A counts three. The null test
    // lets an empty first message through, since a null QString compares equal to an empty one.
    if (!last.isNull() && message == last)
        return;
    last = message;
    appendLine(QStringLiteral("\t"), message, color);
    ++count;
    flag = true;
}

void Experiment::LogError(const QString& message)
{
    logCounted(message, kRed, lasterrormsg, nberrors, logerror);
}

void Experiment::LogWarning(const QString& message)
{
    logCounted(message, kBlue, lastwarningmsg, nbwarnings, logwarning);
}

void Experiment::LogFinish(MonotonicTime start)
{
    const float elapsed = float(GetSecsSince(start));
    // Both conversions truncate: 125.7 seconds gives 2 minutes and 5 seconds.
    const int minutes = int(elapsed / 60.0f);
    const int seconds = int(elapsed - float(minutes) * 60.0f);
    LogMsg(QStringLiteral("Running took: %1 minutes %2 seconds").arg(minutes).arg(seconds));
    LogMsg(QStringLiteral("Grabbed screenshots: %1 frames").arg(grabbedImages.size()));
    appendTextToLog(QStringLiteral("Experiment ended with "), kBlack, true);
    appendTextToLog(QStringLiteral("%1 Warnings,").arg(nbwarnings), kBlue, true);
    appendTextToLog(QStringLiteral(" %1 Errors\n").arg(nberrors), kRed, true);
}

}  // namespace tp
