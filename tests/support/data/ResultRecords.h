#pragma once
// Result records shaped as the runner writes them (a staircase, a forced choice with reaction
// times, constant stimuli with a fit) and a session header, for the results list and the window.

#include "model/values/PropertyList.h"

#include <QDateTime>

#include <cmath>

namespace tp::test {

inline Dictionary col(const Array& data) { return Dictionary{{"Data", data}}; }

inline Dictionary header(const char* session = "3")
{
    return Dictionary{{"Subject", "Ann"},
                      {"Group", "Controls"},
                      {"Session", session},
                      {"Date", QDateTime(QDate(2024, 5, 6), QTime(10, 30, 15))},
                      {"ExpID", "E7"},
                      {"ExpTitle", "Contrast"}};
}

// A staircase's record: its track with the run's estimate and options, under the old trial name.
inline Dictionary staircaseRecord()
{
    Dictionary threshold = col(Array{4, 3, 2, 3, 4, 3, 2, 2, 3});
    threshold.setValue("Mean", 2.5);
    threshold.setValue("Std", 0.5);
    threshold.setValue("Variable Name", "contrast");
    threshold.setValue("Options", Dictionary{{"FirstReversal", 2},
                                             {"LastReversal", 2},
                                             {"TroughsPeaks", "Troughs"},
                                             {"MeanCalculation", "Arithmetic"}});
    return Dictionary{{"MethodName", "Stairs"},
                      {"Variables", Dictionary{{"none", "none"}}},
                      {"Independent Variables", Dictionary{{"[Eye]", "Left"}}},
                      {"Index Trial", col(Array{1, 2, 3, 4, 5, 6, 7, 8, 9})},
                      {"StartTime", col(Array{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5})},
                      {"Threshold", threshold},
                      {"Parameter Rate", col(Array{1, 1, 1, 1, 1, 1, 1, 1, 1})}};
}

// The staircase of the Gabor demo answered right twice, then always wrong: down from 20 to a trough at
// 10, then up by a quarter each trial until the next step would pass the maximum of 100; its estimate
// from that one reversal, not reached.
inline Dictionary staircaseCutShortRecord()
{
    Array levels{20.0, 20.0, 10.0};
    Array trials{1, 2, 3};
    Array rates{50.0, 50.0, 20.0};
    for (double level = 12.5; level <= 100.0; level *= 1.25) {
        levels.append(level);
        trials.append(qint64(trials.count() + 1));
        rates.append(20.0);
    }
    Dictionary threshold = col(levels);
    threshold.addEntries(Dictionary{{"Mean", 10.0},
                                    {"Std", 1.0},
                                    {"Variable Name", "Contrast"},
                                    {"Options", Dictionary{{"FirstReversal", 1},
                                                           {"LastReversal", 4},
                                                           {"TroughsPeaks", "Troughs & Peaks"},
                                                           {"MeanCalculation", "Geometric"}}},
                                    {"Reached", false},
                                    {"Ending", "Above maximum"},
                                    {"Reversals", 1},
                                    {"Reversals Asked", 4},
                                    {"Samples", 1}});
    return Dictionary{{"MethodName", "Staircase"},
                      {"Variables", Dictionary{{"none", "none"}}},
                      {"Index Trial", col(trials)},
                      {"Threshold", threshold},
                      {"Parameter Rate", col(rates)}};
}

// The contrast adjustment demo pressed up only: its sixteen steps ran out, never confirmed.
inline Dictionary adjustmentNotSetRecord()
{
    Array levels;
    Array trials;
    double level = 4.0;
    for (int i = 1; i <= 16; ++i, level *= 1.2) {
        levels.append(level);
        trials.append(i);
    }
    Dictionary threshold = col(levels);
    threshold.addEntries(Dictionary{{"Mean", std::nan("")},
                                    {"Std", std::nan("")},
                                    {"Variable Name", "Contrast"},
                                    {"Reached", false},
                                    {"Ending", "Out of steps"},
                                    {"Last Value", levels.last()}});
    return Dictionary{{"MethodName", "Adjustment"},
                      {"Variables", Dictionary{{"none", "none"}}},
                      {"Index Trial", col(trials)},
                      {"Threshold", threshold}};
}

// A forced choice's record: its answers, one aborted, and the reaction times by response.
inline Dictionary procedureRecord()
{
    return Dictionary{
        {"MethodName", "Choice"},
        {"Measurements", Dictionary{{"Response", col(Array{"Hit", "Miss", "Aborted", "Hit"})},
                                    {"Input", col(Array{"a", "b", "NA", "a"})},
                                    {"RT", col(Array{0.4, 0.6, "NA", 0.5})},
                                    {"Trial Index", col(Array{1, 2, 3, 4})}}},
        {"Hit", Dictionary{{"RTs", col(Array{0.4, 0.5})}}},
        {"Miss", Dictionary{{"postRTs", col(Array{0.6})}}}};
}

inline Dictionary constantRecord()
{
    return Dictionary{{"MethodName", "Constant"},
                      {"Type", "Constant"},
                      {"Variable Name", "contrast"},
                      {"Levels", col(Array{1, 2, 3, 4})},
                      {"Scoring", col(Array{55, 70, 85, 95})},
                      {"Nb Samples", col(Array{10, 10, 10, 10})},
                      {"Fitting", Dictionary{{"Alpha", 2.5},
                                             {"Beta", 3.0},
                                             {"Chance Level", 0.5},
                                             {"Miss Rate", 0.02},
                                             {"Criterion", 0.75},
                                             {"FittingFunction", 1},
                                             {"Variable Name", "contrast"}}}};
}

}  // namespace tp::test
