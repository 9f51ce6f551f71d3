/*
 * Expands a block design into the flat list of trials that a run steps through. setUp reads the
 * repeat count and the two orders, then builds the list: each condition's variables are combined,
 * the combinations are repeated and ordered within the condition, and the conditions are ordered
 * or mixed within each repeat. TrialsList, TrialIndex and error are the shared state, and the
 * orders must be set before the list is built, as the builders read them from members. Afterwards
 * Run either advances through the list trial by trial, when self-managed, or ends the event at its
 * first call.
 */
#include "methods/trialmethods/BlockDesignMethod.h"

#include "methods/procedures/InstanceChoice_p.h"
#include "methods/trialmethods/TrialDesignOrder.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/parameters/Errors.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tp {
namespace {

// The value of error for a design with an empty part. The helpers only set it;
// setTrialsListwithBlockDesign logs it once at the end.
constexpr long kFaultyDesign = 2;

const QString kConditionName = QStringLiteral("ConditionName");
// Used at two depths: in a condition it holds the array of variables, and in each of these the
// variable's name. ValuesName is reused likewise, for the list of values and for the text of each.
const QString kVarName = QStringLiteral("VarName");
const QString kValuesName = QStringLiteral("ValuesName");
const QString kTrialsName = QStringLiteral("TrialsName");
const QString kInstances = QStringLiteral("Instances");

// The trial orders by their property text; "KeepTrialSequence" turns each into its kept-together
// twin.
struct TrialOrderRow {
    const char* text;
    long code;
    long keptTogether;
};
// A text found in no row leaves TrialOrder at None, for which addConditionTrials appends nothing.
constexpr TrialOrderRow kTrialOrders[] = {
    {"Random", TrialOrderCode::Random, TrialOrderCode::RandomTogether},
    {"Preorder", TrialOrderCode::Designed, TrialOrderCode::DesignedTogether},
};

// The settings-dump lines of the condition orders 1 to 5 and of the trial orders.
constexpr const char* kConditionOrderLines[] = {
    "\t\tCondition order predefined",
    "\t\tCondition order randomized once",
    "\t\tCondition order randomized each repeat",
    "\t\tCondition order with interleaved mixing",
    "\t\tCondition order with randomized mixing",
};
struct TrialOrderLine {
    long code;
    const char* line;
};
// The designed orders have no row, so NSLog prints no trial-order line for them.
constexpr TrialOrderLine kTrialOrderLines[] = {
    {TrialOrderCode::Random, "\t\tSame Trials randomized in condition"},
    {TrialOrderCode::RandomTogether, "\t\ttSame Trials consecutive in condition"},
};

// The condition orders that keep each repeat's conditions in the designed order.
bool designedConditionOrder(long code) { return code == 1 || code == 4 || code == 5; }

// A trial count as the design gives it; text that is not a number, and a negative count, is 0.
int trialCount(const Dictionary& value) { return std::max(0, value.intValue(kTrialsName)); }

}  // namespace

BlockDesignMethod::BlockDesignMethod(EventCreation& creation) : MethodEvent(EventType::TrialDesign, creation) {}

std::unique_ptr<BlockDesignMethod> BlockDesignMethod::createEvent(EventCreation& creation)
{
    if (!creation.run)
        return nullptr;
    std::unique_ptr<BlockDesignMethod> design(new BlockDesignMethod(creation));
    // Set-up reports problems but cannot refuse the design: the object is returned even when its
    // list is empty, and is then already finished.
    design->setUp(creation.properties);
    return design;
}

void BlockDesignMethod::setUp(const Dictionary& properties)
{
    TrialsList = Array();
    variableName = QString();
    error = 0;

    BlockRepeat = properties.intValue(QStringLiteral("BlockRepeat"));
    // One condition taken in designed order with random trials: mixing it at random takes its trials
    // in list order, and the enclosed methods then choose their instances at random.
    ConditionOrder = runConditionOrder(properties);
    const QString trialOrder = properties.stringValue(QStringLiteral("TrialOrder"));
    const bool keepTogether = properties.boolValue(QStringLiteral("KeepTrialSequence"));
    TrialOrder = TrialOrderCode::None;
    for (const TrialOrderRow& row : kTrialOrders)
        if (trialOrder == QLatin1String(row.text))
            TrialOrder = keepTogether ? row.keptTogether : row.code;

    // Reads BlockRepeat, ConditionOrder and TrialOrder from the members, so all three must be set
    // by now.
    setTrialsListwithBlockDesign(properties.arrayValue(QStringLiteral("BlockDesign")));
    // A faulty design has already been logged with its own error. This covers the rest, such as a
    // BlockRepeat of 0 or an unknown order text, where nothing failed but nothing was appended.
    if (error == 0 && TrialsList->isEmpty())
        runContext()->LogError(
            QStringLiteral("Error in Trial Design event '%1': the block design yields no trial (BlockRepeat '%2', "
                           "ConditionOrder '%3', TrialOrder '%4')")
                .arg(getEventName(), properties.stringValue(QStringLiteral("BlockRepeat")),
                     properties.stringValue(QStringLiteral("ConditionOrder")), trialOrder));

    TrialIndex = 0;
    // A design is finished once its index reaches the end of its list: an empty one at once.
    if (TrialsList->isEmpty())
        setEventFinished();
    setVariableWithTrialAtIndex(0);
}

// Builds every combination of the values of a condition's variables, each with the number of times
// it is to be run. Returns none, with error set, when there is no variable or one has no values.
std::optional<Array> BlockDesignMethod::makeConditionTrialList(const Dictionary& condition)
{
    const QString conditionName = condition.stringValue(kConditionName);
    const Array variables = condition.arrayValue(kVarName);
    std::vector<QString> names;
    std::vector<Array> values;
    for (const Value& variable : variables) {
        const Dictionary entry = variable.toDictionary();
        const QString name = entry.stringValue(kVarName);
        // Variables are declared and looked up with brackets, so the name Size becomes [Size].
        names.push_back(u'[' + name + u']');
        values.push_back(entry.arrayValue(kValuesName));
        // The loop goes on after a clash, so every name already declared gets its own warning.
        if (!runContext()->getTag(names.back()).isNull()) {
            setFatalError(ParameterAlreadyDeclared);
            runContext()->LogWarning(
                ConversionErrorMsgWithInfo(ParameterAlreadyDeclared, getEventName(), Value(name)));
        }
    }
    // Must come before the loop below, which reads value 0 of each variable without checking that
    // it exists.
    const bool anyEmpty = std::any_of(values.begin(), values.end(), [](const Array& list) { return list.isEmpty(); });
    if (values.empty() || anyEmpty) {
        error = kFaultyDesign;
        return std::nullopt;
    }

    // An odometer over the value indices, the last variable turning fastest.
    Array combinations;
    std::vector<qsizetype> index(values.size(), 0);
    for (;;) {
        Dictionary combination{{kConditionName, conditionName}};
        int instances = 1;
        for (std::size_t v = 0; v < values.size(); ++v) {
            const Dictionary value = values[v].at(index[v]).toDictionary();
            combination.setValue(names[v], value.stringValue(kValuesName));
            // The trial counts of the chosen values multiply: 2 for one variable and 3 for another
            // give 6 trials. A single count of 0 removes the combination's trials.
            instances *= trialCount(value);
        }
        combination.setValue(kInstances, instances);
        combinations.append(combination);

        std::size_t v = values.size();
        // Advances the last index and carries leftwards while an index wraps. With 2 and 3 values,
        // (0,2) becomes (1,0) and v stops at 1; from (1,2) both wrap, v reaches 0 and all 6
        // combinations are done.
        while (v > 0 && ++index[v - 1] == values[v - 1].count())
            index[--v] = 0;
        if (v == 0)
            return combinations;
    }
}

// Appends one condition's trials to TrialsList and returns how many. mixRepeats relies on these
// counts to find where each condition's trials start and end.
unsigned BlockDesignMethod::addConditionTrials(const Dictionary& condition)
{
    const std::optional<Array> combinations = makeConditionTrialList(condition);
    if (!combinations)
        return 0;
    appLog(QStringLiteral("conditiontrialslist for TrialOrder %1: %2").arg(TrialOrder).arg(describe(*combinations)));
    // The error may stem from an earlier condition: it is not reset between conditions, so once
    // one is faulty the later ones add no trials.
    if (error)
        return 0;

    const qsizetype n = combinations->count();
    std::vector<int> instances(std::size_t(n), 0);
    int total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        Dictionary combination = combinations->at(i).toDictionary();
        instances[std::size_t(i)] = combination.intValue(kInstances);
        combination.remove(kInstances);
        total += instances[std::size_t(i)];
    }

    Array& list = *TrialsList;
    unsigned appended = 0;
    const auto append = [&](qsizetype i, int times) {
        for (int k = 0; k < times; ++k, ++appended)
            list.append(combinations->at(i));
    };
    switch (TrialOrder) {
    case TrialOrderCode::Random: {
        // Holds each combination's index once per trial, so counts of 2 and 1 give 0, 0, 1, and
        // then reorders the single trials across combinations.
        std::vector<int> order;
        order.reserve(std::size_t(total));
        for (qsizetype i = 0; i < n; ++i)
            order.insert(order.end(), std::size_t(instances[std::size_t(i)]), int(i));
        randomIndexList(order.data(), total, false);
        for (int i : order)
            append(i, 1);
        break;
    }
    case TrialOrderCode::RandomTogether:
    case TrialOrderCode::DesignedTogether: {
        // Orders the combinations rather than the trials; all trials of one combination are then
        // appended side by side.
        const Array order = makeRandomNSArrayList(int(n), TrialOrder == TrialOrderCode::RandomTogether);
        for (const Value& position : order) {
            const qsizetype i = position.toInt();
            // Kept together, a combination without trials leaves a hole in the design.
            if (instances[std::size_t(i)] == 0) {
                error = kFaultyDesign;
                // Leaves only the inner loop. Trials appended so far stay in the list and are part
                // of the returned count.
                break;
            }
            append(i, instances[std::size_t(i)]);
        }
        break;
    }
    case TrialOrderCode::Designed: {
        // Deals the trials out in turns, passing over combinations that are used up. Counts of 3
        // and 1 give 0, 1, 0, 0. The search ends because trials remain in left as long as t is
        // below total.
        std::vector<int> left = instances;
        for (int t = 0; t < total; ++t) {
            qsizetype i = t % n;
            while (left[std::size_t(i)] == 0)
                i = (i + 1) % n;
            --left[std::size_t(i)];
            append(i, 1);
        }
        break;
    }
    default:
        break;
    }
    return appended;
}

long BlockDesignMethod::setTrialsListwithBlockDesign(const Array& conditions)
{
    error = 0;
    TrialsList = Array();
    const qsizetype c = conditions.count();
    if (c == 0) {
        error = kFaultyDesign;
    } else {
        std::vector<unsigned> counts;
        Array order;
        // Each pass adds one count per condition, in the order the conditions were taken. A
        // condition order outside 1 to 5 leaves the order empty and adds nothing.
        for (int repeat = 0; repeat < BlockRepeat; ++repeat) {
            if (designedConditionOrder(ConditionOrder)) {
                if (repeat == 0)
                    order = makeRandomNSArrayList(int(c), false);
            } else if (ConditionOrder == 2) {
                // Drawn in the first repeat and then reused, whereas order 3 below draws a new one
                // for each repeat.
                if (repeat == 0)
                    order = makeRandomNSArrayList(int(c), true);
            } else if (ConditionOrder == 3) {
                order = makeRandomNSArrayList(int(c), true);
            }
            for (const Value& position : order)
                counts.push_back(addConditionTrials(conditions.at(position.toInt()).toDictionary()));
        }
        // Waits until all repeats are in the list, since mixing reads the finished list and
        // returns a rearranged copy.
        if (mixesConditions(ConditionOrder))
            TrialsList = mixRepeats(counts, c);
    }
    if (error == kFaultyDesign)
        runContext()->LogError(
            QStringLiteral("Error in setTrialsListwithBlockDesign: some elements of the Block Design are empty!"));
    return error;
}

// Rearranges trials within each repeat, never across repeats, and keeps the order of trials inside
// each condition.
Array BlockDesignMethod::mixRepeats(const std::vector<unsigned>& counts, qsizetype conditions) const
{
    const Array& list = *TrialsList;
    const std::size_t c = std::size_t(conditions);
    unsigned perRepeat = 0;
    for (std::size_t j = 0; j < c && j < counts.size(); ++j)
        perRepeat += counts[j];

    Array mixed;
    qsizetype offset = 0;
    // For each condition, the position of its next trial and the end of its stretch in the list.
    // With counts of 2 and 1 the first repeat covers 0 to 2 and 2 to 3, and the second starts at
    // 3.
    std::vector<qsizetype> next(c), end(c);
    for (std::size_t first = 0; first + c <= counts.size(); first += c) {
        qsizetype left = 0;
        for (std::size_t j = 0; j < c; ++j) {
            next[j] = offset;
            offset += counts[first + j];
            end[j] = offset;
            left += counts[first + j];
        }
        // A repeat may hold fewer trials than the first when a faulty design cut it short.
        unsigned taken = 0;
        // Taking from a used-up condition changes nothing, so the loops below simply try another;
        // their test on left ends them when the repeat is empty.
        const auto take = [&](std::size_t j) {
            if (next[j] == end[j])
                return;
            mixed.append(list.at(next[j]++));
            ++taken;
            --left;
        };
        // One trial from each condition in turn: 3 trials of A and 1 of B become A, B, A, A.
        if (ConditionOrder == 4) {
            while (taken < perRepeat && left > 0)
                for (std::size_t j = 0; j < c && taken < perRepeat; ++j)
                    take(j);
        } else {
            // Each draw picks among all conditions alike, however many trials they have left, and
            // a draw that hits a used-up one is repeated.
            while (taken < perRepeat && left > 0)
                take(std::size_t(random() % long(c)));
        }
    }
    return mixed;
}

Dictionary BlockDesignMethod::getEventInformation() const
{
    return Dictionary{{QString::fromLatin1(MethodInfo::ConditionOrder), ConditionOrder},
                      {QString::fromLatin1(MethodInfo::TrialOrder), TrialOrder}};
}

void BlockDesignMethod::setSelfManaged(bool selfManaged)
{
    isselfmanaged = selfManaged;
    appLogf("isselfmanaged = %d ismethodfinished = %d", int(isselfmanaged), int(isEventFinished()));
}

void BlockDesignMethod::Run(const Array&, double withStartTime)
{
    Dictionary entry = reportEntry(withStartTime);
    const qsizetype count = TrialsList->count();
    if (isselfmanaged && qsizetype(TrialIndex) < count) {
        // Records the trial just run, so it must come before the index moves on.
        entry.setValue(QStringLiteral("Variables"), TrialsList->at(TrialIndex));
        ++TrialIndex;
        if (qsizetype(TrialIndex) >= count)
            setEventFinished();
        else
            setVariableWithTrialAtIndex(TrialIndex);
    } else {
        // Without self-management a single call ends the event, and TrialIndex stays where it was.
        setEventFinished();
    }
    addReport(entry);
    LogReport(entry);
}

void BlockDesignMethod::NSLog() const
{
    appLog(QStringLiteral("\tBlock Design Event:"));
    appLog(QStringLiteral("\t\tBlock Repeat: %1").arg(BlockRepeat));
    // Guards the table lookup, where order 1 is entry 0.
    if (ConditionOrder >= 1 && ConditionOrder <= 5)
        appLog(QString::fromLatin1(kConditionOrderLines[ConditionOrder - 1]));
    for (const TrialOrderLine& row : kTrialOrderLines)
        if (row.code == TrialOrder)
            appLog(QString::fromLatin1(row.line));
}

}  // namespace tp
