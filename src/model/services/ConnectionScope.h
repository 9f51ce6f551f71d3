#pragma once
// The context object of a class's connections to lambdas. A class declares it as its last member and
// names it as the context of every lambda that touches the class: the last member goes first, before
// the members the lambdas touch. The object itself would be the wrong context, because a QObject
// outlives its members: its children go only in ~QObject or ~QWidget, and a child hidden, losing its
// focus or taken from its stack there still signals, into members already destroyed.

#include <QObject>

namespace tp {

class ConnectionScope : public QObject {};

}  // namespace tp
