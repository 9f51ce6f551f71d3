#pragma once
// The words in which every place that shows an estimate tells a reader how it stands: one phrase per
// finding of the judgement, joined into a sentence. Plain ASCII, so that every file format can carry
// them. Stateless; safe on any thread.

#include <QString>
#include <QStringList>

#include <span>

namespace tp {

struct EstimateStanding;
struct TestedLevel;
struct TestedRange;

// A level or a percentage as a reader wants it: up to six significant digits, without the noise of
// single precision (a level stored as 0.1f reads 0.1).
QString readableNumber(double value);

// "the levels tested (0.5 to 4)" or "the one level tested (30)".
QString testedRangeText(const TestedRange& range);

// What a reader is told, one phrase per finding, empty for a sound estimate: "<estimate> outside
// the levels tested (0.5 to 4)", "performance never above chance (50 %)", then what the tests found
// of chance: answers below it (and what that may mean); answers not told from it ("answers not
// shown to depend on the level (trend test p = 0.41)", "answers not shown to be above chance
// (binomial test p = 0.30)", and for a design too short to show a steady rise with the level, what
// it can show: "15 scored trials can show answers above chance (12 or more right) but are too few
// to show a steady rise with the level", or that it cannot tell any observer from chance); or answers above
// it whose dependence on the level the trials were too few to show. The posterior on alpha's spread
// follows the last two. The estimate's name ("threshold", "alpha") begins its phrase.
QStringList standingPhrases(const EstimateStanding& standing, const QString& estimateName);

// Phrases as one sentence: the first letter capitalised, "; " between them, a full stop at the end;
// empty for no phrase.
QString asSentence(const QStringList& phrases);

// What the scores of an observer who saw show when no function was fitted to them: the largest
// step between neighbouring levels tested, in the direction judged ("the scores rise from 33 % at
// 1.375 to 100 % at 2.25"). Empty unless the standing finds the answers following the level or
// above chance.
QString scoresStepPhrase(std::span<const TestedLevel> levels, const EstimateStanding& standing);

// Which trials of an adaptive method's instance its estimate came from, when the first ones were
// training whose answers it did not use: "estimated from trials 3 to 14 (trials 1 to 2 were
// training)"; empty without training trials or scored trials.
QString scoredTrialsPhrase(int trainingTrials, int scoredTrials);

// The phrase of a fit kept as no estimate: "not fitted: <reason>".
QString notFittedPhrase(const QString& reason);

}  // namespace tp
