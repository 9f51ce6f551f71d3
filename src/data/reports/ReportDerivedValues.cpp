#include "data/reports/ReportDerivedValues.h"

#include "data/reports/TemplateText.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/experiment/CalibrationSource.h"

#include <cmath>

namespace tp {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

bool hasFitParameters(const Dictionary& readingSet)
{
    const Value fitData = readingSet.value(key("FitData"));
    return fitData.isDictionary() && fitData.toDictionary().contains(key("FitParams"));
}

QString fitParameters(const Dictionary& readingSet)
{
    return describe(readingSet.dictionaryValue(key("FitData")).value(key("FitParams")));
}

// The luminance at drive x (0 to 1) between a reading set's lowest and highest luminance.
double level(const Dictionary& readingSet, double x)
{
    const double low = readingSet.doubleValue(key("MinLum"));
    const double high = readingSet.doubleValue(key("MaxLum"));
    return low + (high - low) * x;
}

std::optional<double> bitStealingLuminance(const Dictionary& readingSets, const char* set, double r,
                                           double g, double b)
{
    const Dictionary correction = readingSets.dictionaryValue(key(set)).dictionaryValue(key("Correction"));
    if (r != g || g != b || correction.doubleValue(key("MaxLum")) == 0)
        return std::nullopt;
    return level(correction, r);
}

// "%@ = %@" of one decision variable, its name without brackets ("SELECTION" written in lower case).
QString decisionVariableName(const Dictionary& variable)
{
    QString name = variable.stringValue(key("varName"));
    name.remove(u'[');
    name.remove(u']');
    return name == QLatin1String("SELECTION") ? QStringLiteral("selection") : name;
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
        if (!properties.contains(key(required)))
            return;
    if (!calibrations)
        return;
    const QString resolution = QStringLiteral("%1 x %2  %3 bits  %4 Hz")
                                   .arg(properties.intValue(key("DisplayWidth")))
                                   .arg(properties.intValue(key("DisplayHeight")))
                                   .arg(properties.intValue(key("DisplayBitsPerPixel")))
                                   .arg(properties.intValue(key("DisplayFrameRate")));
    const std::optional<Dictionary> calibration = calibrations->RetrieveCalibration(
        properties.stringValue(key("CalibrationName")), properties.intValue(key("DisplayIndex")), resolution);
    if (!calibration)
        return;

    if (calibration->contains(key("DisplayName")))
        properties.setValue(key("DISPLAYNAME"),
                            calibration->stringValue(key("DisplayName")).section(QStringLiteral(" SN:"), 0, 0));
    const Value colour = calibration->value(key("ColorCalibration"));
    if (colour.isDictionary()) {
        const Dictionary colourCalibration = colour.toDictionary();
        if (colourCalibration.contains(key("Device")))
            properties.setValue(key("SPECTROMETER_DEVICE"), colourCalibration.stringValue(key("Device")));
        const QString type = colourCalibration.stringValue(key("MeasurementType"));
        if (type == QLatin1String("Colorimetric Data"))
            properties.setValue(key("COLORCALIBRATION"), key("Colorimetric"));
        else if (type == QLatin1String("Radiometric Data"))
            properties.setValue(key("COLORCALIBRATION"), key("Radiometric"));
    }
    const Value gamma = calibration->value(key("GammaCalibration"));
    if (!gamma.isDictionary())
        return;
    const Dictionary gammaCalibration = gamma.toDictionary();
    if (gammaCalibration.contains(key("MeasurementType"))
        && gammaCalibration.stringValue(key("MeasurementType")) != QLatin1String("Gamma"))
        properties.setValue(key("PHOTOMETER_DEVICE"), gammaCalibration.stringValue(key("MeasurementType")));
    const std::optional<double> luminance =
        meanLuminance(gammaCalibration, properties.stringValue(key("DisplayChromaticMode")),
                      properties.stringValue(key("DisplayBackgroundColor")));
    if (luminance)
        properties.setValue(key("MEAN_LUMINANCE"), QString::asprintf("%0.1f", *luminance));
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
    const Dictionary readingSets = gammaCalibration.dictionaryValue(key("ReadingSets"));
    const Dictionary grey = readingSets.dictionaryValue(key("RGB"));
    const Dictionary red = readingSets.dictionaryValue(key("R"));
    const Dictionary green = readingSets.dictionaryValue(key("G"));
    const Dictionary blue = readingSets.dictionaryValue(key("B"));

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
    if (!properties.contains(key("NbGood")) || !properties.contains(key("NbWrong")))
        return std::nullopt;
    // Single precision throughout, as the staircase itself computes.
    const int good = properties.intValue(key("NbGood"));
    const int wrong = properties.intValue(key("NbWrong"));
    const float down = properties.floatValue(key("DecRateAfterFirstReversal")) / 100.0f;
    const float up = properties.floatValue(key("IncRate")) / 100.0f;
    const bool relative = properties.stringValue(key("StepSize")) == QLatin1String("Relative");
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
    const QString procedure = properties.stringValue(key("ProcedureName"));
    const Array responses = properties.arrayValue(key("ResponseInput"));
    const Array intervals = properties.arrayValue(key("IntervalInput"));
    if (procedure == QLatin1String("Adjust")) {
        if (responses.count() == 3)
            properties.setValue(key("DECISION"),
                                QStringLiteral("input '%1' for increase, input '%2' for decrease, input '%3' for stopping")
                                    .arg(responses[0].toString(), responses[1].toString(), responses[2].toString()));
        return;
    }
    if (procedure == QLatin1String("nAFC")) {
        QStringList inputs;
        for (const Value& input : intervals)
            inputs.append(QStringLiteral("'%1'").arg(input.toString()));
        if (!inputs.isEmpty())
            properties.setValue(key("DECISION"), inputs.join(QStringLiteral(", ")));
        return;
    }
    if (!properties.contains(key("DecisionVarList")) || !properties.contains(key("IntervalInput")))
        return;
    const Array decisions = properties.arrayValue(key("DecisionVarList"));
    QStringList entries;
    QStringList names;
    for (qsizetype k = 0; k < decisions.count() && k < intervals.count(); ++k) {
        const Dictionary decision = decisions[k].toDictionary();
        const QString joiner = decision.stringValue(key("Combination")) == QLatin1String("&")
                                   ? QStringLiteral(" and ") : QStringLiteral(" or ");
        QStringList conditions;
        for (const Value& element : decision.arrayValue(key("Variables"))) {
            const Dictionary variable = element.toDictionary();
            const QString name = decisionVariableName(variable);
            conditions.append(QStringLiteral("%1 = %2").arg(name, variable.stringValue(key("valueName"))));
            if (!names.contains(name))
                names.append(name);
        }
        entries.append(QStringLiteral("input '%1' for %2 ").arg(intervals[k].toString(), conditions.join(joiner)));
    }
    properties.setValue(key("DECISION"), entries.join(QStringLiteral(", ")));
    properties.setValue(key("STIMULUSPARAMETERS"), proseList(names));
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
        const Value value = properties.value(key(set.key));
        if (!value.isDictionary())
            continue;
        Dictionary elements = value.toDictionary();
        if (!elements.contains(key(set.amount)) || !elements.contains(key(set.count)))
            continue;
        const QString amount = elements.stringValue(key(set.amount));
        if (whatIsParameter(amount) == SingleNumber)
            continue;
        elements.setValue(key("VARIABLENBELEMENTS"), cleanExpressionFromBracketsFormat(amount));
        markupEntries.insert(key(set.key) + QStringLiteral(":VARIABLENBELEMENTS"));
    }
}

}  // namespace tp
