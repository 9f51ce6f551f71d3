/*
 * Encrypts bytes under a pass phrase and decrypts them again, with OpenSSL doing the hashing and
 * the cipher. Both directions derive the key anew and share one cipher routine. The layout inside
 * the block is built by the encrypting side and checked by the decrypting side, so the two must
 * change together. The pass phrase is put together separately and is a plain argument to both.
 */
#include "app/preferences/DataEncryption_p.h"

#include "app/common/AppVersion.h"
#include "model/files/Paths.h"

#include <QDir>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tp {

namespace {

constexpr int blockSize = 16;
constexpr int vectorSize = 16;
constexpr int lengthSize = 4;
// The zero words before the length that a valid block must show.
constexpr int zeroCheckSize = 12;
// The interface type the kernel gives a loopback device (ARPHRD_LOOPBACK).
constexpr int loopbackType = 772;

using Key = std::array<unsigned char, 16>;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

Key keyFor(const QString& passPhrase)
{
    const QByteArray phrase = passPhrase.toUtf8();
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(phrase.constData()), size_t(phrase.size()), digest);
    Key key;
    std::copy_n(digest, key.size(), key.begin());
    OPENSSL_cleanse(digest, sizeof digest);
    return key;
}

// AES-128-CBC over whole blocks, without padding; empty when the cipher fails.
QByteArray runCipher(bool encrypt, const Key& key, const unsigned char* vector, const char* bytes,
                     int size)
{
    const CipherContext context(EVP_CIPHER_CTX_new());
    // EVP_CipherUpdate may write up to a block more than it is given, so there is room for one.
    QByteArray out(size + blockSize, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    const auto* source = reinterpret_cast<const unsigned char*>(bytes);
    // With padding off the final step fails unless size is a multiple of 16; both callers see to
    // that first.
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), vector,
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), target, &written, source, size) != 1 ||
        EVP_CipherFinal_ex(context.get(), target + written, &finalWritten) != 1)
        return {};
    out.truncate(written + finalWritten);
    return out;
}

// Reads four bytes, highest first: 00 00 01 02 gives 258. The cast to quint8 keeps a byte such as
// FF from being sign-extended where char is signed.
quint32 bigEndianAt(const QByteArray& bytes, qsizetype offset)
{
    quint32 value = 0;
    for (int i = 0; i < lengthSize; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

bool isLoopback(const QString& interfaceFolder)
{
    QFile type(interfaceFolder + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly))
        return false;
    return type.readAll().trimmed().toInt() == loopbackType;
}

// Sorting by name makes the choice repeatable, which matters because the address goes into the
// key. An interface whose address file cannot be opened is passed over.
QString firstNetworkAddress(const QString& netFolder)
{
    const QStringList interfaces =
        QDir(netFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : interfaces) {
        const QString folder = netFolder + u'/' + name;
        if (name == QLatin1String("lo") || isLoopback(folder))
            continue;
        QFile address(folder + QStringLiteral("/address"));
        if (address.open(QIODevice::ReadOnly))
            return QString::fromLatin1(address.readAll().trimmed());
    }
    return {};
}

}  // namespace

QByteArray dataEncryptedWithPassword(const QByteArray& data, const QString& passPhrase)
{
    const qsizetype length = data.size();
    // Leaves at least 17 bytes after the data: 4 for the length and 13 zeros, more than the 12
    // checked on decrypting. For 15 bytes the block is 15 - 15 + 32 = 32; for 16 it is 16 - 0 + 32
    // = 48.
    const qsizetype blockLength = length - length % blockSize + 2 * blockSize;
    QByteArray plain(blockLength, '\0');
    std::copy(data.cbegin(), data.cend(), plain.begin());
    for (int i = 0; i < lengthSize; ++i)
        plain[blockLength - 1 - i] = char((quint32(length) >> (8 * i)) & 0xFF);

    unsigned char vector[vectorSize];
    if (RAND_bytes(vector, vectorSize) != 1)
        return {};
    const QByteArray cipher =
        runCipher(true, keyFor(passPhrase), vector, plain.constData(), int(plain.size()));
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (cipher.size() != blockLength)
        return {};
    return QByteArray(reinterpret_cast<const char*>(vector), vectorSize) + cipher;
}

std::optional<QByteArray> dataDecryptedWithPassword(const QByteArray& encrypted,
                                                    const QString& passPhrase)
{
    const qsizetype blockLength = encrypted.size() - vectorSize;
    // The shortest accepted input is 48 bytes, the vector and two blocks; the size test also rules
    // out a negative blockLength.
    if (encrypted.size() < vectorSize + 2 * blockSize || blockLength % blockSize != 0)
        return std::nullopt;
    QByteArray plain = runCipher(false, keyFor(passPhrase),
                                 reinterpret_cast<const unsigned char*>(encrypted.constData()),
                                 encrypted.constData() + vectorSize, int(blockLength));
    if (plain.size() != blockLength)
        return std::nullopt;
    const qsizetype lengthAt = blockLength - lengthSize;
    // A wrong key yields noise, in which twelve zeros at this place are very unlikely, so this is
    // how a wrong pass phrase is noticed.
    const bool zeroed = std::all_of(plain.cbegin() + (lengthAt - zeroCheckSize),
                                    plain.cbegin() + lengthAt, [](char c) { return c == 0; });
    const quint32 length = bigEndianAt(plain, lengthAt);
    std::optional<QByteArray> result;
    if (zeroed && length <= quint32(blockLength - blockSize))
        result = plain.left(length);
    // The accepted length is at most the block less 16, so left() has made a copy of its own and
    // the wipe does not reach the result.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return result;
}

QString encryptionPassPhrase(const QString& netFolder)
{
    // Takes the part before the first dot, "5.4.1" giving 5. A change in any of the three parts
    // makes another key.
    const int major = getAppVersion().section(u'.', 0, 0).toInt();
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(paths::applicationName))
        .arg(major)
        .arg(firstNetworkAddress(netFolder));
}

}  // namespace tp
