#include "app/shell/window/BusyIndicator_p.h"

#include <QEvent>
#include <QSizePolicy>

namespace tp {

BusyIndicator::BusyIndicator(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setFixedWidth(64);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stopAnimation();
}

void BusyIndicator::startAnimation()
{
    animating = true;
    setRange(0, 0);  // an indeterminate bar moves on its own
    setEnabled(true);
}

void BusyIndicator::stopAnimation()
{
    animating = false;
    setRange(0, 1);
    setValue(0);
    setEnabled(false);
}

bool BusyIndicator::event(QEvent* event)
{
    // The style moves an indeterminate bar with an animation of its own, which it does not end when
    // the bar gets a range back at its minimum: it would repaint the stopped bar at the screen's
    // rate for ever. A frame refused ends that animation.
    if (event->type() == QEvent::StyleAnimationUpdate && !animating) {
        event->ignore();
        return true;
    }
    return QProgressBar::event(event);
}

}  // namespace tp
