#pragma once
// Whether a psychometric estimate can be read as a measurement. An estimate that lies outside the
// levels tested comes from the fitted curve alone, and a fit to answers that were never above
// chance says only that the observer did not tell the stimuli apart: both are kept as computed,
// and this judges them so that every place that shows the estimate can say so in the same words.
// Stateless; safe on any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace tp {

class Array;
class Dictionary;

// One level as the method tested it: its value, the percentage of its scored answers counted
// correct, and how many answers were scored there (none: the level was offered but not tested).
struct TestedLevel {
    double level = 0.0;
    double percentCorrect = 0.0;
    double trials = 1.0;
};

struct EstimateStanding {
    // The levels that were tested (at least one scored answer), lowest and highest.
    bool anyTested = false;
    double lowestTested = 0.0;
    double highestTested = 0.0;
    // An estimate was judged, and it lies outside [lowest, highest] (or is not a number).
    bool estimateJudged = false;
    bool outsideTested = false;
    // No tested level scored above the chance level.
    bool neverAboveChance = false;
    // The chance level the answers were judged against, as a proportion.
    double chanceLevel = 0.0;

    bool isSound() const { return !outsideTested && !neverAboveChance; }
};

// Judges an estimate (none: the answers alone) against the levels tested, with the chance level
// as a proportion. The direction of the fitted function does not matter: chance is the lower
// asymptote of the increasing and of the decreasing functions alike.
EstimateStanding judgeEstimate(std::optional<double> estimate, std::span<const TestedLevel> levels,
                               double chanceLevel);

// The tested levels of parallel arrays of levels, scores (percent) and, when given, the number of
// scored answers per level; a level whose score is not a number is left out.
std::vector<TestedLevel> testedLevels(const Array& levels, const Array& scoring, const Array* samples);

// What a reader is told, one phrase per finding, empty for a sound estimate: "<estimate> outside
// the levels tested (0.5 to 4)", "performance never above chance (50 %)". The estimate's name
// ("threshold", "alpha") begins its phrase. Plain ASCII, so that every file format can carry it.
QStringList standingPhrases(const EstimateStanding& standing, const QString& estimateName);

// Phrases as one sentence: the first letter capitalised, "; " between them, a full stop at the end;
// empty for no phrase.
QString asSentence(const QStringList& phrases);

// Which trials of an adaptive method's instance its estimate came from, when the first ones were
// training whose answers it did not use: "estimated from trials 3 to 14 (trials 1 to 2 were
// training)"; empty without training trials or scored trials.
QString scoredTrialsPhrase(int trainingTrials, int scoredTrials);

// The keys under which a method's "Fitting" entry, and so the session's data file, keeps the
// judgement and the trials the estimate came from.
inline const QString kNeverAboveChanceKey = QStringLiteral("Never Above Chance");
inline const QString kOutsideTestedLevelsKey = QStringLiteral("Outside Tested Levels");
inline const QString kTrainingTrialsKey = QStringLiteral("Training Trials");
inline const QString kFittingNoteKey = QStringLiteral("Note");

// Adds the judgement to a method's "Fitting" entry: "Never Above Chance", "Outside Tested Levels"
// when an estimate was judged, and a "Note" to read (the standing sentence, then the remark as a
// sentence of its own) when there is something to say.
void addStandingToFitting(Dictionary& fitting, const EstimateStanding& standing, const QString& estimateName,
                          const QString& remark = QString());

}  // namespace tp
