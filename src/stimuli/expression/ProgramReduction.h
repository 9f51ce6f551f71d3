#pragma once
// The part of an expression stimulus's program that must run again for each frame after the first
// of a presentation. Frame 0 runs the whole program; the later frames run, on top of the variables
// frame 0 left in the language's store, only the statements whose value can change from frame to
// frame: those that read a changing name (a time-varying parameter, a random function, or a name a
// kept statement assigns). What the dropped statements assigned keeps its frame-0 value, which is
// the value they would assign again.

#include <QString>
#include <QStringList>

namespace tp {

// The reduced program, its statements without comments and blanks, joined by ";". changing holds
// the names that change from frame to frame. A statement is kept when it is not a plain
// "name=value" (it holds a comparison such as "<=" or "=="), when it assigns an output of the image
// (z, za, zr, zg, zb), when its right side names a changing name, or when a kept statement assigns
// its name again (so an accumulation such as "c=1; c=c+t" starts from its first value). The name a
// kept statement assigns is changing from then on. locals receives, in order and once each, the
// names the plain assignments assign.
QString reduceProgram(const QString& program, QStringList changing, QStringList& locals);

}  // namespace tp
