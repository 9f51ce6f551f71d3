/*
 * Carries a signal out of its handler and into the event loop. The handler writes the signal's
 * number as one byte into a socket pair; a notifier on the other end wakes the loop, which reads
 * the byte and emits `received`. The pair is shared by the whole file because a plain handler
 * function is given no object to work on.
 */
#include "app/shell/TerminationSignals_p.h"

#include "model/files/Log.h"
#include "model/timing/TerminationRequest.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tp {

namespace {

int signalSockets[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int signalNumber)
{
    // A run blocks the event loop; its polls see this flag at once.
    requestTermination();
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        logError(QStringLiteral("TerminationSignals"), QStringLiteral("no socket pair for the signals"));
        return;
    }
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, &lambdaScope, [this] {
        unsigned char byte = 0;
        if (::read(signalSockets[1], &byte, 1) == 1) {
            appLog(QStringLiteral("Signal %1 received: ending the session").arg(int(byte)));
            Q_EMIT received(int(byte));
        }
    });
    // The handlers are installed last, so a signal finds the sockets open and the notifier
    // listening.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Without a notifier the socket pair was not made and no handler was installed.
    if (!notifier)
        return;
    // The default handlers return before the sockets close, so that no handler writes to a closed
    // descriptor.
    for (const int signalNumber : handledSignals)
        ::signal(signalNumber, SIG_DFL);
    delete notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

}  // namespace tp
