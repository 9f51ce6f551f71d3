/*
 * Turns a judged estimate into the keys of a "Fitting" entry, and recovers from such an entry what
 * a second judgement needs. Results of a test are written only when that test was judged, so a
 * missing key means "not judged" rather than "false". Keys are set but not cleared, so the entry
 * should hold no earlier judgement. Reading goes the other way: the stored direction and estimate
 * name come first, and other keys of the entry stand in when they are absent.
 */
#include "methods/estimates/EstimateRecord.h"

#include "methods/estimates/StandingPhrases.h"
#include "model/values/PropertyList.h"

#include <QStringList>

#include <array>
#include <utility>

namespace tp {

namespace {

// These words are stored in records and matched exactly, case included, by riseOfName; changing
// one makes existing records fall back to the direction of their function tag.
constexpr std::array<std::pair<Rise, const char*>, 3> kRiseNames{
    {{Rise::Increasing, "Increasing"}, {Rise::Decreasing, "Decreasing"}, {Rise::Either, "Either"}}};

// The words a record keeps what the tests found of chance in.
constexpr std::array<std::pair<ChanceFinding, const char*>, 4> kFindingNames{
    {{ChanceFinding::Nothing, "None"},
     {ChanceFinding::BelowChance, "Below Chance"},
     {ChanceFinding::NotToldFromChance, "Not Told From Chance"},
     {ChanceFinding::AboveChanceLevelNotShown, "Above Chance, Level Dependence Not Shown"}}};

QString findingName(ChanceFinding finding)
{
    for (const auto& [f, name] : kFindingNames)
        if (f == finding)
            return QString::fromLatin1(name);
    // Reached only by a value without a row in the table, so a new finding needs its row or it is
    // recorded as nothing to mark.
    return QStringLiteral("None");
}

}  // namespace

QString riseName(Rise rise)
{
    for (const auto& [r, name] : kRiseNames)
        if (r == rise)
            return QString::fromLatin1(name);
    return {};
}

std::optional<Rise> riseOfName(const QString& name)
{
    for (const auto& [r, word] : kRiseNames)
        if (name == QLatin1String(word))
            return r;
    return std::nullopt;
}

void addStandingToFitting(Dictionary& fitting, const EstimateStanding& standing, const QString& estimateName,
                          const QString& remark)
{
    fitting.setValue(kNeverAboveChanceKey, standing.neverAboveChance);
    if (standing.estimateJudged) {
        fitting.setValue(kOutsideTestedLevelsKey, standing.outsideTested);
        fitting.setValue(kJudgedEstimateKey, estimateName);
    }
    if (standing.overall.judged) {
        fitting.setValue(kAboveChancePKey, standing.overall.p);
        fitting.setValue(kBelowChancePKey, standing.overall.pBelow);
    }
    if (standing.dependence.judged) {
        fitting.setValue(kAnswersAtChanceKey, standing.dependence.notShown);
        fitting.setValue(kTrendPKey, standing.dependence.p);
        // Said of a design only where the answers were not told from chance: of answers shown above
        // it, the short design is too short to place the threshold.
        const bool tooFew = standing.dependence.tooFewTrials;
        // At most one of the two keys is true. With too few trials, a trend p of 0.20 and an
        // above-chance p of 0.01, the finding is AboveChanceLevelNotShown: this key is false and
        // the next true.
        fitting.setValue(kTooFewTrialsKey, tooFew && standing.chance == ChanceFinding::NotToldFromChance);
        fitting.setValue(kTooFewTrialsToPlaceKey, tooFew && standing.chance == ChanceFinding::AboveChanceLevelNotShown);
    }
    // One tested level gives no trend test, yet the binomial test may still yield a finding: 12 of
    // 20 correct at chance 0.5 has p near 0.25 and is recorded as "Not Told From Chance".
    if (standing.dependence.judged || standing.overall.judged) {
        fitting.setValue(kJudgedDirectionKey, riseName(standing.rise));
        fitting.setValue(kChanceFindingKey, findingName(standing.chance));
    }
    QStringList sentences{asSentence(standingPhrases(standing, estimateName))};
    if (!remark.isEmpty())
        sentences << asSentence({remark});
    // Empty sentences go first, so that the join leaves no stray space and no blank note is
    // stored.
    sentences.removeAll(QString());
    if (!sentences.isEmpty())
        fitting.setValue(kFittingNoteKey, sentences.join(u' '));
}

EstimateEvidence evidenceOfFitting(const Dictionary& fitting)
{
    EstimateEvidence evidence;
    // The tag yields only Increasing or Decreasing, so a two-sided judgement survives only through
    // the stored word "Either".
    evidence.rise = riseOfName(fitting.stringValue(kJudgedDirectionKey))
                        .value_or(riseOfTag(fitting.intValue(QStringLiteral("FittingFunction"))));
    // Only the Bayesian method keeps a posterior, and it chooses its levels from the answers.
    if (fitting.contains(kAlphaPosteriorStdKey)) {
        evidence.posterior =
            PosteriorSpread{fitting.doubleValue(kAlphaPosteriorStdKey), fitting.doubleValue(kAlphaPriorStdKey)};
        // Makes chanceFinding ask for more than a trend: a trend p of 0.03 with an above-chance p
        // of 0.20 is then not told from chance.
        evidence.adaptive = true;
    }
    return evidence;
}

QString judgedEstimateName(const Dictionary& fitting)
{
    if (fitting.contains(kJudgedEstimateKey))
        return fitting.stringValue(kJudgedEstimateKey);
    // Only the Bayesian method keeps training trials or a posterior.
    const bool bayesian = fitting.contains(kAlphaPosteriorStdKey) || fitting.contains(kTrainingTrialsKey);
    return bayesian ? QStringLiteral("alpha") : QStringLiteral("threshold");
}

}  // namespace tp
