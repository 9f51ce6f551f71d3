#pragma once
// The listening side of the link to the companion device: an IPv4 TCP socket on a port the system
// chooses, served by the Qt event loop, and its publication on the local network. Each connection
// from a network of this computer goes to the delegate, which keeps its streams or lets them
// close; one from elsewhere is closed at once.

#include "calibration/remote/BonjourPublisher.h"
#include "calibration/remote/RateLimitedLog_p.h"
#include "calibration/remote/SocketStreams_p.h"
#include "model/services/ConnectionScope.h"

#include <QObject>
#include <QString>

#include <memory>

#include <QSocketNotifier>

namespace tp {

class TCPServer;

inline constexpr char kTCPServerErrorDomain[] = "TCPServerErrorDomain";
enum TCPServerErrorCode : int {
    kTCPServerAddressNotSet = 1,    // the socket could not be bound or made to listen
    kTCPServerSocketNotCreated = 3,
};

struct TCPServerError {
    QString domain;
    int code = 0;
    QString description() const;
};

// What the server tells its delegate; every operation may be left unanswered.
class TCPServerDelegate {
public:
    virtual ~TCPServerDelegate() = default;
    // A connection was accepted: the delegate keeps its streams by moving them out; streams left
    // behind are closed.
    virtual void didAcceptConnectionForServer(TCPServer& server, std::unique_ptr<SocketStreams>& streams)
    {
        (void)server;
        (void)streams;
    }
    virtual void serverDidEnableBonjour(TCPServer& server, const QString& name)
    {
        (void)server;
        (void)name;
    }
    virtual void serverDidNotEnableBonjour(TCPServer& server, int errorCode)
    {
        (void)server;
        (void)errorCode;
    }
};

class TCPServer final : public QObject, private BonjourPublisher::Listener {
    Q_OBJECT

public:
    TCPServer(TCPServerDelegate* delegate, BonjourPublisherFactory publishers);
    ~TCPServer() override;  // stops
    TCPServer(const TCPServer&) = delete;
    TCPServer& operator=(const TCPServer&) = delete;

    // Creates the listening socket (SO_REUSEADDR, TCP_NODELAY, any address, port 0) and keeps the
    // port chosen. On failure no socket is kept and error (when given) gets the domain
    // "TCPServerErrorDomain" and the code.
    bool start(TCPServerError* error = nullptr);
    // Withdraws the publication and closes the socket; always true.
    bool stop();

    // Publishes the service on the port. An empty domain or name leaves the choice to the system;
    // false for an empty protocol, a server that is not listening, or a publication refused.
    bool enableBonjourWithDomain(const QString& domain, const QString& protocol, const QString& name);
    void disableBonjour();
    // "_<identifier>._tcp.", or nothing for an empty identifier.
    static QString bonjourTypeFromIdentifier(const QString& identifier);

    // "<TCPServer = 0x%08X | port %d | netService = %@>".
    QString description() const;

    // Hands an accepted connection to the delegate.
    void handleNewConnectionFromAddress(const QString& address, std::unique_ptr<SocketStreams> streams);

    quint16 port() const { return boundPort; }
    bool isListening() const { return ipv4socket >= 0; }
    TCPServerDelegate* delegate() const { return serverDelegate; }
    void setDelegate(TCPServerDelegate* delegate) { serverDelegate = delegate; }

private:
    void acceptConnection();
    void publicationSucceeded(const QString& name) override;
    void publicationFailed(int errorCode) override;

    TCPServerDelegate* serverDelegate;
    BonjourPublisherFactory publishers;
    quint16 boundPort = 0;
    int ipv4socket = -1;
    std::unique_ptr<QSocketNotifier> acceptNotifier;
    std::unique_ptr<BonjourPublisher> netService;
    RateLimitedLog refusedLines;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
