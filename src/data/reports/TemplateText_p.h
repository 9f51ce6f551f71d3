#pragma once
// The text helpers of report templates: brace matching, the emphasis of bracketed variable names,
// and the escaping that keeps every value of an experiment text when it enters a report.

#include <QString>
#include <QStringView>

#include <optional>

namespace tp {

// A span of a text: its start and its length.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// The span strictly between the first opening character at or after start and the closing
// character that matches it, openings and closings nesting; none when there is no opening, when a
// closing comes first, or when the text ends before the match.
std::optional<TextRange> rangeBetweenNextBrackets(QStringView text, qsizetype start,
                                                  QStringView openings, QStringView closings);
// The same from the start of the text.
std::optional<TextRange> rangeBetweenBrackets(QStringView text, QStringView openings,
                                              QStringView closings);

// A text as HTML: every character stands for itself.
inline QString htmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

// A property text as HTML in which each bracketed variable name is emphasised: "[TIME]" gives
// "<em>TIME</em>", "[SIZE:2]" (a name with its default) "<em>SIZE</em>", "[]" nothing. Blanks
// and line ends at the start and right after each bracket are skipped; an opening bracket without
// a closing one ends the text. Everything else is escaped.
QString cleanExpressionFromBracketsFormat(const QString& text);
// The same over a text that is HTML already (made of escaped parts): nothing more is escaped.
QString emphasiseBracketedNames(const QString& html);

}  // namespace tp
