#pragma once
// The characters a plate's text figures are drawn from, and the random choice of one.

#include "stimuli/plates/DiskSampling.h"

#include <QString>

#include <span>

namespace tp {

// The digit, number, form, letter and custom kinds draw their figure as text.
bool isTextFigure(int targetKind);

// One random figure of a text kind (one draw of random(); none for custom symbols without text):
// a digit, a number from 10 to 99, a form, an HOTV or Sloan letter, one of the custom symbols
// (PlateSymbols' text), or "?" for custom symbols that are missing or empty.
QString drawFigureText(int targetKind, const PlateSymbols& symbols);

// The forms a figure is chosen among: those of the form set that an installed font can draw. The
// set's other characters are dropped, and said so once on the application log, so that a plate
// never records a figure it could not show.
std::span<const char32_t> drawableForms();

}  // namespace tp
