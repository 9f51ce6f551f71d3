/*
 * Splits an expression's text into coloured runs in a single pass from left to right. runs() skips
 * separators, cuts a token up to the next separator or "#", and lets colourOf() pick its colour
 * from the two sets of names or the number test. Positions count from the start of the text, so
 * "x=2 #a" gives runs at 0, 2 and 4 with lengths 1, 1 and 2.
 */
#include "editors/stimuli/preview/ExpressionColouring_p.h"

namespace tp {

namespace {

const QString kSeparators = QStringLiteral("(,)*/+-^%!&|<>\u2264\u2265\u2260\u2248 \n\t;=");

}  // namespace

ExpressionColouring::ExpressionColouring(QSet<QString> languageNames, QSet<QString> pixelVariables)
    : names(std::move(languageNames)), variables(std::move(pixelVariables))
{
}

bool ExpressionColouring::isSeparator(QChar ch)
{
    return kSeparators.contains(ch);
}

bool ExpressionColouring::isPlainNumber(const QString& token)
{
    for (const QChar ch : token)
        if (!ch.isDigit() && ch != u'.')
            return false;
    bool ok = false;
    token.toDouble(&ok);
    return ok;
}

TokenColour ExpressionColouring::colourOf(const QString& token) const
{
    // A word in both sets is coloured as a name.
    if (names.contains(token))
        return TokenColour::Name;
    if (token == QLatin1String("=") || variables.contains(token) || isPlainNumber(token))
        return TokenColour::Plain;
    return TokenColour::Unknown;
}

std::vector<ColourRun> ExpressionColouring::runs(const QString& text) const
{
    std::vector<ColourRun> found;
    const int length = int(text.size());
    int i = 0;
    while (i < length) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && !isSeparator(text[i]) && text[i] != u'#')
            ++i;
        // There is no token when "#" opens the text or directly follows a separator.
        if (i > start)
            found.push_back({start, i - start, colourOf(text.mid(start, i - start))});
        if (i < length && text[i] == u'#') {
            // The language reads everything from "#" to the line end as a comment.
            const int commentStart = i;
            while (i < length && text[i] != u'\n')
                ++i;
            found.push_back({commentStart, i - commentStart, TokenColour::Comment});
        }
    }
    return found;
}

}  // namespace tp
