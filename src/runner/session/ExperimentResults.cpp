/*
 * Gathers the report entries of a finished run's events into resultsList, a list of dictionaries
 * whose columns hold their values in "Data" arrays. createResults walks the events and hands each
 * report to collectData, collectRTs or collectSelection by the event's family. The first two group
 * entries into local records and add these at the end. Dictionaries and arrays are handles on
 * shared storage, and much of the code relies on it: a value added through a local handle lands in
 * the stored record. Event order matters, because a constant-stimuli record may be merged into one
 * already listed.
 */
#include "runner/session/ExperimentResults_p.h"

#include "model/files/Log.h"
#include "runner/events/EventTypes.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"
#include "runner/session/EstimateOutcome.h"
#include "runner/session/RunVariables_p.h"

#include <algorithm>
#include <span>
#include <type_traits>
#include <vector>

namespace tp {
namespace {

const QString kData = QStringLiteral("Data");
const QString kNA = QStringLiteral("NA");
const QString kMeasurements = QStringLiteral("Measurements");
const QString kVariables = QStringLiteral("Variables");
const QString kMethodName = QStringLiteral("MethodName");
const QString kTrialIndex = QStringLiteral("Trial Index");
const QString kAnticipation = QStringLiteral("Anticipation");

// Keys of a method's entries that are not per-trial measurements.
constexpr const char* kNotColumns[] = {"EndTime", "Kind", "Name", "Instance Index", "Estimate", "Variable Name"};

// Reaction times by the key an entry gives them under, and the group they go to.
struct ReactionTimeKind {
    const char* entryKey;
    const char* group;
};
// Searched in this order, and the first key that an entry holds wins: an entry with both
// "stimulusRT" and "prestimulusRT" gives its stimulus time, under "RTs".
constexpr ReactionTimeKind kReactionTimes[] = {
    {"stimulusRT", "RTs"}, {"prestimulusRT", "preRTs"}, {"poststimulusRT", "postRTs"}};

bool isColumnKey(const QString& key)
{
    for (const char* skipped : kNotColumns)
        if (key == QLatin1String(skipped))
            return false;
    return true;
}

// The dictionary or array under a key, made and stored when missing (the handles share storage, so
// what the caller adds lands in the holder).
template <typename Container>
Container storedUnder(Dictionary holder, const QString& key)
{
    const Value value = holder.value(key);
    if constexpr (std::is_same_v<Container, Dictionary>) {
        if (value.isDictionary())
            return value.toDictionary();
    } else {
        if (value.isArray())
            return value.toArray();
    }
    // Also reached when the key holds a value of another type, which the new container then
    // replaces.
    Container made;
    holder.setValue(key, made);
    return made;
}

Dictionary childDictionary(const Dictionary& parent, const QString& key)
{
    return storedUnder<Dictionary>(parent, key);
}

// The values of a column.
Array columnData(const Dictionary& column)
{
    return storedUnder<Array>(column, kData);
}

// Makes the column and its "Data" array when either is missing, so a caller can append to the
// result at once.
Array columnIn(const Dictionary& holder, const QString& name)
{
    return columnData(childDictionary(holder, name));
}

// Keeps the order in which names are first seen, which is the order the recorders go through the
// columns.
void appendUnique(QStringList& names, const QStringList& more)
{
    for (const QString& name : more)
        if (!names.contains(name))
            names.append(name);
}

// A record of the local list whose key holds the value (dictionary equality), or none.
Dictionary* findRecord(std::vector<Dictionary>& records, const QString& key, const Value& value)
{
    // The pointer leads into the vector and holds only until a record is added, since growth may
    // move the elements.
    for (Dictionary& record : records)
        if (record.value(key) == value)
            return &record;
    return nullptr;
}

void copyWhenPresent(const Dictionary& from, Dictionary& to, std::span<const char* const> keys)
{
    // A key missing from the source leaves the target's own value as it was.
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (from.contains(name))
            to.setValue(name, from.value(name));
    }
}

// A braced list does not deduce to a span, so this overload wraps it. The span is used only during
// the call, while the list's storage still exists.
void copyWhenPresent(const Dictionary& from, Dictionary& to, std::initializer_list<const char*> keys)
{
    copyWhenPresent(from, to, std::span<const char* const>(keys.begin(), keys.size()));
}

// One trial of several inputs: a column per input, per stimulus variable and for the trial number,
// each padded with "NA" to the longest column so that the rows stay aligned.
void recordMultipleInputs(Dictionary& record, const Dictionary& entry, const Dictionary& inputs, int trial)
{
    Dictionary measurements = childDictionary(record, kMeasurements);
    const Dictionary stimuli = entry.dictionaryValue(QStringLiteral("StimuliVariables"));
    QStringList names = inputs.keys();
    appendUnique(names, {kTrialIndex});
    // The columns already begun are included, so that one this trial says nothing about still gets
    // its "NA".
    appendUnique(names, measurements.keys());
    appendUnique(names, stimuli.keys());
    // The length of the longest column before this trial, which is the number of rows a new column
    // has to catch up on.
    qsizetype longest = 0;
    measurements.forEach([&](const QString&, const Value& column) {
        longest = std::max(longest, column.toDictionary().value(kData).toArray().count());
    });
    for (const QString& name : names) {
        if (!measurements.contains(name)) {
            // Example: after two trials a third brings a new input. Its column starts as NA, NA
            // and then takes the third value below, so it is 3 long like the others.
            Array padded;
            for (qsizetype i = 0; i < longest; ++i)
                padded.append(kNA);
            measurements.setValue(name, Dictionary{{kData, padded}});
        }
        Array column = columnIn(measurements, name);
        // The first match decides. A stimulus variable that shares its name with an input
        // therefore hides the input's value.
        if (name == kTrialIndex)
            column.append(trial);
        else if (stimuli.contains(name))
            column.append(stimuli.value(name));
        else if (inputs.contains(name))
            column.append(inputs.value(name));
        else
            column.append(kNA);
    }
}

// One trial of a single input: the decision's and stimulus variables' values, the response, the
// input, the trial number, the reaction time and, where the procedure collects reaction times, whether
// the answer was taken in the wait before the stimulus ("Anticipation"); then the reaction time under
// its response's group.
void recordSingleInput(Dictionary& record, const Dictionary& entry, int trial)
{
    Dictionary measurements = childDictionary(record, kMeasurements);
    const Value response = entry.value(QStringLiteral("Response"));
    // An entry without an input still gives "NA", so the "Input" column gets a row from this trial
    // too.
    const Value input = entry.contains(QStringLiteral("Input")) ? entry.value(QStringLiteral("Input")) : Value(kNA);
    Value reactionTime = kNA;
    const ReactionTimeKind* rtKind = nullptr;
    for (const ReactionTimeKind& kind : kReactionTimes)
        if (entry.contains(QString::fromLatin1(kind.entryKey))) {
            reactionTime = entry.value(QString::fromLatin1(kind.entryKey));
            rtKind = &kind;
            break;
        }
    const Dictionary decision = entry.dictionaryValue(QStringLiteral("Decision"));
    const Dictionary stimuli = entry.dictionaryValue(QStringLiteral("StimuliVariables"));
    // Decision variables come first, then stimulus variables, then the fixed columns; a name found
    // in several of them gives one column.
    QStringList names = decision.keys();
    appendUnique(names, stimuli.keys());
    appendUnique(names, {QStringLiteral("Response"), QStringLiteral("Input"), kTrialIndex, QStringLiteral("RT")});
    // A column once begun takes a value from every row, so that the rows stay aligned.
    if (entry.contains(kAnticipation) || measurements.contains(kAnticipation))
        appendUnique(names, {kAnticipation});
    for (const QString& name : names) {
        // The choices offered are one value, not a column.
        if (name == QLatin1String("Choices") && decision.contains(name)) {
            // Replaced at each trial that offers choices, so the last such trial's choices stand.
            measurements.setValue(name, decision.value(name));
            continue;
        }
        Value value;
        // The fixed names are tested first, so a decision or stimulus variable called "Response"
        // or "RT" does not replace the trial's own value. Between the other two, the decision's
        // value wins over the stimulus variable's.
        if (name == QLatin1String("Response"))
            value = response;
        else if (name == QLatin1String("Input"))
            value = input;
        else if (name == kTrialIndex)
            value = trial;
        else if (name == QLatin1String("RT"))
            value = reactionTime;
        else if (name == kAnticipation)
            value = entry.contains(name) ? entry.value(name) : Value(kNA);
        else if (decision.contains(name))
            value = decision.value(name);
        else if (stimuli.contains(name))
            value = stimuli.value(name);
        else
            continue;
        columnIn(measurements, name).append(value);
    }
    if (rtKind) {
        // The group lies in the record itself, beside "Measurements", under the response's text. A
        // response "Hit" with a stimulusRT of 0.42 adds 0.42 to "Data" of "RTs" in "Hit". A trial
        // without a reaction time adds nothing here though its "RT" column gets "NA", so group
        // rows do not line up with trials.
        Dictionary group = childDictionary(record, response.toString());
        columnIn(group, QString::fromLatin1(rtKind->group)).append(reactionTime);
    }
}

// The selection columns of an interval, by stimulus name in the order first seen.
class SelectionColumns {
public:
    // The interval's name stands in for elements that carry no name of their own.
    explicit SelectionColumns(QString intervalName) : intervalName(std::move(intervalName)) {}

    void record(const Dictionary& element)
    {
        const QString name = element.stringValue(QStringLiteral("Name"), intervalName);
        // The reference stays valid through this method because nothing after this call adds a
        // column.
        Array& own = column(name);
        own.append(element.value(QStringLiteral("Selection")));
        qsizetype longest = 0;
        for (auto& [other, values] : columns)
            if (other != name) {
                values.append(kNA);
                longest = std::max(longest, values.count());
            }
        // Only a column begun with this element is shorter than the rest, and it is filled from
        // the front. With A at a1, a2, a first selection b1 for B makes A a1, a2, NA and B NA, NA,
        // b1.
        while (own.count() < longest)
            own.insert(0, kNA);
    }

    void appendTo(Array& results) const
    {
        for (const auto& [name, values] : columns)
            results.append(Dictionary{{"StimulusName", name}, {"Selection", Dictionary{{kData, values}}}});
    }

private:
    // Finds the column by name or adds an empty one at the end. The returned reference holds only
    // until the next column is added, as the vector may then move its elements.
    Array& column(const QString& name)
    {
        for (auto& [existing, values] : columns)
            if (existing == name)
                return values;
        columns.emplace_back(name, Array());
        return columns.back().second;
    }

    QString intervalName;
    std::vector<std::pair<QString, Array>> columns;
};

// Removes the columns that received no value.
void dropEmptyColumns(Dictionary& record)
{
    // Looks only at the record's direct entries. One without a "Data" array stays, and so do empty
    // columns nested inside "Measurements".
    for (const QString& key : record.keys()) {
        const Value value = record.value(key);
        if (!value.isDictionary())
            continue;
        const Value data = value.toDictionary().value(kData);
        if (data.isArray() && data.toArray().isEmpty())
            record.remove(key);
    }
}

// The scoring tables of a finished constant-stimuli instance, with its summary when asked.
void addScoring(Dictionary& record, const Dictionary& entry, bool withSummary)
{
    // Each table is wrapped under "Data" so that it has the same shape as the measured columns.
    for (const char* key : {"Scoring", "Levels", "Nb Samples"}) {
        const QString name = QString::fromLatin1(key);
        record.setValue(name, Dictionary{{kData, entry.value(name)}});
    }
    if (!withSummary)
        return;
    record.setValue(QStringLiteral("Variable Name"), entry.value(QStringLiteral("Variable Name")));
    // Threshold and slope are taken as a pair; an entry with only one of them gives neither.
    if (entry.contains(QStringLiteral("Threshold")) && entry.contains(QStringLiteral("Slope")))
        copyWhenPresent(entry, record, {"Threshold", "Slope"});
}

}  // namespace

ExperimentResults::ExperimentResults(const RunVariables& variables) : runVariables(variables) {}

void ExperimentResults::collectResults(const EventList* events)
{
    // A new array instead of emptying the old one: arrays share storage, so a list handed out
    // earlier keeps its content.
    resultsList = Array();
    if (events)
        createResults(*events);
    appLog(QStringLiteral("resultsList: %1").arg(describe(resultsList)));
}

void ExperimentResults::createResults(const EventList& events)
{
    for (const auto& event : events) {
        if (!event)
            continue;
        const long type = event->getEventType();
        const EventFamily family = eventFamily(type);
        // Only this branch goes down to child events. The event's own data is collected before its
        // children's, so its records stand before theirs in the list and can take in a child's
        // constant-stimuli record.
        if (family == EventFamily::Method || type == EventType::Adjust) {
            collectData(event->getReport(), *event);
            if (const EventList* children = event->getChildrenEventList())
                createResults(*children);
        } else if (family == EventFamily::Procedure) {
            collectRTs(event->getReport());
        } else if (family == EventFamily::Interval) {
            collectSelection(event->getReport(), *event);
        } else if (family == EventFamily::Unknown) {
            appLog(QStringLiteral("Unknown Event %1 in createResults").arg(type));
        }
    }
}

void ExperimentResults::collectRTs(const Array& reports)
{
    std::vector<Dictionary> records;
    // Numbers the answered trials of the whole report, not of one record. Four trials alternating
    // between two sets of variables give the records trial indices 1, 3 and 2, 4.
    int trial = 0;
    for (const Value& value : reports) {
        const Dictionary entry = value.toDictionary();
        if (!entry.contains(QStringLiteral("Response")))
            continue;
        ++trial;
        const Value given = entry.value(kVariables);
        // Entries without variables all share this placeholder, so they fall into one record.
        const Dictionary variables = given.isDictionary() ? given.toDictionary() : Dictionary{{"none", "none"}};
        Dictionary* found = findRecord(records, kVariables, variables);
        if (!found) {
            records.push_back(Dictionary{{kVariables, variables}, {kMethodName, entry.value(QStringLiteral("Name"))}});
            // Taken anew after push_back, which may have moved the earlier records.
            found = &records.back();
        }
        const Value inputs = entry.value(QStringLiteral("MultipleInputs"));
        if (inputs.isDictionary())
            recordMultipleInputs(*found, entry, inputs.toDictionary(), trial);
        else
            recordSingleInput(*found, entry, trial);
    }
    for (const Dictionary& record : records)
        if (record.contains(QStringLiteral("Hit")) || record.contains(QStringLiteral("Miss"))
            || record.contains(kMeasurements))
            resultsList.append(record);
}

void ExperimentResults::collectSelection(const Array& reports, const RunEvent& withEvent)
{
    SelectionColumns columns(withEvent.getEventName());
    const QString selection = QStringLiteral("Selection");
    for (const Value& value : reports) {
        // The child report may be one dictionary or an array of them. Elements that are not
        // dictionaries are logged and skipped, and dictionaries without a "Selection" are passed
        // over silently.
        const Value child = value.toDictionary().value(QStringLiteral("ChildReport"));
        if (child.isArray()) {
            for (const Value& element : child.toArray()) {
                if (!element.isDictionary())
                    appLog(QStringLiteral("Warning in collectSelection: ChildReport Array not inspected for "
                                          "'Selection'"));
                else if (element.toDictionary().contains(selection))
                    columns.record(element.toDictionary());
            }
        } else if (child.isDictionary() && child.toDictionary().contains(selection)) {
            columns.record(child.toDictionary());
        }
    }
    // An interval without any selection has no columns and adds nothing to the results.
    columns.appendTo(resultsList);
}

// Turns a method's entries into one record per method name and, where the instance is known, per
// set of variables. Each key of an entry becomes a column that gains one value per entry, while
// summaries, fits and scoring tables are attached to the column or record they describe.
void ExperimentResults::collectData(const Array& reports, const RunEvent& withEvent)
{
    appLog(QStringLiteral("-- COLLECTDATA --"));
    const auto* instances = withEvent.levelTrials();
    std::vector<Dictionary> records;
    for (const Value& value : reports) {
        const Dictionary entry = value.toDictionary();
        const Value trialInfo = entry.value(QStringLiteral("Trial Info"));
        const bool fromTrialInfo = trialInfo.isDictionary();
        // The columns come from "Trial Info" when the entry has one, otherwise from the entry
        // itself. Name, type, summaries and fitting are read from the entry in both cases.
        const Dictionary source = fromTrialInfo ? trialInfo.toDictionary() : entry;
        std::optional<Dictionary> variables;
        // The variables stay unset when the event has no instances or the entry names none;
        // records are then told apart by method name alone.
        if (instances && entry.contains(QStringLiteral("Instance Index")))
            variables = instances->getVariableAtIndex(entry.intValue(QStringLiteral("Instance Index")));
        const bool withInstance = variables.has_value();
        const Value name = entry.value(QStringLiteral("Name"));
        const Value fitting = entry.value(QStringLiteral("Fitting"));

        for (const QString& key : source.keys()) {
            if (!isColumnKey(key))
                continue;
            Dictionary* record = nullptr;
            // Looked up again for each key, because the first column key of an entry may create
            // the record that its later keys must find. Entries of two instances of one method
            // differ in their variables and so go to two records.
            for (Dictionary& candidate : records)
                if (candidate.value(kMethodName) == name
                    && (!withInstance || candidate.value(kVariables) == Value(*variables))) {
                    record = &candidate;
                    break;
                }
            if (!record) {
                records.push_back(withInstance ? Dictionary{{kVariables, *variables}, {kMethodName, name}}
                                               : Dictionary{{kMethodName, name}});
                record = &records.back();
                if (withInstance && entry.contains(QStringLiteral("Scoring")))
                    addScoring(*record, entry, false);
            }
            // The column is a handle on what the record stores, so the summary values set on it
            // below need no writing back.
            Dictionary column = childDictionary(*record, key);
            columnData(column).append(source.value(key));
            // Read from the entry, not from the source: with "Trial Info" the per-trial value and
            // the summary of one variable stand under the same key in two dictionaries. A later
            // entry's summary overwrites an earlier one's.
            const Value summary = entry.value(key);
            if (summary.isDictionary() && (withInstance || fromTrialInfo)) {
                copyWhenPresent(summary.toDictionary(), column, {"Mean", "Std", "Variable Name", "Options"});
                copyWhenPresent(summary.toDictionary(), column, estimate::kOutcomeKeys);
            }
            if (fitting.isDictionary()) {
                if (fitting.toDictionary().contains(key))
                    column.setValue(QStringLiteral("Estimate"), fitting.toDictionary().value(key));
                record->setValue(QStringLiteral("Fitting"), fitting);
            }
            if (entry.contains(QStringLiteral("Type")))
                record->setValue(QStringLiteral("Type"), entry.value(QStringLiteral("Type")));
            // "Estimate" and "Variable Name" are barred from being columns of their own by
            // isColumnKey. Without an instance they are kept here, on the column they belong to.
            if (!withInstance && key == QLatin1String("Parameter Value"))
                copyWhenPresent(entry, column, {"Estimate", "Variable Name"});
            const bool hasSummary = withInstance ? (summary.isDictionary() || fitting.isDictionary())
                                                 : (entry.contains(key) || fitting.isDictionary()
                                                    || entry.contains(QStringLiteral("Estimate")));
            // Stored once per record, at the first key that brings a summary or an estimate, so
            // later keys do not build it again.
            if (hasSummary && !record->contains(QStringLiteral("Independent Variables")))
                record->setValue(QStringLiteral("Independent Variables"), independentVariables(withInstance));
            // A record created with an instance from an entry with scoring already has its tables
            // and is passed over, so it gets no threshold and slope here.
            if (entry.contains(QStringLiteral("Scoring")) && !record->contains(QStringLiteral("Scoring")))
                addScoring(*record, entry, true);
        }
    }
    for (Dictionary& record : records) {
        // Done before merging, so that an empty column is not carried into an existing record.
        dropEmptyColumns(record);
        if (mergeConstantRecord(record))
            continue;
        resultsList.append(record);
    }
}

Dictionary ExperimentResults::independentVariables(bool withInstance) const
{
    Dictionary independent;
    runVariables.tagsList().forEach([&](const QString& name, const Value& tag) {
        if (!tag.isDictionary()) {
            appLog((withInstance ? QStringLiteral("May miss adding independent variable in collectData: %1")
                                 : QStringLiteral("May miss adding independent variable: %1"))
                       .arg(name));
            // Leaves only this call of the lambda: the tag is skipped and the walk goes on with
            // the next one.
            return;
        }
        Dictionary description = tag.toDictionary();
        // A nested "IndependentVariableType" dictionary takes the place of the tag's own
        // description, so both the type test and the value below are read from it.
        const Value typed = description.value(QStringLiteral("IndependentVariableType"));
        if (typed.isDictionary())
            description = typed.toDictionary();
        if (description.stringValue(QStringLiteral("VariableType")) == QLatin1String("Independent"))
            independent.setValue(name, description.value(QStringLiteral("Value")));
    });
    return independent;
}

// Adds a constant-stimuli record to the first listed record with the same method name and
// variables. True tells the caller that the record has been taken in and must not be appended too;
// false, for another type or without a match, leaves it to the caller.
bool ExperimentResults::mergeConstantRecord(const Dictionary& record)
{
    if (record.stringValue(QStringLiteral("Type")) != QLatin1String("Constant"))
        return false;
    for (const Value& value : resultsList) {
        // A handle on the listed dictionary, so setValue below changes the record inside
        // resultsList.
        Dictionary existing = value.toDictionary();
        if (existing.value(kMethodName) != record.value(kMethodName)
            || existing.value(kVariables) != record.value(kVariables))
            continue;
        for (const QString& key : record.keys())
            if (!existing.contains(key))
                existing.setValue(key, record.value(key));
        return true;
    }
    return false;
}

}  // namespace tp
