/*
 * Opens an IPv4 listening socket, publishes its port through a publisher made on demand, and
 * offers each accepted connection from a local network to the delegate as a SocketStreams. A
 * successful start leaves the descriptor and port that enableBonjourWithDomain needs, so
 * publication has to follow it. From then on the accept notifier drives acceptConnection from the
 * event loop, and the publisher answers through publicationSucceeded and publicationFailed. stop
 * withdraws the publication, then the notifier, then the socket; start and the destructor both go
 * through it.
 */
#include "calibration/remote/TCPServer_p.h"

#include "calibration/remote/LocalNetwork_p.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tp {

namespace {

constexpr int kListenBacklog = 4;

bool setOption(int socket, int level, int option)
{
    const int yes = 1;
    return setsockopt(socket, level, option, &yes, sizeof yes) == 0;
}

// "address:port" of a peer.
QString addressText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return {};
    // The port is kept in network byte order, hence ntohs. An IPv4 address has no colon of its
    // own, so SocketStreams::peerHost can cut this text at the first one.
    return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(address.sin_port));
}

}  // namespace

QString TCPServerError::description() const
{
    return QStringLiteral("Error Domain=%1 Code=%2").arg(domain).arg(code);
}

TCPServer::TCPServer(TCPServerDelegate* delegate, BonjourPublisherFactory publishers)
    : serverDelegate(delegate), publishers(std::move(publishers))
{
}

TCPServer::~TCPServer() { stop(); }

bool TCPServer::start(TCPServerError* error)
{
    stop();
    // Closes a half-made socket and puts the descriptor back to -1, so isListening stays false
    // after a failed start. The check covers the case where socket() itself failed and there is
    // nothing to close.
    const auto fail = [&](int code) {
        if (ipv4socket >= 0)
            ::close(ipv4socket);
        ipv4socket = -1;
        if (error)
            *error = TCPServerError{QString::fromLatin1(kTCPServerErrorDomain), code};
        return false;
    };
    ipv4socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (ipv4socket < 0 || !setOption(ipv4socket, SOL_SOCKET, SO_REUSEADDR) || !setOption(ipv4socket, IPPROTO_TCP, TCP_NODELAY))
        return fail(kTCPServerSocketNotCreated);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 makes the system pick a free port; getsockname below overwrites address with the one
    // it picked.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(ipv4socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(ipv4socket, kListenBacklog) != 0
        || getsockname(ipv4socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail(kTCPServerAddressNotSet);
    boundPort = ntohs(address.sin_port);
    acceptNotifier = std::make_unique<QSocketNotifier>(ipv4socket, QSocketNotifier::Read);
    QObject::connect(acceptNotifier.get(), &QSocketNotifier::activated, &lambdaScope, [this] { acceptConnection(); });
    return true;
}

bool TCPServer::stop()
{
    disableBonjour();
    // The notifier is switched off before its descriptor closes, as the system may give the same
    // number to another socket. It is deleted later rather than at once because a delegate may
    // call stop while the notifier's own signal is still running.
    if (acceptNotifier) {
        acceptNotifier->setEnabled(false);
        acceptNotifier.release()->deleteLater();
    }
    if (ipv4socket >= 0)
        ::close(ipv4socket);
    // boundPort keeps its last value, so isListening, not port, tells whether the server runs.
    ipv4socket = -1;
    return true;
}

bool TCPServer::enableBonjourWithDomain(const QString& domain, const QString& protocol, const QString& name)
{
    if (protocol.isEmpty() || !isListening())
        return false;
    disableBonjour();
    netService = publishers();
    // A factory that gives no publisher counts as a refused publication.
    if (netService && netService->publish(domain, protocol, name, boundPort, this))
        return true;
    netService.reset();
    return false;
}

void TCPServer::disableBonjour()
{
    if (netService)
        netService->unpublish();
    netService.reset();
}

QString TCPServer::bonjourTypeFromIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return {};
    return QStringLiteral("_%1._tcp.").arg(identifier);
}

QString TCPServer::description() const
{
    // Only the low 32 bits of the object's address are shown, padded to eight digits: 0x12AB
    // becomes 000012AB.
    const QString identity = QString::number(quint32(reinterpret_cast<quintptr>(this)), 16).toUpper();
    return QStringLiteral("<TCPServer = 0x%1 | port %2 | netService = %3>")
        .arg(identity.rightJustified(8, QLatin1Char('0')))
        .arg(boundPort)
        .arg(netService ? netService->description() : QStringLiteral("(null)"));
}

void TCPServer::handleNewConnectionFromAddress(const QString& address, std::unique_ptr<SocketStreams> streams)
{
    (void)address;
    // streams belongs to this call, so whatever the delegate does not move out is destroyed on
    // return; the same happens when there is no delegate.
    if (serverDelegate)
        serverDelegate->didAcceptConnectionForServer(*this, streams);
}

// The socket listens on every interface, as the companion may be on any of the computer's networks;
// a connection from elsewhere is closed at once and the server goes on waiting for its peer.
void TCPServer::acceptConnection()
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int connection = ::accept4(ipv4socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The peer may have given up since the notifier fired. The listening socket does not block, so
    // control simply returns to the event loop.
    if (connection < 0)
        return;
    const QString address = addressText(peer);
    // The network check takes the address in host byte order. Until SocketStreams takes the
    // descriptor this method owns it, so the refusal has to close it by hand.
    if (peer.sin_family != AF_INET || !isOnLocalNetwork(ntohl(peer.sin_addr.s_addr))) {
        refusedLines.write([&] {
            return QStringLiteral("Remote link: the connection from %1 is refused, since it comes from no network of this computer")
                .arg(address.isEmpty() ? QStringLiteral("an unknown address") : address);
        });
        ::close(connection);
        return;
    }
    // The result is ignored: without this option the connection still works, though small messages
    // may be held back.
    setOption(connection, IPPROTO_TCP, TCP_NODELAY);
    handleNewConnectionFromAddress(address, std::make_unique<SocketStreams>(connection, address));
}

void TCPServer::publicationSucceeded(const QString& name)
{
    if (serverDelegate)
        serverDelegate->serverDidEnableBonjour(*this, name);
}

void TCPServer::publicationFailed(int errorCode)
{
    if (serverDelegate)
        serverDelegate->serverDidNotEnableBonjour(*this, errorCode);
}

}  // namespace tp
