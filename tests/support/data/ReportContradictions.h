#pragma once
// A reader of a report against the experiment it describes: each sentence the experiment
// contradicts. A procedure's paragraph separates intervals only where its trial presents several,
// names the inputs that answer it (and no other), says when an answer is right only where a rule
// decides it, and names the rule's variables as variables; the apparatus states the display's size,
// distance, resolution and rate, and the calibration sentence claims measured only the parts of the
// calibration that were measured.

#include "model/values/PropertyList.h"
#include "support/data/ReportProse.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace tp::test {

namespace contradictions {

inline bool isSet(const Value& input)
{
    const QString name = input.toString().trimmed();
    return !name.isEmpty() && name != QLatin1String("undefined");
}

inline QString quoted(const Value& input)
{
    return QStringLiteral("'%1'").arg(input.toString().trimmed().toHtmlEscaped());
}

// The user variables a procedure's rule reads, by name.
inline QStringList ruleVariables(const Dictionary& procedure)
{
    static const QRegularExpression bracketed(QStringLiteral("\\[\\s*\\$?([A-Za-z_]\\w*)"));
    QStringList names;
    const auto collect = [&names](const QString& text) {
        for (auto match = bracketed.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            if (!names.contains(name))
                names.append(name);
        }
    };
    for (const Value& entry : procedure.arrayValue(QStringLiteral("DecisionVarList"))) {
        const Dictionary rule = entry.toDictionary();
        collect(rule.stringValue(QStringLiteral("varName")));
        for (const Value& comparison : rule.arrayValue(QStringLiteral("Variables"))) {
            collect(comparison.toDictionary().stringValue(QStringLiteral("varName")));
            collect(comparison.toDictionary().stringValue(QStringLiteral("valueName")));
        }
    }
    return names;
}

inline bool hasYesNoRule(const Dictionary& procedure)
{
    for (const Value& entry : procedure.arrayValue(QStringLiteral("DecisionVarList")))
        if (!entry.toDictionary().stringValue(QStringLiteral("varName")).trimmed().isEmpty())
            return true;
    return false;
}

inline bool isZero(const QString& text)
{
    bool number = false;
    return text.trimmed().toDouble(&number) == 0.0 && number;
}

}  // namespace contradictions

// What the paragraph of a procedure (its report as one event) says that its properties contradict.
inline QStringList procedureContradictions(const QString& html, const Dictionary& procedure)
{
    using namespace contradictions;
    QStringList found;
    const QString kind = procedure.stringValue(QStringLiteral("ProcedureName"));
    const QString name = procedure.stringValue(QStringLiteral("Name"));
    const auto contradiction = [&](const QString& what) { found.append(QStringLiteral("%1 (%2): %3").arg(name, kind, what)); };
    const QString isi = procedure.stringValue(QStringLiteral("ISI"));

    // Intervals: only a temporal forced choice presents several, one after the other.
    const bool severalIntervals = kind == QLatin1String("nAFC")
                                  && procedure.stringValue(QStringLiteral("AFCType")) == QLatin1String("Temporal");
    if (html.contains(QLatin1String("Intervals were separated")) && !severalIntervals)
        contradiction(QStringLiteral("one presentation a trial, yet its intervals are separated"));
    if (severalIntervals && !isi.isEmpty() && !isZero(isi) && !html.contains(QLatin1String("Intervals were separated")))
        contradiction(QStringLiteral("its intervals' separation is not told"));
    if (html.contains(QLatin1String("intervals to be discriminated")))
        contradiction(QStringLiteral("a discrimination shows its stimuli once, not several intervals"));

    // Answers: the inputs that answer the trial are named, and none other.
    const QString inputsKey = kind == QLatin1String("Yes/No") || kind == QLatin1String("Adjust")
                                  ? QStringLiteral("ResponseInput") : QStringLiteral("IntervalInput");
    const Array inputs = procedure.arrayValue(inputsKey);
    qsizetype answering = inputs.count();
    if (kind == QLatin1String("nAFC") && procedure.contains(QStringLiteral("AFCn")))
        answering = std::min<qsizetype>(answering, procedure.intValue(QStringLiteral("AFCn")));
    if (kind == QLatin1String("Disc")) {
        answering = std::min<qsizetype>(answering, procedure.intValue(QStringLiteral("DiscN")));
        const QString count = QStringLiteral("one of %1 answers").arg(procedure.intValue(QStringLiteral("DiscN")));
        if (procedure.intValue(QStringLiteral("DiscN")) > 1 && !html.contains(count))
            contradiction(QStringLiteral("it does not say the subject chose %1").arg(count));
    }
    bool anySet = false;
    for (qsizetype k = 0; k < inputs.count(); ++k) {
        if (!isSet(inputs[k]))
            continue;
        anySet = anySet || k < answering;
        const bool named = html.contains(quoted(inputs[k]));
        if (k < answering && !named)
            contradiction(QStringLiteral("its input %1 is not named").arg(quoted(inputs[k])));
        if (k >= answering && named)
            contradiction(QStringLiteral("the input %1 answers nothing, yet it is named").arg(quoted(inputs[k])));
    }
    if (anySet && html.contains(QLatin1String("answered yes or no")))
        contradiction(QStringLiteral("its answers are given as yes or no, not by their inputs"));
    if (kind == QLatin1String("Yes/No") && html.contains(QLatin1String("A yes was the correct answer")) != hasYesNoRule(procedure))
        contradiction(hasYesNoRule(procedure) ? QStringLiteral("its rule for a right yes is not told")
                                              : QStringLiteral("a yes is said to be right, yet no rule decides it"));
    if (kind == QLatin1String("Adjust") && procedure.stringValue(QStringLiteral("AdjustStepSizeType")) == QLatin1String("Relative")
        && !html.contains(QLatin1String("% of its value")))
        contradiction(QStringLiteral("its steps are relative, yet not given as a share of the value"));

    // Variables: a name the rule reads stands emphasised as the variable it is, never bare.
    const QString prose = reportProseLines(QString(html).replace(QRegularExpression(QStringLiteral("<em>[^<]*</em>")), QStringLiteral("VAR")))
                              .join(u'\n');
    for (const QString& variable : ruleVariables(procedure)) {
        const QString bare = variable == QLatin1String("SELECTION") ? QStringLiteral("selection") : variable;
        if (prose.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(bare)),
                                              QRegularExpression::CaseInsensitiveOption)))
            contradiction(QStringLiteral("the variable %1 stands bare").arg(bare));
    }
    return found;
}

// What the paragraph of a method says that the procedure it scores contradicts: a yes/no without a
// rule is scored by its yes answers, whose floor is a guess rate; a staircase's threshold averages
// as many levels as its troughs (and the peaks between them) give.
inline QStringList methodContradictions(const QString& html, const Dictionary& method, const Dictionary& procedure)
{
    using namespace contradictions;
    QStringList found;
    const QString name = method.stringValue(QStringLiteral("Name"));
    const auto contradiction = [&](const QString& what) { found.append(QStringLiteral("%1: %2").arg(name, what)); };
    const bool yesAnswers = procedure.stringValue(QStringLiteral("ProcedureName")) == QLatin1String("Yes/No")
                            && !hasYesNoRule(procedure);
    if (yesAnswers && (html.contains(QLatin1String("proportions of correct responses"))
                       || html.contains(QLatin1String("% correct responses")) || html.contains(QLatin1String("chance level"))))
        contradiction(QStringLiteral("its yes/no answers are scored as right or wrong"));
    if (yesAnswers && html.contains(QLatin1String("fitted to")) && !html.contains(QLatin1String("yes answers")) && !html.contains(QLatin1String("(yes) answers")))
        contradiction(QStringLiteral("its fit does not say it follows the yes answers"));

    static const QRegularExpression averaged(QStringLiteral(
        "mean of (the level|the (\\d+) levels) at its (trough (\\d+)|troughs (\\d+) to (\\d+))( and at the (\\d+) peaks? between them)?"));
    if (method.stringValue(QStringLiteral("MethodName")) == QLatin1String("Staircase")) {
        const QRegularExpressionMatch match = averaged.match(html);
        const int first = std::max(1, method.intValue(QStringLiteral("FirstReversal")));
        const int last = method.intValue(QStringLiteral("LastReversal"));
        const bool both = method.stringValue(QStringLiteral("TroughsPeaks")) == QLatin1String("Troughs & Peaks");
        const int expected = both ? 2 * (last - first) + 1 : last - first + 1;
        const int levels = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        const int troughs = match.captured(4).isEmpty() ? match.captured(6).toInt() - match.captured(5).toInt() + 1 : 1;
        const int peaks = match.captured(8).isEmpty() ? (match.captured(7).isEmpty() ? 0 : 1) : match.captured(8).toInt();
        if (method.stringValue(QStringLiteral("TroughsPeaks")) != QLatin1String("Peaks")
            && (!match.hasMatch() || levels != expected || troughs + peaks != levels))
            contradiction(QStringLiteral("its threshold averages %1 levels, not as told: %2").arg(expected).arg(match.captured(0)));
        if (html.contains(QLatin1String("a span of")))
            contradiction(QStringLiteral("a span of reversals is no count of the levels averaged"));
    }
    return found;
}

// The parts of a calibration that were measured: its size, its luminance response, its primaries.
struct MeasuredParts {
    bool size = false;
    bool luminance = false;
    bool primaries = false;
};

inline MeasuredParts measuredParts(const Dictionary& calibration)
{
    MeasuredParts parts;
    parts.size = calibration.dictionaryValue(QStringLiteral("GeometryCalibration")).contains(QStringLiteral("Date"));
    calibration.dictionaryValue(QStringLiteral("GammaCalibration"))
        .dictionaryValue(QStringLiteral("ReadingSets"))
        .forEach([&parts](const QString&, const Value& set) {
            parts.luminance = parts.luminance || set.toDictionary().contains(QStringLiteral("Date"));
        });
    parts.primaries = calibration.dictionaryValue(QStringLiteral("ColorCalibration")).contains(QStringLiteral("MeasuredLxy"));
    return parts;
}

// The display an experiment runs on, as the report must state it.
struct DisplayTruth {
    int width = 0;
    int height = 0;
    int rate = 0;
    QString viewingDistance;  // millimetres, as the report writes them
    QString calibrationName;
    Dictionary calibration;
};

// What the apparatus and calibration sentences of a whole report say that the display contradicts.
inline QStringList apparatusContradictions(const QString& html, const DisplayTruth& display)
{
    QStringList found;
    const QString resolution = QStringLiteral("at %1 &times; %2 pixels").arg(display.width).arg(display.height);
    const QString rate = QStringLiteral("refreshed at %1 Hz").arg(display.rate);
    const QString distance = QStringLiteral("viewed the display from %1 mm").arg(display.viewingDistance);
    for (const QString& fact : {resolution, rate, distance})
        if (!html.contains(fact))
            found.append(QStringLiteral("the apparatus does not say it was shown %1").arg(fact));
    if (!html.contains(QLatin1String("it covered")))
        found.append(QStringLiteral("the apparatus does not give the display's size in degrees"));

    const MeasuredParts parts = measuredParts(display.calibration);
    const QString name = QStringLiteral("'%1'").arg(display.calibrationName.toHtmlEscaped());
    if (!html.contains(name))
        found.append(QStringLiteral("the calibration %1 is not named").arg(name));
    if (!parts.size && !parts.luminance && !parts.primaries) {
        if (html.contains(QLatin1String("calibrated with")) || !html.contains(QLatin1String("without measurement")))
            found.append(QStringLiteral("nothing was measured, yet the report does not say so"));
        return found;
    }
    if (!html.contains(QStringLiteral("calibrated with the calibration %1").arg(name)))
        found.append(QStringLiteral("a measured calibration is not told"));
    const std::pair<bool, const char*> claims[] = {{parts.size, "its size was measured"},
                                                   {parts.luminance, "its luminance response was measured"},
                                                   {parts.primaries, "its primaries were measured"}};
    for (const auto& [measured, claim] : claims)
        if (html.contains(QLatin1String(claim)) != measured)
            found.append(QStringLiteral("'%1' is %2").arg(QLatin1String(claim), measured ? QStringLiteral("not said")
                                                                                            : QStringLiteral("false")));
    return found;
}

}  // namespace tp::test
