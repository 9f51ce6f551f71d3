#pragma once
// Text helpers shared by the parameter and expression code, the procedures and the editors.

#include <QString>
#include <QStringList>

#include <span>

namespace tp {

class Value;

// The parts between the characters of separators. k separators in a row between two parts give
// k-1 empty parts, k leading separators give k empty parts, and a trailing run gives one empty
// part. An empty text gives no parts.
QStringList componentsSeparatedByCharactersInSet(QStringView text, QStringView separators);

// True for a null value and for text that is empty once white space and line ends are trimmed.
bool isEmptyString(const Value& object);
bool isEmptyString(const QString& text);

// The text without the given characters at its ends.
QString trimmingCharactersInSet(const QString& text, QStringView characters);

// The text with the accented Latin letters of the fold table replaced by their plain letters
// (é -> e, Ÿ -> Y); other characters, such as å, ø or ß, stay.
QString stringWithoutAccents(const QString& text);

// A fixed table of Latin-1 names as a list, in order.
QStringList stringListOf(std::span<const char* const> names);

}  // namespace tp
