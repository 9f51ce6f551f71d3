#include "model/files/DelayedSave.h"

namespace tp {

DelayedSave::DelayedSave(std::function<bool()> save, int intervalMs, QObject* parent)
    : QObject(parent), save(std::move(save))
{
    wait.setSingleShot(true);
    wait.setInterval(intervalMs);
    connect(&wait, &QTimer::timeout, this, &DelayedSave::write);
}

void DelayedSave::noteChange()
{
    // A wait already running is not restarted: steady work still writes once per interval.
    if (!wait.isActive())
        wait.start();
}

void DelayedSave::write()
{
    if (save)
        save();
}

}  // namespace tp
