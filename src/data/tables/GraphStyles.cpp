/*
 * Keeps a list of plot style presets beside one set of control values, and moves values between
 * the two. An edit goes through the controls into the selected preset and on to the delegate;
 * choosing a preset goes the other way, through syncStyleProperties. The selection is held as a
 * pop-up item number, which selectedIndex turns into a list position. resetProperties has to run
 * first, since it puts "Default" at position 0, the place storeStyles leaves out.
 */
#include "data/tables/GraphStyles_p.h"

#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"

#include <cmath>

namespace tp {

const QStringList GraphStyles::propertyKeys{
    "Title",     "TitleSize",  "TitlePosition", "LegendPosition", "XTitle",      "XMin",
    "XMax",      "XNbTicks",   "XLabelSize",    "XTickSize",      "XScale",      "YTitle",
    "YMin",      "YMax",       "YNbTicks",      "YLabelSize",     "YTickSize",   "YScale",
    "SymbolSize", "SymbolShape", "SymbolColor", "LineSize",       "LineShape",   "LineColor"};

// The texts in these three lists are also the values written into presets. syncStyleProperties
// takes only an exact match, so after an entry is reworded, a stored preset holding the old text
// no longer sets its control.
const QStringList GraphStyles::positionNames{"Top Left",      "Top Center",    "Top Right",
                                             "Middle Left",   "Middle Center", "Middle Right",
                                             "Bottom Left",   "Bottom Center", "Bottom Right"};
const QStringList GraphStyles::shapeNames{"Plain Line",    "Dashed Line",  "Dotted Line", "Filled Square",
                                          "Filled Circle", "Empty Square", "Empty Circle"};
const QStringList GraphStyles::scaleNames{"Linear", "Log"};

namespace {

// The keys whose controls are pop-ups, with their items.
struct ItemControl {
    const char* key;
    const QStringList* items;
};
const ItemControl itemControls[] = {
    {"TitlePosition", &GraphStyles::positionNames}, {"LegendPosition", &GraphStyles::positionNames},
    {"XScale", &GraphStyles::scaleNames},           {"YScale", &GraphStyles::scaleNames},
    {"SymbolShape", &GraphStyles::shapeNames},      {"LineShape", &GraphStyles::shapeNames},
};

constexpr const char* wholeSteppers[] = {"TitleSize", "XNbTicks", "YNbTicks", "XLabelSize",
                                         "YLabelSize", "XTickSize", "YTickSize"};
constexpr const char* decimalSteppers[] = {"SymbolSize", "LineSize"};
constexpr const char* rangeKeys[] = {"XMin", "XMax", "YMin", "YMax"};
constexpr const char* colourKeys[] = {"SymbolColor", "LineColor"};

template <std::size_t N>
bool listed(const char* const (&keys)[N], const QString& key)
{
    for (const char* k : keys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// Cuts toward zero: 14.9 gives "14" and -2.7 gives "-2".
QString wholeText(double value) { return QString::number(qint64(std::trunc(value))); }
// Keeps six significant digits, the default of QString::number: 0.1234567 becomes "0.123457" and
// 1234567 becomes "1.23457e+06".
QString decimalText(double value) { return QString::number(value); }

}  // namespace

const QStringList* GraphStyles::itemsOfControl(const QString& key)
{
    for (const ItemControl& control : itemControls)
        if (key == QLatin1String(control.key))
            return control.items;
    return nullptr;
}

bool GraphStyles::hasStepper(const QString& key) { return listed(wholeSteppers, key) || listed(decimalSteppers, key); }

bool GraphStyles::stepsInWholeNumbers(const QString& key) { return listed(wholeSteppers, key); }

// Has an entry for each key of propertyKeys. updateStyleProperties copies by that list, so a key
// added there needs a starting value here too. Numbers are held as text, as in the panel's fields.
Dictionary GraphStyles::initialControls()
{
    return Dictionary{{"Title", ""},
                      {"TitleSize", "14"},
                      {"TitlePosition", "Top Center"},
                      {"LegendPosition", "Top Right"},
                      {"XTitle", ""},
                      {"XMin", "0"},
                      {"XMax", "100"},
                      {"XNbTicks", "5"},
                      {"XLabelSize", "11"},
                      {"XTickSize", "9"},
                      {"XScale", "Linear"},
                      {"YTitle", ""},
                      {"YMin", "0"},
                      {"YMax", "100"},
                      {"YNbTicks", "5"},
                      {"YLabelSize", "11"},
                      {"YTickSize", "9"},
                      {"YScale", "Linear"},
                      {"SymbolSize", "6"},
                      {"SymbolShape", "Filled Circle"},
                      {"SymbolColor", "0.000000;0.000000;0.600000;1.000000"},
                      {"LineSize", "1"},
                      {"LineShape", "Plain Line"},
                      {"LineColor", "0.000000;0.000000;0.600000;1.000000"}};
}

// The steppers start from the field texts, so "14" for TitleSize gives 14.0. The delegate is a
// bare pointer that is not deleted here: it must outlive this object or be replaced through
// setDelegate.
GraphStyles::GraphStyles(GraphStyleDelegate* delegate) : delegate(delegate), controlValues(initialControls())
{
    for (const QString& key : propertyKeys)
        if (hasStepper(key))
            steppers[key] = controlValues.doubleValue(key);
}

double GraphStyles::stepperValue(const QString& key) const
{
    const auto it = steppers.find(key);
    return it == steppers.end() ? 0.0 : it->second;
}

QStringList GraphStyles::popupItems() const
{
    // The order must agree with addNewItem, removeItem and firstPresetItem; the empty item holds
    // position 2, so that the first preset lands on 3.
    QStringList items{QStringLiteral("Add New"), QStringLiteral("Remove"), QString()};
    for (const Value& style : graphStyles)
        items.append(style.toDictionary().stringValue(QStringLiteral("StyleName")));
    return items;
}

std::optional<qsizetype> GraphStyles::selectedIndex() const
{
    // Item 4 is preset 1. The starting value -1 and the items above the presets come out negative
    // and count as no selection.
    const qsizetype index = selected - firstPresetItem;
    if (index < 0 || index >= graphStyles.count())
        return std::nullopt;
    return index;
}

void GraphStyles::resetProperties()
{
    graphStyles = Array{Dictionary{{"StyleName", "Default"}, {"UserDefined", false}}};
    const Value stored = appServices().getPrefsForKey(QLatin1String(storedKey));
    for (const Value& style : stored.toArray())
        if (style.isDictionary())
            graphStyles.append(style.toDictionary().deepMutableCopy());
    // The selection is set before updateStyleProperties, which fills the selected preset:
    // "Default" was made with only its name and flag and gets its properties from the controls
    // there.
    selected = firstPresetItem;
    styleCurrentName = QStringLiteral("Default");
    updateStyleProperties(false);
    updatePropertiesWithStyleName(styleCurrentName);
}

std::optional<Dictionary> GraphStyles::getPropertiesForStyleNamed(const QString& name) const
{
    for (const Value& style : graphStyles)
        if (style.toDictionary().stringValue(QStringLiteral("StyleName")) == name)
            return style.toDictionary();
    return std::nullopt;
}

std::optional<Dictionary> GraphStyles::getStyleProperties() const
{
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return std::nullopt;
    return graphStyles.at(*index).toDictionary();
}

void GraphStyles::setStyleProperties(const Dictionary& properties)
{
    // The lock counts only while a preset is selected. The delegate is not called back from here,
    // as false is passed below.
    if (selectedIndex() && locked)
        return;
    syncStyleProperties(properties);
    updateStyleProperties(false);
}

void GraphStyles::setField(const QString& key, const QString& text)
{
    controlValues.setValue(key, text);
    // The field keeps the text as typed while the stepper takes its number: "12.7" in TitleSize
    // leaves the stepper at 12, and text that is not a number puts it at 0.
    if (hasStepper(key))
        steppers[key] = stepsInWholeNumbers(key) ? std::trunc(text.toDouble()) : text.toDouble();
}

void GraphStyles::syncStyleProperties(const Dictionary& style)
{
    for (const QString& key : propertyKeys) {
        // A control whose key the style lacks keeps the value it had, which may come from the
        // preset shown before.
        if (!style.contains(key))
            continue;
        const Value value = style.value(key);
        if (const QStringList* items = itemsOfControl(key)) {
            if (items->contains(value.toString()))
                controlValues.setValue(key, value.toString());
        } else if (key == QLatin1String("XNbTicks") || key == QLatin1String("YNbTicks")) {
            setField(key, QString::number(value.toInt()));
        } else if (listed(rangeKeys, key)) {
            setField(key, decimalText(value.toDouble()));
        } else if (listed(colourKeys, key)) {
            // The colour is parsed and written out again, so the control holds it in the form
            // setStringfromColor gives.
            controlValues.setValue(key, setStringfromColor(getRGBAfromString(value.toString())));
        } else {
            setField(key, value.toString());
        }
    }
    notify();
}

void GraphStyles::updateStyleProperties(bool fromSender)
{
    const std::optional<qsizetype> index = selectedIndex();
    if (index) {
        Dictionary style = graphStyles.at(*index).toDictionary();
        for (const QString& key : propertyKeys)
            style.setValue(key, controlValues.value(key));
        // Only edits made in the panel are passed on from here. chooseItem calls with false,
        // through its helpers, and informs the delegate itself once the new selection is complete.
        if (fromSender && delegate)
            delegate->updateGraphWithProperties(style);
    }
    notify();
}

void GraphStyles::updatePropertiesWithStyleName(const QString& name)
{
    const std::optional<Dictionary> style = getPropertiesForStyleNamed(name);
    if (!style)
        return;
    // This already notifies the observer, but with the lock state of the preset before; the notify
    // at the end shows the new one. An unknown name changes nothing.
    syncStyleProperties(*style);
    const bool userDefined = style->boolValue(QStringLiteral("UserDefined"));
    locked = userDefined;
    editable = !locked;
    nameEditable = userDefined;
    notify();
}

void GraphStyles::addNewStyle()
{
    // Counting starts at the list's size, with "Default" included: with two own presets the first
    // try is "style #3", then "style #4" if that name is taken.
    int number = int(graphStyles.count());
    while (getPropertiesForStyleNamed(QStringLiteral("style #%1").arg(number)))
        ++number;
    graphStyles.append(Dictionary{{"StyleName", QStringLiteral("style #%1").arg(number)}, {"UserDefined", true}});
    // The count now includes the new preset: with four in the list the item is 3 + 4 - 1 = 6,
    // which is position 3.
    selected = int(firstPresetItem + graphStyles.count() - 1);
    updateStyleProperties(false);
}

bool GraphStyles::removeStyleNamed(const QString& name)
{
    for (qsizetype i = 0; i < graphStyles.count(); ++i) {
        const Dictionary style = graphStyles.at(i).toDictionary();
        if (style.stringValue(QStringLiteral("StyleName")) != name)
            continue;
        if (!style.boolValue(QStringLiteral("UserDefined")))
            return false;
        // Returning right after the removal matters, as the positions behind it have shifted.
        graphStyles.removeAt(i);
        selected = firstPresetItem;
        updateStyleProperties(false);
        return true;
    }
    return false;
}

void GraphStyles::chooseItem(int item)
{
    bool removed = false;
    bool unchanged = false;
    if (item == addNewItem) {
        addNewStyle();
    } else if (item == removeItem) {
        removed = removeStyleNamed(styleCurrentName);
        // A refused removal, as for "Default", still shows the current preset again and redraws
        // the plot, but stores nothing.
        unchanged = !removed;
    } else if (item >= firstPresetItem && item < firstPresetItem + graphStyles.count()) {
        selected = item;
    } else {
        // Reached by the separator and by numbers past the last preset; the selection stays as it
        // is.
        return;
    }
    const std::optional<Dictionary> style = getStyleProperties();
    if (!style)
        return;
    styleCurrentName = style->stringValue(QStringLiteral("StyleName"));
    updatePropertiesWithStyleName(styleCurrentName);
    if (delegate)
        delegate->updateGraphWithProperties(*style);
    // Removing the last of the experimenter's presets stores the empty list, so it stays removed.
    if (!unchanged && (graphStyles.count() > 1 || removed))
        storeStyles();
}

void GraphStyles::rename(const QString& name)
{
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return;
    Dictionary style = graphStyles.at(*index).toDictionary();
    // "Default" keeps its name: it is the one preset made with UserDefined false.
    if (!style.boolValue(QStringLiteral("UserDefined")))
        return;
    style.setValue(QStringLiteral("StyleName"), name);
    styleCurrentName = name;
    storeStyles();
    notify();
}

void GraphStyles::setLocked(bool on)
{
    // The lock is not saved with a preset. updatePropertiesWithStyleName sets it again from
    // UserDefined whenever a preset is made current.
    locked = on;
    if (selectedIndex())
        editable = !locked;
    if (graphStyles.count() > 1)
        storeStyles();
    notify();
}

void GraphStyles::editControl(const QString& key, const QString& text)
{
    if (!propertyKeys.contains(key))
        return;
    setField(key, text);
    updateStyleProperties(true);
    if (graphStyles.count() > 1)
        storeStyles();
}

void GraphStyles::stepControl(const QString& key, double value)
{
    if (!hasStepper(key))
        return;
    const bool whole = stepsInWholeNumbers(key);
    // Stepper and field are cut in the same way so that they agree: 14.9 on TitleSize gives 14 and
    // "14", while 1.5 on LineSize stays 1.5.
    steppers[key] = whole ? std::trunc(value) : value;
    controlValues.setValue(key, whole ? wholeText(value) : decimalText(value));
    updateStyleProperties(true);
    if (graphStyles.count() > 1)
        storeStyles();
}

void GraphStyles::storeStyles()
{
    Array own;
    // Position 0 is "Default", which resetProperties makes anew; stored with the others, it would
    // be listed twice after the next reset.
    for (qsizetype i = 1; i < graphStyles.count(); ++i)
        own.append(graphStyles.at(i).toDictionary().deepMutableCopy());
    appServices().setPrefsObject(own, QLatin1String(storedKey));
}

void GraphStyles::notify()
{
    // The observer runs inside the call that made the change, sometimes more than once per action.
    // It should only read the state: an editControl made from it would notify again and recurse.
    if (changed)
        changed();
}

}  // namespace tp
