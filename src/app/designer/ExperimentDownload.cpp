/*
 * Builds the address of a set of experiments and fetches it over https within limits on redirects,
 * size and time. fetch runs one request in a local event loop, so its caller simply waits for a
 * result. Its callbacks share one failure text: while it is empty the body may grow, and once it
 * is set the body is discarded and the text becomes the reason.
 */
#include "app/designer/ExperimentDownload_p.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace tp {

namespace {

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

}  // namespace

bool ExperimentDownload::isValidIdentifier(const QString& identifier)
{
    // The plus sign refuses an empty identifier.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return allowed.match(identifier).hasMatch();
}

std::optional<QUrl> ExperimentDownload::setAddress(const QString& base, const QString& customerID,
                                                   const QString& dataID)
{
    if (!isHttps(QUrl(base, QUrl::StrictMode)) || !isValidIdentifier(customerID) ||
        !isValidIdentifier(dataID))
        return std::nullopt;
    // Nothing separates the identifiers: customer "ab" and data "12" after a base ending in
    // "/sets/" give "/sets/ab12.etspx".
    const QString text = base + QString::fromLatin1(QUrl::toPercentEncoding(customerID)) +
                         QString::fromLatin1(QUrl::toPercentEncoding(dataID)) +
                         QStringLiteral(".etspx");
    // The identifiers go after the base as they are, so a base without a path would let them
    // run on into its host name: the set must live on the base's own server.
    const QUrl server(base, QUrl::StrictMode);
    const QUrl address(text, QUrl::StrictMode);
    if (!isHttps(address) || address.host() != server.host() || address.port() != server.port())
        return std::nullopt;
    return address;
}

std::optional<QByteArray> ExperimentDownload::fetch(const QUrl& address,
                                                    const ExperimentDownloadLimits& limits,
                                                    QString* reason)
{
    if (!isHttps(address)) {
        setReason(reason, QStringLiteral("the address is not an https address"));
        return std::nullopt;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    // Under this policy a redirect waits until redirectAllowed is emitted, so the https test below
    // runs before the target is contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maximumRedirects);
    request.setTransferTimeout(limits.timeoutMs);

    QNetworkReply* reply = manager.get(request);
    QString failure;
    QByteArray body;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (isHttps(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            failure = QStringLiteral("a redirect left https");
            reply->abort();
        }
    });
    const auto tooLarge = [&](qint64 size) {
        if (size <= limits.maximumBytes)
            return false;
        // The reason is written before abort(), which ends the reply with an error of its own;
        // otherwise a general network error would be reported. A body of exactly the maximum size
        // passes.
        failure = QStringLiteral("the set is larger than %1 bytes").arg(limits.maximumBytes);
        reply->abort();
        return true;
    };
    // An announced length can end the transfer early, but the header may be absent, so readyRead
    // also counts what really arrives.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            tooLarge(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (!failure.isEmpty())
            return;
        // Waiting bytes are counted before they are read: with a limit of 64, 60 held and 5
        // waiting make 65, and the transfer stops.
        if (!tooLarge(body.size() + reply->bytesAvailable()))
            body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout covers a stalled transfer; this one bounds a slow one as a whole.
    QTimer::singleShot(limits.timeoutMs, &loop, [&] {
        failure = QStringLiteral("the download took longer than %1 ms").arg(limits.timeoutMs);
        reply->abort();
    });
    // A reply that has already finished would not quit the loop any more.
    if (!reply->isFinished())
        loop.exec();

    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = QStringLiteral("network error %1 (HTTP status %2)")
                      .arg(int(reply->error()))
                      .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    // Collects what arrived after the last readyRead, under the same limit.
    if (failure.isEmpty() && !tooLarge(body.size() + reply->bytesAvailable()))
        body += reply->readAll();
    reply->deleteLater();
    if (!failure.isEmpty()) {
        setReason(reason, failure);
        return std::nullopt;
    }
    return body;
}

}  // namespace tp
