#pragma once
// The n-alternative forced choice: in every trial one of n alternatives, drawn at random, carries the
// target (the enclosing method's level added to a pedestal), the others the pedestal alone, and the
// subject says which one held it. The alternatives are locations shown together around the fixation
// point (spatial) or intervals shown one after the other (temporal). The stimuli themselves decide
// how the target differs: the procedure marks each alternative as target or not on its trial and
// gives the trial the pedestal and the name of the level variable, whose value a stimulus parameter
// then takes as pedestal plus level in the target alternative and the pedestal alone elsewhere.
//
// A trial answers Hit (the target chosen), Miss, No Response or Aborted (Escape). The reserved
// variables "[NFC]" (the target, from 1) and "[NFCINDEX]" (the alternative being prepared, from 1;
// 0 outside the preparation) are set on the run for the stimuli's expressions.

#include "methods/procedures/ProcedureEvent.h"

#include <array>

namespace tp {

class nAFCProcedure final : public ProcedureEvent {
public:
    // Alternatives and their layout.
    enum Type : long { Neither = 0, Temporal = 1, Spatial = 2 };
    enum Layout : long {
        VerticalSplit = 1,    // left, right
        HorizontalSplit = 2,  // up, down
        SquareSplit = 3,      // the four diagonal corners
        DiagonalSplit = 4,    // left, up, right, down
        CustomSplit = 5,      // no layout: no stimulus alternative
    };
    enum Pedestal : long { NoPedestal = 0, FixedPedestal = 1, UniformPedestal = 2, GaussianPedestal = 3 };

    // The procedure of a tree node, or none when it cannot run (the error is on the run log): no
    // level variable named ("NameLevel"), a parameter that failed, or a response device or input
    // the window lacks. services null uses the run's standard services.
    static std::unique_ptr<nAFCProcedure> createEvent(EventCreation& creation, ProcedureServices* services = nullptr);

    // One trial with the enclosing method's variables: the response code (ProcedureResponse). A
    // procedure without a stimulus alternative logs a run error and answers 0.
    long Run(const std::optional<Dictionary>& data) override;
    // One presentation of what the trial holds; remaining is the number of intervals still to come.
    TimingResult Action(int remaining);
    void NSLog() const override;

    unsigned getAFCn() const { return AFCn; }
    unsigned getNbResponses() const { return nbResponses; }
    long getAFCType() const { return AFCType; }
    long getAFCSpatialConf() const { return AFCSpatialConf; }
    long getPedestalType() const { return PedestalType; }
    const QString& getVariableName() const { return variableName; }

private:
    nAFCProcedure(EventCreation& creation, ProcedureServices* services);

    // Construction steps; false when the procedure cannot run.
    void readAlternatives(const Dictionary& properties);
    bool readLevel(const Dictionary& properties);

    // Trial steps.
    void resetTrial();
    void evaluateTrialParameters();
    // The trial's presentations; false when Escape aborted them.
    bool presentSpatially(unsigned target);
    bool presentTemporally(unsigned target);
    void collectAnswer(const TimingResult& result);
    long score(unsigned target);

    unsigned AFCn = 0;         // stimulus alternatives (locations or intervals)
    unsigned nbResponses = 0;  // response alternatives, as entered
    long AFCType = Neither;
    long AFCSpatialConf = 0;
    float Eccentricity = 0.0f;  // degrees
    std::optional<Dictionary> tagEccentricity;
    QString variableName;  // the level variable, bracketed
    long PedestalType = NoPedestal;
    float PedestalValue = 0.0f;
    float PedestalRange = 0.0f;  // half-range (uniform) or standard deviation (Gaussian)
    std::optional<Dictionary> tagPedestalValue;
    std::optional<Dictionary> tagPedestalRange;
    unsigned selectedInterval = 0;  // 1 to nbResponses; 0 none
    std::array<float, 4> backColor{};
    TimingResult lastResult;
};

}  // namespace tp
