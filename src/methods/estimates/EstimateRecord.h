#pragma once
// The estimate's record: the keys under which a method's "Fitting" entry, and so the session's data
// file, keeps the judgement of its estimate, how the judgement is written there, and how a reader of
// the record takes it back to judge the estimate again alike. Stateless; safe on any thread.

#include "methods/estimates/EstimateStanding.h"

#include <QString>

#include <optional>

namespace tp {

class Dictionary;

// The keys of the judgement and of the trials the estimate came from.
inline const QString kNeverAboveChanceKey = QStringLiteral("Never Above Chance");
inline const QString kOutsideTestedLevelsKey = QStringLiteral("Outside Tested Levels");
inline const QString kTrainingTrialsKey = QStringLiteral("Training Trials");
inline const QString kFittingNoteKey = QStringLiteral("Note");
// The trend test's verdict and its p, when it was made.
inline const QString kAnswersAtChanceKey = QStringLiteral("Answers Not Shown To Depend On Level");
inline const QString kTrendPKey = QStringLiteral("Trend Test P");
inline const QString kTooFewTrialsKey = QStringLiteral("Too Few Trials To Tell From Chance");
inline const QString kAboveChancePKey = QStringLiteral("Above Chance Test P");
inline const QString kBelowChancePKey = QStringLiteral("Below Chance Test P");
// What the tests found of chance: "None", "Below Chance", "Not Told From Chance" or "Above Chance,
// Level Dependence Not Shown"; true under the next key when a design that short could not show it.
inline const QString kChanceFindingKey = QStringLiteral("Chance Finding");
inline const QString kTooFewTrialsToPlaceKey = QStringLiteral("Too Few Trials To Place Threshold");
// What the judgement weighed besides the levels and the chance level: the direction the trend test
// took, and the estimate judged ("threshold", "alpha").
inline const QString kJudgedDirectionKey = QStringLiteral("Judged Direction");
inline const QString kJudgedEstimateKey = QStringLiteral("Judged Estimate");
// The Bayesian method's posterior and prior standard deviations of alpha.
inline const QString kAlphaPosteriorStdKey = QStringLiteral("Alpha Posterior Std");
inline const QString kAlphaPriorStdKey = QStringLiteral("Alpha Prior Std");
// A fit kept as no estimate: its reason, in place of the fitted parameters.
inline const QString kNotFittedKey = QStringLiteral("Not Fitted");

// The words a fit's record keeps a direction in ("Increasing", "Decreasing", "Either"), and back;
// none for other words.
QString riseName(Rise rise);
std::optional<Rise> riseOfName(const QString& name);

// Adds the judgement to a method's "Fitting" entry: "Never Above Chance", "Outside Tested Levels"
// and "Judged Estimate" when an estimate was judged, the direction judged and the tests' keys when
// they were made, and a "Note" to read (the standing sentence, then the remark as a sentence of its
// own) when there is something to say. What the judgement weighed is all kept, so that every
// reader of the record judges it again alike.
void addStandingToFitting(Dictionary& fitting, const EstimateStanding& standing, const QString& estimateName,
                          const QString& remark = QString());

// The evidence a method's "Fitting" entry carries for the judgement: the direction it was judged
// in ("Judged Direction", or else the rise of its "FittingFunction") and, when it holds them, the
// Bayesian posterior and prior spreads of alpha.
EstimateEvidence evidenceOfFitting(const Dictionary& fitting);

// The name of the estimate a fit's record was judged by: "Judged Estimate", or for a record made
// before it was kept, "alpha" for the Bayesian method's (a fit with "Training Trials" or a
// posterior) and "threshold" for others.
QString judgedEstimateName(const Dictionary& fitting);

}  // namespace tp
