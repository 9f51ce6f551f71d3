/*
 * Runs the yes/no decision: settings are read and checked once when the procedure is created, then
 * each trial draws an order, presents the records and turns the selected answer into a response
 * code. The order vector links these steps: it is empty when no standard/test order is asked for,
 * and otherwise it tells the presentation which record comes next and the scoring whether the two
 * were exchanged. Three constant tables map answers to codes and sounds, all indexed by
 * selectedDecision - 1, so their rows must stay in the order of the three response inputs.
 */
#include "methods/procedures/YesNoProcedure.h"

#include "methods/procedures/DecisionExpressions_p.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace tp {
namespace {

// The screen between the standard and the test when a pause separates them.
constexpr long kBetweenPresentations = ClearTag::Swap | ClearTag::PreFixationMark | ClearTag::KeepFrame;

// An answer and the code it gives, by whether the order was swapped.
struct StandardTestAnswer {
    // Code when the children kept their places; the next field is the code when standard and test
    // were exchanged.
    long notSwapped;
    long swapped;
    const char* sound;
};

// The first two rows mirror each other because an answer names a place in the sequence, not a
// child. Either pick sounds "right", as neither child is the correct one here.
constexpr StandardTestAnswer kStandardTestAnswers[] = {
    {ProcedureResponse::Test, ProcedureResponse::Standard, "right"},
    {ProcedureResponse::Standard, ProcedureResponse::Test, "right"},
    {ProcedureResponse::Unsure, ProcedureResponse::Unsure, "wrong"},
};

struct PlainAnswer {
    long code;
    const char* sound;
};

constexpr PlainAnswer kPlainAnswers[] = {
    {ProcedureResponse::Yes, "right"},
    {ProcedureResponse::No, "right"},
    {ProcedureResponse::Unsure, "wrong"},
};

// Correct/incorrect codes of yes and no, by whether the signal was there; unsure is a Miss without
// feedback either way.
struct SignalAnswer {
    // Code and sound when the signal was there, followed by the pair for when it was not. A null
    // sound means no feedback is played.
    long present;
    const char* presentSound;
    long absent;
    const char* absentSound;
};

constexpr SignalAnswer kSignalAnswers[] = {
    {ProcedureResponse::Hit, "right", ProcedureResponse::FalseAlarm, "wrong"},
    {ProcedureResponse::Miss, "wrong", ProcedureResponse::CorrectRejection, "right"},
    {ProcedureResponse::Miss, nullptr, ProcedureResponse::Miss, nullptr},
};

}  // namespace

YesNoProcedure::YesNoProcedure(EventCreation& creation, ProcedureServices* services)
    : DecisionProcedure(EventType::YesNo, creation, services)
{
    unknownStimulusLine = "Error in Yes/No Procedure Action: unknown stimulus!";
}

std::unique_ptr<YesNoProcedure> YesNoProcedure::createEvent(EventCreation& creation, ProcedureServices* services)
{
    // Each reading step can refuse the node by returning null, which also destroys the half-built
    // procedure. Inputs are bound last, after the settings have been accepted.
    const Dictionary& properties = creation.properties;
    std::unique_ptr<YesNoProcedure> procedure(new YesNoProcedure(creation, services));
    procedure->DecisionVarCombine = decisionCombination(properties.stringValue(QStringLiteral("DecisionVarCombine")));
    procedure->readDecisionVariables(properties);
    if (!procedure->readStandardTestOrder(properties))
        return nullptr;
    appLog(QStringLiteral("setResponceDevice: %1").arg(describe(properties)));
    if (!procedure->bindResponsesUnlessFailed(properties, 3, QStringLiteral("ResponseInput")))
        return nullptr;
    return procedure;
}

void YesNoProcedure::readDecisionVariables(const Dictionary& properties)
{
    const Array entries = properties.arrayValue(QStringLiteral("DecisionVarList"));
    for (const Value& value : entries) {
        const Dictionary entry = value.toDictionary();
        // An entry without a varName is skipped, so the stored expressions can be fewer than the
        // entries.
        if (!entry.contains(QStringLiteral("varName")))
            continue;
        const QString text = entry.stringValue(QStringLiteral("varName"));
        DecisionVariables << text;
        // The variables used inside the expression are registered too, not only the expression
        // text.
        for (const QString& variable : listDecisionVariables(text, *runContext()))
            addToVarList(variable);
    }
    // One usable expression is enough to switch to correct/incorrect scoring; a list whose entries
    // all lack varName leaves it off.
    CorrectIncorrect = !entries.isEmpty() && !DecisionVariables.isEmpty();
}

bool YesNoProcedure::readStandardTestOrder(const Dictionary& properties)
{
    RandomizeStandardTest = isYes(properties, "RandomizeStandardTest");
    // Without randomization both child indices stay -1, and the code that uses them as subscripts
    // is not reached.
    if (!RandomizeStandardTest)
        return true;
    ISIBetweenTestStandard = isYes(properties, "ISIBetweenTestStandard");
    const QString standard = properties.stringValue(QStringLiteral("StandardEvent"));
    const QString test = properties.stringValue(QStringLiteral("TestEvent"));
    if (const EventList* children = getChildrenEventList()) {
        // Indices count null children as well, so that they match positions in the child list and
        // in the order vector. Of several children with the same name the first one is taken.
        for (std::size_t i = 0; i < children->size(); ++i) {
            const RunEvent* child = (*children)[i].get();
            if (!child)
                continue;
            if (StandardEventIndex < 0 && child->getEventName() == standard)
                StandardEventIndex = int(i);
            if (TestEventIndex < 0 && child->getEventName() == test)
                TestEventIndex = int(i);
        }
    }
    // An order of a missing child has nothing to exchange: refused before the first trial.
    const auto refuse = [this](const char* role, const QString& missing) {
        runContext()->LogError(
            QStringLiteral("Error in Yes/No Procedure '%1': the %2 event '%3' names no child event")
                .arg(getEventName(), QLatin1String(role), missing));
        return false;
    };
    if (StandardEventIndex < 0)
        return refuse("standard", standard);
    if (TestEventIndex < 0)
        return refuse("test", test);
    return true;
}

Value YesNoProcedure::choices() const
{
    Array expressions;
    for (const QString& text : DecisionVariables)
        expressions.append(text);
    return Value(expressions);
}

// Builds the identity order over the children and exchanges standard and test in about half of the
// trials. With three children, standard at 0 and test at 2, the result is either {0, 1, 2} or {2,
// 1, 0}; other children never move. An empty result means that no order applies, which decide()
// relies on.
std::vector<int> YesNoProcedure::presentationOrder()
{
    if (!RandomizeStandardTest)
        return {};
    const EventList* children = getChildrenEventList();
    std::vector<int> order(children ? children->size() : 0);
    std::iota(order.begin(), order.end(), 0);
    const unsigned records = trial->getGenEventsListNumber();
    if (records != order.size()) {
        // The order is over the children, the presentation over their records: without one record
        // per child the two cannot be matched, so the children keep their places.
        runContext()->LogWarning(
            QStringLiteral("Warning in Yes/No Procedure '%1': the standard/test order needs one record per child "
                           "event (%2 records for %3 children); the children are presented in their order")
                .arg(getEventName())
                .arg(records)
                .arg(order.size()));
        return order;
    }
    if (random() % 2 == 1)
        std::swap(order[std::size_t(StandardEventIndex)], order[std::size_t(TestEventIndex)]);
    return order;
}

// Shows the records one at a time, each as a presentation of its own, and merges the outcomes into
// one result. That result is the last presentation's, with the onset of the first and the first
// positive reaction time put in.
TimingResult YesNoProcedure::presentInOrder(const ProcedureTrialInfo& info, const std::vector<int>& order)
{
    const unsigned count = trial->getGenEventsListNumber();
    appLog(QStringLiteral("Nb Randomized Events: %1").arg(count));
    GenericEvent* records = trial->getGenEventsList();
    TimingResult result;
    double firstOnset = 0.0;
    double keptRT = -1.0;
    bool kept = false;
    for (unsigned i = 0; i < count; ++i) {
        // The pause separates presentations, so the first one has none before it.
        if (ISIBetweenTestStandard && i > 0)
            waitBeforePresentation(ISI * 0.5f, kBetweenPresentations);
        // An order that is empty or does not fit the records falls back to the record's own place,
        // which keeps the subscript in range.
        const int position = i < order.size() && unsigned(order[i]) < count ? order[i] : int(i);
        GenericEvent& record = records[position];
        // Each record starts at time zero of its own presentation, so its frames are counted from
        // 0. The last frame is inclusive: a duration of 0.5 with frames of 0.01 gives 50 frames,
        // hence lastframe 49. A zero duration would give -1 and is raised to 0 before the unsigned
        // cast.
        record.onset = 0.0f;
        record.firstframe = 0;
        record.lastframe = FrameDuration > 0.0f
                               ? std::uint32_t(std::max(0L, std::lroundf(record.duration / FrameDuration) - 1))
                               : 0;
        result = present(info, &record, 1, info.input);
        if (i == 0)
            firstOnset = result.onset;
        // Only the first answer counts; a later presentation cannot replace it, whether it has an
        // answer or not.
        if (!kept && result.RT > 0.0) {
            keptRT = result.RT;
            kept = true;
        }
        if (runContext()->hasAborted())
            break;
    }
    // Set after the loop so that an aborted sequence also reports the onset of its first
    // presentation.
    result.onset = firstOnset;
    if (kept)
        result.RT = keptRT;
    return result;
}

// Decision expressions take precedence over a standard/test order when both are set. All three
// ways of scoring need selectedDecision to be 1, 2 or 3, as it is used as a table index after
// subtracting 1.
long YesNoProcedure::decide(const std::vector<int>& order)
{
    if (CorrectIncorrect)
        return scoreCorrectIncorrect();
    if (!order.empty())
        return scoreStandardTest(order);
    const PlainAnswer& answer = kPlainAnswers[selectedDecision - 1];
    feedbackSound(answer.sound);
    return answer.code;
}

bool YesNoProcedure::signalPresent()
{
    // Every expression is evaluated in every trial; one that fails (not a number) does not hold.
    const auto holds = std::make_unique<bool[]>(std::size_t(DecisionVariables.size()));
    for (qsizetype i = 0; i < DecisionVariables.size(); ++i)
        holds[std::size_t(i)] = evalDecisionExpression(DecisionVariables[i], *this) > 0.0f;
    return combineDecisionConditions(DecisionVarCombine,
                                     std::span<const bool>(holds.get(), std::size_t(DecisionVariables.size())),
                                     "YesNoProcedure");
}

long YesNoProcedure::scoreCorrectIncorrect()
{
    // The expressions are evaluated here, at scoring time, even if the answer is unsure and gives
    // a Miss either way.
    const bool present = signalPresent();
    const SignalAnswer& answer = kSignalAnswers[selectedDecision - 1];
    const char* sound = present ? answer.presentSound : answer.absentSound;
    if (sound)
        feedbackSound(sound);
    return present ? answer.present : answer.absent;
}

long YesNoProcedure::scoreStandardTest(const std::vector<int>& order)
{
    // The order was exchanged if the standard's place now holds the test's index. With standard 0,
    // test 1 and order {1, 0}, order[0] is 1, so the first answer scores Standard; with {0, 1} it
    // scores Test.
    const bool swapped = order[std::size_t(StandardEventIndex)] == TestEventIndex;
    const StandardTestAnswer& answer = kStandardTestAnswers[selectedDecision - 1];
    feedbackSound(answer.sound);
    return swapped ? answer.swapped : answer.notSwapped;
}

void YesNoProcedure::NSLog() const
{
    appLog(QStringLiteral("\tYes/No Event:"));
    logDecisionSettings();
}

}  // namespace tp
