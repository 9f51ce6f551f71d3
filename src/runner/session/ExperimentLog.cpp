/*
 * Writes the run log as coloured text at the end of a borrowed document and counts errors and
 * warnings. Lines pass through appendLine, which also sends them to the application log; the
 * header and the closing counts go to the document alone. logCounted drops a repeat of the last
 * message of its kind before appendCounted shows and counts it. LogClean resets this state and so
 * belongs at the start of a run.
 */
#include "runner/session/ExperimentLog.h"

#include "model/files/Log.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace tp {
namespace {

const QColor kBlack(Qt::black);
const QColor kBlue(Qt::blue);
const QColor kRed(Qt::red);

}  // namespace

void ExperimentLog::appendTextToLog(const QString& text, const QColor& color, bool isBold)
{
    if (!logView)
        return;
    QTextCharFormat format;
    format.setForeground(color);
    format.setFontWeight(isBold ? QFont::Bold : QFont::Normal);
    // A cursor of its own, moved to the end, appends the text without disturbing a cursor or
    // selection in the view.
    QTextCursor cursor(logView);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
}

void ExperimentLog::appendLine(const QString& prefix, const QString& message, const QColor& color)
{
    appLog(message);
    appendTextToLog(prefix + message + u'\n', color, false);
}

void ExperimentLog::LogClean(const QString& experimentName)
{
    if (logView) {
        logView->clear();
        logView->setDefaultFont(QGuiApplication::font());
    }
    appendTextToLog(QStringLiteral("Running Experiment '%1'\n").arg(experimentName), kBlack, true);
    errorLogged = false;
    warningLogged = false;
    errors = 0;
    warnings = 0;
    firstError.clear();
    forgetLastMessages();
}

void ExperimentLog::forgetLastMessages()
{
    lastError.clear();
    lastWarning.clear();
}

void ExperimentLog::LogTitle(const QString& message)
{
    appendLine(QString(), message, kBlack);
}

void ExperimentLog::LogMsg(const QString& message)
{
    appendLine(QStringLiteral("\t"), message, kBlack);
}

void ExperimentLog::logCounted(const QString& message, const QColor& color, QString& last, unsigned& count, bool& flag)
{
    // A null last text means that nothing was logged yet or that it was forgotten. Qt compares a
    // null string equal to an empty one, so without this test an empty first message would be
    // dropped as a repeat.
    if (!last.isNull() && message == last)
        return;
    appendCounted(message, color, last, count, flag);
}

void ExperimentLog::appendCounted(const QString& message, const QColor& color, QString& last, unsigned& count,
                                  bool& flag)
{
    last = message;
    appendLine(QStringLiteral("\t"), message, color);
    ++count;
    flag = true;
}

void ExperimentLog::LogError(const QString& message)
{
    // Must come before logCounted, which raises the flag; afterwards the first error could no
    // longer be told from later ones.
    if (!errorLogged)
        firstError = message;
    logCounted(message, kRed, lastError, errors, errorLogged);
}

void ExperimentLog::LogWarning(const QString& message)
{
    logCounted(message, kBlue, lastWarning, warnings, warningLogged);
}

void ExperimentLog::LogPresentationWarning(const QString& message)
{
    // Still stores the text as the last warning, so an equal LogWarning that follows is dropped.
    appendCounted(message, kBlue, lastWarning, warnings, warningLogged);
}

void ExperimentLog::LogFinish(MonotonicTime start, qsizetype grabbedFrames)
{
    const float elapsed = float(GetSecsSince(start));
    // Fractions are cut, not rounded: 125.7 seconds gives 2 minutes and 5 seconds.
    const int minutes = int(elapsed / 60.0f);
    const int seconds = int(elapsed - float(minutes) * 60.0f);
    LogMsg(QStringLiteral("Running took: %1 minutes %2 seconds").arg(minutes).arg(seconds));
    LogMsg(QStringLiteral("Grabbed screenshots: %1 frames").arg(grabbedFrames));
    appendTextToLog(QStringLiteral("Experiment ended with "), kBlack, true);
    appendTextToLog(QStringLiteral("%1 Warnings,").arg(warnings), kBlue, true);
    appendTextToLog(QStringLiteral(" %1 Errors\n").arg(errors), kRed, true);
}

}  // namespace tp
