#pragma once
// How the expression editor colours a program of the expression language while it is typed: names
// the language or the parameter table defines in blue, comments in dark green to the end of their
// line, numbers, "=" and the per-pixel variables in the text's own colour, anything else (an unknown
// name, a number with an exponent) in red, or white over the red background of a failed check.

#include <QSet>
#include <QString>

#include <vector>

namespace tp {

enum class TokenColour { Name, Comment, Plain, Unknown };

struct ColourRun {
    int start;
    int length;
    TokenColour colour;
};

class ExpressionColouring {
public:
    // names: the language's words ("x", "y", "r", "theta", "z", "za", ..., the functions and
    // constants) and the parameters' names; variables: the per-pixel variables the language holds.
    ExpressionColouring(QSet<QString> names, QSet<QString> variables);

    // The coloured runs of a text, in order; separators ("(,)*/+-^%!&|<>≤≥≠≈", blanks, line ends,
    // ";", "=") and empty tokens get none. A comment runs from its "#" to the line end.
    std::vector<ColourRun> runs(const QString& text) const;
    TokenColour colourOf(const QString& token) const;

    static bool isSeparator(QChar ch);
    // Digits and "." only, and a number.
    static bool isPlainNumber(const QString& token);

private:
    QSet<QString> names;
    QSet<QString> variables;
};

}  // namespace tp
