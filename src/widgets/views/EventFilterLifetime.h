#pragma once
// Event filters that watch a widget on behalf of an owner. A widget says it is destroyed before its
// children go, and from then on it is half destroyed: a filter that still ran on one of those
// children (or on the widget itself) would call into it. Such a filter leaves what it watches when
// its owner says it is destroyed. Until then a filter looks at the event's type before it asks the
// owner anything: a widget being destroyed still sends itself and its children leave and hide
// events before it says so.

#include <QObject>

namespace tp {

// Installs the filter on the watched object until the owner is destroyed (the owner may be the
// watched object itself, or the filter's parent).
void installFilterWhileOwnerLives(QObject& watched, QObject& filter, const QObject& owner);

}  // namespace tp
