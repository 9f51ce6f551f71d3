/*
 * Runs a small HTTPS server inside the test process. The constructor makes a key and certificate,
 * gives them to the listening server and adds the certificate to the process-wide default TLS
 * configuration, which the destructor puts back. Each connection gathers its request until the
 * blank line, after which answer() looks the path up among those given to serve(). Connections are
 * handled by signals, so the owning thread has to run its event loop for any answer to go out.
 */
#include "fakes/network/FakeDataServer.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tp::test {

namespace {

QByteArray bioBytes(BIO* bio)
{
    // The pointer leads into the BIO's own memory, so the bytes are copied out before the caller
    // frees it.
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, length);
}

// A self-signed certificate for "localhost" and 127.0.0.1 with its private key, in PEM.
QPair<QByteArray, QByteArray> makeCertificate()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the version that allows the extensions
    // added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Has to follow the last change to the certificate, because the signature covers all the
    // fields and extensions.
    X509_sign(cert, key, EVP_sha256());

    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    BIO* keyBio = BIO_new(BIO_s_mem());
    // Written without a cipher, so the key can be loaded with no passphrase.
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    QPair<QByteArray, QByteArray> pem{bioBytes(certBio), bioBytes(keyBio)};
    BIO_free(certBio);
    BIO_free(keyBio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return pem;
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

FakeDataServer::FakeDataServer()
    : server(std::make_unique<QSslServer>()),
      previousDefault(QSslConfiguration::defaultConfiguration())
{
    const auto [certPem, keyPem] = makeCertificate();
    const QSslCertificate certificate(certPem, QSsl::Pem);

    QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
    serving.setLocalCertificate(certificate);
    serving.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
    // The server asks its clients for no certificate.
    serving.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(serving);

    // Built on the earlier default so that the authorities trusted before remain. Connections take
    // the default when they are created, so the fake must exist before the client code sets up its
    // own.
    QSslConfiguration trusting = previousDefault;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);

    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), [this] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            // One buffer per connection, shared with the handler, since a request may arrive in
            // several pieces.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                *request += socket->readAll();
                if (!request->contains("\r\n\r\n"))
                    return;
                // Bytes arriving after the head would otherwise trigger a second answer on the
                // same connection.
                QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                answer(socket, *request);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 lets the system pick a free port; port() and baseAddress() are meaningful only from
    // here on.
    server->listen(QHostAddress::LocalHost, 0);
}

FakeDataServer::~FakeDataServer()
{
    server->close();
    // Puts back the configuration saved at construction, so when several of these are alive they
    // must be destroyed in reverse order.
    QSslConfiguration::setDefaultConfiguration(previousDefault);
}

bool FakeDataServer::isListening() const
{
    return server->isListening();
}

int FakeDataServer::port() const
{
    return server->serverPort();
}

QString FakeDataServer::baseAddress() const
{
    return QStringLiteral("https://localhost:%1/").arg(port());
}

void FakeDataServer::serve(const QString& path, const Answer& answer)
{
    // A second call for the same path replaces its answer. The key is the request target as sent,
    // with its leading slash and any query, such as "/a?b=1".
    answers.insert(path, answer);
}

void FakeDataServer::answer(QTcpSocket* socket, const QByteArray& request)
{
    // The request line "GET /a HTTP/1.1" splits into three words, the second being the path; a
    // line without a space is recorded as an empty path.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
    asked.append(path);
    const Answer reply = answers.value(path, Answer{404, "not found", {}, true});
    // The path is already in the list, so a test can see that a request left hanging did arrive.
    if (reply.status == 0)
        return;

    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                       reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        bytes += name + ": " + value + "\r\n";
    if (reply.sendLength)
        bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n" + reply.body;
    socket->write(bytes);
    // Closes only after the pending bytes are written, so the answer is not cut short.
    socket->disconnectFromHost();
}

}  // namespace tp::test
