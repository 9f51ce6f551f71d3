/*
 * Turns rows of a preference table into the choices for a pop-up, the default value and the form
 * in which a value is stored. A row can be looked up by its key; the other functions take the row
 * and follow its kind, form or item source. Choices come from a function that is given the current
 * preferences or from a fixed text.
 */
#include "app/preferences/PreferenceKeys_p.h"

#include "model/colour/ColourSpaces.h"
#include "model/settings/PreferenceNames.h"
#include "model/settings/UserDefaults.h"
#include "model/values/ValueStrings.h"
#include "presentation/gl/PresentationState.h"

namespace tp {

namespace {

// A device entry may carry its live controller, which cannot be stored.
Array storableDeviceList(const Value& value)
{
    // The copy comes first because the entries are changed below.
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

// The rendering pop-up offers every named mode but the old name "Stereo", which now reads as
// "Side by Side Stereo".
QStringList defaultRenderingItems(const UserDefaults&)
{
    QStringList items;
    for (const RenderingModeName& mode : kRenderingModes)
        if (QLatin1String(mode.name) != QLatin1String("Stereo"))
            items << QString::fromLatin1(mode.name);
    return items;
}

// The Bits# modes follow the bit-stealing modes when the feature switch "Bits#" is on.
QStringList defaultChromaticModeItems(const UserDefaults& prefs)
{
    QStringList items;
    // Codes from 10 up are left out here; 10 and 11 are added below at fixed places.
    for (const ChromaticModeName& mode : chromaticModeNames)
        if (mode.code < 10)
            items << QString::fromLatin1(mode.name);
    if (prefs.objectForKey(QLatin1String(preference::bitsSharp)).toBool()) {
        // Position 6 needs at least six names from the loop. The second goes to 7, right behind
        // the first, and later names move down by two.
        items.insert(6, getChromaticModeForCode(10));
        items.insert(7, getChromaticModeForCode(11));
    }
    return items;
}

QStringList defaultColourSpaceItems(const UserDefaults&)
{
    QStringList items;
    // Codes must run without a gap from 1, as the first undefined one ends the list.
    for (int code = 1; ColorSpaceName(code) != QLatin1String("Undefined"); ++code)
        items << ColorSpaceName(code);
    return items;
}

Value stereoReadsAsSideBySide(const Value& stored)
{
    if (stored.toString() == QLatin1String("Stereo"))
        return QStringLiteral("Side by Side Stereo");
    return stored;
}

Value zeroReadsAsNone(const Value& stored)
{
    return stored.toDouble() == 0.0 ? Value() : stored;
}

// The pointer leads into the caller's rows and is good only as long as they are. With a key listed
// twice the first row wins.
const PreferenceKey* findPreferenceKey(const QString& key, std::span<const PreferenceKey> rows)
{
    for (const PreferenceKey& row : rows)
        if (key == QLatin1String(row.key))
            return &row;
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
        // A whole-number row turns 5.0 into the integer 5, so the default has the same type as a
        // stored value.
        return row.form == StoredForm::WholeNumber ? Value(qint64(d.numeric)) : Value(d.numeric);
    }
    return {};
}

Value toStoredForm(const PreferenceKey& row, const Value& value)
{
    // Null is handled first, since the conversions below would make an unset value a definite one,
    // such as a flag.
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

QStringList itemsOf(const PreferenceKey& row, const UserDefaults& prefs)
{
    // The function wins when a row has both sources; the text "A|B" gives the items "A" and "B".
    if (row.itemsFrom)
        return row.itemsFrom(prefs);
    if (row.titles)
        return QString::fromUtf8(row.titles).split(u'|');
    return {};
}

}  // namespace tp
