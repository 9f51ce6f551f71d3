/*
 * Writes a value as indented OpenStep text and reads such text back. The writer recurses through
 * containers and appends to one string; the reader recurses the same way over a view, with one
 * cursor that moves past what has been taken. Both sides use isBareCharacter, so a word written
 * without quotes is also read as one word. The text does not keep strings and numbers apart: a
 * bare 42 comes back as an integer, whatever it was before.
 */
#include "model/values/OpenStepText.h"

#include <algorithm>
#include <cctype>

namespace tp {
namespace {

// ASCII only, so an accented letter forces quotes. Period, plus and minus are in the set, which
// lets -1.5 or 1e+20 stay bare.
bool isBareCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
           || u == u'$' || u == u'+' || u == u'/' || u == u':' || u == u'.' || u == u'-';
}

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default:
            // Padded to four hex digits, as readQuoted expects: the control character with code 7
            // becomes \U0007.
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\U%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Hexadecimal bytes in groups of four, as the platform writes data.
QString dataText(const QByteArray& bytes)
{
    QString out(u'<');
    const QByteArray hex = bytes.toHex();
    // Eight hex digits are four bytes: the bytes 01 to 06 give <01020304 0506>, and no bytes give
    // <>. The reader skips the blanks between groups.
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            out += u' ';
        out += QLatin1String(hex.mid(i, 8));
    }
    return out + u'>';
}

// Appends to one text, so a deeply nested value costs the length of its text, not that length
// again for every level above it.
void appendIndented(QString& text, const Value& value, int depth)
{
    // The caller has already placed the start of the value, so only inner lines and the closing
    // bracket are indented.
    const auto indent = [&text](int level) { text.append(QString(4 * level, u' ')); };
    switch (value.type()) {
    case Value::Type::Dictionary:
        text += QStringLiteral("{\n");
        value.toDictionary().forEach([&](const QString& key, const Value& item) {
            indent(depth + 1);
            text += openStepString(key) + QStringLiteral(" = ");
            appendIndented(text, item, depth + 1);
            text += QStringLiteral(";\n");
        });
        indent(depth);
        text += u'}';
        return;
    case Value::Type::Array: {
        const Array array = value.toArray();
        text += QStringLiteral("(\n");
        for (qsizetype i = 0; i < array.count(); ++i) {
            indent(depth + 1);
            appendIndented(text, array.at(i), depth + 1);
            // No comma after the last item, since readArray expects another value after each
            // comma.
            text += i + 1 < array.count() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        indent(depth);
        text += u')';
        return;
    }
    case Value::Type::Null:
        // The quotes are needed: a bare < would start data for the reader.
        text += QStringLiteral("\"<null>\"");
        return;
    case Value::Type::Data:
        text += dataText(value.toByteArray());
        return;
    default:
        // Numbers are written in their shortest form that reads back to the same value.
        text += openStepString(value.toString());
        return;
    }
}

}  // namespace

QString openStepString(const QString& text)
{
    // An empty text has to be quoted, or the reader would find no value at all.
    const bool bare = !text.isEmpty() && std::all_of(text.begin(), text.end(), isBareCharacter);
    return bare ? text : quoted(text);
}

QString openStepText(const Value& value)
{
    QString text;
    appendIndented(text, value, 0);
    return text;
}

}  // namespace tp

namespace tp {
namespace {

// A reader over the text; each parse step answers false on text that is not the form.
class OpenStepReader {
public:
    // Holds a view only, so the text must outlive the reader.
    explicit OpenStepReader(QStringView text) : text(text) {}

    std::optional<Value> whole()
    {
        Value value;
        if (!read(value, 0))
            return std::nullopt;
        // Only blanks may follow the value; the text "1 2" is refused as a whole.
        skipBlanks();
        if (at < text.size())
            return std::nullopt;
        return value;
    }

private:
    void skipBlanks()
    {
        while (at < text.size() && text[at].isSpace())
            ++at;
    }

    // A mismatch moves the cursor over blanks only, so the caller can go on to try something else.
    bool take(QChar expected)
    {
        skipBlanks();
        if (at >= text.size() || text[at] != expected)
            return false;
        ++at;
        return true;
    }

    bool read(Value& value, int depth)
    {
        // Each level of nesting takes stack for read and its container method, so the depth is
        // capped: 1024 is still read, 1025 is not.
        if (depth > kMaximumNesting)
            return false;
        skipBlanks();
        if (at >= text.size())
            return false;
        switch (text[at].unicode()) {
        case u'{': return readDictionary(value, depth);
        case u'(': return readArray(value, depth);
        case u'<': return readData(value);
        case u'"': {
            QString string;
            if (!readQuoted(string))
                return false;
            value = string == QLatin1String("<null>") ? Value() : Value(string);
            return true;
        }
        default: {
            const QStringView word = readBare();
            if (word.isEmpty())
                return false;
            value = bareValue(word);
            return true;
        }
        }
    }

    bool readDictionary(Value& value, int depth)
    {
        ++at;
        Dictionary dictionary;
        // Ends on cut-off text too: there take fails, the key comes out empty and the method
        // returns false. The semicolon is required after the last entry as well.
        while (!take(u'}')) {
            skipBlanks();
            QString key;
            if (at < text.size() && text[at] == u'"') {
                if (!readQuoted(key))
                    return false;
            } else {
                key = readBare().toString();
                if (key.isEmpty())
                    return false;
            }
            Value item;
            if (!take(u'=') || !read(item, depth + 1) || !take(u';'))
                return false;
            dictionary.setValue(key, item);
        }
        value = dictionary;
        return true;
    }

    bool readArray(Value& value, int depth)
    {
        ++at;
        Array array;
        // The empty list is settled first, because the loop insists on an item before a closing
        // bracket.
        if (take(u')')) {
            value = array;
            return true;
        }
        for (;;) {
            Value item;
            if (!read(item, depth + 1))
                return false;
            array.append(item);
            if (take(u')'))
                break;
            if (!take(u','))
                return false;
        }
        value = array;
        return true;
    }

    bool readData(Value& value)
    {
        ++at;
        QByteArray hex;
        while (at < text.size() && text[at] != u'>') {
            const QChar c = text[at++];
            if (c.isSpace())
                continue;
            // isxdigit is defined only for unsigned char values and EOF, so anything from 128 up
            // is passed as 0, which is no hex digit.
            if (!isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
                return false;
            hex.append(char(c.unicode()));
        }
        // Refuses text that ran out before the closing bracket, or half a byte left over, as in
        // <abc>.
        if (at >= text.size() || hex.size() % 2 != 0)
            return false;
        ++at;
        value = QByteArray::fromHex(hex);
        return true;
    }

    bool readQuoted(QString& out)
    {
        ++at;
        while (at < text.size()) {
            const QChar c = text[at++];
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (at >= text.size())
                return false;
            const QChar escaped = text[at++];
            switch (escaped.unicode()) {
            case u'n': out += u'\n'; break;
            case u't': out += u'\t'; break;
            case u'r': out += u'\r'; break;
            case u'U': {
                if (at + 4 > text.size())
                    return false;
                bool ok = false;
                // Four digits make one UTF-16 unit, so a character above FFFF takes two escapes in
                // a row.
                const uint code = text.mid(at, 4).toUInt(&ok, 16);
                if (!ok)
                    return false;
                out += QChar(char16_t(code));
                at += 4;
                break;
            }
            // Covers the escaped quote and backslash, which stand for themselves.
            default: out += escaped;
            }
        }
        return false;
    }

    QStringView readBare()
    {
        const qsizetype start = at;
        while (at < text.size() && isBareCharacter(text[at]))
            ++at;
        return text.mid(start, at - start);
    }

    static Value bareValue(QStringView word)
    {
        // Integers are tried first, or 42 would become a real. Digits too large for 64 bits fall
        // through to the real, and what neither takes stays text.
        bool ok = false;
        const qlonglong whole = word.toLongLong(&ok);
        if (ok)
            return Value(whole);
        const double real = word.toDouble(&ok);
        if (ok)
            return Value(real);
        return Value(word.toString());
    }

    static constexpr int kMaximumNesting = 1024;
    QStringView text;
    qsizetype at = 0;
};

}  // namespace

std::optional<Value> openStepValue(QStringView text)
{
    return OpenStepReader(text).whole();
}

}  // namespace tp
