#include "app/preferences/devices/DeviceImages_p.h"

#include "app/common/DesignerImages_p.h"
#include "model/files/Paths.h"

#include <QFileInfo>

namespace tp {

QImage deviceImage(const QString& name)
{
    // Names come from what a pad reports: only a plain name may pick an image of the folders.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
        return {};
    const QString own = paths::resource(QStringLiteral("images/devices/%1.png").arg(name));
    if (QFileInfo::exists(own))
        return QImage(own);
    return designerImage(name);
}

}  // namespace tp
