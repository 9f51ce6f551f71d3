/*
 * Answers both checks from the event loop, without looking anything up.
 */
#include "platform/update/UpdateChecker.h"

#include <QTimer>

namespace tp {

void UpdateChecker::checkStatus(StatusAnswer answer)
{
    // With this object as context, the answer is dropped if the checker is destroyed first.
    QTimer::singleShot(0, this, [answer = std::move(answer)] { answer(QString(), false); });
}

void UpdateChecker::checkForUpdates()
{
    QTimer::singleShot(0, this, [this] { Q_EMIT checkDone(); });
}

}  // namespace tp
