/*
 * Turns a help button's tag into a call on the viewer, and opens the online documentation and
 * forum in the desktop's browser. Tags are resolved by helpTargetForTag, with the selected
 * preferences page as extra input. The online addresses are read from the user defaults at each
 * use, so the menu items and the open calls work from the same current values.
 */
#include "app/help/ApplicationHelp_p.h"

#include "app/common/AppVersion.h"
#include "app/help/HelpAnchors_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"

#include <QAction>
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
    // Without a preferences window the page is empty, so tag 0 finds no anchor and nothing opens.
    // The other tags do not depend on it.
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

void ApplicationHelp::bindOnlineItems(QAction* helpItem, QAction* forumItem) const
{
    const auto enable = [this, helpItem, forumItem] {
        helpItem->setEnabled(!helpAddress().isEmpty());
        forumItem->setEnabled(!forumAddress().isEmpty());
    };
    // valueChanged reports only later changes, so the initial state has to be set here.
    enable();
    QObject::connect(&prefs, &UserDefaults::valueChanged, helpItem, [enable](const QString& key) {
        if (key == QLatin1String(helpAddressKey) || key == QLatin1String(forumAddressKey))
            enable();
    });
    // Using the item itself as context ends the connection when the item is destroyed. The result
    // of help() is dropped, so a failed opening goes unreported here.
    QObject::connect(helpItem, &QAction::triggered, helpItem, [this] { help(); });
    QObject::connect(forumItem, &QAction::triggered, forumItem, [this] { forum(); });
}

}  // namespace tp
