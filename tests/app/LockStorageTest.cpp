// How the preference lock's password is kept: the old encrypted form, the salted hash record and
// the machine-wide store.
#include "app/common/AppVersion.h"
#include "app/preferences/DataEncryption_p.h"
#include "app/preferences/MachineWideStore_p.h"
#include "app/preferences/PasswordRecord.h"
#include "model/files/Paths.h"
#include "support/app/ScriptedPasswordPrompt.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <functional>

using namespace tp;
using namespace tp::test;

namespace {

// The old encrypted form of a plain block made by hand: a zero vector, then the block under the
// pass phrase's key.
QByteArray encryptBlock(const QByteArray& plain, const QString& phrase)
{
    // AES-128 takes 16 key bytes, so of the 20 bytes SHA-1 gives for the UTF-8 phrase only the
    // first 16 become the key.
    const QByteArray text = phrase.toUtf8();
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()), digest);
    const unsigned char vector[16] = {};
    // One block more than the plain text, as room for the cipher's output; line by line the real
    // length is added up and the rest cut off before returning.
    QByteArray out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, digest, vector);
    // Without padding the output is as long as the input, so `plain` has to be a multiple of 16
    // bytes. With padding on, a 32-byte block would come out as 48 bytes and no longer have the
    // layout under test.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &last);
    EVP_CIPHER_CTX_free(context);
    out.truncate(written + last);
    // The vector travels in front of the cipher text, where decryption looks for it: a 32-byte
    // block gives 16 + 32 = 48 bytes.
    return QByteArray(16, '\0') + out;
}

// The plain block of an encrypted value, read back with the cipher directly.
QByteArray decryptBlock(const QByteArray& encrypted, const QString& phrase)
{
    // The key is derived exactly as in encryptBlock; the two have to change together.
    const QByteArray text = phrase.toUtf8();
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()), digest);
    QByteArray out(encrypted.size(), '\0');
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // The vector is read straight from the first 16 bytes of the value. Nothing here checks the
    // length, so a caller must pass at least that much.
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, digest,
                       reinterpret_cast<const unsigned char*>(encrypted.constData()));
    // With padding off the last block comes back untouched, so the caller sees the zeros and the
    // length at its end instead of having them judged as padding.
    EVP_CIPHER_CTX_set_padding(context, 0);
    // The cipher text begins after the vector: of 48 bytes, 32 are decrypted.
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                      reinterpret_cast<const unsigned char*>(encrypted.constData()) + 16,
                      int(encrypted.size() - 16));
    EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &last);
    EVP_CIPHER_CTX_free(context);
    out.truncate(written + last);
    return out;
}

// A plain block of 32 bytes holding "abc", with its tail written by hand.
QByteArray blockWithTail(quint32 wordBeforeLength, quint32 length)
{
    // The layout is "abc" in bytes 0 to 2, zeros up to byte 23, one word in bytes 24 to 27 and the
    // length in bytes 28 to 31.
    QByteArray block(32, '\0');
    block.replace(0, 3, "abc");
    for (int i = 0; i < 4; ++i) {
        // Both words are written big-endian, with shifts of 24, 16, 8 and 0 bits: a length of 17
        // becomes 00 00 00 11 in hexadecimal.
        block[24 + i] = char(wordBeforeLength >> (24 - 8 * i));
        block[28 + i] = char(length >> (24 - 8 * i));
    }
    return block;
}

}  // namespace

// ---- The old encrypted form ----

TEST(DataEncryptionTest, TheEncryptedFormHasItsLengthsAndGivesTheDataBack)
{
    // The lengths sit on both sides of a step. Up to 15 bytes of data fill a plain block of 32
    // bytes, which the vector brings to 48; the sixteenth byte adds another 16, so 16 and 31 both
    // give 64.
    for (const auto& [length, encryptedLength] :
         {std::pair{0, 48}, std::pair{15, 48}, std::pair{16, 64}, std::pair{31, 64}}) {
        const QByteArray data(length, 'x');
        const QByteArray encrypted = dataEncryptedWithPassword(data, kLockPassPhrase);
        EXPECT_EQ(encrypted.size(), encryptedLength) << length;
        EXPECT_EQ(dataDecryptedWithPassword(encrypted, kLockPassPhrase), data) << length;
    }
    // Five bytes: the length stands big-endian at the end of the plain block, zeros before it.
    const QByteArray block = decryptBlock(dataEncryptedWithPassword("hello", kLockPassPhrase), kLockPassPhrase);
    // The size comes first, as the comparisons below count on 32 bytes: 5 of data, 23 zeros and
    // the four length bytes 00 00 00 05, which is the 26 zeros and one 05 expected after "hello".
    ASSERT_EQ(block.size(), 32);
    EXPECT_EQ(block.left(5), "hello");
    EXPECT_EQ(block.mid(5), QByteArray(26, '\0') + QByteArray("\x05", 1));
    // A fresh vector each time.
    EXPECT_NE(dataEncryptedWithPassword("hello", kLockPassPhrase), dataEncryptedWithPassword("hello", kLockPassPhrase));
}

// A refusal is an empty optional, which is not the same as empty data: a value made from no data
// decrypts to an empty array. Each refused row departs in one respect from a value that is
// accepted.
TEST(DataEncryptionTest, OnlyAWholeValidBlockUnderTheSamePassPhraseDecrypts)
{
    const QByteArray secret = dataEncryptedWithPassword("secret", kLockPassPhrase);
    // The control for the rows below: a block made by hand with a proper tail is accepted, so the
    // two hand-made blocks that follow are refused for their tails and not for the way they were
    // encrypted.
    ASSERT_EQ(dataDecryptedWithPassword(encryptBlock(blockWithTail(0, 3), kLockPassPhrase), kLockPassPhrase), "abc");
    // "secret" encrypts to 48 bytes, so the second row is one byte short and the third, with 53,
    // ends within a block. A length of 17 cannot be right in a 32-byte block, since 16 bytes of
    // data already take a larger one.
    const struct {
        const char* name;
        QByteArray encrypted;
        QString phrase;
    } refused[] = {
        {"another pass phrase", secret, kLockPassPhrase + "x"},
        {"47 bytes", secret.left(47), kLockPassPhrase},
        {"not 16 + 16k bytes", secret + QByteArray(5, '\0'), kLockPassPhrase},
        {"a word before the length", encryptBlock(blockWithTail(1, 3), kLockPassPhrase), kLockPassPhrase},
        {"a length too large", encryptBlock(blockWithTail(0, 17), kLockPassPhrase), kLockPassPhrase},
    };
    // has_value() is asked for, not the content, so that an empty result could not pass for a
    // refusal.
    for (const auto& row : refused)
        EXPECT_FALSE(dataDecryptedWithPassword(row.encrypted, row.phrase).has_value()) << row.name;
}

// The phrase is built from the major version and the hardware address of one interface. The folder
// of interfaces is a parameter, so the test can lay out its own instead of depending on the
// machine's.
TEST(DataEncryptionTest, ThePassPhraseNamesTheFirstInterfaceThatIsNoLoopback)
{
    TemporaryHome home;
    home.writeFile("net/lo/type", "772\n");
    home.writeFile("net/lo/address", "00:00:00:00:00:00\n");
    // This one has the loopback type but neither the usual name nor a zero address, and its name
    // sorts before eth0. It is passed over only if the type file decides.
    home.writeFile("net/a0/type", "772\n");
    home.writeFile("net/a0/address", "aa:aa:aa:aa:aa:aa\n");
    home.writeFile("net/eth0/type", "1\n");
    home.writeFile("net/eth0/address", "52:54:00:12:34:56\n");
    // A second interface that would do as well: eth0 has to win over it, so the choice does not
    // wander between the two.
    home.writeFile("net/wlan0/type", "1\n");
    home.writeFile("net/wlan0/address", "66:66:66:66:66:66\n");
    // Only the part before the first dot counts, taken as a number: a version 4.2.1 would put 4
    // into the phrase, and so would 4.3.
    const QString major = getAppVersion().section(u'.', 0, 0);
    EXPECT_EQ(encryptionPassPhrase(home.file("net")),
              QStringLiteral("Tessaphorine %1 52:54:00:12:34:56").arg(major.toInt()));
}

// ---- The record ----

TEST(PasswordRecordTest, OnlyTheSamePasswordMatchesAndNoTwoRecordsAreAlike)
{
    const std::optional<PasswordRecord> record = PasswordRecord::make("secret");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->matches("secret"));
    // The near misses show that the password is compared as typed: case counts, and a trailing
    // space is not trimmed.
    for (const char* other : {"Secret", "", "secret "})
        EXPECT_FALSE(record->matches(other)) << other;

    // The dictionary is the form that goes into the store. Its four fields are all that a later
    // start has to check a password with.
    const Dictionary stored = record->toDictionary();
    EXPECT_EQ(stored.value("Algorithm"), Value("PBKDF2-HMAC-SHA256"));
    EXPECT_EQ(stored.value("Iterations"), Value(600000));
    EXPECT_EQ(stored.value("Salt").toByteArray().size(), 16);
    // 32 bytes is the full output of SHA-256; a record with a shorter hash is refused on reading.
    EXPECT_EQ(stored.value("Hash").toByteArray().size(), 32);
    // The same password gets a new salt, and as the salt goes into the derivation the hash differs
    // too. Equal passwords therefore cannot be told from their records.
    const Dictionary again = PasswordRecord::make("secret")->toDictionary();
    EXPECT_NE(stored.value("Salt"), again.value("Salt"));
    EXPECT_NE(stored.value("Hash"), again.value("Hash"));

    // The way back: a record rebuilt from the stored fields alone still matches its password.
    const std::optional<PasswordRecord> read = PasswordRecord::fromValue(stored);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->matches("secret"));
}

TEST(PasswordRecordTest, ARecordWithAMissingOrMistypedFieldIsRefused)
{
    // The lowest permitted count keeps the derivation short; the rows are about the form of a
    // record and not about its strength.
    const Dictionary good = PasswordRecord::make("secret", PasswordRecord::minimumIterations)->toDictionary();
    // Each row damages a single field and leaves the others good, so a refusal can be put down to
    // that field. The counts 99999 and 10000001 lie just outside the permitted range, and 1LL <<
    // 40 would become 0 if it were cut to 32 bits.
    const struct {
        const char* name;
        std::function<void(Dictionary&)> spoil;
    } rows[] = {
        {"no algorithm", [](Dictionary& d) { d.remove("Algorithm"); }},
        {"another algorithm", [](Dictionary& d) { d.setValue("Algorithm", "PBKDF2-HMAC-SHA1"); }},
        {"iterations as text", [](Dictionary& d) { d.setValue("Iterations", "1000"); }},
        {"no iterations", [](Dictionary& d) { d.setValue("Iterations", 0); }},
        {"negative iterations", [](Dictionary& d) { d.setValue("Iterations", -600000); }},
        {"too few iterations", [](Dictionary& d) { d.setValue("Iterations", 99999); }},
        {"too many iterations", [](Dictionary& d) { d.setValue("Iterations", 10000001); }},
        {"minutes of iterations", [](Dictionary& d) { d.setValue("Iterations", 2147483647); }},
        {"iterations past int", [](Dictionary& d) { d.setValue("Iterations", 1LL << 40); }},
        {"salt as text", [](Dictionary& d) { d.setValue("Salt", "salt"); }},
        {"a short salt", [](Dictionary& d) { d.setValue("Salt", QByteArray(15, 's')); }},
        {"a short hash", [](Dictionary& d) { d.setValue("Hash", QByteArray(31, 'h')); }},
        {"no hash", [](Dictionary& d) { d.remove("Hash"); }},
    };
    // The undamaged record has to be accepted first, or the refusals below would prove nothing.
    ASSERT_TRUE(PasswordRecord::fromValue(good));
    for (const auto& row : rows) {
        // A deep copy for each row keeps one row's damage out of `good` and so out of the rows
        // after it.
        Dictionary spoilt = good.deepMutableCopy();
        row.spoil(spoilt);
        EXPECT_FALSE(PasswordRecord::fromValue(spoilt)) << row.name;
    }
    // The old encrypted form is plain bytes as well, so bytes must not be taken for a record.
    EXPECT_FALSE(PasswordRecord::fromValue(QByteArray("secret")));

    // Both bounds are themselves permitted. Only the count is rewritten, so at the upper bound the
    // hash no longer belongs to it; fromValue() accepts the record all the same, because it looks
    // at the fields and derives nothing.
    for (const int bound : {PasswordRecord::minimumIterations, PasswordRecord::maximumIterations}) {
        Dictionary atBound = good.deepMutableCopy();
        atBound.setValue("Iterations", bound);
        EXPECT_EQ(PasswordRecord::fromValue(atBound)->iterations(), bound);
    }
    // make() keeps to the lower bound that fromValue() demands and returns nothing below it.
    // Otherwise a password could be stored that locks everyone out at the next start.
    EXPECT_FALSE(PasswordRecord::make("secret", 1000)) << "a record that could not be read back";
}

// ---- The machine-wide store ----

TEST(MachineWideStoreTest, AValueIsWrittenBesideTheOtherKeysAndRemovedAlone)
{
    TemporaryHome home;
    const QString id = QStringLiteral("org.example.Test");
    // Asking for the path creates nothing: the store still counts as not available three lines on.
    const QString file = CFPreferences_CopyApplicationSupportCFURLRef(id);
    EXPECT_EQ(file, home.file("var/lib/Tessaphorine/org.example.Test.plist"));
    EXPECT_EQ(CFPreferences_ApplicationSupportAppFolder(id), home.file("var/lib/Tessaphorine"));
    EXPECT_FALSE(CFPreferences_ApplicationSupportAppAvailable(id));

    // The first value written creates the folder and the file, with the permissions checked next.
    ASSERT_TRUE(CFPreferences_SetApplicationSupportAppValue("Other", "kept", id));
    EXPECT_TRUE(CFPreferences_ApplicationSupportAppAvailable(id));
    // The mask leaves out Qt's bits for the current user, 0x0700, which depend on who runs the
    // test. What remains is 0644: every account can read the lock's record, but only the owner can
    // change it.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The folder is 0755; without the execute bits other accounts could not reach the file in it.
    EXPECT_EQ(QFileInfo(home.file("var/lib/Tessaphorine")).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                  QFileDevice::ExeOther);

    // Setting one key must carry the others over, so the whole file is read back and compared, not
    // just the new value.
    ASSERT_TRUE(CFPreferences_SetApplicationSupportAppValue("Passwd", QByteArray("v"), id));
    EXPECT_EQ(CFProperty_CreateFromXMLFile(file),
              Value(Dictionary{{"Other", "kept"}, {"Passwd", QByteArray("v")}}));
    EXPECT_EQ(CFPreferences_CopyApplicationSupportAppValue("Passwd", id), Value(QByteArray("v")));
    // A null value removes the key. "Other" has to outlive that, and the file stays.
    ASSERT_TRUE(CFPreferences_SetApplicationSupportAppValue("Passwd", Value(), id));
    EXPECT_EQ(CFProperty_CreateFromXMLFile(file), Value(Dictionary{{"Other", "kept"}}));
    EXPECT_TRUE(CFPreferences_CopyApplicationSupportAppValue("Passwd", id).isNull());
}

TEST(MachineWideStoreTest, AStoreThatCannotBeReadIsNeverReplaced)
{
    TemporaryHome home;
    const QString id = QString::fromLatin1(paths::bundleIdentifier);
    const QString file = home.writeFile("var/lib/Tessaphorine/com.morrowfield.Tessaphorine.plist", "<plist>garbage");
    // Replacing a file that cannot be parsed would lose whatever keys it held, so the write is
    // refused and the bytes stay as they were.
    EXPECT_FALSE(CFPreferences_SetApplicationSupportAppValue("Passwd", QByteArray("v"), id));
    EXPECT_EQ(readFile(file), "<plist>garbage");
    // Unreadable is a status of its own: taken for a missing value, it would make a damaged store
    // look like one without a password.
    EXPECT_EQ(readMachineWideValue("Passwd", id).status, MachineWideValue::Status::Unreadable);
    EXPECT_EQ(readMachineWideValue("Passwd", currentApplicationIdentifier).file, file);
}

TEST(MachineWideStoreTest, OnlyAPlainIdentifierNamesAFile)
{
    TemporaryHome home;
    EXPECT_EQ(CFPreferences_CopyApplicationSupportCFURLRef(currentApplicationIdentifier),
              home.file("var/lib/Tessaphorine/com.morrowfield.Tessaphorine.plist"));
    // The identifier becomes a file name, so whatever could lead out of the folder, hide the file
    // or outgrow a name gives an empty path: no text at all, a slash, a leading dot, 1024
    // characters.
    for (const QString& id : {QString(), QStringLiteral("../etc/x"), QStringLiteral("a/b"),
                              QStringLiteral(".hidden"), QString(1024, u'a')})
        EXPECT_TRUE(CFPreferences_CopyApplicationSupportCFURLRef(id).isEmpty()) << id.left(20).toStdString();
    // Writing keeps to the same rule and fails instead of choosing some other file.
    EXPECT_FALSE(CFPreferences_SetApplicationSupportAppValue("Passwd", QByteArray("v"), "a/b"));
}
