/*
 * Goes through the records in order and keeps a line for those whose "Threshold" dictionary yields
 * a shortfall text; records of another shape are passed over without a note.
 */
#include "data/results/EstimateNotes.h"

#include "runner/session/EstimateOutcome.h"

namespace tp {

namespace {

// The line of one record's estimate, empty when it stands.
QString noteOf(const Dictionary& record)
{
    const Value threshold = record.value(QStringLiteral("Threshold"));
    if (!threshold.isDictionary())
        return {};
    const QString shortfall = estimate::shortfallInWords(threshold.toDictionary());
    if (shortfall.isEmpty())
        return {};
    // Both texts go in with one call, so a "%2" inside a method name is not taken for a place to
    // fill.
    return QStringLiteral("%1: %2.").arg(record.stringValue(QStringLiteral("MethodName")), shortfall);
}

}  // namespace

QStringList estimatesNotReachedNotes(const Array& records)
{
    QStringList notes;
    for (const Value& record : records)
        if (record.isDictionary())
            if (const QString note = noteOf(record.toDictionary()); !note.isEmpty())
                notes << note;
    return notes;
}

}  // namespace tp
