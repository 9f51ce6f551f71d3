/*
 * Turns the stored settings of an event into figures and phrases that a report template can quote.
 * Most results are written back as extra entries in the same property dictionary, while the
 * sentence builder, the luminance and the staircase figure are returned to their caller. The
 * calibration path makes one lookup and draws its sentence, device names and background luminance
 * from that result. The wording path maps stored option values and bracketed variable references
 * to prose, and records the path of each entry that contains HTML in a set the caller owns. A
 * figure that cannot be derived leaves its entry unset, so nothing here keeps state between calls.
 */
#include "data/reports/ReportDerivedValues_p.h"

#include "data/reports/TemplateText_p.h"
#include "methods/trialmethods/TrialDesignOrder.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/experiment/CalibrationSource.h"

#include <QStringList>

#include <cmath>

namespace tp {

namespace {

// Only the presence of the fit is tested. Its parameters are not read here, and the luminance
// itself comes from the set's lowest and highest readings.
bool hasFitParameters(const Dictionary& readingSet)
{
    const Value fitData = readingSet.value(reportKey("FitData"));
    return fitData.isDictionary() && fitData.toDictionary().contains(reportKey("FitParams"));
}

// The luminance at drive x (0 to 1) between a reading set's lowest and highest luminance.
double level(const Dictionary& readingSet, double x)
{
    const double low = readingSet.doubleValue(reportKey("MinLum"));
    const double high = readingSet.doubleValue(reportKey("MaxLum"));
    // The scale is linear in luminance. With a lowest value of 0.5 and a highest of 100.5, a drive
    // of 0.5 gives 0.5 + 100 * 0.5 = 50.5, and a drive of 0 gives the lowest value rather than
    // zero.
    return low + (high - low) * x;
}

// Reads the "Correction" dictionary nested in the named reading set instead of the set's own
// readings. Only greys have a result.
std::optional<double> bitStealingLuminance(const Dictionary& readingSets, const char* set, double r,
                                           double g, double b)
{
    const Dictionary correction = readingSets.dictionaryValue(reportKey(set)).dictionaryValue(reportKey("Correction"));
    // The comparison is exact, which suits channels parsed from the same text, such as
    // "0.5;0.5;0.5;1". A highest luminance of 0 counts as no correction, so no figure is given
    // instead of a false zero.
    if (r != g || g != b || correction.doubleValue(reportKey("MaxLum")) == 0)
        return std::nullopt;
    return level(correction, r);
}


// "a Spyder 4", "an i1 Pro".
QString withArticle(const QString& noun)
{
    static const QString vowels = QStringLiteral("aeiouAEIOU");
    // The choice goes by the first letter, not by sound. An empty noun would leave a bare article,
    // so callers test for an empty name first.
    return (!noun.isEmpty() && vowels.contains(noun.front()) ? QStringLiteral("an %1") : QStringLiteral("a %1")).arg(noun);
}

// A measured reading set holds its luminances, their fit and the date they were read; a gamma value
// typed in is all a set holds otherwise.
bool hasMeasuredReadings(const Dictionary& gammaCalibration)
{
    const Dictionary readingSets = gammaCalibration.dictionaryValue(reportKey("ReadingSets"));
    bool measured = false;
    readingSets.forEach([&measured](const QString&, const Value& set) {
        // A set that is not a dictionary cannot hold readings and is passed over.
        if (!set.isDictionary())
            return;
        const Dictionary readings = set.toDictionary();
        // One of these keys in one set is enough. The flag accumulates across the walk, so a later
        // set without readings cannot clear it.
        for (const char* key : {"LumValues", "FitData", "Date"})
            measured = measured || readings.contains(reportKey(key));
    });
    return measured;
}

// The instrument of the gamma readings, as the calibration page names it; none for a typed gamma.
QString photometerName(const Dictionary& gammaCalibration)
{
    const QString type = gammaCalibration.stringValue(reportKey("MeasurementType")).trimmed();
    // An empty result tells the sentence builder to say that the response was measured without
    // naming an instrument.
    if (type.isEmpty() || type == QLatin1String("Gamma"))
        return {};
    if (type == QLatin1String("Readings"))
        return QStringLiteral("an external photometer");
    if (type == QLatin1String("Eye-One"))
        return withArticle(QStringLiteral("i1 Display 2"));
    // Any other type is taken to be the instrument's own name and is quoted as stored, after
    // trimming.
    return withArticle(type);
}

}  // namespace

// Sorts the three parts of a calibration into measured and unmeasured clauses, then joins each
// list into its own sentence. For example, with only the luminance response unmeasured, the second
// sentence reads "Its luminance response was not measured."
QString calibrationSentence(const QString& name, const Dictionary& calibration)
{
    const Dictionary geometry = calibration.dictionaryValue(reportKey("GeometryCalibration"));
    const Dictionary gamma = calibration.dictionaryValue(reportKey("GammaCalibration"));
    const Dictionary colour = calibration.dictionaryValue(reportKey("ColorCalibration"));
    // Typing the measured side of the geometry square dates it; a chromaticity table is measured
    // only when a colorimeter read it.
    const bool size = geometry.contains(reportKey("Date"));
    const bool luminance = hasMeasuredReadings(gamma);
    const bool primaries = colour.contains(reportKey("MeasuredLxy"));
    // Leaving here when nothing was measured guarantees that the measured list below has at least
    // one clause, so the text after the colon is never blank.
    if (!size && !luminance && !primaries)
        return QStringLiteral("The display's settings were used without measurement: its calibration '%1' holds "
                              "none.").arg(name);

    QStringList measured;
    QStringList unmeasured;
    (size ? measured : unmeasured).append(size ? QStringLiteral("its size was measured") : QStringLiteral("its size"));
    if (luminance) {
        const QString device = photometerName(gamma);
        measured.append(device.isEmpty() ? QStringLiteral("its luminance response was measured")
                                         : QStringLiteral("its luminance response was measured with %1").arg(device));
    } else {
        unmeasured.append(QStringLiteral("its luminance response"));
    }
    if (primaries) {
        QString clause = QStringLiteral("its primaries were measured");
        if (const QString device = colour.stringValue(reportKey("Device")).trimmed(); !device.isEmpty())
            clause += QStringLiteral(" with %1").arg(withArticle(device));
        const QString type = colour.stringValue(reportKey("MeasurementType"));
        // Only these two types add a parenthesis, such as "(colorimetric data)". Any other stored
        // type is left out of the clause.
        if (type == QLatin1String("Colorimetric Data") || type == QLatin1String("Radiometric Data"))
            clause += QStringLiteral(" (%1)").arg(type.toLower());
        measured.append(clause);
    } else {
        unmeasured.append(QStringLiteral("its primaries"));
    }
    QString sentence =
        QStringLiteral("The display was calibrated with the calibration '%1': %2.").arg(name, proseList(measured));
    if (!unmeasured.isEmpty()) {
        QString rest = proseList(unmeasured);
        // The clauses start in lower case because they also serve inside a list. Indexing the
        // first character relies on the list being non-empty, as tested above.
        rest[0] = rest[0].toUpper();
        // "its primaries" is plural on its own.
        const bool plural = unmeasured.size() > 1 || !primaries;
        sentence += QStringLiteral(" %1 %2 not measured.").arg(rest, plural ? QStringLiteral("were") : QStringLiteral("was"));
    }
    return sentence;
}

QString proseList(const QStringList& items, const QString& conjunction)
{
    // Joining covers both short cases: a single item comes back unchanged and an empty list gives
    // an empty string.
    if (items.size() < 2)
        return items.join(QString());
    // All items but the last are joined by commas, with no comma before the conjunction. For two
    // items the first part is just the first item, giving "a and b".
    return QStringLiteral("%1 %2 %3").arg(items.mid(0, items.size() - 1).join(QStringLiteral(", ")), conjunction,
                                          items.last());
}

void addCalibrationFacts(Dictionary& properties, CalibrationSource* calibrations)
{
    // All three settings must be present before anything is looked up or written, so an event
    // without display settings leaves its dictionary unchanged.
    for (const char* required : {"CalibrationName", "DisplayChromaticMode", "DisplayBackgroundColor"})
        if (!properties.contains(reportKey(required)))
            return;
    if (!calibrations)
        return;
    // Builds the text handed to the lookup beside the name and display index, for example "1920 x
    // 1080  32 bits  60 Hz", with two spaces between the groups.
    const QString resolution = QStringLiteral("%1 x %2  %3 bits  %4 Hz")
                                   .arg(properties.intValue(reportKey("DisplayWidth")))
                                   .arg(properties.intValue(reportKey("DisplayHeight")))
                                   .arg(properties.intValue(reportKey("DisplayBitsPerPixel")))
                                   .arg(properties.intValue(reportKey("DisplayFrameRate")));
    const std::optional<Dictionary> calibration = calibrations->RetrieveCalibration(
        properties.stringValue(reportKey("CalibrationName")), properties.intValue(reportKey("DisplayIndex")),
        resolution);
    if (!calibration)
        return;

    properties.setValue(reportKey("CALIBRATION"),
                        calibrationSentence(properties.stringValue(reportKey("CalibrationName")), *calibration));
    // Cuts the name at " SN:" so that the serial number stays out of the report: "Monitor A
    // SN:123" becomes "Monitor A". A name without that mark is kept whole.
    if (calibration->contains(reportKey("DisplayName")))
        properties.setValue(reportKey("DISPLAYNAME"),
                            calibration->stringValue(reportKey("DisplayName")).section(QStringLiteral(" SN:"), 0, 0));
    const Value colour = calibration->value(reportKey("ColorCalibration"));
    if (colour.isDictionary()) {
        const Dictionary colourCalibration = colour.toDictionary();
        if (colourCalibration.contains(reportKey("Device")))
            properties.setValue(reportKey("SPECTROMETER_DEVICE"), colourCalibration.stringValue(reportKey("Device")));
        const QString type = colourCalibration.stringValue(reportKey("MeasurementType"));
        if (type == QLatin1String("Colorimetric Data"))
            properties.setValue(reportKey("COLORCALIBRATION"), reportKey("Colorimetric"));
        else if (type == QLatin1String("Radiometric Data"))
            properties.setValue(reportKey("COLORCALIBRATION"), reportKey("Radiometric"));
    }
    const Value gamma = calibration->value(reportKey("GammaCalibration"));
    // Only gamma entries follow, so leaving here still keeps the sentence, display name and colour
    // entries already written.
    if (!gamma.isDictionary())
        return;
    const Dictionary gammaCalibration = gamma.toDictionary();
    // The type is stored raw here, unlike in the sentence, which replaces some types with a
    // readable instrument name.
    if (gammaCalibration.contains(reportKey("MeasurementType"))
        && gammaCalibration.stringValue(reportKey("MeasurementType")) != QLatin1String("Gamma"))
        properties.setValue(reportKey("PHOTOMETER_DEVICE"), gammaCalibration.stringValue(reportKey("MeasurementType")));
    const std::optional<double> luminance =
        meanLuminance(gammaCalibration, properties.stringValue(reportKey("DisplayChromaticMode")),
                      properties.stringValue(reportKey("DisplayBackgroundColor")));
    // The entry is text with one decimal, so 52.34 is written as "52.3". It stays unset when no
    // luminance could be derived.
    if (luminance)
        properties.setValue(reportKey("MEAN_LUMINANCE"), QString::asprintf("%0.1f", *luminance));
}

std::optional<double> meanLuminance(const Dictionary& gammaCalibration, const QString& chromaticMode,
                                    const QString& backgroundColour)
{
    const QStringList parts = backgroundColour.split(u';');
    // The colour must have exactly four fields. The fourth is required for the shape of the text
    // but does not enter the luminance.
    if (parts.size() != 4)
        return std::nullopt;
    const double r = doubleValueOf(parts[0]);
    const double g = doubleValueOf(parts[1]);
    const double b = doubleValueOf(parts[2]);
    const Dictionary readingSets = gammaCalibration.dictionaryValue(reportKey("ReadingSets"));
    const Dictionary grey = readingSets.dictionaryValue(reportKey("RGB"));
    const Dictionary red = readingSets.dictionaryValue(reportKey("R"));
    const Dictionary green = readingSets.dictionaryValue(reportKey("G"));
    const Dictionary blue = readingSets.dictionaryValue(reportKey("B"));

    if (chromaticMode == QLatin1String("Achromatic")) {
        if (!hasFitParameters(grey))
            return std::nullopt;
        // One grey reading set describes equal channels only, so a coloured background has no
        // luminance in this mode.
        if (r != g || g != b)
            return std::nullopt;
        return level(grey, r);
    }
    const bool rgb = chromaticMode == QLatin1String("RGB");
    const bool nineSix = chromaticMode == QLatin1String("Mono 9.6 bits Bit-Stealing");
    const bool tenEight = chromaticMode == QLatin1String("Mono 10.8 bits Bit-Stealing");
    if (!rgb && !nineSix && !tenEight)
        return std::nullopt;
    // The fits of all three channels are required in the bit-stealing modes too, although their
    // luminance is then taken from the correction and not from these sets.
    if (!hasFitParameters(red) || !hasFitParameters(green) || !hasFitParameters(blue))
        return std::nullopt;
    if (rgb)
        return level(red, r) + level(green, g) + level(blue, b);
    return bitStealingLuminance(readingSets, nineSix ? "MBS9.6" : "MBS10.8", r, g, b);
}

// Finds the proportion correct at which upward and downward steps balance, then writes it as a
// percentage. With absolute steps of equal size, 3 good and 1 wrong, the ratio is 0.5 and 0.5 to
// the power 1/3 gives "79.37".
std::optional<QString> thresholdCriterion(const Dictionary& properties)
{
    if (!properties.contains(reportKey("NbGood")) || !properties.contains(reportKey("NbWrong")))
        return std::nullopt;
    // Single precision throughout, as the staircase itself computes.
    const int good = properties.intValue(reportKey("NbGood"));
    const int wrong = properties.intValue(reportKey("NbWrong"));
    // The rates are stored as percentages and become fractions here. The downward rate is the one
    // that applies after the first reversal.
    const float down = properties.floatValue(reportKey("DecRateAfterFirstReversal")) / 100.0f;
    const float up = properties.floatValue(reportKey("IncRate")) / 100.0f;
    const bool relative = properties.stringValue(reportKey("StepSize")) == QLatin1String("Relative");
    float criterion = 0;
    if (good >= wrong) {
        // Relative steps multiply the level, so they are compared by their logarithms. Up 25 and
        // down 20 cancel out, since 1.25 * 0.8 = 1, and the ratio is 0.5. Absolute steps are
        // compared directly.
        const float ratio = relative ? std::log(1.0f + up) / (std::log(1.0f + up) - std::log(1.0f - down))
                                     : up / (down + up);
        criterion = std::pow(ratio, float(wrong) / float(good));
    } else {
        // With more wrong than good answers required, the roles of up and down swap and the result
        // is taken from 1. Equal absolute steps with 1 good and 2 wrong give 1 - 0.5 to the power
        // 1/2, written as "29.29".
        const float ratio = relative ? std::log(1.0f + down) / (std::log(1.0f + down) - std::log(1.0f - up))
                                     : down / (down + up);
        criterion = 1.0f - std::pow(ratio, float(good) / float(wrong));
    }
    return QString::asprintf("%0.2f", double(criterion * 100.0f));
}

void addElementAmounts(Dictionary& properties, QSet<QString>& markupEntries)
{
    struct ElementSet {
        const char* key;
        const char* amount;
        const char* count;
    };
    static constexpr ElementSet sets[] = {
        {"RDK", "CoherenceLevel", "DotsNumber"},
        {"MEF", "PercentElements", "NbElements"},
        {"SSS", "PercentElements", "NbElements"},
    };
    for (const ElementSet& set : sets) {
        const Value value = properties.value(reportKey(set.key));
        if (!value.isDictionary())
            continue;
        Dictionary elements = value.toDictionary();
        // The count is only checked for presence; the words come from the amount alone.
        if (!elements.contains(reportKey(set.amount)) || !elements.contains(reportKey(set.count)))
            continue;
        const QString amount = elements.stringValue(reportKey(set.amount));
        // A fixed number can be quoted directly by the template, so it needs no entry of its own.
        if (whatIsParameter(amount) == SingleNumber)
            continue;
        // The element dictionary is shared with the event's working copy, so this write needs no
        // step to store it back.
        elements.setValue(reportKey("VARIABLENBELEMENTS"), cleanExpressionFromBracketsFormat(amount));
        markupEntries.insert(reportKey(set.key) + QStringLiteral(":VARIABLENBELEMENTS"));
    }
    // A separate pass is needed because the first skips sets whose amount is fixed or missing, and
    // such a set may still have other values that a run sets.
    for (const ElementSet& set : sets) {
        const Value value = properties.value(reportKey(set.key));
        if (value.isDictionary())
            addSetRunTimeValues(value.toDictionary(), reportKey(set.key), markupEntries);
    }
}

namespace {

// The words for a value a run sets: "the variable <em>Tilt</em>", "the expression
// abs(<em>Coherence</em>)"; empty for any other value.
QString runTimeWords(const Value& value)
{
    if (!value.isString())
        return {};
    const QString text = value.toString().trimmed();
    // A bracket marks a reference to a variable. Text without one, such as "0.5" or an option's
    // name, is a fixed value and yields no words.
    if (!text.contains(u'['))
        return {};
    const QString words = cleanExpressionFromBracketsFormat(text);
    if (words.isEmpty())
        return {};
    // "[Tilt]" alone is called a variable, while "abs([Coherence])" is called an expression.
    return whatIsParameter(text) == SingleVariable ? QStringLiteral("the variable %1").arg(words)
                                                   : QStringLiteral("the expression %1").arg(words);
}

// Words for a setting's stored value, as a methods section writes it.
struct SettingWords {
    // A row applies when the property named by key holds exactly value; its words are then stored
    // under entry.
    const char* key;
    const char* value;
    const char* entry;
    const char* words;
};
// Rows that share a key differ in value, so at most one of them applies. A stored value without a
// row leaves its entry unset.
constexpr SettingWords settingWords[] = {
    {"SelectionLevel", "Uniform", "SPACINGWORDS", "equally spaced"},
    {"SelectionLevel", "Log 10", "SPACINGWORDS", "spaced in equal ratios"},
    {"SelectionLevel", "Custom", "SPACINGWORDS", "as listed"},
    {"TrialOrder", "Random", "TRIALORDERWORDS", "the trials of a condition in random order"},
    {"TrialOrder", "Preorder", "TRIALORDERWORDS", "the trials of a condition in the order of its values"},
    {"ShapeMode", "Fill", "SHAPEMODEWORDS", "filled"},
    {"ShapeMode", "Lines", "SHAPEMODEWORDS", "drawn in outline"},
    {"ShapeMode", "Stippled Lines", "SHAPEMODEWORDS", "drawn in a dotted outline"},
    {"ShapeMode", "Points", "SHAPEMODEWORDS", "drawn as the points of its corners"},
};

// How the run takes a design's conditions, by the order it follows (runConditionOrder): in blocks,
// or mixed within each repeat.
struct ConditionOrderWords {
    long order;
    const char* words;
};
constexpr ConditionOrderWords conditionOrderWords[] = {
    {1, "the conditions taken in the order listed"},
    {2, "the conditions taken in one random order, kept for every repeat"},
    {3, "the conditions taken in a new random order at each repeat"},
    {4, "the conditions interleaved, a trial of each in turn"},
    {5, "the condition of each trial drawn at random among those with trials left"},
};

// "CONDITIONORDERWORDS" and "CONDITIONSMIXED" of a trial design, from the order its run follows;
// a design of one condition has no order of conditions to tell.
void addConditionOrderWords(Dictionary& properties)
{
    if (properties.stringValue(reportKey("MethodName")) != QLatin1String("Trial Design")
        || properties.arrayValue(reportKey("BlockDesign")).count() < 2)
        return;
    const long order = runConditionOrder(properties);
    // An order without a row gets no wording, but whether the conditions are mixed is still
    // recorded below.
    for (const ConditionOrderWords& row : conditionOrderWords)
        if (row.order == order) {
            QString words = QLatin1String(row.words);
            // The addition is made only when there is more than one repeat, since a single pass
            // has no repeats to tell apart.
            if (mixesConditions(order) && properties.intValue(reportKey("BlockRepeat")) > 1)
                words += QStringLiteral(" within each repeat");
            properties.setValue(reportKey("CONDITIONORDERWORDS"), words);
        }
    if (mixesConditions(order))
        properties.setValue(reportKey("CONDITIONSMIXED"), reportKey("Yes"));
}

}  // namespace

void addSetRunTimeValues(Dictionary set, const QString& setKey, QSet<QString>& markupEntries)
{
    QStringList keys;
    // The keys are collected first because the loop below adds entries to the same dictionary,
    // which must not change while it is being walked.
    set.forEach([&keys](const QString& key, const Value&) { keys.append(key); });
    for (const QString& key : keys) {
        const QString words = runTimeWords(set.value(key));
        // Skipping keys that already have the prefix keeps a repeated call from building entries
        // on top of earlier ones.
        if (words.isEmpty() || key.startsWith(QLatin1String("RUNTIME_")))
            continue;
        set.setValue(QStringLiteral("RUNTIME_") + key, words);
        markupEntries.insert(setKey + QStringLiteral(":RUNTIME_") + key);
    }
}

void addSettingWords(Dictionary& properties)
{
    addConditionOrderWords(properties);
    for (const SettingWords& row : settingWords)
        if (properties.stringValue(reportKey(row.key)) == QLatin1String(row.value))
            properties.setValue(reportKey(row.entry), reportKey(row.words));
    // Must follow the table loop, which writes the phrase extended here. The result reads "the
    // trials of a condition in random order, the repeats of a trial one after another".
    if (properties.contains(reportKey("TRIALORDERWORDS")) && properties.boolValue(reportKey("KeepTrialSequence")))
        properties.setValue(reportKey("TRIALORDERWORDS"), properties.stringValue(reportKey("TRIALORDERWORDS"))
                                                              + QStringLiteral(", the repeats of a trial one after another"));
}

void addRunTimeValues(Dictionary& properties, QSet<QString>& markupEntries)
{
    // The words gather in a dictionary of their own, stored only after the walk, so the properties
    // are not altered while they are being read.
    Dictionary runTime;
    properties.forEach([&](const QString& key, const Value& value) {
        const QString words = runTimeWords(value);
        // Nested dictionaries are not strings and so give no words here; the values inside element
        // sets are described by addSetRunTimeValues.
        if (words.isEmpty())
            return;
        runTime.setValue(key, words);
        // The path joins the dictionary's name and the property's key, for example
        // "RUNTIME:Contrast", to match where the entry will be found.
        markupEntries.insert(reportKey("RUNTIME:") + key);
    });
    if (!runTime.isEmpty())
        properties.setValue(reportKey("RUNTIME"), runTime);
}

}  // namespace tp
