#pragma once
// Fonts named the way experiments name them ("Helvetica", "Times-Roman") found among the fonts of
// the system.

#include <QFont>
#include <QString>

#include <optional>

namespace tp {

// The font of that name (an installed family, written with or without its blanks, or a name the
// system's font configuration knows), or of the family before a "-Style" suffix, at the size in
// pixels (one pixel per point of the stimulus screen); none when the system has no such family.
std::optional<QFont> platformFont(const QString& name, int pixelSize);

// The name under which font texts write a font: its family without blanks, followed by "-Bold",
// "-Italic" or "-BoldItalic" for those styles ("LiberationSerif-Bold"); platformFont finds it again.
QString platformFontName(const QFont& font);

}  // namespace tp
