#pragma once
// The demo experiments the application ships in its resources, as the experiments store's root form:
// a handful of classic experiments that run on any display with the keyboard alone. Each starts with
// a short instruction text; the display, devices and control settings are left out, so that a run
// completes them from the workstation's preferences. resources/DemoExperiments.etspx is written
// from this set by the generator next to it, and a test keeps the two equal.

#include "model/values/PropertyList.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace tp::demos {

using Entries = std::initializer_list<std::pair<const char*, Value>>;

inline Dictionary dictionaryOf(Entries entries)
{
    Dictionary dictionary;
    for (const auto& [key, value] : entries)
        dictionary.setValue(QString::fromLatin1(key), value);
    return dictionary;
}

inline Dictionary leaf(const QString& name, const char* kind, const Dictionary& properties)
{
    return Dictionary{{"Name", name},   {"Kind", kind},      {"Properties", properties},
                      {"Protected", false}, {"Valid", 1}};
}

inline Dictionary group(const QString& name, const char* kind, const Dictionary& properties, const Array& entries)
{
    return Dictionary{{"Group", name},         {"Entries", entries}, {"Kind", kind},
                      {"Properties", properties}, {"Protected", false}, {"Valid", 1}};
}

inline Dictionary experiment(const QString& title, const char* id, const QString& description, const Array& events)
{
    return group(title, "Experiment",
                 Dictionary{{"ExpTitle", title},
                            {"ExpID", id},
                            {"ExpVersion", "1.0"},
                            {"ExpDescription", description},
                            {"AuthorName", ""},
                            {"AuthorContact", ""},
                            {"AuthorAffiliation", ""}},
                 events);
}

inline Dictionary instructions(const QString& text)
{
    const Dictionary line{{"textName", text},
                          {"TextFont", "Helvetica 24"},
                          {"TextColor", "1.000000;1.000000;1.000000;1.000000"},
                          {"PositionXR", "0"},
                          {"PositionYTheta", "0"}};
    // The run draws its standard fixation mark over every presentation unless the event removes it:
    // over the instructions it would hide a word.
    return leaf(QStringLiteral("Instructions"), "Multimedia",
                Dictionary{{"MultimediaName", "Text"},
                           {"Duration", "2"},
                           {"TextList", Array{line}},
                           {"RemoveStandardFixation", "YES"}});
}

// The keys every visual stimulus of the demos shares: centred, in white RGB contrast.
inline Dictionary visual(const char* visualName, const QString& contrast, const QString& duration, Entries own)
{
    Dictionary properties = dictionaryOf(own);
    properties.addEntries(Dictionary{
        {"VisualName", visualName},
        {"Duration", duration},
        {"PositionXR", "0"},
        {"PositionYTheta", "0"},
        {"PositionCoordinates", "Cartesian"},
        {"ContrastLuminanceType", "Contrast"},
        {"Contrast", contrast},
        {"ContrastColorSpace", Dictionary{{"Name", "RGB"}, {"Val1", "1"}, {"Val2", "1"}, {"Val3", "1"}}},
        {"TextureMode", "GL_REPLACE"},
    });
    return properties;
}

// A vertical Gabor patch: a 2 c/deg sine grating under a Gaussian envelope of 0.5 deg.
inline Dictionary gabor(const QString& name, const QString& contrast, const QString& orientation = QStringLiteral("0"))
{
    return leaf(name, "Visual Stimulus",
                visual("Advanced", contrast, QStringLiteral("0.3"),
                       {{"CarrierShape", "Grating"},
                        {"CarrierType", "Sinusoidal"},
                        {"CarrierSF", "2"},
                        {"CarrierOrientation", orientation},
                        {"CarrierPhase", "0"},
                        {"MaskFunction", "Selection"},
                        {"NoiseDim", "1D"},
                        {"NoiseType", "Binary"},
                        {"NoiseColor", "White"},
                        {"EnvelopType", "Gaussian"},
                        {"EnvelopShape", "Circular"},
                        {"EnvelopRadius", "2"},
                        {"EnvelopSigma", "0.5"},
                        {"EnvelopOrientation", "0"},
                        {"EnvelopAspectRatio", "1"}}));
}

// The settings procedures share: no temporal envelope, feedback tones, answers on the keyboard
// taken from the start of the stimulus on.
inline Dictionary procedure(const char* name, Entries own)
{
    Dictionary properties = dictionaryOf(own);
    properties.addEntries(Dictionary{{"ProcedureName", name},
                                     {"TempMod", "None"},
                                     {"TempDuration", "0"},
                                     {"TempSigma", "0"},
                                     {"ISI", "0.3"},
                                     {"AuditoryInd", "Yes"},
                                     {"Feedback", "Yes"},
                                     {"FixationMark", "Yes"},
                                     {"ResponseDevice", "Keyboard"},
                                     {"ResponseTimeLimited", "No"},
                                     {"ResponseTime", "1.0"},
                                     {"ResponseEndStimulus", "Yes"},
                                     {"ResponsePostStimulus", "No"},
                                     {"CollectRT", "No"},
                                     {"RTdelayType", "Uniform"},
                                     {"RTdelayMean", "0.5"},
                                     {"RTdelayRange", "0.25"}});
    return properties;
}

// Two temporal intervals of the level, the other interval blank: "1" or "2" names the interval.
inline Dictionary twoIntervals(const char* level, const Array& stimuli)
{
    return group(QStringLiteral("Two intervals"), "Procedure",
                 procedure("nAFC", {{"AFCn", "2"},
                                    {"AFCType", "Temporal"},
                                    {"AFCSpatialConf", "Vertical Split"},
                                    {"AFCEccentricity", "5"},
                                    {"NameLevel", level},
                                    {"PedestalType", "Fixed"},
                                    {"PedestalValue", "0"},
                                    {"PedestalRange", "0"},
                                    {"IntervalInput", Array{"j", "k"}}}),
                 stimuli);
}

inline Dictionary constantStimuli(const char* level, const char* fitting, const char* chance, const char* minLevel,
                                  const char* maxLevel, const char* nbLevels, const char* trialsLevel,
                                  const Array& entries)
{
    return group(QStringLiteral("Constant stimuli"), "Method",
                 Dictionary{{"MethodName", "Constant Stimuli"},
                            {"NameLevel", level},
                            {"SelectionLevel", "Uniform"},
                            {"NbLevels", nbLevels},
                            {"MinLevel", minLevel},
                            {"MaxLevel", maxLevel},
                            {"TrialsLevel", trialsLevel},
                            {"FittingName", fitting},
                            {"FittingDirection", "Increasing"},
                            {"ChanceLevel", chance},
                            {"MissRate", "1"},
                            {"Criterion", "75"}},
                 entries);
}

inline Dictionary staircase(const Array& entries)
{
    return group(QStringLiteral("Staircase"), "Method",
                 Dictionary{{"MethodName", "Staircase"},
                            {"NameLevel", "Contrast"},
                            {"StepSize", "Relative"},
                            {"InitValue", "20"},
                            {"RangeValue", "0"},
                            {"IncRate", "25"},
                            {"DecRateBeforeFirstReversal", "50"},
                            {"DecRateAfterFirstReversal", "20"},
                            {"NbGood", "2"},
                            {"NbWrong", "1"},
                            {"FirstReversal", "1"},
                            {"LastReversal", "4"},
                            {"TroughsPeaks", "Troughs & Peaks"},
                            {"MeanCalculation", "Geometric"},
                            // An observer who cannot see the patch drives the contrast up: past the
                            // most the display shows, the staircase ends instead of the session.
                            {"MaximumValue", "100"},
                            {"MaximumMode", "Abort"}},
                 entries);
}

inline Dictionary bayesian(const Array& entries)
{
    return group(QStringLiteral("Bayesian"), "Method",
                 Dictionary{{"MethodName", "Bayesian"},
                            {"NameLevel", "Contrast"},
                            {"NbTraining", "2"},
                            {"NbTrials", "12"},
                            {"SelectionLevel", "Uniform"},
                            {"FittingName", "Weibull"},
                            {"FittingDirection", "Increasing"},
                            {"MissRate", "1"},
                            {"ChanceLevel", "50"},
                            {"Criterion", "75"},
                            // Thresholds, slopes and the levels tried: from, to, how many.
                            {"ParametersRange", Array{"1", "20", "20", "1", "5", "5", "1", "30", "15"}}},
                 entries);
}

// A random-dot kinematogram whose signed level gives both the share of coherent dots and their
// direction: positive levels move right, negative ones left.
inline Dictionary signedDots(const char* level)
{
    const QString variable = QStringLiteral("[%1]").arg(QLatin1String(level));
    const Dictionary row{{"StimulusName", "Dot"},
                         {"Duration", "0.5"},
                         {"Lifetime", "infinity"},
                         {"LifetimeMode", "On-Off Async"},
                         {"DynamicMode", "Async Dyn"},
                         {"DotsNumber", "150"},
                         {"CoherenceLevel", QStringLiteral("abs(%1)").arg(variable)},
                         {"DotSpeed", "5"},
                         {"CoherentDirection", QStringLiteral("90 - 90*sign(%1)").arg(variable)},
                         {"MotionType", "Uniform"},
                         {"ZoneShape", "Disk"},
                         {"ZoneSize", "5"},
                         {"ZoneHoleSize", "0.5"},
                         {"PositionXR", "0"},
                         {"PositionYTheta", "0"},
                         {"PositionCoordinates", "Cartesian"}};
    const Dictionary dot = leaf(QStringLiteral("Dot"), "Visual Stimulus",
                                visual("Basic", QStringLiteral("100"), QStringLiteral("0.5"),
                                       {{"ShapeType", "Regular Polygon"},
                                        {"NbSides", "8"},
                                        {"RadiusSizeMode", "Radius"},
                                        {"Radius", "0.06"},
                                        {"SideSize", "0.05"},
                                        {"Orientation", "0"},
                                        {"AspectRatio", "1"},
                                        {"ShapeMode", "Fill"},
                                        {"ShapeModeSize", "1"}}));
    return group(QStringLiteral("Dots"), "Multi-Elements",
                 Dictionary{{"MEName", "RDK"}, {"Duration", "0.5"}, {"ElementList", Array{row}}}, Array{dot});
}

// A speeded yes/no answer: reaction times are collected, after a random foreperiod of 0.25 to 0.75 s
// in which a press is kept as an anticipation.
inline Dictionary yesNo(const Array& responses, const Array& stimuli)
{
    Dictionary properties = procedure("Yes/No", {{"ResponseInput", responses}});
    properties.setValue(QStringLiteral("CollectRT"), "Yes");
    return group(QStringLiteral("Yes or no"), "Procedure", properties, stimuli);
}

// A condition of the plates' trial design: the chromaticities of the digit's disks and of the
// ground's, its trials given once (the trials of a combination are the product of its values').
inline Dictionary plateCondition(const char* name, const char* figureX, const char* figureY, const char* groundX,
                                 const char* groundY, const char* trials)
{
    const auto variable = [](const char* name, const char* value, const char* count) {
        return Dictionary{{"VarName", name},
                          {"ValuesName", Array{Dictionary{{"ValuesName", value}, {"TrialsName", count}}}}};
    };
    return Dictionary{{"ConditionName", name},
                      {"VarName", Array{variable("FigureX", figureX, trials), variable("FigureY", figureY, "1"),
                                        variable("GroundX", groundX, "1"), variable("GroundY", groundY, "1")}}};
}

// Pseudo-isochromatic plates: a digit whose disks differ from the ground's in chromaticity alone.
// Digit and ground lie on one colour-confusion line, on either side of the display's white (x 0.3127,
// y 0.3291) and at the same luminance, and every disk's luminance varies by a tenth, so that no
// luminance edge shows the digit. The two conditions are a protan and a deutan line (through the
// copunctal points 0.7465, 0.2535 and 1.4, -0.4): an observer who lacks those cones sees no digit.
// A choice among the ten digits is scored against the digit drawn.
inline Dictionary plateSeries()
{
    const auto chromaticity = [](const char* x, const char* y) {
        return Dictionary{{"Name", "xyY"}, {"Val1", x}, {"Val2", y}, {"Val3", "0.4"}};
    };
    const Dictionary plate = leaf(QStringLiteral("Plate"), "Visual Stimulus",
                                  Dictionary{{"VisualName", "Ishihara"},
                                             {"Duration", "1"},
                                             {"PositionXR", "0"},
                                             {"PositionYTheta", "0"},
                                             {"PositionCoordinates", "Cartesian"},
                                             {"ContrastLuminanceType", "Light Luminance"},
                                             {"LightLuminance", "40"},
                                             {"DarkLuminance", "40"},
                                             {"LightLuminanceColorSpace", chromaticity("[FigureX]", "[FigureY]")},
                                             {"DarkLuminanceColorSpace", chromaticity("[GroundX]", "[GroundY]")},
                                             {"GroundSize", "8"},
                                             {"TargetSize", "5"},
                                             {"GroundVar", "10"},
                                             {"TargetVar", "10"},
                                             {"Target", "Single Digit"},
                                             {"Background", "Square"}});
    Array keys;
    Array decisions;
    for (const char* digit : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}) {
        keys.append(digit);
        decisions.append(Dictionary{
            {"Combination", "&"},
            {"Variables", Array{Dictionary{{"varName", "[SELECTION]"}, {"valueName", digit}}}}});
    }
    const Dictionary choice = group(QStringLiteral("Which digit"), "Procedure",
                                    procedure("Disc", {{"DiscN", "10"},
                                                       {"IntervalInput", keys},
                                                       {"DecisionVarList", decisions}}),
                                    Array{plate});
    return group(QStringLiteral("Plates"), "Method",
                 Dictionary{{"MethodName", "Trial Design"},
                            {"BlockRepeat", "1"},
                            {"ConditionOrder", "Random"},
                            {"TrialOrder", "Random"},
                            {"KeepTrialSequence", "No"},
                            {"BlockDesign",
                             Array{plateCondition("Protan", "0.3620", "0.3205", "0.2634", "0.3377", "4"),
                                   plateCondition("Deutan", "0.3542", "0.3013", "0.2712", "0.3569", "4")}}},
                 Array{choice});
}

inline Dictionary plaid(const QString& contrast)
{
    return leaf(QStringLiteral("Plaid"), "Visual Stimulus",
                visual("Custom", contrast, QStringLiteral("0.5"),
                       {{"Expression", "z = 0.5*(sin(2*pi*sf*x) + sin(2*pi*sf*y))"},
                        {"ParamsList", Array{Dictionary{{"varName", "size"}, {"valueName", "4"}, {"unitName", "Spatial (deg)"}},
                                             Dictionary{{"varName", "sf"}, {"valueName", "1"}, {"unitName", "1/Spatial (cpd)"}}}}}));
}

// The adjustment starts below 6 % contrast and steps by a fifth of it: its 16 trials at most stay
// below 93 %, so no run of keys asks for more contrast than the display shows.
inline Dictionary adjustment()
{
    return group(QStringLiteral("Adjustment"), "Procedure",
                 procedure("Adjust", {{"NameLevel", "Contrast"},
                                      {"AdjustMeanInit", "4"},
                                      {"AdjustRangeInit", "2"},
                                      {"AdjustStepSize", "20"},
                                      {"AdjustStepSizeType", "Relative"},
                                      {"AdjustAdaptive", "No"},
                                      {"AdjustNbReversals", "6"},
                                      {"AdjustAnalyzedReversals", "4"},
                                      {"AdjustMaxTrials", "16"},
                                      {"ResponseInput", Array{"up_arrow", "down_arrow", "space"}}}),
                 Array{gabor(QStringLiteral("Gabor"), QStringLiteral("[Contrast]"))});
}

// The demos in the order "Storage" shows them.
inline Array demoExperiments()
{
    return Array{
        experiment(QStringLiteral("Demo - Gabor detection, staircase"), "DEMO1",
                   QStringLiteral("Contrast threshold of a Gabor patch by a 2-down 1-up staircase over a "
                                  "two-interval forced choice."),
                   Array{instructions(QStringLiteral("Which interval held the patch? Press j for the first "
                                                     "interval, k for the second.")),
                         staircase(Array{twoIntervals("Contrast", Array{gabor(QStringLiteral("Gabor"), QStringLiteral("[Contrast]"))})})}),
        experiment(QStringLiteral("Demo - Orientation discrimination, constant stimuli"), "DEMO2",
                   QStringLiteral("Which of two gratings is tilted: five tilts from 0.5 to 4 degrees by the "
                                  "method of constant stimuli, fitted with a Weibull function."),
                   Array{instructions(QStringLiteral("Which interval held the tilted grating? Press j for the "
                                                     "first interval, k for the second.")),
                         constantStimuli("Tilt", "Weibull", "50", "0.5", "4", "5", "3",
                                         Array{twoIntervals("Tilt", Array{gabor(QStringLiteral("Grating"), QStringLiteral("50"),
                                                                                QStringLiteral("[Tilt]"))})})}),
        experiment(QStringLiteral("Demo - Gabor detection, Bayesian"), "DEMO3",
                   QStringLiteral("Contrast threshold of a Gabor patch by the Bayesian adaptive method over a "
                                  "two-interval forced choice."),
                   Array{instructions(QStringLiteral("Which interval held the patch? Press j for the first "
                                                     "interval, k for the second.")),
                         bayesian(Array{twoIntervals("Contrast", Array{gabor(QStringLiteral("Gabor"), QStringLiteral("[Contrast]"))})})}),
        experiment(QStringLiteral("Demo - Motion direction, random dots"), "DEMO4",
                   QStringLiteral("Left or right motion of a random-dot kinematogram: the share of rightward "
                                  "answers over signed coherence, fitted with a logistic function."),
                   Array{instructions(QStringLiteral("Where do the dots move? Press the left or right arrow.")),
                         constantStimuli("Coherence", "Logistic", "0", "-40", "40", "6", "3",
                                         Array{yesNo(Array{"right_arrow", "left_arrow", "down_arrow"},
                                                     Array{signedDots("Coherence")})})}),
        experiment(QStringLiteral("Demo - Colour plates"), "DEMO5",
                   QStringLiteral("Eight pseudo-isochromatic plates, four on a protan and four on a deutan "
                                  "colour-confusion line; the digit seen is typed."),
                   Array{instructions(QStringLiteral("Type the digit you see in each plate.")), plateSeries()}),
        experiment(QStringLiteral("Demo - Plaid detection, yes/no"), "DEMO6",
                   QStringLiteral("An expression-defined plaid at five contrasts, blank included: the share of "
                                  "yes answers, fitted with a Weibull function."),
                   Array{instructions(QStringLiteral("Did you see a plaid? Press y or n.")),
                         constantStimuli("Contrast", "Weibull", "0", "0", "8", "5", "3",
                                         Array{yesNo(Array{"y", "n", "u"}, Array{plaid(QStringLiteral("[Contrast]"))})})}),
        experiment(QStringLiteral("Demo - Contrast adjustment"), "DEMO7",
                   QStringLiteral("The contrast of a Gabor patch adjusted until it is just visible, in 16 steps "
                                  "at most."),
                   Array{instructions(QStringLiteral("Up and down arrows change the contrast; space when the patch "
                                                     "is just visible (16 steps at most).")),
                         adjustment()}),
    };
}

// The set as the resource holds it.
inline Dictionary demoExperimentSet()
{
    return Dictionary{{"Entries", demoExperiments()}, {"Group", "OVRoot"}};
}

}  // namespace tp::demos
