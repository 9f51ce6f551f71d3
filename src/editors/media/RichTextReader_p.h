#pragma once
// The plain text of a rich-text file (RTF, or an RTFD bundle holding "TXT.rtf"), as the text list
// loads it: paragraphs and line breaks become "\n", tabs "\t", character and Unicode escapes their
// characters; font, colour and style tables, pictures, field instructions and other ignorable
// destinations are skipped. A rich-text file is outside input: its size and its group depth are
// bounded, and a file that breaks the bounds or the syntax gives no text and an error.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tp {

inline constexpr qint64 kMaxRichTextFileSize = 16 * 1024 * 1024;
inline constexpr int kMaxRichTextGroupDepth = 512;

// The text of RTF source; none, with the reason in error, when it is malformed or too deep.
std::optional<QString> plainTextOfRTF(const QByteArray& source, QString* error = nullptr);
// The text of an RTF file or RTFD bundle; none, with the reason in error, when it cannot be read,
// is larger than the bound or is malformed.
std::optional<QString> plainTextOfRichTextFile(const QString& path, QString* error = nullptr);

}  // namespace tp
