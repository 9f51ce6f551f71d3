#pragma once
// The designer's own images, "resources/images/designer/<name>.tiff": the icons of the kinds and of
// the protected groups, the validity marks, the outline's lock and header images and the devices'
// pictures.

#include <QImage>
#include <QString>

namespace tp {

// The file of a designer image; it may not exist.
QString designerImagePath(const QString& name);
// The image, or a null image when there is none of that name.
QImage designerImage(const QString& name);

}  // namespace tp
