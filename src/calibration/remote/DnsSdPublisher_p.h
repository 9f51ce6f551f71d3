#pragma once
// Publication through the DNS service-discovery interface of the system's daemon (Avahi's
// compatibility library on Linux). Without a running daemon nothing can be published and publish
// says so at once; the program goes on without the publication.

#include "calibration/remote/BonjourPublisher.h"
#include "model/services/ConnectionScope.h"

#include <QObject>

#include <memory>

#include <QSocketNotifier>
typedef struct _DNSServiceRef_t* DNSServiceRef;

namespace tp {

class DnsSdPublisher final : public QObject, public BonjourPublisher {
    Q_OBJECT

public:
    DnsSdPublisher() = default;
    ~DnsSdPublisher() override;

    bool publish(const QString& domain, const QString& type, const QString& name, quint16 port,
                 Listener* listener) override;
    void unpublish() override;
    QString description() const override;

    // Called by the library with the registration's outcome.
    void registrationReplied(int errorCode, const char* name);

private:
    DNSServiceRef service = nullptr;
    std::unique_ptr<QSocketNotifier> replies;
    Listener* listener = nullptr;
    QString published;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
