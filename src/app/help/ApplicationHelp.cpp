#include "app/help/ApplicationHelp.h"

#include "app/help/HelpAnchors.h"
#include "app/preferences/PreferencesWindow.h"
#include "app/shell/AppVersion.h"
#include "model/files/Log.h"
#include "model/files/UserDefaults.h"

#include <QDesktopServices>
#include <QUrl>

namespace tp {

namespace {

bool openAddress(const QString& address)
{
    return !address.isEmpty() && QDesktopServices::openUrl(QUrl(address));
}

}  // namespace

void ApplicationHelp::localhelp(int tag) const
{
    const QString page = preferencesWindow ? preferencesWindow->selectedPageIdentifier() : QString();
    const HelpTarget target = helpTargetForTag(tag, page);
    switch (target.kind) {
    case HelpTarget::Kind::OutOfRange: appLog(QStringLiteral("looking for anchor ''")); break;
    case HelpTarget::Kind::DesignerPage:
        if (viewer)
            viewer->showCustomHelpAnchor(target.anchor, target.page);
        break;
    case HelpTarget::Kind::HelpBook:
        if (viewer)
            viewer->openHelpBookAnchor(target.anchor, helpBookName());
        break;
    case HelpTarget::Kind::Nothing: break;
    }
}

QString ApplicationHelp::helpAddress() const
{
    return prefs.objectForKey(QLatin1String(helpAddressKey)).toString();
}

QString ApplicationHelp::forumAddress() const
{
    return prefs.objectForKey(QLatin1String(forumAddressKey)).toString();
}

bool ApplicationHelp::help() const
{
    return openAddress(helpAddress());
}

bool ApplicationHelp::forum() const
{
    return openAddress(forumAddress());
}

}  // namespace tp
