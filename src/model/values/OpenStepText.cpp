#include "model/values/OpenStepText.h"

#include <algorithm>

namespace tp {
namespace {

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
            text += i + 1 < array.count() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        indent(depth);
        text += u')';
        return;
    }
    case Value::Type::Null:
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
