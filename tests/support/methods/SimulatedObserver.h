#pragma once
// A subject simulated from a psychometric function with known parameters: at each level it answers
// correctly with the function's probability, drawing from a generator of its own, so that a method's
// random draws and the observer's answers never disturb each other and a seed replays a whole run.

#include "methods/fitting/PsychometricFunctions.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/numerics/SeededRandom.h"

namespace tp::test {

class SimulatedObserver {
public:
    // tag: the psychometric function (1 increasing Weibull, ...); alpha, beta, gamma (guess rate) and
    // delta (lapse rate) its parameters.
    SimulatedObserver(int tag, double alpha, double beta, double gamma, double delta, unsigned seed)
        : tag(tag), alpha(alpha), beta(beta), gamma(gamma), delta(delta), random(seed)
    {
    }

    // The probability of a correct answer at the level.
    double probability(double level) const { return PsychometricFunction(level, alpha, beta, gamma, delta, tag); }

    // One answer at the level: Hit when correct, else Miss.
    long respond(double level)
    {
        const double draw = double(random.next()) / 2147483648.0;
        ++answers;
        return draw < probability(level) ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }

    int answers = 0;

private:
    int tag;
    double alpha, beta, gamma, delta;
    SeededRandom random;
};

}  // namespace tp::test
