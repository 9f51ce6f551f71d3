/*
 * Registers one service at a time with the system's discovery daemon and brings the daemon's
 * answer back to the listener. publish opens the registration and watches its socket; when the
 * socket becomes readable the library calls registerReply, which passes the outcome on through a
 * zero timer. unpublish undoes all of this and is also run by publish and the destructor.
 */
#include "calibration/remote/DnsSdPublisher_p.h"

#include "model/files/Log.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <dns_sd.h>

namespace tp {

namespace {

void registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode, const char* name, const char*,
                   const char*, void* context)
{
    // The context is the this pointer that publish handed to the library.
    static_cast<DnsSdPublisher*>(context)->registrationReplied(errorCode, name);
}

// A service type is a relative name here: the trailing dot of its absolute form is left off.
QByteArray registrationType(const QString& type)
{
    return (type.endsWith(QLatin1Char('.')) ? type.chopped(1) : type).toUtf8();
}

}  // namespace

BonjourPublisherFactory dnsSdPublisherFactory()
{
    return [] { return std::unique_ptr<BonjourPublisher>(std::make_unique<DnsSdPublisher>()); };
}

DnsSdPublisher::~DnsSdPublisher() { unpublish(); }

bool DnsSdPublisher::publish(const QString& domain, const QString& type, const QString& name, quint16 port,
                             Listener* newListener)
{
    unpublish();
    const QByteArray serviceType = registrationType(type);
    const QByteArray serviceName = name.toUtf8();
    const QByteArray serviceDomain = domain.toUtf8();
    // Null for the name or the domain asks for the default. The port goes in network byte order:
    // 5000 is 0x1388, stored as the bytes 13 88.
    const DNSServiceErrorType error = DNSServiceRegister(
        &service, 0, 0, serviceName.isEmpty() ? nullptr : serviceName.constData(), serviceType.constData(),
        serviceDomain.isEmpty() ? nullptr : serviceDomain.constData(), nullptr, qToBigEndian(port), 0, nullptr,
        registerReply, this);
    if (error != kDNSServiceErr_NoError) {
        appLog(QStringLiteral("Warning in DnsSdPublisher::publish: the service-discovery daemon refused %1 (error %2)")
                   .arg(type)
                   .arg(error));
        // A failed call leaves no valid reference, and unpublish would deallocate one that is not
        // null.
        service = nullptr;
        return false;
    }
    listener = newListener;
    published = QStringLiteral("%1 in %2 on port %3").arg(type, domain.isEmpty() ? QStringLiteral("the default domain") : domain).arg(port);
    // The library calls back only from DNSServiceProcessResult, so its socket has to be watched
    // for replies.
    replies = std::make_unique<QSocketNotifier>(DNSServiceRefSockFD(service), QSocketNotifier::Read);
    QObject::connect(replies.get(), &QSocketNotifier::activated, &lambdaScope, [this] {
        // After an error the socket may stay readable, and an enabled notifier would fire again on
        // every turn.
        if (service && DNSServiceProcessResult(service) != kDNSServiceErr_NoError)
            replies->setEnabled(false);
    });
    return true;
}

void DnsSdPublisher::unpublish()
{
    if (replies) {
        // The notifier goes quiet before the deallocation closes its socket.
        replies->setEnabled(false);
        replies.release()->deleteLater();
    }
    if (service)
        DNSServiceRefDeallocate(service);
    service = nullptr;
    listener = nullptr;
    published.clear();
}

QString DnsSdPublisher::description() const
{
    return published.isEmpty() ? QStringLiteral("(null)") : published;
}

// The listener hears of it from the event loop's next turn: it may withdraw the publication, which
// must not happen inside the library's own call.
void DnsSdPublisher::registrationReplied(int errorCode, const char* name)
{
    // The name is copied because the library's pointer is valid only during the callback.
    QTimer::singleShot(0, this, [this, errorCode, registered = QString::fromUtf8(name ? name : "")] {
        // unpublish may have run since the reply and cleared the listener.
        if (!listener)
            return;
        if (errorCode == kDNSServiceErr_NoError)
            listener->publicationSucceeded(registered);
        else
            listener->publicationFailed(errorCode);
    });
}

}  // namespace tp
