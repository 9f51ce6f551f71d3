#pragma once
// The old-style (OpenStep) property-list text of a value: the form in which the events report keeps
// its entries and log lines show dictionaries. A dictionary is an opening brace line, one line per
// key ("    key = value;", nested containers indented four blanks a level) and a closing brace; an
// array is the same in parentheses with items separated by commas. Strings are quoted (with
// backslash escapes) where the form needs it, numbers are written so that they read back to the
// same value, data as hexadecimal bytes in angle brackets, and a null value as "<null>".

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tp {

QString openStepText(const Value& value);

// A string as it stands in the text: bare when it holds only letters, digits and "_$+/:.-",
// otherwise quoted.
QString openStepString(const QString& text);

// Reads one value of the text back, with the types the text still tells: a bare word that reads as a
// whole number is an integer, one that reads as a decimal number a real, anything else a string;
// "<null>" is the null value. Nullopt when the text is not one whole value (a record cut short,
// unbalanced braces, bytes that are not the form).
std::optional<Value> openStepValue(QStringView text);

}  // namespace tp
