#pragma once
// GoogleTest printers for Qt's strings and variants and the property-list values: a failed
// comparison shows the texts and values it compared instead of their bytes. GoogleTest includes this
// header itself, at the end of its printers, through its injection point for local printers
// (support/gtest-custom/gtest/internal/custom/gtest-printers.h, ahead of GoogleTest's own on every
// test target's include path), so every file that includes GoogleTest prints these types alike,
// with or without the tests' precompiled header.

#include "model/values/PropertyList.h"

#include <gtest/gtest-printers.h>

#include <QDebug>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>
#include <string>

// Set for the entry point's check that GoogleTest reaches these printers (support/TestMain.cpp).
#define TP_TEST_PRINTERS 1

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

// As Qt's debug stream writes it: the type, then the value (QVariant(QString, "varName")).
inline void PrintTo(const QVariant& variant, std::ostream* out)
{
    QString text;
    QDebug(&text).nospace() << variant;
    *out << text.toStdString();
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

// A C string compared with a text, a variant or a value is a text: GoogleTest prints a bare
// character pointer as its address unless it knows the other side is a string.
namespace testing::internal {
struct TpCStringAsText {
    static std::string Format(const char* value) { return ::testing::PrintToString(value); }
};
template <> class FormatForComparison<const char*, QString> : public TpCStringAsText {};
template <> class FormatForComparison<char*, QString> : public TpCStringAsText {};
template <> class FormatForComparison<const char*, QVariant> : public TpCStringAsText {};
template <> class FormatForComparison<char*, QVariant> : public TpCStringAsText {};
template <> class FormatForComparison<const char*, tp::Value> : public TpCStringAsText {};
template <> class FormatForComparison<char*, tp::Value> : public TpCStringAsText {};
}  // namespace testing::internal
