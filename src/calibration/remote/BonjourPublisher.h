#pragma once
// The publication of the link's service on the local network, so the companion finds the port.
// The program publishes through the system's service-discovery daemon (DnsSdPublisher); tests
// record what would be published.

#include <QString>

#include <functional>
#include <memory>

namespace tp {

class BonjourPublisher {
public:
    // Told the outcome of a publication that was accepted for publishing.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void publicationSucceeded(const QString& name) = 0;
        virtual void publicationFailed(int errorCode) = 0;
    };

    virtual ~BonjourPublisher() = default;
    // Publishes the service type (such as "_name._tcp.") on the port, in the domain under the name
    // (empty: the default domain and the computer's name). False when it cannot be published at all;
    // the outcome of an accepted publication reaches the listener later, from the event loop.
    virtual bool publish(const QString& domain, const QString& type, const QString& name, quint16 port,
                         Listener* listener) = 0;
    // Withdraws the publication; nothing reaches the listener afterwards.
    virtual void unpublish() = 0;
    // The publication for log lines.
    virtual QString description() const = 0;
};

using BonjourPublisherFactory = std::function<std::unique_ptr<BonjourPublisher>()>;

// Publishers through the system's service-discovery daemon.
BonjourPublisherFactory dnsSdPublisherFactory();

}  // namespace tp
