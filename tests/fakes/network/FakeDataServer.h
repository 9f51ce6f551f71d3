#pragma once
// A data server of experiment sets on 127.0.0.1 speaking HTTPS with a certificate made when it
// starts. While it lives, this process (and nothing else) trusts that certificate. It answers each
// path it was given with a status, headers and a body, and 404 for any other; every answer closes
// its connection. It runs on the thread that made it, served by that thread's event loop.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslConfiguration>
#include <QStringList>

#include <memory>

class QSslServer;

namespace tp::test {

class FakeDataServer {
public:
    FakeDataServer();
    ~FakeDataServer();
    FakeDataServer(const FakeDataServer&) = delete;
    FakeDataServer& operator=(const FakeDataServer&) = delete;

    bool isListening() const;
    // "https://localhost:<port>/"
    QString baseAddress() const;
    int port() const;

    struct Answer {
        using Headers = QList<QPair<QByteArray, QByteArray>>;
        // Without a length header the body ends where the connection closes. A status of 0 never
        // answers: the connection stays open and silent.
        Answer(int status = 200, QByteArray body = {}, Headers headers = {}, bool sendLength = true)
            : status(status), body(std::move(body)), headers(std::move(headers)), sendLength(sendLength)
        {
        }
        int status;
        QByteArray body;
        Headers headers;
        bool sendLength;
    };
    void serve(const QString& path, const Answer& answer);

    // The paths asked for, in order.
    QStringList requests() const { return asked; }

private:
    void answer(class QTcpSocket* socket, const QByteArray& request);

    std::unique_ptr<QSslServer> server;
    QSslConfiguration previousDefault;
    QMap<QString, Answer> answers;
    QStringList asked;
};

}  // namespace tp::test
