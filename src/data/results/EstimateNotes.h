#pragma once
// What a session's entry in the subject database says of the estimates its run did not reach: a
// staircase cut short at a level limit, an adjustment never confirmed. The note is the one the
// analysis window and the exported text give, so the Subjects panel reads as they do.

#include "model/values/PropertyList.h"

#include <QStringList>

namespace tp {

// One line per record of the session's results whose estimate was not reached or not set, e.g.
// "Staircase: Contrast threshold not reached, above the maximum, after 1 of 4 reversals."; none
// when every estimate stands or the run did not say.
QStringList estimatesNotReachedNotes(const Array& records);

}  // namespace tp
