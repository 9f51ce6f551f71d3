#pragma once
// For every saved key of a preference table, a value in its stored form that its control can show
// and that differs from its default: stored before a start, it tells whether the start showed it
// and the quit wrote it back.

#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/Preferences_p.h"
#include "model/values/PropertyList.h"

#include <span>

namespace tp::test {

inline Value nonDefaultStoredValue(const Preferences& preferences, const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    const Value byDefault = defaultValue(row);
    switch (row.control) {
    case PreferenceControl::PopUp: {
        const QStringList items = preferences.popUpItems(row);
        return items.last() != byDefault.toString() ? items.last() : items.first();
    }
    case PreferenceControl::Matrix:
        return qint64((byDefault.toInt() + 1) % preferences.popUpItems(row).size());
    case PreferenceControl::Slider: {
        // In the row's stored form: a slider may step through whole numbers.
        const double quarter = row.minimum + (row.maximum - row.minimum) / 4;
        return toStoredForm(row, quarter != byDefault.toDouble() ? quarter : row.maximum);
    }
    default: break;
    }
    switch (row.form) {
    case StoredForm::Flag: return !byDefault.toBool();
    case StoredForm::Text: return QStringLiteral("Courier 12");
    case StoredForm::ColourText: return QStringLiteral("0.250000;0.500000;0.750000;1.000000");
    case StoredForm::WholeNumber: return qint64(byDefault.toLongLong() * 2 + 1);
    case StoredForm::Number: return byDefault.toDouble() * 0.75 + 0.125;
    case StoredForm::TextList: return Array{QStringLiteral("Mail"), QStringLiteral("Music")};
    case StoredForm::DeviceList: return Array{Dictionary{{"DeviceProduct", key}, {"DeviceIndex", 1}}};
    case StoredForm::Data: return QByteArray("stored");
    }
    return {};
}

// A stored value for every saved key of the table that the filter takes.
template <typename Filter>
Dictionary nonDefaultSavedValues(const Preferences& preferences, std::span<const PreferenceKey> table, Filter takes)
{
    Dictionary stored;
    for (const PreferenceKey& row : table)
        if (row.has(Saved) && takes(row))
            stored.setValue(QLatin1String(row.key), nonDefaultStoredValue(preferences, row));
    return stored;
}

}  // namespace tp::test
