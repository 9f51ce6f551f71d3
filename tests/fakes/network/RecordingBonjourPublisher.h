#pragma once
// A stand-in for the service-discovery daemon: records every publication the link makes and
// answers as the test has set.

#include "calibration/remote/BonjourPublisher.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace tp::test {

struct Publication {
    QString domain;
    QString type;
    QString name;
    quint16 port = 0;
    bool withdrawn = false;
};

// The record shared by the publishers its factory makes; it must outlive them.
class BonjourPublications {
public:
    std::vector<Publication> published;
    // The daemon refuses every publication.
    bool refuse = false;
    // When set, an accepted publication is reported as published under this name.
    std::optional<QString> publishedName;
    // When set, an accepted publication is reported as failed later with this code.
    std::optional<int> failureLater;

    BonjourPublisherFactory factory();
    const Publication* last() const { return published.empty() ? nullptr : &published.back(); }
};

class RecordingBonjourPublisher final : public BonjourPublisher {
public:
    explicit RecordingBonjourPublisher(BonjourPublications& record) : record(record) {}
    ~RecordingBonjourPublisher() override { unpublish(); }

    bool publish(const QString& domain, const QString& type, const QString& name, quint16 port,
                 Listener* listener) override
    {
        if (record.refuse)
            return false;
        record.published.push_back(Publication{domain, type, name, port, false});
        index = record.published.size() - 1;
        if (record.publishedName)
            QTimer::singleShot(0, &context, [listener, name = *record.publishedName] { listener->publicationSucceeded(name); });
        if (record.failureLater)
            QTimer::singleShot(0, &context, [listener, code = *record.failureLater] { listener->publicationFailed(code); });
        return true;
    }
    void unpublish() override
    {
        if (index)
            record.published[*index].withdrawn = true;
        index.reset();
    }
    QString description() const override { return index ? QStringLiteral("recorded") : QStringLiteral("(null)"); }

private:
    BonjourPublications& record;
    std::optional<size_t> index;
    QObject context;  // drops a pending report when the publisher goes
};

inline BonjourPublisherFactory BonjourPublications::factory()
{
    return [this] { return std::unique_ptr<BonjourPublisher>(std::make_unique<RecordingBonjourPublisher>(*this)); };
}

}  // namespace tp::test
