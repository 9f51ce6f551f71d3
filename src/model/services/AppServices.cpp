#include "model/services/AppServices.h"

namespace tp {

namespace {
AppServices defaults;
AppServices* registered = nullptr;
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
