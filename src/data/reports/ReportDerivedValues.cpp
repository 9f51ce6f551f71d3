#include "data/reports/ReportDerivedValues_p.h"

#include "data/reports/TemplateText_p.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/experiment/CalibrationSource.h"

#include <QRegularExpression>

#include <cmath>

namespace tp {

namespace {

bool hasFitParameters(const Dictionary& readingSet)
{
    const Value fitData = readingSet.value(reportKey("FitData"));
    return fitData.isDictionary() && fitData.toDictionary().contains(reportKey("FitParams"));
}

QString fitParameters(const Dictionary& readingSet)
{
    return describe(readingSet.dictionaryValue(reportKey("FitData")).value(reportKey("FitParams")));
}

// The luminance at drive x (0 to 1) between a reading set's lowest and highest luminance.
double level(const Dictionary& readingSet, double x)
{
    const double low = readingSet.doubleValue(reportKey("MinLum"));
    const double high = readingSet.doubleValue(reportKey("MaxLum"));
    return low + (high - low) * x;
}

std::optional<double> bitStealingLuminance(const Dictionary& readingSets, const char* set, double r,
                                           double g, double b)
{
    const Dictionary correction = readingSets.dictionaryValue(reportKey(set)).dictionaryValue(reportKey("Correction"));
    if (r != g || g != b || correction.doubleValue(reportKey("MaxLum")) == 0)
        return std::nullopt;
    return level(correction, r);
}

// "%@ = %@" of one decision variable, its name without brackets ("SELECTION" written in lower case).
QString decisionVariableName(const Dictionary& variable)
{
    QString name = variable.stringValue(reportKey("varName"));
    name.remove(u'[');
    name.remove(u']');
    return name == QLatin1String("SELECTION") ? QStringLiteral("selection") : name;
}

// A response input that names a key or a button: the sheets write "undefined" for none.
bool isSetInput(const Value& input)
{
    const QString name = input.toString().trimmed();
    return !name.isEmpty() && name != QLatin1String("undefined");
}

// The variable names in brackets in a text, in order, each once; "SELECTION" in lower case as the
// other rules write it.
QStringList bracketedNames(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("\\[\\s*([^\\]:\\s]+)"));
    QStringList names;
    for (auto match = name.globalMatch(text); match.hasNext();) {
        QString found = match.next().captured(1);
        if (found == QLatin1String("SELECTION"))
            found = QStringLiteral("selection");
        if (!names.contains(found))
            names.append(found);
    }
    return names;
}

// A yes is right when the procedure's decision expressions hold: each holds when its value is above
// 0, so an expression that compares is read as it is written and any other one as "above 0".
QString yesNoCondition(QString expression)
{
    expression.replace(QLatin1String("[SELECTION]"), QLatin1String("selection"));
    expression.remove(u'[');
    expression.remove(u']');
    expression = expression.simplified();
    static const QRegularExpression comparison(QStringLiteral("[<>=!]"));
    return expression.contains(comparison) ? expression : expression + QStringLiteral(" > 0");
}

void addYesNoDecisionProse(Dictionary& properties)
{
    const QString joiner = properties.stringValue(reportKey("DecisionVarCombine")) == QLatin1String("|")
                               ? QStringLiteral(" or ") : QStringLiteral(" and ");
    QStringList conditions;
    QStringList names;
    for (const Value& element : properties.arrayValue(reportKey("DecisionVarList"))) {
        const QString expression = element.toDictionary().stringValue(reportKey("varName"));
        if (expression.trimmed().isEmpty())
            continue;
        conditions.append(yesNoCondition(expression));
        for (const QString& name : bracketedNames(expression))
            if (!names.contains(name))
                names.append(name);
    }
    if (conditions.isEmpty())
        return;
    properties.setValue(reportKey("DECISION"), conditions.join(joiner));
    properties.setValue(reportKey("STIMULUSPARAMETERS"), proseList(names));
}

}  // namespace

QString proseList(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

void addCalibrationFacts(Dictionary& properties, CalibrationSource* calibrations)
{
    for (const char* required : {"CalibrationName", "DisplayChromaticMode", "DisplayBackgroundColor"})
        if (!properties.contains(reportKey(required)))
            return;
    if (!calibrations)
        return;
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
    if (!gamma.isDictionary())
        return;
    const Dictionary gammaCalibration = gamma.toDictionary();
    if (gammaCalibration.contains(reportKey("MeasurementType"))
        && gammaCalibration.stringValue(reportKey("MeasurementType")) != QLatin1String("Gamma"))
        properties.setValue(reportKey("PHOTOMETER_DEVICE"), gammaCalibration.stringValue(reportKey("MeasurementType")));
    const std::optional<double> luminance =
        meanLuminance(gammaCalibration, properties.stringValue(reportKey("DisplayChromaticMode")),
                      properties.stringValue(reportKey("DisplayBackgroundColor")));
    if (luminance)
        properties.setValue(reportKey("MEAN_LUMINANCE"), QString::asprintf("%0.1f", *luminance));
}

std::optional<double> meanLuminance(const Dictionary& gammaCalibration, const QString& chromaticMode,
                                    const QString& backgroundColour)
{
    const QStringList parts = backgroundColour.split(u';');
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
        appLog(QStringLiteral("FitParams: %1").arg(fitParameters(grey)));
        if (r != g || g != b)
            return std::nullopt;
        return level(grey, r);
    }
    const bool rgb = chromaticMode == QLatin1String("RGB");
    const bool nineSix = chromaticMode == QLatin1String("Mono 9.6 bits Bit-Stealing");
    const bool tenEight = chromaticMode == QLatin1String("Mono 10.8 bits Bit-Stealing");
    if (!rgb && !nineSix && !tenEight)
        return std::nullopt;
    if (!hasFitParameters(red) || !hasFitParameters(green) || !hasFitParameters(blue))
        return std::nullopt;
    appLog(QStringLiteral("R,G,B FitParams: %1, %2, %3")
               .arg(fitParameters(red), fitParameters(green), fitParameters(blue)));
    if (rgb)
        return level(red, r) + level(green, g) + level(blue, b);
    return bitStealingLuminance(readingSets, nineSix ? "MBS9.6" : "MBS10.8", r, g, b);
}

std::optional<QString> thresholdCriterion(const Dictionary& properties)
{
    if (!properties.contains(reportKey("NbGood")) || !properties.contains(reportKey("NbWrong")))
        return std::nullopt;
    // Single precision throughout, as the staircase itself computes.
    const int good = properties.intValue(reportKey("NbGood"));
    const int wrong = properties.intValue(reportKey("NbWrong"));
    const float down = properties.floatValue(reportKey("DecRateAfterFirstReversal")) / 100.0f;
    const float up = properties.floatValue(reportKey("IncRate")) / 100.0f;
    const bool relative = properties.stringValue(reportKey("StepSize")) == QLatin1String("Relative");
    float criterion = 0;
    if (good >= wrong) {
        const float ratio = relative ? std::log(1.0f + up) / (std::log(1.0f + up) - std::log(1.0f - down))
                                     : up / (down + up);
        criterion = std::pow(ratio, float(wrong) / float(good));
    } else {
        const float ratio = relative ? std::log(1.0f + down) / (std::log(1.0f + down) - std::log(1.0f - up))
                                     : down / (down + up);
        criterion = 1.0f - std::pow(ratio, float(good) / float(wrong));
    }
    return QString::asprintf("%0.2f", double(criterion * 100.0f));
}

void addDecisionProse(Dictionary& properties)
{
    const QString procedure = properties.stringValue(reportKey("ProcedureName"));
    const Array responses = properties.arrayValue(reportKey("ResponseInput"));
    const Array intervals = properties.arrayValue(reportKey("IntervalInput"));
    if (procedure == QLatin1String("Adjust")) {
        if (responses.count() != 3)
            return;
        static const char* const actions[] = {"increase", "decrease", "stopping"};
        QStringList inputs;
        for (qsizetype k = 0; k < 3; ++k)
            if (isSetInput(responses[k]))
                inputs.append(QStringLiteral("input '%1' for %2").arg(responses[k].toString(), QLatin1String(actions[k])));
        if (!inputs.isEmpty())
            properties.setValue(reportKey("DECISION"), inputs.join(QStringLiteral(", ")));
        return;
    }
    if (procedure == QLatin1String("nAFC")) {
        QStringList inputs;
        for (const Value& input : intervals)
            if (isSetInput(input))
                inputs.append(QStringLiteral("'%1'").arg(input.toString()));
        if (!inputs.isEmpty())
            properties.setValue(reportKey("DECISION"), inputs.join(QStringLiteral(", ")));
        return;
    }
    if (procedure == QLatin1String("Yes/No")) {
        addYesNoDecisionProse(properties);
        return;
    }
    if (!properties.contains(reportKey("DecisionVarList")) || !properties.contains(reportKey("IntervalInput")))
        return;
    const Array decisions = properties.arrayValue(reportKey("DecisionVarList"));
    QStringList entries;
    QStringList names;
    for (qsizetype k = 0; k < decisions.count() && k < intervals.count(); ++k) {
        const Dictionary decision = decisions[k].toDictionary();
        const QString joiner = decision.stringValue(reportKey("Combination")) == QLatin1String("&")
                                   ? QStringLiteral(" and ") : QStringLiteral(" or ");
        QStringList conditions;
        for (const Value& element : decision.arrayValue(reportKey("Variables"))) {
            const Dictionary variable = element.toDictionary();
            const QString name = decisionVariableName(variable);
            if (name.isEmpty())
                continue;
            conditions.append(QStringLiteral("%1 = %2").arg(name, variable.stringValue(reportKey("valueName"))));
            if (!names.contains(name))
                names.append(name);
        }
        // An interval without conditions is never the right answer, and one without an input is
        // never chosen: the rule has nothing to say of either.
        if (!conditions.isEmpty() && isSetInput(intervals[k]))
            entries.append(QStringLiteral("input '%1' for %2").arg(intervals[k].toString(), conditions.join(joiner)));
    }
    if (entries.isEmpty())
        return;
    properties.setValue(reportKey("DECISION"), entries.join(QStringLiteral(", ")));
    properties.setValue(reportKey("STIMULUSPARAMETERS"), proseList(names));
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
        if (!elements.contains(reportKey(set.amount)) || !elements.contains(reportKey(set.count)))
            continue;
        const QString amount = elements.stringValue(reportKey(set.amount));
        if (whatIsParameter(amount) == SingleNumber)
            continue;
        elements.setValue(reportKey("VARIABLENBELEMENTS"), cleanExpressionFromBracketsFormat(amount));
        markupEntries.insert(reportKey(set.key) + QStringLiteral(":VARIABLENBELEMENTS"));
    }
}

void addRunTimeValues(Dictionary& properties, QSet<QString>& markupEntries)
{
    Dictionary runTime;
    properties.forEach([&](const QString& key, const Value& value) {
        if (!value.isString())
            return;
        const QString text = value.toString().trimmed();
        if (!text.contains(u'['))
            return;
        const QString words = cleanExpressionFromBracketsFormat(text);
        if (words.isEmpty())
            return;
        runTime.setValue(key, whatIsParameter(text) == SingleVariable ? QStringLiteral("the variable %1").arg(words)
                                                                       : QStringLiteral("the expression %1").arg(words));
        markupEntries.insert(reportKey("RUNTIME:") + key);
    });
    if (!runTime.isEmpty())
        properties.setValue(reportKey("RUNTIME"), runTime);
}

}  // namespace tp
