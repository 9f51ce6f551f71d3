/*
 * Shows one content widget either in a layout slot of the panel or in a tool window, and moves it
 * between the two. open() reads the preference each time, so a changed setting takes effect at the
 * next opening. No flag records the place: it is derived from the content's current parent.
 */
#include "calibration/panel/PanelDrawer_p.h"

#include "model/services/AppServices.h"
#include "model/settings/PreferenceNames.h"

#include <QBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace tp {

PanelDrawer::PanelDrawer(QWidget* content, QBoxLayout* slot, const QString& title, QObject* parent)
    : QObject(parent), content(content), slot(slot), detachedWindow(new QWidget(nullptr, Qt::Tool))
{
    detachedWindow->setWindowTitle(title);
    auto* layout = new QVBoxLayout(detachedWindow);
    layout->setContentsMargins(6, 6, 6, 6);
    slot->addWidget(content);
    content->hide();
}

PanelDrawer::~PanelDrawer()
{
    // The window has no Qt parent, so it is deleted here, together with the content if that is
    // inside it.
    delete detachedWindow.data();
}

bool PanelDrawer::detachDrawers()
{
    return appServices().getPrefsForKey(QLatin1String(preference::detachDrawers)).toBool();
}

void PanelDrawer::moveInto(bool detached)
{
    if (detached == isDetached())
        return;
    if (detached) {
        detachedWindow->layout()->addWidget(content);
    } else {
        detachedWindow->hide();
        slot->addWidget(content);
    }
}

void PanelDrawer::open()
{
    const bool detached = detachDrawers();
    moveInto(detached);
    // Shown after the move, because changing a widget's parent hides it.
    content->show();
    if (detached) {
        detachedWindow->show();
        detachedWindow->raise();
    }
    Q_EMIT openChanged(true);
}

void PanelDrawer::close()
{
    content->hide();
    if (detachedWindow)
        detachedWindow->hide();
    Q_EMIT openChanged(false);
}

void PanelDrawer::toggle()
{
    if (isOpen())
        close();
    else
        open();
}

bool PanelDrawer::isOpen() const
{
    // When docked, isHidden() is used because isVisible() would also be false while the panel
    // itself is off screen.
    return isDetached() ? detachedWindow->isVisible() : !content->isHidden();
}

bool PanelDrawer::isDetached() const
{
    return content->parentWidget() == detachedWindow.data();
}

}  // namespace tp
