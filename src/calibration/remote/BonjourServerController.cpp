/*
 * Runs the link to one companion device as a small state machine on the Qt event loop.
 * startService sets up a published server; the first accepted connection replaces that server with
 * a pair of streams, whose events then drive everything through handleEvent. Incoming bytes pass
 * through the frame reader to deliver, which checks each message before the delegate sees it;
 * outgoing messages wait in a queue that writePacket drains as the socket allows. Several paths
 * are entered from callbacks of the server or the streams, so those objects are detached at once
 * but destroyed later.
 */
#include "calibration/remote/BonjourServerController_p.h"

#include "calibration/remote/RemoteMessage_p.h"
#include "model/files/Log.h"
#include "model/values/KeyedArchive.h"

#include <algorithm>

namespace tp {

namespace {

// The titles are state as well as text: startService takes kWaitingTitle to mean that a service is
// waiting and that the press cancels it.
const QString kIdleTitle = QStringLiteral("Remote Control");
const QString kWaitingTitle = QStringLiteral("Waiting...");
const QString kConnectedTitle = QStringLiteral("Connected");

}  // namespace

BonjourServerController::BonjourServerController(BonjourPublisherFactory publishers)
    : publishers(std::move(publishers))
{
    idleTimer.setSingleShot(true);
    QObject::connect(&idleTimer, &QTimer::timeout, &lambdaScope, [this] {
        dropPeer(QStringLiteral("the peer completed no message within %1 ms").arg(idleTimeoutMs));
    });
}

BonjourServerController::~BonjourServerController()
{
    if (streams)
        streams->close();
}

void BonjourServerController::startService()
{
    // Both are dropped before the title is looked at, so a cancel and a restart begin from the
    // same state. Closing the streams also matters for the next peer, since
    // didAcceptConnectionForServer turns away a connection while streams is set.
    releaseServer();
    closeStreams();
    if (title == kWaitingTitle) {
        setButton(kIdleTitle, true);
        if (controllerDelegate)
            controllerDelegate->disableControls(false);
        return;
    }
    if (controllerDelegate)
        controllerDelegate->disableControls(true);
    tcpServer = std::make_unique<TCPServer>(this, publishers);
    TCPServerError error;
    if (!tcpServer->start(&error)) {
        appLog(QStringLiteral("Failed creating server: %1").arg(error.description()));
        releaseServer();
        showAlert(QStringLiteral("Failed creating server"));
        return;
    }
    const QString type = TCPServer::bonjourTypeFromIdentifier(QString::fromLatin1(kProductName));
    if (!tcpServer->enableBonjourWithDomain(QString::fromLatin1(kBonjourDomain), type, QString())) {
        advertisingFailed();
        return;
    }
    // Publication has only been accepted here. A later refusal arrives through
    // serverDidNotEnableBonjour, which puts the button back to idle.
    setButton(kWaitingTitle, true);
}

// Nobody can find a server that is not published: it does not go on listening unseen, and the
// user, who pressed the button, is told.
void BonjourServerController::advertisingFailed()
{
    appLog(QStringLiteral("Failed advertising server"));
    releaseServer();
    setButton(kIdleTitle, true);
    showAlert(QStringLiteral("Failed advertising server"));
}

void BonjourServerController::addPacket(const Dictionary& packet)
{
    // With 256 messages waiting, the next call drops the peer; closeStreams then empties the
    // queue, and the new packet is not queued either.
    if (qsizetype(sentCommands.size()) >= kRemoteQueueLimit) {
        dropPeer(QStringLiteral("the peer took none of the last %1 messages sent to it").arg(kRemoteQueueLimit));
        return;
    }
    sentCommands.push_back(packet);
    writePacket();
}

void BonjourServerController::writePacket()
{
    // Each pass handles the front message. A partial write keeps its place across calls: if 600
    // bytes of a 1000-byte frame were taken, the next call goes on at offset 600.
    while (!sentCommands.empty()) {
        // A frame that is not empty belongs to the front message and may be partly sent, so it
        // must not be built again.
        if (outgoingFrame.isEmpty()) {
            QString fault;
            const QByteArray archive = plist::keyedArchiveData(sentCommands.front(), &fault);
            // A message that cannot be archived is logged and discarded, otherwise it would block
            // all those behind it.
            if (archive.isEmpty()) {
                logError(QStringLiteral("BonjourServerController::writePacket"),
                         QStringLiteral("%1 cannot be sent: %2").arg(describe(Value(sentCommands.front())), fault));
                sentCommands.pop_front();
                continue;
            }
            outgoingFrame = remoteFrame(archive);
            outgoingWritten = 0;
        }
        // Until the output is open the open event writes; when it has no room, the room event.
        if (!streams || !outReady)
            return;
        const qint64 n = streams->write(outgoingFrame.constData() + outgoingWritten, outgoingFrame.size() - outgoingWritten);
        // The offset tells which part failed: below kRemoteFrameLengthSize the length prefix was
        // not fully written yet.
        if (n < 0) {
            showAlert(outgoingWritten < kRemoteFrameLengthSize ? QStringLiteral("Failed sending data length to peer")
                                                               : QStringLiteral("Failed sending data to peer"));
            return;
        }
        outgoingWritten += n;
        if (outgoingWritten < outgoingFrame.size()) {
            // Asks for the room event, which calls writePacket again for the rest.
            streams->waitForSpace(true);
            return;
        }
        // The message leaves the queue only now, and clearing the frame is what makes the next
        // pass encode the following one.
        sentCommands.pop_front();
        outgoingFrame.clear();
        outgoingWritten = 0;
    }
}

void BonjourServerController::readBytes()
{
    // The delegate may close the link while it handles a message. Comparing with this pointer ends
    // the loop then, rather than reading on from other streams.
    const SocketStreams* current = streams.get();
    qint64 taken = 0;
    const auto read = [this, &taken](char* buffer, qint64 maxLength) {
        const qint64 n = streams->read(buffer, maxLength);
        // A negative result is an error, not a count, so it must not give back any of the turn's
        // budget.
        taken += std::max<qint64>(n, 0);
        return n;
    };
    // What stays unread past the budget keeps the socket readable: the next turn takes it.
    while (streams && streams.get() == current && taken < kRemoteReadPerTurn) {
        const RemoteFrameReader::Result result = reader.gather(read);
        switch (result.outcome) {
        case RemoteFrameReader::Outcome::Frame:
            // After a refusal the streams are closed and the reader is reset, so nothing more may
            // be read here.
            if (!deliver(result.archive))
                return;
            // The message owed has come; the next one gets a full time-out of its own once its
            // first bytes are in.
            watchIdle(false);
            continue;
        case RemoteFrameReader::Outcome::Waiting: watchIdle(reader.isInFrame()); return;
        case RemoteFrameReader::Outcome::Ended:
            // A peer that leaves in the middle of a frame has only left: its end event follows.
            if (!result.readingLength)
                appLog(QStringLiteral("End of buffer reached (byRead = %1 / bytesRemaining = %2)")
                           .arg(result.received)
                           .arg(result.expected - result.received));
            return;
        case RemoteFrameReader::Outcome::Failed: readFailed(result); return;
        case RemoteFrameReader::Outcome::TooLong:
            refuse(QStringLiteral("a frame of %1 bytes, more than the %2 a message may have").arg(result.expected).arg(kRemoteFrameLimit));
            return;
        }
    }
}

void BonjourServerController::readFailed(const RemoteFrameReader::Result& result)
{
    // No delegate has run since the failed read, so streams is still set here.
    const int status = int(streams->inputStatus());
    if (result.readingLength) {
        showAlert(QStringLiteral("Failed reading data length from peer (status = %1)").arg(status));
        return;
    }
    appLog(QStringLiteral("NSInputStream read:maxLength failed (byRead = %1 / bytesRemaining = %2)")
               .arg(result.received)
               .arg(result.expected - result.received));
    appLog(QStringLiteral("Failed reading data from peer:"));
    appLog(QStringLiteral("\tstatus = %1").arg(status));
    appLog(QStringLiteral("\tlength(%1)!=datalength(%2)").arg(result.received).arg(result.expected));
    showAlert(QStringLiteral("Failed reading data from peer (status = %1)").arg(status));
}

// The checks run from the outside in: first the archive must decode to a dictionary, then
// remoteMessageFault must find nothing wrong with it. True means only that the message was not
// refused; the delegate may have closed the link meanwhile, which readBytes checks for itself.
bool BonjourServerController::deliver(const QByteArray& archive)
{
    QString fault;
    const std::optional<Dictionary> message = plist::dictionaryFromKeyedArchive(archive, &fault);
    if (!message) {
        refuse(QStringLiteral("a message that is not a keyed archive of a dictionary (%1)").arg(fault));
        return false;
    }
    if (const std::optional<QString> messageFault = remoteMessageFault(*message)) {
        refuse(QStringLiteral("a message whose %1").arg(*messageFault));
        return false;
    }
    logReceived(*message);
    if (controllerDelegate)
        controllerDelegate->processGameKitMessage(*message);
    return true;
}

void BonjourServerController::logReceived(const Dictionary& message)
{
    // The text is built inside the lambda, so a message whose line is left out costs no
    // formatting.
    receivedLines.write([&] { return QStringLiteral("Receiving: %1").arg(describe(Value(message))); });
}

// A running timer is not restarted, so the limit covers the whole message: with 10000 ms, a frame
// begun at 0 and still incomplete at 10000 drops the peer, even if a byte came at 9999.
void BonjourServerController::watchIdle(bool owed)
{
    if (!owed)
        idleTimer.stop();
    else if (!idleTimer.isActive())
        idleTimer.start(idleTimeoutMs);
}

void BonjourServerController::dropPeer(const QString& reason)
{
    // Noted first because closeStreams clears streams. Without a peer only the queue and the read
    // state are reset, and a service that is waiting keeps its button.
    const bool connected = streams != nullptr;
    appLog(QStringLiteral("Remote link: %1; the peer is dropped").arg(reason));
    closeStreams();
    if (connected)
        peerEnded();
}

void BonjourServerController::refuse(const QString& reason)
{
    refusedLines.write([&] {
        return QStringLiteral("Error in BonjourServerController::readBytes: the peer sent %1; the link is closed")
            .arg(reason);
    });
    closeStreams();
    peerEnded();
}

void BonjourServerController::openStreams()
{
    if (!streams)
        return;
    // The handler is in place before the streams open, so the open events find it.
    streams->setEventHandler([this](StreamDirection direction, StreamEvent event) { handleEvent(direction, event); });
    streams->open();
}

// Resets all that belongs to one peer but tells neither the button nor the delegate; dropPeer and
// refuse call peerEnded for that.
void BonjourServerController::closeStreams()
{
    if (streams) {
        streams->close();
        // This can run inside the streams' own event, as from readBytes through refuse, so
        // deleting them here would destroy an object still in use.
        streams.release()->deleteLater();
    }
    inReady = false;
    outReady = false;
    reader.reset();
    idleTimer.stop();
    receivedLines.reset();
    // What was queued for this peer means nothing to the next one, and the rest of a frame begun
    // here would break the next peer's stream.
    sentCommands.clear();
    outgoingFrame.clear();
    outgoingWritten = 0;
}

void BonjourServerController::showAlert(const QString& title)
{
    const RemoteLinkAlert alert{title, QStringLiteral("Check your networking configuration."), QStringLiteral("OK")};
    if (alertPresenter)
        alertPresenter->presentAlert(alert);
    else
        logWarning(QStringLiteral("BonjourServerController"), alert.messageText + QLatin1Char(' ') + alert.informativeText);
}

void BonjourServerController::didAcceptConnectionForServer(TCPServer& server, std::unique_ptr<SocketStreams>& accepted)
{
    // Returning without moving from the reference leaves the connection with the caller. The
    // second test ignores a server that was released but not yet deleted.
    if (streams || &server != tcpServer.get())
        return;
    appLog(QStringLiteral("Remote link: accepted the peer at %1; no other peer is taken")
               .arg(accepted->peerAddress().isEmpty() ? QStringLiteral("an unknown address") : accepted->peerAddress()));
    // Listening stops before the peer is served, which keeps the link to a single peer.
    releaseServer();
    refusedLines.reset();
    streams = std::move(accepted);
    openStreams();
    // The peer owes its first message from the moment it connects, so a silent connection also
    // times out.
    watchIdle(true);
}

void BonjourServerController::serverDidEnableBonjour(TCPServer& server, const QString& name)
{
    (void)server;
    appLog(QStringLiteral("BonjourServerController::serverDidEnableBonjour: %1").arg(name));
}

void BonjourServerController::serverDidNotEnableBonjour(TCPServer& server, int errorCode)
{
    // A late report from an earlier server must not take down the one that replaced it.
    if (&server != tcpServer.get())
        return;
    appLog(QStringLiteral("BonjourServerController::serverDidNotEnableBonjour: %1").arg(errorCode));
    advertisingFailed();
}

void BonjourServerController::handleEvent(StreamDirection direction, StreamEvent event)
{
    switch (event) {
    case StreamEvent::OpenCompleted:
        releaseServer();
        (direction == StreamDirection::Input ? inReady : outReady) = true;
        // Messages queued before the output opened are sent now.
        if (direction == StreamDirection::Output)
            writePacket();
        // Each direction opens with its own event; the session starts when the second of the two
        // arrives, in either order.
        if (inReady && outReady) {
            appLog(QStringLiteral("Connection Started"));
            setButton(kConnectedTitle, false);
            if (controllerDelegate)
                controllerDelegate->startRemoteSession();
        }
        return;
    case StreamEvent::HasBytesAvailable: readBytes(); return;
    case StreamEvent::HasSpaceAvailable: writePacket(); return;
    case StreamEvent::ErrorOccurred:
        // A connection in error never recovers: the peer is as good as gone.
        appLog(QStringLiteral("Connection Error!"));
        peerEnded();
        return;
    case StreamEvent::EndEncountered:
        appLog(QStringLiteral("Peer Disconnected: BonjourServerController::handleEvent"));
        peerEnded();
        return;
    }
}

void BonjourServerController::peerEnded()
{
    setButton(kIdleTitle, true);
    if (controllerDelegate) {
        controllerDelegate->disableControls(false);
        controllerDelegate->cancelRemoteSession(true);
    }
}

void BonjourServerController::setButton(const QString& newTitle, bool enabled)
{
    if (title == newTitle && buttonEnabled == enabled)
        return;
    // Both fields are set before the signal, so a slot that reads them sees the new state.
    title = newTitle;
    buttonEnabled = enabled;
    Q_EMIT buttonChanged();
}

void BonjourServerController::releaseServer()
{
    if (!tcpServer)
        return;
    // The server stops at once but is deleted later, since its own callbacks lead here. The
    // pointer is already null by then, so its later reports no longer match tcpServer.
    tcpServer->stop();
    tcpServer.release()->deleteLater();
}

}  // namespace tp
