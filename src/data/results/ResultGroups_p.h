#pragma once
// The groups of a session's result tree: one per method, procedure or composed stimulus that left
// results, each with its data sets for the plot view (performance, reaction-time histograms, values
// across trials, model curves) and its root table, from which the session's result tables are made
// (ResultTables). Records are changed in place while they are read: "Index Trial" becomes "Trial
// Index", histogrammed response entries and merged selections leave the record, and so do the
// levels of a constant-stimuli record once its model curve carries them.

#include "data/fitting/AnalysisSettings_p.h"
#include "model/values/PropertyList.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace tp {

class ResultsListBuilder {
public:
    explicit ResultsListBuilder(const AnalysisSettings& settings) : settings(settings) {}

    // The group items of the results list; each root table that does not become a group's "Data" is
    // appended to collectInfoTo.
    Array makeResultsListWith(const Array& results, Array& collectInfoTo);

    // A data set of the record: "PERF" (performance against level), "HISTO" (the reaction times of
    // the response named by key) or "TRIAL" (the column named by key across trials); none when the
    // record does not hold what it needs.
    std::optional<Dictionary> makeResultWith(const Dictionary& record, const QString& type, const QString& key) const;

private:
    struct Group;
    // False, with the group left out, when the record names no method nor stimulus.
    bool readGroupTitleAndConditions(Group& group) const;
    void addDataSets(Group& group) const;
    void placeGroup(Group& group, Array& groups, std::optional<Dictionary>& trialRoot, Array& collectInfoTo) const;
    void addResponseHistograms(Group& group, QStringList& names) const;
    void addMeasurements(Group& group, Dictionary measurements) const;
    void addTrialHistory(Group& group, const QString& name, Dictionary dataSet) const;
    void addFitting(Group& group, const Dictionary& fitting) const;
    // A run's fit with its threshold at the criterion: the group's summary of it, and its model curve
    // with the threshold marked and the note of its judgement.
    void addFitSummary(Group& group, const Dictionary& fitting, double threshold, double slope,
                       const QStringList& phrases) const;
    Dictionary fittedModel(const Group& group, const Dictionary& fitting, double threshold, double slope,
                           const QStringList& phrases) const;
    void addSummaryRow(Group& group, const QString& tableName, const Dictionary& row,
                       const QStringList& columns) const;
    void reanalyseThresholdTrack(const Group& group, const Dictionary& dataSet) const;

    std::optional<Dictionary> performance(const Dictionary& record) const;
    std::optional<Dictionary> histogram(const Dictionary& record, const QString& name) const;
    std::optional<Dictionary> acrossTrials(const Dictionary& record, const QString& name) const;

    // What a performance data set's scores count: "Percent Correct", or the share of yes answers
    // where the method scored a yes/no procedure answered yes or no, named by the key that answered
    // yes when it is not a yes ("Percent \"Right Arrow\" Answers" for a left or right task).
    QString scoredTitle(const Dictionary& record) const;

    const AnalysisSettings& settings;
    // The procedures of the results list whose answers are yes and no rather than right and wrong,
    // each with the title of its scores.
    QHash<QString, QString> yesNoProcedures;
};

// The y-axis title of the share of yes answers.
inline const QString kPercentYesTitle = QStringLiteral("Percent \"Yes\" Answers");

// The names of the responses whose reaction times are histogrammed, in this order.
inline constexpr const char* kResponseNames[] = {"Hit", "Correct Rejection", "Miss", "False Alarm"};

}  // namespace tp
