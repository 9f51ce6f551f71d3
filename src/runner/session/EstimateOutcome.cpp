/*
 * Reads the outcome keys of a "Threshold" entry and turns them into a Standing and into English
 * phrases. standingOf weighs the ending first, then the last value and the reached flag.
 * endingInWords looks the ending up in a table and fills in the reversal count, and
 * shortfallInWords joins both behind the variable's name. Nothing is kept between calls: each
 * answer depends on the entry passed in and the constant tables.
 */
#include "runner/session/EstimateOutcome.h"

#include "model/values/PropertyList.h"

namespace tp::estimate {

namespace {

// What each ending reads as, with the reversals the track had (%1, "1 of 4 reversals") when the
// run counted them, and without; a confirmation reads the same either way. A legend too wide for
// its plot breaks after a comma.
struct EndingPhrase {
    const char* ending;
    const char* withReversals;
    const char* withoutReversals;
};
// Rows are matched on the exact stored ending. An ending without a row comes out of endingInWords
// as it is stored, so a new ending needs a row here to be put into words.
constexpr EndingPhrase kEndingPhrases[] = {
    {kLastReversal, "after %1", "at its last reversal"},
    {kAboveMaximum, "above the maximum, after %1", "above the maximum"},
    {kBelowMinimum, "below the minimum, after %1", "below the minimum"},
    {kConfirmed, "confirmed by the subject", "confirmed by the subject"},
    {kOutOfSteps, "steps ran out, after %1", "steps ran out, never confirmed"},
    {kStoppedByUser, "after %1, stopped by the user", "stopped by the user"},
    {kStoppedByError, "after %1, stopped by an error", "stopped by an error"},
};

struct StandingWords {
    Standing standing;
    const char* words;
};
constexpr StandingWords kStandingWords[] = {
    {Standing::Unstated, ""},
    {Standing::Reached, "reached"},
    {Standing::NotReached, "not reached"},
    {Standing::Set, "set"},
    {Standing::NotSet, "not set"},
};

QString outcomeKey(const char* name) { return QString::fromLatin1(name); }

QString storedEnding(const Dictionary& threshold) { return threshold.stringValue(outcomeKey(kEnding)); }

// "1 of 4 reversals", and that none of them entered the estimate when so.
QString reversalsInWords(const Dictionary& threshold)
{
    const int reversals = threshold.intValue(outcomeKey(kReversals));
    const int asked = threshold.intValue(outcomeKey(kReversalsAsked));
    QString text = QStringLiteral("%1 of %2 reversals").arg(reversals).arg(asked);
    // With 1 reversal of 1 asked and 0 samples this gives "1 of 1 reversals, none in the
    // estimate". With 0 reversals the addition is left out, as there was none to enter.
    if (reversals > 0 && threshold.intValue(outcomeKey(kSamples)) == 0)
        text += QStringLiteral(", none in the estimate");
    return text;
}

}  // namespace

bool isStoppedEnding(const QString& ending)
{
    return ending == QLatin1String(kStoppedByUser) || ending == QLatin1String(kStoppedByError);
}

bool isReached(const Dictionary& threshold)
{
    const QString reached = outcomeKey(kReached);
    return !threshold.contains(reached) || threshold.boolValue(reached);
}

Standing standingOf(const Dictionary& threshold)
{
    const QString ending = storedEnding(threshold);
    if (ending.isEmpty())
        return Standing::Unstated;
    // The order of the tests matters. A confirmed setting is Set whatever else the entry holds,
    // and a stored last value marks an unconfirmed adjustment, which is NotSet even if its
    // "Reached" flag says otherwise. The flag decides only for the rest.
    if (ending == QLatin1String(kConfirmed))
        return Standing::Set;
    if (threshold.contains(outcomeKey(kLastValue)))
        return Standing::NotSet;
    return isReached(threshold) ? Standing::Reached : Standing::NotReached;
}

QString standingInWords(Standing standing)
{
    for (const StandingWords& w : kStandingWords)
        if (w.standing == standing)
            return QString::fromLatin1(w.words);
    return {};
}

QString standingInWords(const Dictionary& threshold) { return standingInWords(standingOf(threshold)); }

QString endingInWords(const Dictionary& threshold)
{
    const QString ending = storedEnding(threshold);
    if (ending.isEmpty())
        return {};
    // The presence of the asked count, not its value, tells that the run counted reversals, so a
    // track with none still reads "after 0 of 4 reversals".
    const bool counted = threshold.contains(outcomeKey(kReversalsAsked));
    for (const EndingPhrase& phrase : kEndingPhrases) {
        if (ending != QLatin1String(phrase.ending))
            continue;
        if (!counted)
            return QString::fromLatin1(phrase.withoutReversals);
        const QString text = QString::fromLatin1(phrase.withReversals);
        // QString::arg warns at run time when the text has no place marker, and the confirmed
        // phrase has none.
        return text.contains(QLatin1String("%1")) ? text.arg(reversalsInWords(threshold)) : text;
    }
    return ending;
}

QString shortfallInWords(const Dictionary& threshold)
{
    const Standing standing = standingOf(threshold);
    if (!fallsShort(standing))
        return {};
    // A setting is the variable's own value; an estimate is its threshold.
    const QString what = standing == Standing::NotSet ? standingInWords(standing)
                                                      : QStringLiteral("threshold %1").arg(standingInWords(standing));
    const QString variable = threshold.stringValue(QStringLiteral("Variable Name")).trimmed();
    // The two-argument form of arg fills both markers in one pass, so a "%1" inside a variable's
    // name stays as it is.
    const QString subject = variable.isEmpty() ? what : QStringLiteral("%1 %2").arg(variable, what);
    return QStringLiteral("%1, %2").arg(subject, endingInWords(threshold));
}

}  // namespace tp::estimate
