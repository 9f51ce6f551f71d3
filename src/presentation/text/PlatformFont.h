#pragma once
// Fonts named the way experiments name them ("Helvetica", "Times-Roman") found among the fonts of
// the system.

#include <QFont>
#include <QString>

#include <optional>

namespace tp {

// The font of that name, or of the family before a "-Style" suffix, at the size in pixels (one
// pixel per point of the stimulus screen); none when the system has no such family.
std::optional<QFont> platformFont(const QString& name, int pixelSize);

}  // namespace tp
