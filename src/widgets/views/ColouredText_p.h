#pragma once
// Coloured, optionally bold lines of the designer's and start-up logs, copied to the application log.

#include <QColor>
#include <QString>
#include <QTextCharFormat>

class QPlainTextEdit;
class QTextEdit;

namespace tp {

// A text and the character format that covers its whole length.
struct AttributedString {
    QString text;
    QTextCharFormat format;
};

AttributedString getAttributedString(const QString& text, const QColor& colour, bool bold);

// Writes the text to the application log when log is set (unchanged, never used as a format), then
// appends it, coloured, to the end of the view's text. A null view only logs.
void appendTextToTexViewAndLog(QTextEdit* view, const QString& text, const QColor& colour,
                               bool bold, bool log);
void appendTextToTexViewAndLog(QPlainTextEdit* view, const QString& text, const QColor& colour,
                               bool bold, bool log);

// The same, always logging.
void appendTextToTexView(QTextEdit* view, const QString& text, const QColor& colour, bool bold);
void appendTextToTexView(QPlainTextEdit* view, const QString& text, const QColor& colour,
                         bool bold);

}  // namespace tp
