/*
 * Appends coloured text to the end of a text view and copies it to the application log. The public
 * functions come in pairs, one for QTextEdit and one for QPlainTextEdit; both reduce the view to
 * its document, so one helper serves the two kinds. That helper logs first and inserts second.
 */
#include "widgets/views/ColouredText_p.h"

#include "model/files/Log.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace tp {

namespace {

void appendToDocument(QTextDocument* document, const QString& text, const QColor& colour,
                      bool bold, bool log)
{
    // One newline at most is dropped: "a\n\n" is logged as "a\n", while the view gets the text
    // whole.
    if (log) {
        // The application log ends every line itself.
        appLog(text.endsWith(u'\n') ? text.chopped(1) : text);
    }
    if (!document)
        return;
    const AttributedString attributed = getAttributedString(text, colour, bold);
    // This cursor is not the view's own, so the text goes to the end wherever the user has
    // clicked.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(attributed.text, attributed.format);
}

}  // namespace

AttributedString getAttributedString(const QString& text, const QColor& colour, bool bold)
{
    AttributedString attributed{text, QTextCharFormat()};
    attributed.format.setForeground(colour);
    // Without bold the weight stays unset and the document's font decides it.
    if (bold)
        attributed.format.setFontWeight(QFont::Bold);
    return attributed;
}

void appendTextToTexViewAndLog(QTextEdit* view, const QString& text, const QColor& colour,
                               bool bold, bool log)
{
    appendToDocument(view ? view->document() : nullptr, text, colour, bold, log);
}

void appendTextToTexViewAndLog(QPlainTextEdit* view, const QString& text, const QColor& colour,
                               bool bold, bool log)
{
    appendToDocument(view ? view->document() : nullptr, text, colour, bold, log);
}

void appendTextToTexView(QTextEdit* view, const QString& text, const QColor& colour, bool bold)
{
    appendTextToTexViewAndLog(view, text, colour, bold, true);
}

void appendTextToTexView(QPlainTextEdit* view, const QString& text, const QColor& colour,
                         bool bold)
{
    appendTextToTexViewAndLog(view, text, colour, bold, true);
}

}  // namespace tp
