#include "data/results/EstimateNotes.h"

#include "data/results/ReversalAnalysis_p.h"

namespace tp {

namespace {

// The line of one record's estimate, empty when it stands.
QString noteOf(const Dictionary& record)
{
    const Value threshold = record.value(QStringLiteral("Threshold"));
    if (!threshold.isDictionary())
        return {};
    const Dictionary column = threshold.toDictionary();
    const QString standing = estimateStanding(column);
    const bool notSet = standing == QLatin1String("not set");
    if (!notSet && standing != QLatin1String("not reached"))
        return {};
    const QString variable = column.stringValue(QStringLiteral("Variable Name"));
    const QString what = notSet ? QStringLiteral("%1 not set").arg(variable)
                                : QStringLiteral("%1 threshold not reached").arg(variable);
    return QStringLiteral("%1: %2, %3.")
        .arg(record.stringValue(QStringLiteral("MethodName")), what.trimmed(), estimateEnding(column));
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
