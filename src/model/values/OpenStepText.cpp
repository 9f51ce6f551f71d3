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

QString indented(const Value& value, int depth)
{
    const QString indent(4 * (depth + 1), u' ');
    const QString closing(4 * depth, u' ');
    switch (value.type()) {
    case Value::Type::Dictionary: {
        QString text = QStringLiteral("{\n");
        value.toDictionary().forEach([&](const QString& key, const Value& item) {
            text += indent + openStepString(key) + QStringLiteral(" = ") + indented(item, depth + 1) +
                    QStringLiteral(";\n");
        });
        return text + closing + u'}';
    }
    case Value::Type::Array: {
        const Array array = value.toArray();
        QString text = QStringLiteral("(\n");
        for (qsizetype i = 0; i < array.count(); ++i)
            text += indent + indented(array.at(i), depth + 1) +
                    (i + 1 < array.count() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        return text + closing + u')';
    }
    case Value::Type::Null:
        return QStringLiteral("\"<null>\"");
    case Value::Type::Data:
        return dataText(value.toByteArray());
    default:
        // Numbers are written in their shortest form that reads back to the same value.
        return openStepString(value.toString());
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
    return indented(value, 0);
}

}  // namespace tp
