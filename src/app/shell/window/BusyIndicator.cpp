#include "app/shell/window/BusyIndicator_p.h"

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

}  // namespace tp
