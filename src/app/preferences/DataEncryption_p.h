#pragma once
// The encrypted form in which earlier installations kept the preference lock's password: a random
// 16-byte vector, then AES-128 in CBC mode (no further padding) of a block holding the data, zero
// bytes and, in its last 4 bytes, the data's length as a big-endian 32-bit number. The key is the
// first 16 bytes of the SHA-1 digest of a pass phrase made from the product, its major version and
// the computer's network address. The lock only reads this form, once, to turn it into a salted
// hash; nothing stores it any more.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tp {

// The data in the encrypted form: L − (L mod 16) + 48 bytes for L bytes of data; empty when the
// cipher or the random source fails.
QByteArray dataEncryptedWithPassword(const QByteArray& data, const QString& passPhrase);

// The data back; nullopt unless the bytes are 16 + 16k long (k ≥ 2), the three 32-bit words before
// the length are zero and the length fits in the block.
std::optional<QByteArray> dataDecryptedWithPassword(const QByteArray& encrypted,
                                                    const QString& passPhrase);

// The pass phrase of the encrypted form: the product's name, the major version and the hardware
// address of the first network interface (by name) under netFolder that is not a loopback one.
// Never stored.
QString encryptionPassPhrase(const QString& netFolder = QStringLiteral("/sys/class/net"));

}  // namespace tp
