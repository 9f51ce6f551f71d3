#include "stimuli/expression/ProgramReduction.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

namespace tp {
namespace {

// The image's outputs: a new image receives only what the statements run for it assign.
constexpr std::array<const char*, 5> kOutputs = {"z", "za", "zr", "zg", "zb"};

// The characters that end a name on the right side of a statement.
const QString kSeparators = QStringLiteral("(,)*/+-^%!&|<>\u2264\u2265\u2260\u2248 \n\t;=");

struct Statement {
    QString text;
    QString assigned;  // the name it assigns, empty for none
    QStringList names;  // the words of its right side
    bool plain = false;  // exactly one "=", between its name and its value
    bool kept = false;
};

bool isName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(text).hasMatch();
}

QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (kSeparators.contains(c)) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

Statement parse(const QString& text)
{
    Statement statement;
    statement.text = text;
    const QStringList sides = text.split(u'=');
    statement.plain = sides.size() == 2;
    if (statement.plain) {
        statement.assigned = sides[0];
        statement.names = wordsOf(sides[1]);
        return statement;
    }
    // A statement that assigns a comparison ("m=(t<=0.5)") still assigns its name.
    const qsizetype equals = text.indexOf(u'=');
    if (equals > 0 && isName(text.left(equals)) && text.mid(equals + 1, 1) != QLatin1String("="))
        statement.assigned = text.left(equals);
    return statement;
}

// Each statement of the program without its comment and blanks; empty statements are nothing.
std::vector<Statement> statementsOf(const QString& program)
{
    static const QRegularExpression separators(QStringLiteral("[\n;]"));
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    std::vector<Statement> statements;
    for (QString text : program.split(separators)) {
        if (const qsizetype comment = text.indexOf(u'#'); comment >= 0)
            text.truncate(comment);
        text.remove(blanks);
        if (!text.isEmpty())
            statements.push_back(parse(text));
    }
    return statements;
}

bool isOutput(const QString& name)
{
    return std::any_of(kOutputs.begin(), kOutputs.end(), [&](const char* output) { return name == QLatin1String(output); });
}

bool mustRun(const Statement& statement, const QStringList& changing)
{
    if (!statement.plain || isOutput(statement.assigned) || changing.contains(statement.assigned))
        return true;
    return std::any_of(statement.names.begin(), statement.names.end(),
                       [&](const QString& name) { return changing.contains(name); });
}

}  // namespace

QString reduceProgram(const QString& program, QStringList changing, QStringList& locals)
{
    std::vector<Statement> statements = statementsOf(program);
    for (const Statement& statement : statements)
        if (statement.plain && !locals.contains(statement.assigned))
            locals << statement.assigned;

    // A name that changes may make an earlier statement change too (it assigns that name, or
    // reads it after a later one reassigns it): passes run until nothing more is kept.
    for (bool more = true; more;) {
        more = false;
        for (Statement& statement : statements) {
            if (statement.kept || !mustRun(statement, changing))
                continue;
            statement.kept = true;
            more = true;
            if (!statement.assigned.isEmpty() && !changing.contains(statement.assigned))
                changing << statement.assigned;
        }
    }

    QStringList kept;
    for (const Statement& statement : statements)
        if (statement.kept)
            kept << statement.text;
    return kept.join(u';');
}

}  // namespace tp
