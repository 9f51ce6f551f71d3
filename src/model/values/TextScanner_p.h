#pragma once
// Reads a text the way the stored forms were written to be read (colours, fonts, resolutions): white
// space is skipped before every token, a token runs up to a stop character, and a literal is
// consumed only when present.

#include <QStringView>

namespace tp {

class Scanner {
public:
    explicit Scanner(QStringView text) : text(text) {}

    bool atEnd() const { return pos >= text.size(); }

    // The characters up to the first of stops (or the end); empty when a stop comes first.
    QStringView upTo(QStringView stops)
    {
        skipWhitespace();
        const qsizetype start = pos;
        while (pos < text.size() && !stops.contains(text[pos]))
            ++pos;
        return text.mid(start, pos - start);
    }

    void skip(QStringView literal)
    {
        skipWhitespace();
        if (text.mid(pos).startsWith(literal))
            pos += literal.size();
    }

private:
    void skipWhitespace()
    {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    }

    QStringView text;
    qsizetype pos = 0;
};

}  // namespace tp
