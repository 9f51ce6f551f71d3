#pragma once
// Fonts named the way experiments name them ("Helvetica", "Times-Roman") found among the fonts of
// the system.

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

// The font of that name (an installed family, written with or without its blanks, or a name the
// system's font configuration knows), or of the family before a "-Style" suffix, at the size in
// pixels (one pixel per point of the stimulus screen); none when the system has no such family.
// A name the configuration maps onto another family ("Helvetica", "Times") gives that family, so
// what is drawn and what is shown agree.
std::optional<QFont> platformFont(const QString& name, int pixelSize);

// The name under which font texts write a font: its family without blanks, followed by "-Bold",
// "-Italic" or "-BoldItalic" for those styles ("LiberationSerif-Bold"); platformFont finds it again.
QString platformFontName(const QFont& font);

// An installed family and style named by a font text's name, among those families as Qt names
// them ("Liberation Serif", or "C059 [UKWN]" where two foundries install one family): the whole
// name, or the name before its last "-Style" suffix, equals a family once both lose their blanks
// (case aside).
struct InstalledFace {
    QString family;
    bool bold = false;
    bool italic = false;
};
std::optional<InstalledFace> installedFace(const QString& name, const QStringList& families);

}  // namespace tp
