#include "model/services/AppServices.h"

#include "model/files/Log.h"
#include "model/values/SoundExtensions.h"

#include <QFileInfo>

namespace tp {

namespace {
AppServices defaults;
AppServices* registered = nullptr;
}

QString AppServices::selectedMovie(const QString& soundName) const
{
    for (const QString& path : availableSoundsPaths())
        if (QFileInfo(path).completeBaseName() == soundName)
            return path;
    return QString();
}

void AppServices::LogError(const QString& text)
{
    appLog(text);
}

AppServices& appServices()
{
    return registered ? *registered : defaults;
}

void setAppServices(AppServices* services)
{
    registered = services;
}

}  // namespace tp
