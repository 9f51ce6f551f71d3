#pragma once
// SIGTERM, SIGHUP and SIGINT (Ctrl+C in the terminal) end the session through the application's
// ordered shutdown instead of killing it: the handler only writes a byte to a socket pair, and the
// event loop turns it into `received`.
// One instance at a time; the default handlers come back when it goes.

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
};

}  // namespace tp
