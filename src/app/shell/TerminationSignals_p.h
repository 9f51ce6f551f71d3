#pragma once
// SIGTERM, SIGHUP and SIGINT (Ctrl+C in the terminal) end the session through the application's
// ordered shutdown instead of killing it: the handler raises the termination request (which a
// blocking run's polls read as Escape) and writes a byte to a socket pair, which the event loop
// turns into `received`.
// One instance at a time; the default handlers come back when it goes.

#include "model/services/ConnectionScope.h"

#include <QObject>

class QSocketNotifier;

namespace tp {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    QSocketNotifier* notifier = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
