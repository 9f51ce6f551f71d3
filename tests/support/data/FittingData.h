#pragma once
// Data sets for the analysis window's fits: a performance data set answered by a seeded simulated
// observer (an increasing Weibull, 40 trials at each of seven levels), and a summary table of
// contrast thresholds made from the contrast-sensitivity model with known parameters.

#include "methods/fitting/PsychometricFunctions.h"
#include "model/values/PropertyList.h"

#include <cmath>
#include <random>

namespace tp::test {

// Percent correct of 40 trials per level of an observer whose Weibull has alpha 2 and beta 3,
// between chance 50 % and no misses.
inline Dictionary observedPerformance(unsigned seed = 7, const char* title = "Performance (Contrast)")
{
    std::mt19937 generator(seed);
    Array x, y, n;
    for (int level = 1; level <= 7; ++level) {
        const double value = 0.5 * level;
        std::bernoulli_distribution correct(PsychometricFunction(value, 2.0, 3.0, 0.5, 0.0, 1));
        int hits = 0;
        for (int trial = 0; trial < 40; ++trial)
            hits += correct(generator) ? 1 : 0;
        x.append(value);
        y.append(100.0 * hits / 40.0);
        n.append(40);
    }
    return Dictionary{{"ObjectType", "DataSet"}, {"TitleName", title}, {"Type", "XY"}, {"X", x}, {"Y", y},
                      {"N", n}, {"XTitle", "Contrast"}, {"YTitle", "Percent Correct"}};
}

// The sensitivity model (a + b x) e^(-c x) of the built-in "CSF" function.
inline double sensitivity(double x, double a, double b, double c) { return (a + b * x) * std::exp(-c * x); }

// A summary table of thresholds (the inverse of the sensitivity, with a little seeded noise) at eight
// spatial frequencies, listed out of order, with a standard-deviation column and a second variable.
inline Dictionary csfTable(double a = 0.2, double b = 1.2, double c = 0.3, unsigned seed = 3)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, 0.005);
    const double frequencies[] = {4, 0.5, 8, 1, 2, 6, 3, 10};
    Array variables, mean, sd, condition;
    for (int i = 0; i < 8; ++i) {
        const double f = frequencies[i];
        variables.append(QStringLiteral("Frequency = %1, Eye = L").arg(f));
        mean.append(1.0 / sensitivity(f, a, b, c) * (1.0 + noise(generator)));
        sd.append(0.01 / sensitivity(f, a, b, c));
        condition.append(i + 1);
    }
    return Dictionary{{"Condition", Dictionary{{"Data", condition}}},
                      {"Variables", Dictionary{{"Data", variables}}},
                      {"Mean", Dictionary{{"Data", mean}}},
                      {"Std", Dictionary{{"Data", sd}}}};
}

}  // namespace tp::test
