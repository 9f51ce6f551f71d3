#include "app/preferences/PreferenceKeys_p.h"

namespace tp {

namespace {

// A device entry may carry its live controller, which cannot be stored.
Array storableDeviceList(const Value& value)
{
    Array list = value.toArray().deepMutableCopy();
    for (Value& entry : list)
        if (entry.isDictionary())
            entry.toDictionary().remove(QStringLiteral("DeviceController"));
    return list;
}

Array textList(const Value& value)
{
    Array list;
    for (const Value& item : value.toArray())
        list.append(item.toString());
    return list;
}

}  // namespace

const PreferenceKey* findPreferenceKey(const QString& key, std::span<const PreferenceKey> rows)
{
    for (const PreferenceKey& row : rows)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

const SliderRange* findSliderRange(const QString& key)
{
    for (const SliderRange& range : sliderRanges)
        if (key == QLatin1String(range.key))
            return &range;
    return nullptr;
}

Value defaultValue(const PreferenceKey& row)
{
    const PreferenceDefault& d = row.byDefault;
    switch (d.kind) {
    case PreferenceDefault::Kind::None: return {};
    case PreferenceDefault::Kind::Flag: return d.numeric != 0.0;
    case PreferenceDefault::Kind::Text: return QString::fromLatin1(d.literal);
    case PreferenceDefault::Kind::EmptyList: return Array();
    case PreferenceDefault::Kind::Number:
        return row.form == StoredForm::WholeNumber ? Value(qint64(d.numeric)) : Value(d.numeric);
    }
    return {};
}

Value toStoredForm(const PreferenceKey& row, const Value& value)
{
    if (value.isNull())
        return {};
    switch (row.form) {
    case StoredForm::Flag: return value.toBool();
    case StoredForm::Text:
    case StoredForm::ColourText: return value.toString();
    case StoredForm::WholeNumber: return value.toLongLong();
    case StoredForm::Number: return value.toDouble();
    case StoredForm::TextList: return textList(value);
    case StoredForm::DeviceList: return storableDeviceList(value);
    case StoredForm::Data: return value;
    }
    return value;
}

}  // namespace tp
