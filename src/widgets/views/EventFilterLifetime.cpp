#include "widgets/views/EventFilterLifetime.h"

#include <QPointer>

namespace tp {

void installFilterWhileOwnerLives(QObject& watched, QObject& filter, const QObject& owner)
{
    watched.installEventFilter(&filter);
    const bool watchesOwner = &watched == &owner;
    // A widget's guarded pointers are cleared before it says it is destroyed: the owner itself is
    // reached through the signal's argument.
    QObject::connect(&owner, &QObject::destroyed, &filter,
                     [target = QPointer<QObject>(&watched), watchesOwner, &filter](QObject* gone) {
                         if (QObject* from = watchesOwner ? gone : target.data())
                             from->removeEventFilter(&filter);
                     });
}

}  // namespace tp
