#pragma once
// The EDID block of a display, read from the X server's "EDID" output property, and its readable
// description.

#include "presentation/display/DisplayBackend.h"

#include <QByteArray>
#include <QString>

namespace tp {

// The raw EDID of the first output driven by the display (a CRTC); empty when there is none.
QByteArray readEDIDBlock(DisplayID display);
// A readable multi-line description of an EDID block; null for a block that is not one.
QString describeEDID(const QByteArray& block);
// The description of the display's EDID; null when the display has none.
QString readEDID(DisplayID display);

}  // namespace tp
