/*
 * Turns the properties of a discrimination event into decision sets and scores each trial against
 * the set of the chosen alternative. createEvent builds the object, reads the collection flags,
 * parses "DecisionVarList" into DecisionVariableSets and binds the response inputs last, giving up
 * at the first step that fails. During a trial, decide takes the set that selectedDecision points
 * to, has comparisonHolds test each comparison, and joins the results into a hit or a miss. The
 * sets are filled only during creation, so scoring relies on the count check made there.
 */
#include "methods/procedures/DiscProcedure.h"

#include "methods/procedures/DecisionExpressions_p.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"

#include <algorithm>
#include <memory>

namespace tp {
namespace {

const QString kCombination = QStringLiteral("Combination");
const QString kVariables = QStringLiteral("Variables");
const QString kLeft = QStringLiteral("variable");
const QString kRight = QStringLiteral("value");

// The multiple-response statistics and the bit each sets in the collection properties.
struct CollectionFlag {
    const char* key;
    bool DiscProcedure::*field;
    long bit;
};

// A word between single quotes: the selection is compared with it as text.
bool isQuotedWord(const QString& text)
{
    // A lone quote passes too, since it both starts and ends the text; withoutQuotes then yields
    // an empty word.
    return text.startsWith(u'\'') && text.endsWith(u'\'');
}

// Strips whole runs of quotes from both ends and keeps inner ones: ''a'b'' becomes a'b. The first
// < last bounds stop the scans from crossing when the text holds nothing but quotes.
QString withoutQuotes(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u'\'')
        ++first;
    while (last > first && text[last - 1] == u'\'')
        --last;
    return text.mid(first, last - first);
}

}  // namespace

DiscProcedure::DiscProcedure(EventCreation& creation, ProcedureServices* services)
    : DecisionProcedure(EventType::Disc, creation, services)
{
    abortLine = "Abortion detected";
    noResponseLine = "No response given!!!";
}

std::unique_ptr<DiscProcedure> DiscProcedure::createEvent(EventCreation& creation, ProcedureServices* services)
{
    const Dictionary& properties = creation.properties;
    std::unique_ptr<DiscProcedure> procedure(new DiscProcedure(creation, services));
    // A negative count becomes 0 before the cast. Without the clamp, -1 would wrap to a huge
    // unsigned number that no list of sets could match.
    procedure->DiscN = unsigned(std::max(0, properties.intValue(QStringLiteral("DiscN"))));
    procedure->readMultipleResponseCollection(properties);
    // The decision sets are checked before anything else: without them no answer can be scored.
    if (!procedure->readDecisionSets(properties)) {
        procedure->setFatalError(ParameterDecisionVariablesMissing);
        creation.run->LogError(ConversionErrorMsg(ParameterDecisionVariablesMissing, creation.name));
        return nullptr;
    }
    // Binding comes last because it also stops on a fatal error recorded by the earlier steps. The
    // local pointer owns the object, so an early return destroys it along with the children it
    // took over.
    if (!procedure->bindResponsesUnlessFailed(properties, procedure->DiscN, QStringLiteral("IntervalInput")))
        return nullptr;
    return procedure;
}

void DiscProcedure::readMultipleResponseCollection(const Dictionary& properties)
{
    static constexpr CollectionFlag kFlags[] = {
        {"ReportTotalDuration", &DiscProcedure::ReportTotalDuration, 1},
        {"ReportSelectionNumber", &DiscProcedure::ReportSelectionNumber, 2},
        {"ReportSwappingStatistics", &DiscProcedure::ReportSwappingStatistics, 4},
        {"PressReleaseDetection", &DiscProcedure::PressReleaseDetection, 8},
    };
    MultipleResponseCollection = properties.boolValue(QStringLiteral("MultipleResponseCollection"));
    MultipleResponseCollectionProperties = 0;
    for (const CollectionFlag& flag : kFlags) {
        // The fields keep what the properties say even when collection is off; only the bit mask
        // is held at 0 then. With collection on, total duration and swapping statistics together
        // give 1 | 4 = 5.
        this->*flag.field = properties.boolValue(QString::fromLatin1(flag.key));
        if (MultipleResponseCollection && this->*flag.field)
            MultipleResponseCollectionProperties |= flag.bit;
    }
}

bool DiscProcedure::readDecisionSets(const Dictionary& properties)
{
    const Value list = properties.value(QStringLiteral("DecisionVarList"));
    // The raw list is logged before parsing, so the log shows the input even when it is rejected
    // below.
    appLog(QStringLiteral("setlist = %1").arg(describe(list)));
    const Array entries = list.toArray();
    bool skipped = false;
    for (const Value& value : entries) {
        const Dictionary entry = value.toDictionary();
        const long combination = decisionCombination(entry.stringValue(kCombination));
        if (combination == DecisionCombination::None) {
            // One entry with an unknown combination rejects the whole list, even if enough others
            // remain. Dropping it silently would shift the later sets down, and alternative 3
            // would be scored with the set meant for alternative 4.
            skipped = true;
            continue;
        }
        Array comparisons;
        for (const Value& element : entry.arrayValue(kVariables)) {
            const Dictionary given = element.toDictionary();
            const QString left = given.stringValue(QStringLiteral("varName"));
            const QString right = given.stringValue(QStringLiteral("valueName"));
            comparisons.append(Dictionary{{kLeft, left}, {kRight, right}});
            // Either side may be an expression that names variables, so both are searched and what
            // they name joins the procedure's variable list.
            for (const QString& text : {left, right})
                for (const QString& variable : listDecisionVariables(text, *runContext()))
                    addToVarList(variable);
        }
        DecisionVariableSets.append(Dictionary{{kCombination, int(combination)}, {kVariables, comparisons}});
    }
    // Every alternative the subject can choose needs its set.
    return !entries.isEmpty() && !skipped && DecisionVariableSets.count() >= qsizetype(DiscN);
}

// Flattens the sets into left, right, left, right, in set order. Two sets of one comparison each
// give four texts.
QStringList DiscProcedure::decisionTexts() const
{
    QStringList texts;
    for (const Value& set : DecisionVariableSets)
        for (const Value& comparison : set.toDictionary().arrayValue(kVariables)) {
            const Dictionary sides = comparison.toDictionary();
            texts << sides.stringValue(kLeft) << sides.stringValue(kRight);
        }
    return texts;
}

bool DiscProcedure::comparisonHolds(unsigned alternative, const QString& left, const QString& right)
{
    float leftValue = 0.0f;
    float rightValue = 0.0f;
    bool holds = false;
    // Text comparison needs the selection on the left and the quoted word on the right; any other
    // arrangement is evaluated as two numbers. The match is exact, including case.
    if (left == kSelectionVariable && isQuotedWord(right)) {
        holds = runContext()->getSelection().toString() == withoutQuotes(right);
        // These numbers serve only the log line below: 1 against 1 for a match, 1 against 0
        // otherwise.
        leftValue = 1.0f;
        rightValue = holds ? 1.0f : 0.0f;
    } else {
        leftValue = evalDecisionExpression(left, *this);
        rightValue = evalDecisionExpression(right, *this);
        // Single-precision equality; not-a-number matches nothing.
        holds = leftValue == rightValue;
    }
    appLog(QString::asprintf("Decision %u (%f) for Expression %s = %f", alternative, double(rightValue),
                             qUtf8Printable(left), double(leftValue)));
    return holds;
}

long DiscProcedure::decide(const std::vector<int>&)
{
    // selectedDecision counts from 1 and must name a chosen alternative here: choice 2 reads entry
    // 1. readDecisionSets made sure that there are at least DiscN entries.
    const Dictionary set = DecisionVariableSets.at(qsizetype(selectedDecision - 1)).toDictionary();
    const Array comparisons = set.arrayValue(kVariables);
    // A plain bool array is used because std::vector<bool> packs its elements and cannot be viewed
    // as a span of bool.
    const auto holds = std::make_unique<bool[]>(std::size_t(comparisons.count()));
    // Every comparison is evaluated, even when an earlier one already settles the outcome, so each
    // leaves its line in the log.
    for (qsizetype i = 0; i < comparisons.count(); ++i) {
        const Dictionary sides = comparisons.at(i).toDictionary();
        holds[std::size_t(i)] = comparisonHolds(selectedDecision, sides.stringValue(kLeft), sides.stringValue(kRight));
    }
    const bool right = combineDecisionConditions(set.intValue(kCombination),
                                                 std::span<const bool>(holds.get(), std::size_t(comparisons.count())),
                                                 "DiscProcedure");
    feedbackSound(right ? "right" : "wrong");
    return right ? ProcedureResponse::Hit : ProcedureResponse::Miss;
}

void DiscProcedure::NSLog() const
{
    appLog(QString::asprintf("\tDisc Event with %u decision choices:", DiscN));
    logDecisionSettings();
}

}  // namespace tp
