/*
 * Maps the sub-kind names of methods and procedures to the functions that create their events, in
 * one constant table that startUpMethods hands to the runner's event factory.
 */
#include "methods/startup/MethodsStartUp.h"

#include "methods/trialmethods/BayesianMethod.h"
#include "methods/trialmethods/BlockDesignMethod.h"
#include "methods/trialmethods/ConstantStimuliMethod.h"
#include "methods/trialmethods/StaircaseMethod.h"
#include "methods/procedures/AdjustProcedure.h"
#include "methods/procedures/DiscProcedure.h"
#include "methods/procedures/YesNoProcedure.h"
#include "methods/procedures/nAFCProcedure.h"
#include "runner/startup/EventCreators.h"

namespace tp {
namespace {

// Each row holds the category, the sub-kind name and the creator. nAFCProcedure::createEvent has a
// second, defaulted parameter for the services. A pointer to the function would lose that default,
// so the lambda calls it with the creation alone and converts the result to a RunEvent pointer.
constexpr FamilyCreator kMethodFamilies[] = {
    {"Method", "Staircase", &creatorOf<&StaircaseMethod::createEvent>},
    {"Method", "Constant Stimuli", &creatorOf<&ConstantStimuliMethod::createEvent>},
    {"Method", "Trial Design", &creatorOf<&BlockDesignMethod::createEvent>},
    {"Method", "Bayesian", &creatorOf<&BayesianMethod::createEvent>},
    // The procedures run on the run's standard services.
    {"Procedure", "nAFC",
     [](EventCreation& c) -> std::unique_ptr<RunEvent> { return nAFCProcedure::createEvent(c); }},
    {"Procedure", "Yes/No",
     [](EventCreation& c) -> std::unique_ptr<RunEvent> { return YesNoProcedure::createEvent(c); }},
    {"Procedure", "Disc",
     [](EventCreation& c) -> std::unique_ptr<RunEvent> { return DiscProcedure::createEvent(c); }},
    {"Procedure", "Adjust",
     [](EventCreation& c) -> std::unique_ptr<RunEvent> { return AdjustProcedure::createEvent(c); }},
};

}  // namespace

void startUpMethods()
{
    addFamilyCreators(kMethodFamilies);
}

}  // namespace tp
