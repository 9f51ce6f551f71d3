#pragma once
// The font texts of stored settings checked against the fonts installed, with the default font of
// the preferences standing in for a missing one.

#include <QString>

namespace tp {

// A font text naming an installed font: the requested one, or the application's default font at
// the requested size.
QString checkFontSizeName(const QString& text);

}  // namespace tp
