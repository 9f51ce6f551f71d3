#include "app/shell/ApplicationServices.h"

#include "app/preferences/Preferences.h"

namespace tp {

ApplicationServices::ApplicationServices(Preferences& preferences) : preferences(preferences)
{
    setAppServices(this);
}

ApplicationServices::~ApplicationServices()
{
    if (&appServices() == this)
        setAppServices(nullptr);
}

QString ApplicationServices::getDefaultFont() const
{
    return preferences.getDefaultFont();
}

QString ApplicationServices::getDefaultDirectory() const
{
    return preferences.getSessionDataFolder();
}

char ApplicationServices::getVBLSyncing() const
{
    return preferences.getVBLSyncing();
}

char ApplicationServices::getRealtimePriority() const
{
    return preferences.getRealtimePriority();
}

char ApplicationServices::getKeepTexturesResident() const
{
    return preferences.getKeepTexturesResident();
}

bool ApplicationServices::isGLSLEnabled() const
{
    return preferences.getPrefsForKey(QStringLiteral("GLSL")).toBool();
}

bool ApplicationServices::isLabJackEnabled() const
{
    return preferences.getPrefsForKey(QStringLiteral("LabJack")).toBool();
}

Array ApplicationServices::getSavedInputDevices() const
{
    return preferences.getPrefsForKey(QStringLiteral("inputDevices")).toArray();
}

int ApplicationServices::getTheCreateEventsReport() const
{
    return preferences.getTheCreateEventsReport();
}

std::optional<RGBAColor> ApplicationServices::getBlankingColor() const
{
    return preferences.getBlankingColor();
}

int ApplicationServices::getCheckVideoTimingSecs() const
{
    return preferences.getCheckVideoTimingSecs();
}

float ApplicationServices::getRelativeIOTiming() const
{
    return preferences.getRelativeIOTiming();
}

float ApplicationServices::getPrecisionFrameDuration() const
{
    return preferences.getPrecisionFrameDuration();
}

Value ApplicationServices::getPrefsForKey(const QString& key) const
{
    return preferences.getPrefsForKey(key);
}

void ApplicationServices::setPrefsObject(const Value& object, const QString& key)
{
    preferences.setPrefsObject(object, key);
}

}  // namespace tp
