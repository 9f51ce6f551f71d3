#pragma once
// The link to the companion device as the user drives it: the start button starts the service
// (listening and published, "Waiting..."), the first peer to connect is the only one ("Connected":
// the server stops listening at once), and the peer's end returns to "Remote Control". Messages
// go out through a queue and come in as frames, each handed to the delegate as its dictionary.
// Everything runs on the Qt event loop of the main thread, and nothing here waits for the peer.
//
// The companion's protocol cannot tell who its peer is, so the link listens only from the user's
// start until the first peer, takes only a peer on a network of this computer, and logs that
// peer's address; its delegate serves the peer once the user has accepted it. A peer holds
// neither the event loop nor the link: each turn of the loop reads at most kRemoteReadPerTurn
// bytes, the queue of messages to the peer holds at most kRemoteQueueLimit (a peer that takes
// none of them is dropped), a peer that completes no message within the idle time-out (counted
// from its connection, or from the first byte of a message) is dropped, and the messages received
// are logged one line a second at most, with the number not shown.

#include "calibration/remote/BonjourPublisher.h"
#include "calibration/remote/RateLimitedLog_p.h"
#include "calibration/remote/RemoteFrames_p.h"
#include "calibration/remote/SocketStreams_p.h"
#include "calibration/remote/TCPServer_p.h"
#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

namespace tp {

// The session side of the link: the calibration manager or the iOS device panel.
class BonjourServerControllerDelegate {
public:
    virtual ~BonjourServerControllerDelegate() = default;
    // YES while the service is starting or waiting for the peer, NO when it is back to idle.
    virtual void disableControls(bool flag) = 0;
    // The peer is connected.
    virtual void startRemoteSession() = 0;
    // The peer has gone.
    virtual void cancelRemoteSession(bool flag) = 0;
    // A message from the peer.
    virtual void processGameKitMessage(const Dictionary& message) = 0;
};

// A modal warning: the message, the informative text and the one button.
struct RemoteLinkAlert {
    QString messageText;
    QString informativeText;
    QString buttonTitle;
};

class RemoteLinkAlertPresenter {
public:
    virtual ~RemoteLinkAlertPresenter() = default;
    virtual void presentAlert(const RemoteLinkAlert& alert) = 0;
};

inline constexpr qint64 kRemoteReadPerTurn = 256 * 1024;
inline constexpr qsizetype kRemoteQueueLimit = 256;
inline constexpr int kRemoteIdleTimeoutMs = 10'000;

class BonjourServerController final : public QObject, public TCPServerDelegate {
    Q_OBJECT

public:
    // The product name that makes the service type "_Tessaphorine._tcp.".
    static constexpr char kProductName[] = "Tessaphorine";
    static constexpr char kBonjourDomain[] = "local";

    explicit BonjourServerController(BonjourPublisherFactory publishers = dnsSdPublisherFactory());
    ~BonjourServerController() override;

    // The start button's action: cancels a service that waits for its peer, otherwise (re)starts it;
    // a start that fails (no socket, no publication) is shown in an alert.
    void startService();
    // Queues a message and writes what the socket takes; with the queue full, the peer, which
    // takes nothing, is dropped instead.
    void addPacket(const Dictionary& packet);
    // Writes queued messages, oldest first, as far as the socket takes them; a message leaves the
    // queue once its whole frame is written.
    void writePacket();
    // Takes what has arrived, handing each whole frame's message to the delegate.
    void readBytes();
    void openStreams();
    // Closes the peer's connection and drops what was queued for it.
    void closeStreams();
    // Drops the peer with one log line (the reason) and returns to idle.
    void dropPeer(const QString& reason);
    // The connected peer's address without its port; empty without a peer or when it could not
    // be read.
    QString peerHost() const { return streams ? streams->peerHost() : QString(); }
    // A warning with "Check your networking configuration." and "OK".
    void showAlert(const QString& title);

    BonjourServerControllerDelegate* delegate() const { return controllerDelegate; }
    void setDelegate(BonjourServerControllerDelegate* delegate) { controllerDelegate = delegate; }
    // Without a presenter an alert is written to the log.
    void setAlertPresenter(RemoteLinkAlertPresenter* presenter) { alertPresenter = presenter; }
    void setIdleTimeout(int milliseconds) { idleTimeoutMs = milliseconds; }

    // The start button: "Remote Control", "Waiting..." or "Connected"; disabled while connected.
    QString buttonTitle() const { return title; }
    bool isButtonEnabled() const { return buttonEnabled; }
    // The server that waits for the peer, if any.
    const TCPServer* server() const { return tcpServer.get(); }
    qsizetype queuedPacketCount() const { return qsizetype(sentCommands.size()); }

    // TCPServerDelegate
    void didAcceptConnectionForServer(TCPServer& server, std::unique_ptr<SocketStreams>& streams) override;
    void serverDidEnableBonjour(TCPServer& server, const QString& name) override;
    // A publication the daemon gave up: the service is not found, so the link returns to idle.
    void serverDidNotEnableBonjour(TCPServer& server, int errorCode) override;

Q_SIGNALS:
    void buttonChanged();

private:
    void handleEvent(StreamDirection direction, StreamEvent event);
    void setButton(const QString& newTitle, bool enabled);
    void advertisingFailed();
    void releaseServer();
    // The peer is gone: the button and the delegate return to idle.
    void peerEnded();
    // Refuses what the peer sent and closes the link.
    void refuse(const QString& reason);
    // Hands a whole frame's message to the delegate; false when it was refused.
    bool deliver(const QByteArray& archive);
    void readFailed(const RemoteFrameReader::Result& result);
    // The idle time-out runs while the peer owes the rest of a message (or its first one).
    void watchIdle(bool owed);
    void logReceived(const Dictionary& message);

    BonjourPublisherFactory publishers;
    BonjourServerControllerDelegate* controllerDelegate = nullptr;
    RemoteLinkAlertPresenter* alertPresenter = nullptr;
    QString title = QStringLiteral("Remote Control");
    bool buttonEnabled = true;
    std::deque<Dictionary> sentCommands;
    QByteArray outgoingFrame;  // the oldest message's frame while it is written
    qsizetype outgoingWritten = 0;
    std::unique_ptr<TCPServer> tcpServer;
    std::unique_ptr<SocketStreams> streams;
    bool inReady = false;
    bool outReady = false;
    RemoteFrameReader reader;
    QTimer idleTimer;
    int idleTimeoutMs = kRemoteIdleTimeoutMs;
    RateLimitedLog receivedLines{kRemoteLogIntervalMs};
    // Its own, so that the reason is never left out for a received line; reset when a peer is taken.
    RateLimitedLog refusedLines{kRemoteLogIntervalMs};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
