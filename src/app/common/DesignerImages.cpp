/*
 * Turns a bare image name into its TIFF resource path; a failed load gives a null image.
 */
#include "app/common/DesignerImages_p.h"

#include "model/files/Paths.h"

namespace tp {

QString designerImagePath(const QString& name)
{
    return paths::resource(QStringLiteral("images/designer/%1.tiff").arg(name));
}

QImage designerImage(const QString& name)
{
    return QImage(designerImagePath(name));
}

}  // namespace tp
