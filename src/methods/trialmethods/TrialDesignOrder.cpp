/*
 * Works out a run's condition order afresh from three design properties at each call, storing
 * nothing.
 */
#include "methods/trialmethods/TrialDesignOrder.h"

#include "methods/procedures/InstanceChoice_p.h"

namespace tp {

long runConditionOrder(const Dictionary& designProperties)
{
    const long order = conditionOrderCode(designProperties.stringValue(QStringLiteral("ConditionOrder")));
    const bool randomTrials = designProperties.stringValue(QStringLiteral("TrialOrder")) == QLatin1String("Random");
    // Only order 1 is replaced: one condition with order 3 and random trials still returns 3.
    if (designProperties.arrayValue(QStringLiteral("BlockDesign")).count() == 1 && order == 1 && randomTrials)
        return 5;
    return order;
}

}  // namespace tp
