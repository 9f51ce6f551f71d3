#pragma once
// The images of the device panes: the status marks of the tables ("CheckMark", "TmpCheckMark",
// "ErrorMark", "UndefinedMark"), the status column's header "HeaderMark", and the pictures of the
// serial response pads ("Cedrus" and the model, as "CedrusRB-530"). They are our own drawings in
// "resources/images/devices/", the marks the designer shares in its own folder.

#include <QImage>
#include <QString>

namespace tp {

// The image of that name, or a null image when there is none.
QImage deviceImage(const QString& name);

}  // namespace tp
