/*
 * Turns a run's list of result records into the groups of the result tree, each with a title and
 * either plottable data sets or a table of columns. A first pass notes the yes/no procedures,
 * whose titles scoredTitle needs later; then each record goes through readGroupTitleAndConditions,
 * addDataSets and placeGroup, in that order, with one Group carrying the state between them. Root
 * tables of groups with data sets are collected in the caller's list, where later groups look for
 * summary tables to extend, so the order of the records matters. The code relies on Dictionary and
 * Array being shared handles: nested ones are taken out and changed without being stored back.
 */
#include "data/results/ResultGroups_p.h"

#include "data/fitting/PerformanceFits_p.h"
#include "data/plot/PlotNames.h"
#include "data/results/ReactionTimes_p.h"
#include "data/results/ReversalAnalysis_p.h"
#include "data/tables/ResultValues_p.h"
#include "methods/estimates/EstimateRecord.h"
#include "methods/estimates/FitRefusals.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/tree/CollectionExtensions.h"
#include "model/values/NumberWords.h"
#include "model/values/ValueStrings.h"
#include "runner/session/EstimateOutcome.h"

#include <algorithm>
#include <cmath>

namespace tp {

using results::capitalized;
using results::column;
using results::columnData;
using results::hasColumnData;
using results::kNA;
using results::kTrialIndex;

namespace {

// Strips repeated brackets at both ends, so "[[Size]]" gives "Size". Brackets inside the name
// stay: "[a]b" gives "a]b".
QString withoutBrackets(const QString& name)
{
    QString out = name;
    while (out.startsWith(QLatin1Char('[')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char(']')))
        out.chop(1);
    return out;
}

// A trial number is a whole number from 1 on; its position in a column counts from 0.
std::optional<qsizetype> trialPosition(const Value& number)
{
    // 3 gives position 2, while 0 and 2.5 give none. The negated comparison also turns away a
    // value that is not a number, and the upper bound keeps the cast to an integer in range.
    const double n = number.toDouble();
    if (!(n >= 1.0) || n != std::floor(n) || n > 1e15)
        return std::nullopt;
    return qsizetype(n) - 1;
}

// The record's "Index Trial" under its present name.
void renameIndexTrial(Dictionary& record)
{
    // A value already stored under kTrialIndex is replaced when the record has both names.
    if (record.contains(QStringLiteral("Index Trial"))) {
        record.setValue(kTrialIndex, record.value(QStringLiteral("Index Trial")));
        record.remove(QStringLiteral("Index Trial"));
    }
}

}  // namespace

// One record's group as it is built.
struct ResultsListBuilder::Group {
    // Shrinks while the group is built: histogrammed responses, the levels of a constant-stimuli
    // fit and a merged selection are taken out once they have a place elsewhere.
    Dictionary record;
    Dictionary item{{"ObjectType", "Group"}};
    // Columns and summary tables that belong to the group as a whole. It ends either as the item's
    // "Data" or in the collected list, not in both.
    Dictionary root;  // R
    // Set when the root has become the item's own "Data"; placeGroup then neither collects it nor
    // takes it as the trial root.
    bool rootDropped = false;
    Array dataSets;  // D
    // The caller's list, held by reference, so it has to outlive the group. addSummaryRow searches
    // it for tables begun by earlier groups.
    Array& collected;
    QString title;
    bool isCondition = false;
    QString conditionName;
    QString variablesText;  // the group's "SessionName" for a condition
    // Counted once from the complete record, since nbRTtrials gives less as soon as a response has
    // been removed.
    unsigned reactionTimeTrials = 0;

    Group(Dictionary record, Array& collected) : record(std::move(record)), collected(collected) {}
};

namespace {

// The condition of a record, from its "Variables": a condition of a trial design, or the rows of its
// trials as columns of the root table.
void readConditions(const Dictionary& variables, Dictionary& root, QString& conditionName, QString& variablesText,
                    bool& isCondition, const QString& title)
{
    // There are two forms of "Variables". With a "ConditionName" and no "none" key the record is
    // one condition, and its other entries become a text such as "Size = 2, Speed = 5". Otherwise
    // an array under "Data" holds one dictionary per row, which is turned into columns.
    if (variables.contains(QStringLiteral("ConditionName")) && !variables.contains(QStringLiteral("none"))) {
        isCondition = true;
        conditionName = variables.stringValue(QStringLiteral("ConditionName"));
        variables.forEach([&](const QString& key, const Value& value) {
            if (key == QLatin1String("ConditionName"))
                return;
            const QString pair = QStringLiteral("%1 = %2").arg(withoutBrackets(key), value.toString());
            variablesText = variablesText.isEmpty() ? pair : QStringLiteral("%1, %2").arg(variablesText, pair);
        });
        return;
    }
    const Value data = variables.value(QStringLiteral("Data"));
    if (!data.isArray())
        return;
    const Array rows = data.toArray();
    QStringList names;
    // Rows may have different keys, so the names are gathered from all of them first, in the order
    // they are met.
    for (const Value& row : rows)
        for (const QString& key : row.toDictionary().keys())
            if (!names.contains(key))
                names << key;
    std::vector<Array> columns(std::size_t(names.size()));
    Array conditionIndex;
    // A row without a name still gets a cell, which keeps the columns equally long. Rows {A: 1}
    // and {A: 2, B: 3} give A = [1, 2], B = ["UNDEFINED", 3] and "Condition Index" = [1, 2].
    for (qsizetype i = 0; i < rows.count(); ++i) {
        const Dictionary row = rows.at(i).toDictionary();
        for (qsizetype c = 0; c < names.size(); ++c) {
            const Value v = row.value(names[c]);
            columns[std::size_t(c)].append(v.isNull() ? Value("UNDEFINED") : v);
        }
        conditionIndex.append(qint64(i + 1));
    }
    for (qsizetype c = 0; c < names.size(); ++c)
        root.setValue(names[c], columns[std::size_t(c)]);
    root.setValue(QStringLiteral("Condition Index"), conditionIndex);
    // The column is named after the group, so a group titled "Dots" gets "'Dots' Conditions" in
    // place of "ConditionName".
    if (root.contains(QStringLiteral("ConditionName"))) {
        root.setValue(QStringLiteral("'%1' Conditions").arg(title), root.value(QStringLiteral("ConditionName")));
        root.remove(QStringLiteral("ConditionName"));
    }
}

// The column of trial values of the trial root table, merged with a procedure's measurements at
// the positions of their trial numbers. A procedure's answers bring their response, input, reaction
// time and, where reaction times are collected, whether each answer was an anticipation.
void mergeMeasurements(Dictionary& trials, const Dictionary& measurements)
{
    // Each value goes to the place its trial number names. With four trials, numbers [2, 4] and
    // values [a, b], a new column reads kNA, a, kNA, b.
    const Array trialNumbers = columnData(measurements.value(kTrialIndex));
    const qsizetype trialCount = trials.value(kTrialIndex).toArray().count();
    QStringList names;
    // "Response" together with "Input" marks a procedure's answers, of which just these four
    // columns are merged. Measurements of another kind bring all their columns.
    if (measurements.contains(QStringLiteral("Response")) && measurements.contains(QStringLiteral("Input")))
        names = {QStringLiteral("Response"), QStringLiteral("Input"), QStringLiteral("RT"),
                 QStringLiteral("Anticipation")};
    else
        names = measurements.keys();
    for (const QString& name : names) {
        // The fixed list above may name columns this procedure did not record, such as
        // "Anticipation".
        if (!measurements.contains(name))
            continue;
        // A new column starts with kNA for each trial, so trials without a measurement stay
        // marked. An existing column is kept, which lets several procedures fill different trials
        // of the same column.
        if (!trials.value(name).isArray()) {
            Array filled;
            for (qsizetype i = 0; i < trialCount; ++i)
                filled.append(kNA);
            trials.setValue(name, filled);
        }
        Array target = trials.value(name).toArray();
        const Array values = columnData(measurements.value(name));
        const bool sameSize = values.count() == trialNumbers.count();
        if (!sameSize) {
            appLog(QStringLiteral("Warning in makeResultsListWith: trialindexsource and responsesource (%1) have "
                                  "different size, filling the missing entry with NA*!")
                       .arg(name));
            appLog(QStringLiteral("trialindexsource = %1 responsesource = %2").arg(describe(trialNumbers), describe(values)));
        }
        // With unequal lengths, values and trial numbers are paired from the start up to the end
        // of the shorter one; the rest is not merged.
        const qsizetype n = std::min(values.count(), trialNumbers.count());
        for (qsizetype i = 0; i < n; ++i) {
            const std::optional<qsizetype> at = trialPosition(trialNumbers.at(i));
            if (!at) {
                appLog(QStringLiteral("Warning in makeResultsListWith: trial number %1 of %2 is no trial; its value "
                                      "is left out")
                           .arg(trialNumbers.at(i).toString(), name));
                continue;
            }
            // A trial number past the end of the column extends it only when the two lists had
            // equal lengths, since otherwise the pairing itself is in doubt.
            if (*at < target.count())
                target.replace(*at, values.at(i));
            else if (sameSize)
                target.append(values.at(i));
        }
    }
}

}  // namespace

namespace {

// A procedure's record whose answers were "Yes" or "No" (a yes/no procedure without a rule for
// which answer is right): its name, else empty.
QString yesNoProcedureName(const Value& record)
{
    // One "Yes" or "No" anywhere among the answers is enough; other answers before it are passed
    // over. A record without a "MethodName" gives an empty name too, and the caller then treats it
    // as no yes/no procedure.
    if (!record.isDictionary())
        return {};
    const Dictionary measurements = record.toDictionary().dictionaryValue(QStringLiteral("Measurements"));
    for (const Value& response : columnData(measurements.value(QStringLiteral("Response")))) {
        const QString text = response.toString();
        if (text == QLatin1String("Yes") || text == QLatin1String("No"))
            return record.toDictionary().stringValue(QStringLiteral("MethodName"));
    }
    return {};
}

// The title of a yes/no procedure's scores: the share of its yes answers, named by the key that gave
// them where that key says something else than yes ("right_arrow" reads "Right Arrow").
QString yesTitleOf(const Dictionary& record)
{
    const Dictionary measurements = record.dictionaryValue(QStringLiteral("Measurements"));
    const Array responses = columnData(measurements.value(QStringLiteral("Response")));
    const Array inputs = columnData(measurements.value(QStringLiteral("Input")));
    // The first "Yes" that has an input beside it decides: its key either gives the title or ends
    // the search, and later answers are not looked at.
    for (qsizetype i = 0; i < std::min(responses.count(), inputs.count()); ++i) {
        if (responses.at(i).toString() != QLatin1String("Yes"))
            continue;
        const QString key = inputs.at(i).toString().trimmed();
        // A blank key, "y", "yes" in any case, or "NA" says nothing beyond yes, so the standard
        // title is used.
        if (key.isEmpty() || key.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || key == QLatin1String("NA"))
            break;
        // Empty parts are skipped because word[0] below needs at least one character;
        // "left__arrow" still gives two words.
        QStringList words = key.split(u'_', Qt::SkipEmptyParts);
        for (QString& word : words)
            word[0] = word[0].toUpper();
        return QStringLiteral("Percent \"%1\" Answers").arg(words.join(u' '));
    }
    return kPercentYesTitle;
}

// A constant-stimuli record's levels, scores and counts move to its model curve: the tested points
// as a subplot over which the curve is drawn, and the columns as its raw data.
void moveConstantLevelsToModel(Dictionary& record, Dictionary& model)
{
    // The caller has already put the model among the group's data sets, so what is set here has to
    // reach it through the shared handle.
    const Array levels = columnData(record.value(QStringLiteral("Levels")));
    model.setValue(QStringLiteral("Subplots"),
                   Array{createXYSubPlotFromLevel(levels, columnData(record.value(QStringLiteral("Scoring"))),
                                                  columnData(record.value(QStringLiteral("Nb Samples"))))});
    // The curve is drawn over the levels tested, on either side of zero, as their points are.
    std::vector<double> values;
    // Levels that are no numbers are left out of the range; if none is a number, the model keeps
    // the range it came with. Levels -2, 0 and 3 give "XMin" -2 and "XMax" 3.
    for (const Value& level : levels)
        if (level.isNumber())
            values.push_back(level.toDouble());
    if (!values.empty()) {
        const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
        model.setValue(QStringLiteral("XMin"), float(*lowest));
        model.setValue(QStringLiteral("XMax"), float(*highest));
    }
    Dictionary raw;
    // "Nb Samples" is stored as "# Samples". A column the record lacks is kept as the word
    // "missing", so the raw data has the same four names in each case.
    for (const auto& [from, to] : {std::pair{"Variable Name", "Variable Name"}, {"Levels", "Levels"},
                                   {"Scoring", "Scoring"}, {"Nb Samples", "# Samples"}})
        raw.setValue(QLatin1String(to), record.contains(QLatin1String(from)) ? record.value(QLatin1String(from))
                                                                                : Value("missing"));
    model.setValue(QStringLiteral("RawData"), raw);
    // Has to come last, since the subplot, the range and the raw data above are read from these
    // entries.
    for (const char* n : {"Levels", "Scoring", "Nb Samples"})
        record.remove(QLatin1String(n));
}

}  // namespace

// Gives the groups in the order of their records. Records that are no dictionary or have no title
// are logged and left out, and so are groups that end with neither data sets nor columns.
Array ResultsListBuilder::makeResultsListWith(const Array& results, Array& collectInfoTo)
{
    // Runs over the whole list before a group is built, because a method's scores are titled after
    // a procedure whose record may come later in the list. The first record of a name sets its
    // title, and names noted by an earlier call on the same builder are kept.
    for (const Value& record : results)
        if (const QString name = yesNoProcedureName(record); !name.isEmpty() && !yesNoProcedures.contains(name))
            yesNoProcedures.insert(name, yesTitleOf(record.toDictionary()));
    Array groups;
    // Outlives the single record: once a group has brought a trial table, the measurements of the
    // groups after it are merged into that table until another one replaces it.
    std::optional<Dictionary> trialRoot;  // T
    for (qsizetype index = 0; index < results.count(); ++index) {
        const Value& value = results.at(index);
        if (!value.isDictionary()) {
            appLog(QStringLiteral("Warning in makeResultsListWith: result record %1 is no dictionary and is skipped")
                       .arg(index + 1));
            continue;
        }
        Group g(value.toDictionary(), collectInfoTo);
        if (!readGroupTitleAndConditions(g))
            continue;
        // The data sets come first because placeGroup chooses between data sets and root table by
        // whether there are any, and because this step takes the histogrammed responses and fitted
        // levels out of the record.
        addDataSets(g);
        placeGroup(g, groups, trialRoot, collectInfoTo);
    }
    return groups;
}

// Fills the parts of the group the later steps depend on and returns false for a record without a
// title, which the caller skips.
bool ResultsListBuilder::readGroupTitleAndConditions(Group& g) const
{
    // Done before anything else, so that the steps after it can look for kTrialIndex alone.
    renameIndexTrial(g.record);
    // A record with both names is titled after its method.
    const Value titleValue = g.record.contains(QStringLiteral("MethodName"))
                                 ? g.record.value(QStringLiteral("MethodName"))
                                 : g.record.value(QStringLiteral("StimulusName"));
    if (titleValue.isNull()) {
        appLog(QStringLiteral("Error in makeResultsListWith: grouptitle==nil"));
        return false;
    }
    g.title = titleValue.toString();
    if (g.record.contains(QStringLiteral("Independent Variables")))
        g.root.setValue(QStringLiteral("Independent Variables"),
                        g.record.value(QStringLiteral("Independent Variables")));
    readConditions(g.record.dictionaryValue(QStringLiteral("Variables")), g.root, g.conditionName, g.variablesText,
                   g.isCondition, g.title);
    // A condition named "Near" with "[Distance]" = 2 reads "Condition: Near" in the subject column
    // and "Distance = 2" in the session column of the tree.
    if (g.isCondition) {
        g.item.setValue(QStringLiteral("SubjectName"), QStringLiteral("Condition: %1").arg(g.conditionName));
        g.item.setValue(QStringLiteral("SessionName"), g.variablesText);
    }
    g.item.setValue(QStringLiteral("TitleName"), g.title);
    g.item.setValue(QStringLiteral("doPlot"), true);
    // Each response's share of the reaction-time trials is of all the record's responses,
    // counted before the histogrammed responses leave the record.
    g.reactionTimeTrials = nbRTtrials(g.record);
    return true;
}

// The group's data sets, from the record's keys taken from the last.
void ResultsListBuilder::addDataSets(Group& g) const
{
    // Serves as a list of work still to do: a key leaves it once it is handled, whether or not it
    // gave a data set, so the loop ends and no key is shown twice.
    QStringList names = g.record.keys();  // K
    // Start times are kept as the "Time" column of the root and taken off the list, so that no
    // trial history is drawn of them.
    if (names.contains(QStringLiteral("StartTime")) && hasColumnData(g.record.value(QStringLiteral("StartTime")))) {
        g.root.setValue(QStringLiteral("Time"), columnData(g.record.value(QStringLiteral("StartTime"))));
        names.removeAll(QStringLiteral("StartTime"));
    }
    while (!names.isEmpty()) {
        // Levels and scores make one data set together and must not appear again as single
        // histories. This happens in the first round, before addFitting can move the same columns
        // out of the record.
        if (names.contains(QStringLiteral("Levels")) && names.contains(QStringLiteral("Scoring"))) {
            if (const auto perf = makeResultWith(g.record, QStringLiteral("PERF"), QString()))
                g.dataSets.append(*perf);
            for (const char* n : {"Levels", "Scoring", "Nb Samples"})
                names.removeAll(QLatin1String(n));
        }
        addResponseHistograms(g, names);
        // The two steps above may have taken the last names, and last() needs a list that is not
        // empty.
        if (names.isEmpty())
            break;
        const QString name = names.last();
        const Value nameValue = g.record.value(name);
        // Plain values such as the title or the type of a record give no data set and are passed
        // over.
        if (nameValue.isDictionary()) {
            if (name == QLatin1String("Measurements")) {
                addMeasurements(g, nameValue.toDictionary());
            } else {
                std::optional<Dictionary> trial;
                // Trial numbers are the axis of the other columns, so they get no plot of their
                // own.
                if (name != kTrialIndex)
                    trial = makeResultWith(g.record, QStringLiteral("TRIAL"), name);
                // "Fitting" is tried as a column first and normally holds none, which leads it to
                // addFitting. Another dictionary without column data gives nothing.
                if (trial)
                    addTrialHistory(g, name, *trial);
                else if (name == QLatin1String("Fitting"))
                    addFitting(g, nameValue.toDictionary());
            }
        }
        names.removeLast();
    }
}

// The group goes to the list with its data sets, or else with what its root table holds; a trial
// root table takes the measurements and selections of the groups after it.
void ResultsListBuilder::placeGroup(Group& g, Array& groups, std::optional<Dictionary>& trialRoot,
                                    Array& collectInfoTo) const
{
    // The group's data: the record with its data sets, or else what the root table holds.
    g.item.setValue(QStringLiteral("Data"), g.record);
    // A group that can be plotted is listed with its data sets, and its root is left for the
    // collected tables further down.
    if (!g.dataSets.isEmpty()) {
        g.item.setValue(QStringLiteral("DataSets"), g.dataSets);
        groups.append(g.item);
    } else {
        // Without data sets the root itself is shown. Its arrays are wrapped as table columns;
        // "Time" and entries that are no arrays are removed. If nothing is left, the group is not
        // listed.
        for (const QString& key : g.root.keys()) {
            const Value v = g.root.value(key);
            if (v.isArray() && key != QLatin1String("Time"))
                g.root.setValue(key, column(v.toArray()));
            else
                g.root.remove(key);
        }
        if (!g.root.isEmpty()) {
            g.item.setValue(QStringLiteral("Data"), g.root);
            groups.append(g.item);
            g.rootDropped = true;
        }
    }
    // The root goes to the trial table and the collected list as the same object, so measurements
    // merged later have to show up in the collected table as well.
    if (!g.rootDropped) {
        if (g.root.contains(kTrialIndex))
            trialRoot = g.root;
        if (!g.root.isEmpty())
            collectInfoTo.append(g.root);
    }

    // Applies to the group that has just brought the trial table as well as to those after it,
    // until a later group brings its own.
    if (trialRoot && trialRoot->contains(kTrialIndex)) {
        const Value measurements = g.record.value(QStringLiteral("Measurements"));
        if (measurements.isDictionary() && measurements.toDictionary().contains(kTrialIndex))
            mergeMeasurements(*trialRoot, measurements.toDictionary());
        // The selection becomes a column named after its stimulus, such as "Dots Selection", and
        // leaves the record once it has been read.
        if (g.record.contains(QStringLiteral("Selection")) && g.record.contains(QStringLiteral("StimulusName"))) {
            const QString stimulus = g.record.stringValue(QStringLiteral("StimulusName"));
            trialRoot->setValue(QStringLiteral("%1 Selection").arg(stimulus),
                                columnData(g.record.value(QStringLiteral("Selection"))));
            g.record.remove(QStringLiteral("Selection"));
        }
    }
}

// Makes one histogram per response name found and takes the name off the caller's list. The order
// is that of kResponseNames, not that of the record.
void ResultsListBuilder::addResponseHistograms(Group& g, QStringList& names) const
{
    for (const char* response : kResponseNames) {
        const QString name = QLatin1String(response);
        if (!names.contains(name))
            continue;
        if (const auto set = histogram(g.record, name)) {
            // The share of each set is of all the record's reaction-time trials.
            Dictionary sets = set->dictionaryValue(QStringLiteral("RTSets"));
            // histogram() divides by the trials still in the record, which is too few once an
            // earlier response has been removed. With 30 hits and 10 misses, the misses would
            // score 10 / 10 after the hits are gone; divided by the count taken at the start they
            // score 10 / 40 = 0.25.
            for (const QString& setName : sets.keys()) {
                Dictionary rtSet = sets.dictionaryValue(setName);
                rtSet.setValue(QStringLiteral("Score"),
                               float(columnData(rtSet.value(QStringLiteral("Distribution"))).count())
                                   / float(g.reactionTimeTrials));
            }
            g.record.remove(name);
            g.dataSets.append(*set);
            // Each set with statistics adds a row to the shared table. "Extent" is the name
            // histogram() gave the set, "Stimulus RT" or "All RT".
            for (const QString& setName : sets.keys()) {
                const Value statistics = sets.dictionaryValue(setName).value(QStringLiteral("Statistics"));
                if (!statistics.isDictionary())
                    continue;
                const Dictionary s = statistics.toDictionary();
                Dictionary row{{"# Samples", s.value("# Samples")}, {"Type", name},
                               {"Extent", s.value("Variable")},     {"Mean", s.value("Mean")},
                               {"Std", s.value("Std")},             {"Median", s.value("Median")}};
                addSummaryRow(g, QStringLiteral("RT Statistics"), row,
                              {"# Samples", "Type", "Extent", "Mean", "Std", "Median"});
            }
        }
        // Also done when there was no histogram, so that a response without times is not tried
        // again as a trial history.
        names.removeAll(name);
    }
}

// Adds one row to the table of that name, wherever it was begun. Several conditions thus fill one
// table, with their name and variables as the first two columns.
void ResultsListBuilder::addSummaryRow(Group& g, const QString& tableName, const Dictionary& row,
                                       const QStringList& columns) const
{
    QStringList allColumns = columns;
    // Copied so that the two condition entries do not end up in the caller's row.
    Dictionary full = row.shallowCopy();
    if (g.isCondition) {
        allColumns = QStringList{QStringLiteral("Condition"), QStringLiteral("Variables")} + columns;
        full.setValue(QStringLiteral("Condition"), g.conditionName);
        full.setValue(QStringLiteral("Variables"), g.variablesText);
    }
    std::optional<Dictionary> table;
    // Collected tables of earlier groups come before the group's own root. The first "RT
    // Statistics" row creates the table in its group's root, placeGroup collects that root, and
    // the next group finds the table here.
    for (const Value& collected : g.collected)
        if (collected.toDictionary().contains(tableName)) {
            table = collected.toDictionary().dictionaryValue(tableName);
            break;
        }
    if (!table && g.root.value(tableName).isDictionary())
        table = g.root.dictionaryValue(tableName);
    if (!table) {
        table = Dictionary();
        for (const QString& name : allColumns)
            table->setValue(name, Array());
        g.root.setValue(tableName, *table);
    }
    for (const QString& name : allColumns) {
        if (!table->value(name).isArray())
            table->setValue(name, Array());
        // The array is not stored back, so the appended cell reaches the table only through the
        // shared handle.
        Array target = table->value(name).toArray();
        target.append(full.value(name));
    }
}

// Derives a running score from the answers, stores it beside them as a column, and makes a trial
// history of it with the overall score as the legend.
void ResultsListBuilder::addMeasurements(Group& g, Dictionary measurements) const
{
    const Value responsesValue = measurements.value(QStringLiteral("Response"));
    float overall = 0.0f;
    if (hasColumnData(responsesValue)) {
        const Array responses = columnData(responsesValue);
        int correct = 0;
        int seen = 0;
        Array scores;
        QString kind;
        // Each answer gives the score so far: Hit, Miss, Hit reads 100, 50, 66.7. An "Aborted"
        // answer ends the series.
        for (const Value& r : responses) {
            const QString response = r.toString();
            if (response == QLatin1String("Aborted"))
                break;
            ++seen;
            // In a comparison "Test" takes the place of a correct answer, so the score is the
            // percentage of answers that chose the test.
            if (response == QLatin1String("Hit") || response == QLatin1String("Correct Rejection")
                || response == QLatin1String("Test"))
                ++correct;
            scores.append(float(correct) * 100.0f / float(seen));
            // The first answer that is recognised decides the name of the column. Answers such as
            // "Yes" or "No" set no name, and then no score column is stored.
            if (kind.isNull()) {
                if (response == QLatin1String("Hit") || response == QLatin1String("Correct Rejection")
                    || response == QLatin1String("Miss") || response == QLatin1String("False Alarm"))
                    kind = QStringLiteral("Scoring");
                else if (response == QLatin1String("Test") || response == QLatin1String("Standard"))
                    kind = QStringLiteral("Test>Standard");
            }
        }
        overall = responses.isEmpty() ? 0.0f : float(correct) * 100.0f / float(responses.count());
        // Stored as a column because the loop below, through makeResultWith, reads the scores back
        // from the measurements by name.
        if (!kind.isNull())
            measurements.setValue(kind, column(scores));
    }
    for (const QString& name : measurements.keys()) {
        if (name != QLatin1String("Scoring") && name != QLatin1String("Test>Standard"))
            continue;
        const auto set = makeResultWith(measurements, QStringLiteral("TRIAL"), name);
        if (!set)
            continue;
        Dictionary s = *set;
        s.setValue(QStringLiteral("RawData"), Dictionary{{"Measurements", measurements}});
        // A legend that came with the data set is kept.
        if (!s.contains(QStringLiteral("Legends")))
            s.setValue(QStringLiteral("Legends"),
                       createDataGraphViewLegend(QString::asprintf("Overall Score = %2.1f %%", double(overall)),
                                                 QStringLiteral("Bottom Right")));
        g.dataSets.append(s);
    }
}

// Completes a trial history made by acrossTrials: adds its raw data, repeats the track analysis on
// it, and copies its mean or estimate into a summary table named after the variable.
void ResultsListBuilder::addTrialHistory(Group& g, const QString& name, Dictionary dataSet) const
{
    const Value value = g.record.value(name);
    // The raw data pairs the values with the record's trial numbers. Where it has none, they are
    // numbered 1 to n.
    if (g.record.contains(kTrialIndex)) {
        dataSet.setValue(QStringLiteral("RawData"), Dictionary{{kTrialIndex, g.record.value(kTrialIndex)}, {name, value}});
    } else if (hasColumnData(value)) {
        Array numbers;
        const qsizetype n = columnData(value).count();
        for (qsizetype i = 1; i <= n; ++i)
            numbers.append(qint64(i));
        dataSet.setValue(QStringLiteral("RawData"), Dictionary{{kTrialIndex, column(numbers)}, {name, value}});
    } else {
        dataSet.setValue(QStringLiteral("RawData"), Dictionary{{name, value}});
    }
    reanalyseThresholdTrack(g, dataSet);
    g.dataSets.append(dataSet);

    const Dictionary statistics = dataSet.dictionaryValue(QStringLiteral("Statistics"));
    const QString tableName = statistics.stringValue(QStringLiteral("Variable"));
    // A data set with both mean and spread gives a row of those two; one with an estimate instead
    // gives a table with that single column.
    if (statistics.contains(QStringLiteral("Mean")) && statistics.contains(QStringLiteral("Std"))) {
        Dictionary row{{"Mean", statistics.value("Mean")}, {"Std", statistics.value("Std")}};
        QStringList columns{QStringLiteral("Mean"), QStringLiteral("Std")};
        // Beside the estimate, whether the run reached it and how its track ended, when it said so;
        // named to follow the mean and spread in the table's order of names.
        const Dictionary column = value.toDictionary();
        const QString ending = estimate::endingInWords(column);
        // The two extra columns come only when the run recorded how the track ended, so rows of
        // other runs keep to mean and spread.
        if (!ending.isEmpty()) {
            row.setValue(QStringLiteral("Threshold"), estimate::standingInWords(column));
            row.setValue(QStringLiteral("Track"), ending);
            columns << QStringLiteral("Threshold") << QStringLiteral("Track");
        }
        addSummaryRow(g, tableName, row, columns);
    } else if (statistics.contains(QStringLiteral("Estimate"))) {
        addSummaryRow(g, tableName, Dictionary{{"Estimate", statistics.value("Estimate")}}, {"Estimate"});
    }
}

// A staircase or adjustment track is analysed once its data set carries the options the run used,
// with the run's own choices, so that the legend built here is the one the track shows when it is
// selected and the session opens on the estimate its data file holds.
void ResultsListBuilder::reanalyseThresholdTrack(const Group& g, const Dictionary& dataSet) const
{
    // Without a spread there is no track estimate to work out again.
    if (!dataSet.contains(QStringLiteral("Statistics"))
        || !dataSet.dictionaryValue(QStringLiteral("Statistics")).contains(QStringLiteral("Std")))
        return;
    // The kind of track is told from the record: a "Parameter Rate" means a staircase, trial
    // numbers together with a "Threshold" an adjustment.
    if (g.record.contains(QStringLiteral("Parameter Rate")))
        staircaseAdditionalAnalysis(dataSet, trackChoices(dataSet, settings.staircase));
    else if (g.record.contains(kTrialIndex) && g.record.contains(QStringLiteral("Threshold")))
        adjustmentAdditionalAnalysis(dataSet, trackChoices(dataSet, settings.adjustment));
}

// Turns the run's stored fit into a row of the root table and a curve among the data sets. A fit
// without a usable threshold leaves only a note that gives the reason.
void ResultsListBuilder::addFitting(Group& g, const Dictionary& fitting) const
{
    // A fit kept as no estimate has no curve to draw; its reason and judgement are the result.
    if (fitting.contains(kNotFittedKey)) {
        g.root.setValue(QStringLiteral("Note"), asSentence(runFitPhrases(fitting, g.record, std::nullopt)));
        return;
    }
    const double criterion = fitting.doubleValue(QStringLiteral("Criterion"));
    const int tag = fitting.intValue(QStringLiteral("FittingFunction"));
    // The threshold is worked out anew from the stored parameters at the stored criterion, and the
    // tested levels are passed along with them.
    const CriterionThreshold at = thresholdAtCriterion(
        fitting.doubleValue(QStringLiteral("Alpha")), fitting.doubleValue(QStringLiteral("Beta")),
        fitting.doubleValue(QStringLiteral("Chance Level")), fitting.doubleValue(QStringLiteral("Miss Rate")), criterion,
        tag, fittingLevels(fitting, g.record));
    // A file written before flat fits, or fits without a threshold, were refused may keep one: it is
    // read as the run now keeps it.
    if (!at.found) {
        // A deep copy takes the refusal, so the fit stored in the record stays as it was read.
        Dictionary refused = fitting.deepMutableCopy();
        refused.setValue(kNotFittedKey, at.refusal);
        g.root.setValue(QStringLiteral("Note"), asSentence(runFitPhrases(refused, g.record, std::nullopt)));
        return;
    }
    // The estimate the run judged: the Bayesian method's is its alpha, not the threshold drawn from it.
    const QString estimateName = judgedEstimateName(fitting);
    const double estimate =
        estimateName == QLatin1String("alpha") ? fitting.doubleValue(QStringLiteral("Alpha")) : at.threshold;
    const QStringList phrases = runFitPhrases(fitting, g.record, estimate, estimateName);
    // The table and the curve use the threshold at the criterion even where the phrases judge
    // alpha.
    addFitSummary(g, fitting, at.threshold, at.slope, phrases);

    Dictionary model = fittedModel(g, fitting, at.threshold, at.slope, phrases);
    g.dataSets.append(model);
    // Only a constant-stimuli record with all three columns gives them up to the curve. Its
    // separate performance data set already exists by now, since addDataSets makes it before it
    // reaches "Fitting".
    const bool constant = g.record.stringValue(QStringLiteral("Type")) == QLatin1String("Constant");
    if (constant && g.record.contains(QStringLiteral("Levels")) && g.record.contains(QStringLiteral("Scoring"))
        && g.record.contains(QStringLiteral("Nb Samples")))
        moveConstantLevelsToModel(g.record, model);
}

// Writes single values, not columns, into the root. They last because addFitting also adds the
// curve as a data set; in a group without data sets placeGroup would remove them.
void ResultsListBuilder::addFitSummary(Group& g, const Dictionary& fitting, double threshold, double slope,
                                       const QStringList& phrases) const
{
    const QString variable = fitting.stringValue(QStringLiteral("Variable Name"));
    // Slope and criterion are stored as fractions and shown in percent: a slope of 0.8 reads 80
    // and a criterion of 0.75 reads 75.
    g.root.setValue(capitalized(QStringLiteral("%1 Threshold").arg(variable)), threshold);
    g.root.setValue(QStringLiteral("%1 Slope (% per unit)").arg(capitalized(variable)), slope * 100.0);
    g.root.setValue(QStringLiteral("Criterion (%)"), fitting.doubleValue(QStringLiteral("Criterion")) * 100.0);
    if (g.record.contains(QStringLiteral("MethodName")))
        g.root.setValue(QStringLiteral("Task"), g.record.value(QStringLiteral("MethodName")));
    // Every fit gives the column a cell, so that the rows of several fits stay in line.
    g.root.setValue(QStringLiteral("Note"), phrases.join(QStringLiteral("; ")));
    if (g.isCondition) {
        g.root.setValue(QStringLiteral("Condition"), g.conditionName);
        g.root.setValue(QStringLiteral("Variables"), g.variablesText);
    }
}

// Builds the drawn curve with its title, its threshold marker and its legend. The phrases about
// the fit appear in the legend and, as a sentence, under kFitNoteKey.
Dictionary ResultsListBuilder::fittedModel(const Group& g, const Dictionary& fitting, double threshold, double slope,
                                           const QStringList& phrases) const
{
    const double criterion = fitting.doubleValue(QStringLiteral("Criterion"));
    const int tag = fitting.intValue(QStringLiteral("FittingFunction"));
    Dictionary model = createXYFromFittingFunction(fitting);
    model.setValue(QStringLiteral("TitleName"), QStringLiteral("Model/Fit (%1)").arg(functionName(tag)));
    model.setValue(QStringLiteral("YTitle"), scoredTitle(g.record));
    model.setValue(QStringLiteral("AllowFitting"), false);
    // The marker runs from the vertical axis across to the curve and down to the horizontal one.
    // With a criterion of 0.75 and a threshold of 2 it joins (0, 75), (2, 75) and (2, 0).
    model.setValue(QStringLiteral("Markers"),
                   Dictionary{{"Type", "SingleXY"},
                              {"X", Array{0.0, threshold, threshold}},
                              {"Y", Array{criterion * 100.0, criterion * 100.0, 0.0}},
                              {"Color", results::red()},
                              {"Legends", createDataGraphViewLegend(
                                              legendWithPhrases(criterionLegendText(criterion, threshold, slope), phrases),
                                              QStringLiteral("Bottom Right"))}});
    if (!phrases.isEmpty())
        model.setValue(kFitNoteKey, asSentence(phrases));
    return model;
}

// Chooses the builder by type. "PERF" reads fixed entries of the record and ignores the key; an
// unknown type gives none, as does a record that lacks what its builder needs.
std::optional<Dictionary> ResultsListBuilder::makeResultWith(const Dictionary& record, const QString& type,
                                                             const QString& key) const
{
    if (type == QLatin1String("PERF"))
        return performance(record);
    if (type == QLatin1String("HISTO"))
        return histogram(record, key);
    if (type == QLatin1String("TRIAL"))
        return acrossTrials(record, key);
    return std::nullopt;
}

// Plots scores in percent over the tested levels. Without a "Variable Name" there is nothing to
// call the axis, and no data set is made.
std::optional<Dictionary> ResultsListBuilder::performance(const Dictionary& record) const
{
    if (!record.contains(QStringLiteral("Variable Name")))
        return std::nullopt;
    const QString variable = capitalized(record.stringValue(QStringLiteral("Variable Name")));
    Dictionary set = results::newDataSet();
    set.setValue(QStringLiteral("TitleName"), QStringLiteral("Performance (%1)").arg(variable));
    set.setValue(QStringLiteral("Type"), "XY");
    set.setValue(QStringLiteral("X"), columnData(record.value(QStringLiteral("Levels"))));
    set.setValue(QStringLiteral("Y"), columnData(record.value(QStringLiteral("Scoring"))));
    // The sample counts are optional for the plot; in the raw data below, their absence shows as
    // "missing".
    if (record.contains(QStringLiteral("Nb Samples")))
        set.setValue(QStringLiteral("N"), columnData(record.value(QStringLiteral("Nb Samples"))));
    set.setValue(QStringLiteral("YMin"), 0);
    set.setValue(QStringLiteral("YMax"), 100);
    set.setValue(QStringLiteral("YTitle"), scoredTitle(record));
    set.setValue(QStringLiteral("XTitle"), variable);
    set.setValue(QStringLiteral("Color"), results::blue());
    Dictionary raw;
    for (const auto& [from, to] : {std::pair{"Variable Name", "Variable Name"}, {"Levels", "Levels"},
                                   {"Scoring", "Scoring"}, {"Nb Samples", "# Samples"}})
        raw.setValue(QLatin1String(to),
                     record.contains(QLatin1String(from)) ? record.value(QLatin1String(from)) : Value("missing"));
    set.setValue(QStringLiteral("RawData"), raw);
    // A refit of these scores is read beside what the run's own fit said of them.
    if (const Value fitting = record.value(QStringLiteral("Fitting")); fitting.isDictionary())
        set.setValue(kRunFitKey, runFitOfRecord(fitting.toDictionary(), record));
    return set;
}

// Depends on the names noted by the first pass of makeResultsListWith; until that has run, scores
// read "Percent Correct".
QString ResultsListBuilder::scoredTitle(const Dictionary& record) const
{
    // A method's entries are named "<method> (<procedure>)" after the procedure it scores.
    const QString name = record.stringValue(QStringLiteral("MethodName"));
    // With a yes/no procedure "Detection", the method "Staircase (Detection)" matches by its
    // ending and takes that procedure's title.
    for (auto procedure = yesNoProcedures.cbegin(); procedure != yesNoProcedures.cend(); ++procedure)
        if (name.endsWith(QStringLiteral(" (%1)").arg(procedure.key())))
            return procedure.value();
    return QStringLiteral("Percent Correct");
}

// Builds the reaction-time data set of one response, with one set of the times during the stimulus
// and one that also includes those after it. Times before the stimulus are not drawn, and without
// the other two kinds there is no data set.
std::optional<Dictionary> ResultsListBuilder::histogram(const Dictionary& record, const QString& name) const
{
    const Dictionary entry = record.dictionaryValue(name);
    const Array stimulusRTs = columnData(entry.value(QStringLiteral("RTs")));
    const Array postRTs = columnData(entry.value(QStringLiteral("postRTs")));
    if (stimulusRTs.isEmpty() && postRTs.isEmpty())
        return std::nullopt;

    // Times before the stimulus count here as well. If the record's only response has 20 times
    // during, 5 after and 5 before the stimulus, the scores are 20 / 30 and 25 / 30.
    const unsigned trials = nbRTtrials(record);
    const auto rtSet = [&](const Array& times, const char* variable) {
        Dictionary set{{"Distribution", column(times)}, {"Score", float(times.count()) / float(trials)}};
        // The filter is off, so these statistics and the legend cover the whole set, while the
        // histogram below counts only times inside the window.
        if (std::optional<Dictionary> statistics = Statistics(times, false, settings.rtWindow)) {
            statistics->setValue(QStringLiteral("Variable"), variable);
            set.setValue(QStringLiteral("Statistics"), *statistics);
        }
        return set;
    };
    Dictionary sets;
    if (!stimulusRTs.isEmpty())
        sets.setValue(QStringLiteral("Stimulus RT"), rtSet(stimulusRTs, "Stimulus RT"));
    if (!postRTs.isEmpty()) {
        // Copied first, because appending to the original would put the later times into the
        // stimulus times as well.
        Array all = stimulusRTs.shallowCopy();
        for (const Value& v : postRTs)
            all.append(v);
        sets.setValue(QStringLiteral("Post-Stimulus RT"), rtSet(all, "All RT"));
    } else {
        // Without later times both sets would be equal, so one is kept, under the wider name. Its
        // statistics still say "Stimulus RT".
        sets.setValue(QStringLiteral("Post-Stimulus RT"), sets.value(QStringLiteral("Stimulus RT")));
        sets.remove(QStringLiteral("Stimulus RT"));
    }

    Dictionary set = results::newDataSet();
    set.setValue(QStringLiteral("TitleName"), QStringLiteral("RT Histogram (%1)").arg(name));
    set.setValue(QStringLiteral("Type"), "RT");
    set.setValue(QStringLiteral("RawData"), Dictionary{{name, entry}});
    set.setValue(QStringLiteral("RTSets"), sets);
    // The setting is in milliseconds, the times in seconds: 50 becomes 0.05.
    const float binWidth = settings.binWidth / 1000.0f;
    set.setValue(QStringLiteral("BinWidth"), binWidth);
    const QString current =
        settings.includePostStimulus ? QStringLiteral("Post-Stimulus RT") : QStringLiteral("Stimulus RT");
    set.setValue(QStringLiteral("CurrentSet"), current);
    const Dictionary shown = sets.dictionaryValue(current);
    // The chosen set need not exist, for instance when there are no times during the stimulus. The
    // data set then carries neither histogram nor legend.
    if (hasColumnData(shown.value(QStringLiteral("Distribution")))) {
        set.setValue(QStringLiteral("HistoXY"),
                     MakeHistoXY(columnData(shown.value(QStringLiteral("Distribution"))), binWidth, settings.rtWindow));
        // makeLegendForRT gives none only when it gets no statistics, so this check is what allows
        // the result to be dereferenced.
        if (shown.value(QStringLiteral("Statistics")).isDictionary())
            set.setValue(QStringLiteral("Legends"),
                         *makeLegendForRT(shown.dictionaryValue(QStringLiteral("Statistics"))));
    }
    set.setValue(QStringLiteral("YMin"), 0);
    set.setValue(QStringLiteral("YMax"), 1);
    set.setValue(QStringLiteral("XTitle"), "RT Distribution (seconds)");
    set.setValue(QStringLiteral("YTitle"), "Proportion");
    set.setValue(QStringLiteral("Color"), results::blue());
    return set;
}

// Plots one column of the record over the trials, with the statistics and legend its mean, spread
// or estimate allow. A column without data gives none.
std::optional<Dictionary> ResultsListBuilder::acrossTrials(const Dictionary& record, const QString& name) const
{
    // Conditions and selections are no measurements; they are handled by readConditions and
    // placeGroup.
    if (name == QLatin1String("Variables") || name == QLatin1String("Selection"))
        return std::nullopt;
    const Value value = record.value(name);
    if (!hasColumnData(value))
        return std::nullopt;
    const Dictionary col = value.toDictionary();
    const Array data = columnData(value);

    Dictionary set = results::newDataSet();
    set.setValue(QStringLiteral("TitleName"), QStringLiteral("%1 across trials").arg(name));
    set.setValue(QStringLiteral("Type"), "TrialHistory");
    set.setValue(QStringLiteral("Y"), data);
    const QString variableName = col.stringValue(QStringLiteral("Variable Name"));
    // A column that names no variable has its statistics filed under "Threshold", which
    // addTrialHistory then uses as the name of the summary table.
    if (col.contains(QStringLiteral("Mean")) && col.contains(QStringLiteral("Std"))) {
        set.setValue(QStringLiteral("Statistics"),
                     Dictionary{{"Mean", col.value("Mean")},
                                {"Std", col.value("Std")},
                                {"Variable", col.contains(QStringLiteral("Variable Name")) ? capitalized(variableName)
                                                                                           : QStringLiteral("Threshold")}});
        // Analysed here so that a direct call of makeResultWith gives a complete data set;
        // addTrialHistory repeats it once the raw data is attached. Both name forms of the trial
        // index are accepted, since such a record need not have passed through renameIndexTrial.
        if (record.contains(QStringLiteral("Parameter Rate")))
            staircaseAdditionalAnalysis(set, trackChoices(set, settings.staircase));
        else if ((record.contains(QStringLiteral("Index Trial")) || record.contains(kTrialIndex))
                 && record.contains(QStringLiteral("Threshold")))
            adjustmentAdditionalAnalysis(set, trackChoices(set, settings.adjustment));
    }
    if (col.contains(QStringLiteral("Estimate"))) {
        QString variable = name;
        // With a variable name the estimate replaces statistics set above. Without one it appears
        // in the legend only, under the column's own name.
        if (col.contains(QStringLiteral("Variable Name"))) {
            variable = capitalized(variableName);
            set.setValue(QStringLiteral("Statistics"),
                         Dictionary{{"Estimate", col.value("Estimate")}, {"Variable", variable}});
        }
        // An estimate of the run's own fit (the Bayesian alpha and beta) is read as that fit is;
        // only alpha is a level to place among the levels tested.
        QStringList phrases;
        const Dictionary fitting = record.dictionaryValue(QStringLiteral("Fitting"));
        // A fit without its tested levels adds no phrases to the legend.
        if (fitting.contains(QStringLiteral("Levels"))) {
            const bool level = name == QLatin1String("Alpha");
            phrases = runFitPhrases(fitting, record,
                                    level ? std::optional(col.doubleValue(QStringLiteral("Estimate"))) : std::nullopt,
                                    QStringLiteral("alpha"));
        }
        set.setValue(QStringLiteral("Legends"),
                     createDataGraphViewLegend(
                         legendWithPhrases(QStringLiteral("%1 Estimate = %2")
                                               .arg(variable, fixedOrWord(col.doubleValue("Estimate"), 3)),
                                           phrases),
                         QStringLiteral("Bottom Right")));
        if (!phrases.isEmpty())
            set.setValue(kFitNoteKey, asSentence(phrases));
    }
    Value smallest = minimumValue(data);
    Value largest = maximumValue(data);
    // Where the data has no smallest or largest value, the axis runs from 0 to 1 so that it still
    // has a range.
    if (smallest.isNull() || largest.isNull()) {
        smallest = 0;
        largest = 1;
    } else if (largest.toDouble() < smallest.toDouble()) {
        std::swap(smallest, largest);
    }
    set.setValue(QStringLiteral("YMin"), smallest);
    set.setValue(QStringLiteral("YMax"), largest);
    set.setValue(QStringLiteral("XTitle"), "Trial #");
    set.setValue(QStringLiteral("YTitle"), name);
    set.setValue(QStringLiteral("Color"), results::blue());
    return set;
}

}  // namespace tp
