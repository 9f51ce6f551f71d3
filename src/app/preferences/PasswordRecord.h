#pragma once
// The preference lock's password as it is stored: a slow salted hash (PBKDF2 with HMAC-SHA-256,
// a fresh 16-byte salt each time a password is set), never the password or anything it can be
// read back from. Its stored form is the dictionary {"Algorithm", "Iterations", "Salt", "Hash"}.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tp {

class PasswordRecord {
public:
    static constexpr const char* algorithmName = "PBKDF2-HMAC-SHA256";
    // About a sixth of a second per check on a current processor: slow for a guesser, quick for
    // the person who knows the password.
    static constexpr int defaultIterations = 600'000;
    // The counts a record may name: fewer make guessing cheap, more hold the interface for
    // minutes at each check; a stored record with any other count is damaged.
    static constexpr int minimumIterations = 100'000;
    static constexpr int maximumIterations = 10'000'000;
    static constexpr int saltLength = 16;
    static constexpr int hashLength = 32;

    // A record of the password with a fresh salt; nullopt when the count is outside the range
    // above or the random source or the derivation fails.
    static std::optional<PasswordRecord> make(const QString& password,
                                              int iterations = defaultIterations);
    // The record of a stored value; nullopt when it is not a dictionary, names another algorithm,
    // or a field is missing, of another type or of another size, or the count is outside the
    // range above.
    static std::optional<PasswordRecord> fromValue(const Value& stored);

    Dictionary toDictionary() const;
    // Whether the password is the one recorded; compared in constant time.
    bool matches(const QString& password) const;

    int iterations() const { return rounds; }

private:
    PasswordRecord(int rounds, QByteArray salt, QByteArray hash)
        : rounds(rounds), salt(std::move(salt)), hash(std::move(hash))
    {
    }

    int rounds;
    QByteArray salt;
    QByteArray hash;
};

}  // namespace tp
