#pragma once
// Fetching a set of experiments from the data server. The address and the body are outside input:
// the base address must be https, the identifiers are letters, digits, "-" and "_" only, redirects
// never leave https, and the body's size and the time taken are bounded. The body is only ever
// data for the checked experiments-file reader. The customer identifier is a credential: no log
// line shows it, nor the address that holds it.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tp {

struct ExperimentDownloadLimits {
    qint64 maximumBytes = qint64(64) << 20;
    int timeoutMs = 60'000;
    int maximumRedirects = 5;
};

class ExperimentDownload {
public:
    // The set's address "<base><customer><data>.etspx", or nothing when the base is not an https
    // address or an identifier holds anything but letters, digits, "-" and "_".
    static std::optional<QUrl> setAddress(const QString& base, const QString& customerID,
                                          const QString& dataID);
    static bool isValidIdentifier(const QString& identifier);

    // The body of an https address, waiting (with the event loop running) until it has arrived;
    // nothing, with a reason fit for the log, on any failure.
    static std::optional<QByteArray> fetch(const QUrl& address,
                                           const ExperimentDownloadLimits& limits,
                                           QString* reason = nullptr);
};

}  // namespace tp
