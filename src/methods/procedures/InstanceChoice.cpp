/*
 * Chooses which of several interleaved instances runs first and which runs next, and copies the
 * chosen condition into the run's variables. The order code from the trial design is looked up in
 * kConditionOrders, whose row decides between staying, stepping and drawing. No state is kept
 * here: the caller passes in the current instance and a test for finished ones.
 */
#include "methods/procedures/InstanceChoice_p.h"

#include "model/services/RunServices.h"

#include <cstdlib>

namespace tp {
namespace {

const ConditionOrderRow* orderRow(long code)
{
    for (const ConditionOrderRow& row : kConditionOrders)
        if (row.code == code)
            return &row;
    return nullptr;
}

}  // namespace

long conditionOrderCode(const QString& text)
{
    for (const ConditionOrderRow& row : kConditionOrders)
        if (text == QLatin1String(row.text))
            return row.code;
    return 0;
}

long conditionOrderOf(const std::optional<Dictionary>& info)
{
    return info ? info->intValue(QString::fromLatin1(MethodInfo::ConditionOrder)) : 0;
}

int firstInstance(const std::optional<Dictionary>& info, int count)
{
    // A code outside the table finds no row and starts at 0. The count check below also keeps the
    // modulus from dividing by zero.
    const ConditionOrderRow* row = info ? orderRow(conditionOrderOf(info)) : nullptr;
    if (row && row->firstDrawn && count > 0)
        return int(random() % count);
    return 0;
}

InstanceChoice nextInstance(int current, int count, const std::optional<Dictionary>& info,
                            const std::function<bool(int)>& isFinished)
{
    int candidate = current;
    if (!info) {
        candidate = (current + 1) % count;
    } else if (const ConditionOrderRow* row = orderRow(conditionOrderOf(info))) {
        switch (row->next) {
        case NextInstance::AfterFinished:
            if (isFinished(current))
                candidate = (current + 1) % count;
            break;
        case NextInstance::RoundRobin:
            candidate = (current + 1) % count;
            break;
        case NextInstance::Random:
            candidate = int(random() % count);
            break;
        }
    }
    // The budget allows one step per instance, so it reaches 0 only after a full circle of
    // finished ones. With three instances all finished and candidate 1, the steps go 2, 0, 1 and
    // the budget ends at 0. If only 0 is unfinished, the search stops there with 1 left.
    int budget = count;
    while (isFinished(candidate) && budget > 0) {
        candidate = (candidate + 1) % count;
        --budget;
    }
    return {candidate, budget == 0};
}

std::optional<Dictionary> conditionAt(const std::optional<Array>& list, int index)
{
    if (!list || index < 0 || index >= list->count())
        return std::nullopt;
    return list->at(index).toDictionary();
}

void setConditionVariables(RunServices& run, const Dictionary& condition)
{
    condition.forEach([&run](const QString& key, const Value& value) {
        if (key != QLatin1String("ConditionName"))
            run.setVariableWithFloatValue(key, value.toFloat());
    });
}

}  // namespace tp
