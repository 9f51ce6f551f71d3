#pragma once
// GoogleTest printers for Qt's strings and the property-list values: a failed comparison shows the
// texts and values it compared instead of their bytes. Every test file has them through the tests'
// precompiled header (tests/CMakeLists.txt), so that every file prints these types alike.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(texts.at(i), out);
    }
    *out << '}';
}
QT_END_NAMESPACE

namespace tp {
inline void PrintTo(const Value& value, std::ostream* out)
{
    *out << describe(value).toStdString();
}
inline void PrintTo(const Array& array, std::ostream* out)
{
    PrintTo(Value(array), out);
}
inline void PrintTo(const Dictionary& dictionary, std::ostream* out)
{
    PrintTo(Value(dictionary), out);
}
}  // namespace tp
