#pragma once
// What the lower layers need of the application object (preferences, device tables, designer
// services). The application implements this interface and registers it at start-up; until then,
// and in tests that install nothing, the defaults below answer.

#include "model/Paths.h"

#include <QString>

namespace tp {

class AppServices {
public:
    virtual ~AppServices() = default;

    // The application's default font text, "name size".
    virtual QString getDefaultFont() const { return QStringLiteral("Helvetica 24"); }

    // The data folder, preference "defaultdirectory"; may begin with "~" (see paths::resolve).
    virtual QString getDefaultDirectory() const { return paths::defaultDataFolder(); }
};

// The registered services, or the defaults when none are registered.
AppServices& appServices();
// Registers the application's services (not owned); null restores the defaults.
void setAppServices(AppServices* services);

}  // namespace tp
