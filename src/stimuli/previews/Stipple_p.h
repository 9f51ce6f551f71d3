#pragma once
// Stippled outlines: a 16-bit pattern whose bit 0 is the first drawn along the line, each bit
// repeated over a number of units, as OpenGL line stippling draws it.

#include <QString>
#include <QtGlobal>

class QPen;

namespace tp {

// The pattern of a text of "0" and "1" characters, read from the first character to the last:
// each shifts the pattern left by one bit and a "1" sets the new bit 0, so the last character is
// the first bit drawn. Only the low 16 bits remain; a shorter text has its missing high bits 0.
quint16 ConvertStippledPattern(const QString& pattern);

// Gives the pen the dash that draws the pattern with every bit scale units long, as OpenGL line
// stippling with that repeat factor draws it: a solid line for sixteen 1 bits, no line for
// sixteen 0 bits. Qt measures dashes in pen widths, so set the pen's width first.
void SetStippledPath(QPen& pen, quint16 pattern, qreal scale);

}  // namespace tp
