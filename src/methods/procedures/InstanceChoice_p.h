#pragma once
// Which instance (staircase, condition, adjustment) of a method with several runs the next trial,
// shared by every method that interleaves instances and by the adjustment procedure.
//
// The order comes from the information a trial design hands to the methods directly under it
// ({"ConditionOrder", "TrialOrder"}); a method outside any trial design gets none and takes its
// instances in turn. Random choices draw from the process-wide random(), one draw each.

#include "model/values/PropertyList.h"

#include <functional>
#include <optional>

namespace tp {

class RunServices;

// Keys of a trial design's information dictionary.
namespace MethodInfo {
inline constexpr char ConditionOrder[] = "ConditionOrder";
inline constexpr char TrialOrder[] = "TrialOrder";
}  // namespace MethodInfo

// How the instance of the next trial follows from the current one; any order outside the table
// (code 0 among them) stays on the current instance.
enum class NextInstance {
    AfterFinished,  // stay until the current instance has finished, then the next one
    RoundRobin,     // the next instance after every trial
    Random,         // a random instance after every trial
};

// One condition order: its code in the information, the trial design's property text, and what it
// means to a method with several instances.
struct ConditionOrderRow {
    long code;
    const char* text;
    NextInstance next;
    bool firstDrawn;  // the first instance is drawn at random
};

inline constexpr ConditionOrderRow kConditionOrders[] = {
    {1, "Preorder", NextInstance::AfterFinished, false},
    {2, "RandomOnce", NextInstance::AfterFinished, true},
    {3, "RandomEach", NextInstance::AfterFinished, true},
    {4, "Interleaved", NextInstance::RoundRobin, false},
    {5, "Random", NextInstance::Random, true},
};

// The code of a condition order's property text; 0 (no order) for any other text.
long conditionOrderCode(const QString& text);

// The "ConditionOrder" of the information; 0 without information or key.
long conditionOrderOf(const std::optional<Dictionary>& info);

// The instance a method starts with, chosen before any instance has run a trial: drawn at random
// (random() mod count) when the information's order asks for it, else 0.
int firstInstance(const std::optional<Dictionary>& info, int count);

struct InstanceChoice {
    int instance;      // the instance of the next trial
    bool allFinished;  // every instance has finished: the method is done
};

// The instance of the trial after a trial of instance current among count (at least one), skipping
// finished ones. Without information the instances are taken in turn.
InstanceChoice nextInstance(int current, int count, const std::optional<Dictionary>& info,
                            const std::function<bool(int)>& isFinished);

// Entry index of a trial list (an instance's condition); none past its end or without a list.
std::optional<Dictionary> conditionAt(const std::optional<Array>& list, int index);

// Writes an instance's condition (its trial-list entry) into the run: every key except
// "ConditionName" as a variable, to the number its value reads.
void setConditionVariables(RunServices& run, const Dictionary& condition);

}  // namespace tp
