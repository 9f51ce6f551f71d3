/*
 * Builds one line of text from a list of condition dictionaries, entry by entry.
 */
#include "runner/trial/ConditionsText.h"

#include <QStringList>

namespace tp {

QString conditionsText(const Array& list)
{
    QStringList conditions;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const Dictionary condition = list.at(i).toDictionary();
        QStringList values;
        condition.forEach([&values](const QString& key, const Value& value) {
            if (key != QLatin1String("ConditionName"))
                values << QStringLiteral("%1 = %2").arg(key, value.toString());
        });
        QString name = condition.stringValue(QStringLiteral("ConditionName"));
        // The index counts from 0 and the written place from 1, so an unnamed entry at i = 1
        // becomes "#2".
        if (name.isEmpty())
            name = QStringLiteral("#%1").arg(i + 1);
        // Both strings go into one arg call, so a "%2" inside a name stays as it is instead of
        // being replaced by the values.
        conditions << (values.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, values.join(QStringLiteral(", "))));
    }
    return conditions.join(QStringLiteral(", "));
}

}  // namespace tp
