/*
 * Finite values become fixed-point digits; the others are turned into words by nonFiniteWord,
 * which fixedOrWord calls too, so the wording lives in one place.
 */
#include "model/values/NumberWords.h"

#include <cmath>

namespace tp {

QString nonFiniteWord(double value)
{
    if (std::isnan(value))
        return QStringLiteral("undefined");
    if (std::isinf(value))
        return value > 0.0 ? QStringLiteral("infinite") : QStringLiteral("minus infinite");
    return {};
}

QString fixedOrWord(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFiniteWord(value);
    return QString::number(value, 'f', decimals);
}

}  // namespace tp
