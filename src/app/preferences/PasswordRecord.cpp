/*
 * Makes, stores and checks a salted password hash. New records and checks go through the same
 * derivation. Records are built in two factories that enforce the count and the sizes, so a check
 * can rely on its fields. The dictionary written out is the one the second factory reads back.
 */
#include "app/preferences/PasswordRecord.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace tp {

namespace {

// These names are part of the stored form; with one changed, records already stored are refused.
const QString algorithmKey = QStringLiteral("Algorithm");
const QString iterationsKey = QStringLiteral("Iterations");
const QString saltKey = QStringLiteral("Salt");
const QString hashKey = QStringLiteral("Hash");

// The derived key of a password; empty when the derivation fails. The password's bytes are wiped
// once used.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    QByteArray bytes = password.toUtf8();
    QByteArray derived(PasswordRecord::hashLength, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), int(derived.size()),
                                     reinterpret_cast<unsigned char*>(derived.data()));
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    return ok == 1 ? derived : QByteArray();
}

// Takes a long long so that a stored count is judged before it is narrowed to int: 4295567296
// would otherwise shrink to 600000 and pass.
bool acceptedCount(long long iterations)
{
    return iterations >= PasswordRecord::minimumIterations && iterations <= PasswordRecord::maximumIterations;
}

}  // namespace

std::optional<PasswordRecord> PasswordRecord::make(const QString& password, int iterations)
{
    QByteArray salt(saltLength, Qt::Uninitialized);
    if (!acceptedCount(iterations) || RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), saltLength) != 1)
        return std::nullopt;
    QByteArray hash = derive(password, salt, iterations);
    if (hash.isEmpty())
        return std::nullopt;
    return PasswordRecord(iterations, std::move(salt), std::move(hash));
}

std::optional<PasswordRecord> PasswordRecord::fromValue(const Value& stored)
{
    if (!stored.isDictionary())
        return std::nullopt;
    const Dictionary fields = stored.toDictionary();
    const Value algorithm = fields.value(algorithmKey);
    const Value iterations = fields.value(iterationsKey);
    const Value salt = fields.value(saltKey);
    const Value hash = fields.value(hashKey);
    // Each field's type is tested before its content is used, and the first test that fails ends
    // the check.
    if (!algorithm.isString() || algorithm.toString() != QLatin1String(algorithmName) ||
        !iterations.isInteger() || !acceptedCount(iterations.toLongLong()) || !salt.isData() ||
        salt.toByteArray().size() != saltLength || !hash.isData() ||
        hash.toByteArray().size() != hashLength)
        return std::nullopt;
    return PasswordRecord(int(iterations.toLongLong()), salt.toByteArray(), hash.toByteArray());
}

Dictionary PasswordRecord::toDictionary() const
{
    return Dictionary{{algorithmKey, QString::fromLatin1(algorithmName)},
                      {iterationsKey, rounds},
                      {saltKey, salt},
                      {hashKey, hash}};
}

// Derives with the record's own salt and count, so records made with another count still match. A
// failed derivation is empty and differs in size from the 32-byte hash, which gives false and
// keeps CRYPTO_memcmp from reading past its end.
bool PasswordRecord::matches(const QString& password) const
{
    const QByteArray derived = derive(password, salt, rounds);
    return derived.size() == hash.size() &&
           CRYPTO_memcmp(derived.constData(), hash.constData(), size_t(hash.size())) == 0;
}

}  // namespace tp
