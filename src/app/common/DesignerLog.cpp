/*
 * Sends each line to two places: the rich-text document, which takes it only while messages are
 * allowed, and the application log, which gets it regardless. Errors, warnings and messages differ
 * only in colour, weight and whether they ask the view to scroll.
 */
#include "app/common/DesignerLog.h"

#include "model/files/Log.h"

#include <QFontDatabase>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace tp {

DesignerLog::DesignerLog(QObject* parent) : QObject(parent), logDocument(new QTextDocument(this))
{
}

DesignerLog::~DesignerLog() = default;

QString DesignerLog::plainText() const
{
    return logDocument->toPlainText();
}

void DesignerLog::appendTextToLog(const QString& text, const QColor& color, bool isBold)
{
    if (!allowed)
        return;
    QTextCharFormat format;
    format.setForeground(color);
    format.setFontWeight(isBold ? QFont::Bold : QFont::Normal);
    // A cursor of its own, moved to the end, appends without disturbing a selection in a view of
    // the document.
    QTextCursor cursor(logDocument);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
}

void DesignerLog::appendLine(const QString& text, const QColor& color, bool isBold, bool scroll)
{
    appendTextToLog(text + u'\n', color, isBold);
    appLog(text);
    if (scroll)
        LogScrollToEnd();
}

void DesignerLog::LogError(const QString& text, bool isBold)
{
    appendLine(text, Qt::red, isBold, true);
}

void DesignerLog::LogWarning(const QString& text)
{
    // Unlike errors and messages, a warning asks for scrolling only while lines are being
    // appended.
    appendLine(text, Qt::blue, false, allowed);
}

void DesignerLog::LogMessage(const QString& text)
{
    appendLine(text, Qt::black, false, true);
}

void DesignerLog::LogClean()
{
    logDocument->clear();
    logDocument->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    QTextCharFormat format;
    format.setForeground(QColor(Qt::blue));
    QTextCursor(logDocument).setCharFormat(format);
    // The heading passes the same gate, so cleaning while messages are off leaves the document
    // empty.
    appendTextToLog(QStringLiteral("Designer Log...\n\n"), Qt::blue, true);
}

}  // namespace tp
