#pragma once
// A fit monitor that counts the progress and the reads of its stop button, and asks to stop after
// a given number of reads.

#include "methods/fitting/FitPipeline.h"

namespace tp {

class CountingFitMonitor : public FitMonitor {
public:
    // stopAfter reads answer "go on" before every later read asks to stop; -1 never stops.
    explicit CountingFitMonitor(int stopAfter = -1) : stopAfter(stopAfter) {}
    void incrementBy(double delta) override { progress += delta; }
    bool stopRequested() override { return stopAfter >= 0 && ++reads > stopAfter; }

    double progress = 0;
    int reads = 0;

private:
    int stopAfter;
};

}  // namespace tp
