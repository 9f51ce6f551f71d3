/*
 * Scans report text by position, without regular expressions, for two jobs: finding the span of a
 * nested block, and turning bracketed names into emphasis. Both public emphasis functions share
 * bracketedNames and differ only in whether the pieces are escaped, so a change to the bracket
 * rules affects plain values and ready-made HTML alike.
 */
#include "data/reports/TemplateText_p.h"

#include <QStringList>

namespace tp {

namespace {

qsizetype indexOfAny(QStringView text, qsizetype from, QStringView characters)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (characters.contains(text[i]))
            return i;
    return -1;
}

qsizetype countOfAny(QStringView text, qsizetype from, qsizetype to, QStringView characters)
{
    qsizetype count = 0;
    for (qsizetype i = from; i < to; ++i)
        if (characters.contains(text[i]))
            ++count;
    return count;
}

qsizetype skipSpace(QStringView text, qsizetype position)
{
    while (position < text.size() && text[position].isSpace())
        ++position;
    return position;
}

// The emphasised form of one bracketed name: a variable with its default ("NAME:2") shows its
// name only.
QString emphasisedName(QString name, bool escape)
{
    const QStringList parts = name.split(u':');
    if (parts.size() == 2)
        name = parts.first();
    return QStringLiteral("<em>%1</em>").arg(escape ? htmlText(name) : name);
}

// Copies the run before each bracket, then the name. In "a [ X:2 ] b" the run is "a ", the name is
// "X:2 " and the blank after the bracket is skipped, which gives "a <em>X</em>b". Escaping is done
// piece by piece so that the added tags survive it.
QString bracketedNames(QStringView text, bool escape)
{
    QString result;
    qsizetype position = skipSpace(text, 0);
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u'[', position);
        const QStringView run = text.mid(position, (open < 0 ? text.size() : open) - position);
        result += escape ? htmlText(run.toString()) : run.toString();
        if (open < 0)
            break;
        const qsizetype nameStart = skipSpace(text, open + 1);
        const qsizetype close = text.indexOf(u']', nameStart);
        if (close < 0)
            break;
        if (close > nameStart)
            result += emphasisedName(text.mid(nameStart, close - nameStart).toString(), escape);
        position = skipSpace(text, close + 1);
    }
    return result;
}

}  // namespace

std::optional<TextRange> rangeBetweenNextBrackets(QStringView text, qsizetype start,
                                                  QStringView openings, QStringView closings)
{
    const qsizetype open = indexOfAny(text, start, openings);
    if (open < 0)
        return std::nullopt;
    // With no closing character this is -1, which is also less than open, so that case ends here
    // too.
    const qsizetype firstClose = indexOfAny(text, start, closings);
    if (firstClose < open)
        return std::nullopt;
    // Openings passed on the way to a closing raise the depth, and the closing lowers it. In
    // "{a{b}c}" the brace at 4 takes it from 1 to 2 and back to 1; the one at 6 brings it to 0,
    // giving location 1 and length 5.
    int depth = 1;
    qsizetype searchFrom = open + 1;
    while (true) {
        const qsizetype close = indexOfAny(text, searchFrom, closings);
        if (close < 0)
            return std::nullopt;
        depth += int(countOfAny(text, searchFrom, close, openings));
        if (--depth == 0)
            return TextRange{open + 1, close - open - 1};
        searchFrom = close + 1;
    }
}

std::optional<TextRange> rangeBetweenBrackets(QStringView text, QStringView openings,
                                              QStringView closings)
{
    return rangeBetweenNextBrackets(text, 0, openings, closings);
}

QString cleanExpressionFromBracketsFormat(const QString& text)
{
    return bracketedNames(text, true);
}

QString emphasiseBracketedNames(const QString& html)
{
    return bracketedNames(html, false);
}

}  // namespace tp
