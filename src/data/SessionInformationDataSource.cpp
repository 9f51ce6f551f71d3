/*
 * Generates experiment identifiers by treating them as five-digit base-36 numbers. The start text
 * is turned into an integer, which is counted up and turned back into text until neither the
 * caller's list nor the database knows it. The search keeps no state between calls, so a caller
 * must add each new identifier to its list before asking again.
 */
#include "data/SessionInformationDataSource.h"

#include "data/DataController.h"

#include <QSet>


namespace tp {

namespace {

constexpr int kDigits = 5;
constexpr int kBase = 36;
// Every identifier there is: once all of them were tried, the search has nowhere left to go.
constexpr qint64 kIdentifierCount = qint64(kBase) * kBase * kBase * kBase * kBase;

int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A' + 10;
    return -1;
}

QChar digitChar(int value)
{
    return value < 10 ? QChar(u'0' + value) : QChar(u'A' + value - 10);
}

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// The start value of the count, as an integer below kIdentifierCount.
qint64 startValue(const QString& fromID)
{
    constexpr qint64 kFirst = 1;
    // Checked before the upper-casing, which can turn one non-ASCII letter into several plain ones
    // (ß into SS).
    if (fromID.isEmpty() || !isPlainAscii(fromID))
        return kFirst;
    const QString upper = fromID.toUpper();
    const qsizetype n = std::min<qsizetype>(upper.size(), kDigits);
    qint64 value = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int digit = digitValue(upper[i]);
        if (digit < 0)
            return kFirst;
        // "1A" gives 1 * 36 + 10 = 46, which identifierText writes as "0001A".
        value = value * kBase + digit;
    }
    return value;
}

QString identifierText(qint64 value)
{
    QString text(kDigits, u'0');
    for (int i = kDigits - 1; i >= 0; --i) {
        // Fills from the right, so unused leading places keep their '0'.
        text[i] = digitChar(int(value % kBase));
        value /= kBase;
    }
    return text;
}

}  // namespace

SessionInformationDataSource::SessionInformationDataSource(const DataController* database)
    : database(database)
{
}

QString SessionInformationDataSource::getNewExpID(const QStringList& inUse,
                                                  const QString& fromID) const
{
    const QSet<QString> used(inUse.begin(), inUse.end());
    qint64 value = startValue(fromID);
    for (qint64 tried = 0; tried < kIdentifierCount; ++tried) {
        const QString candidate = identifierText(value);
        const bool inDatabase = database && database->fetchExperimentWithID(candidate).has_value();
        if (!used.contains(candidate) && !inDatabase)
            return candidate;
        // The wrap keeps the value within five digits.
        value = (value + 1) % kIdentifierCount;
    }
    // After a full cycle the value is back at its start, so that identifier is returned although
    // it is taken.
    return identifierText(value);
}

}  // namespace tp
