#pragma once
// What a presentation's result means: the event-function codes as run error codes, the response
// time from the first frame, the late-frame rule, and the report every caller of the frame loop
// writes from a result.

#include "model/parameters/PresentationRecords.h"

#include <QString>

namespace tp {

class RunServices;

// A response time measured from the input origin, as seconds from the first frame; negative codes
// pass unchanged.
double responseTimeFromOnset(double inputOrigin, double responseTime, double onset);

// An interval between two frames' time stamps is late when strictly longer than this.
double lateFrameThreshold(float precisionFactor, double frameDuration);

// The information of the missed-frames warning: late frame intervals over the intervals timed, the
// figures the run's closing "Missed frames" sums.
QString missedFramesInfo(int lateFrames, int timedFrames);

// The run-log report of a presentation: its error, else (when the run wants timing warnings) its
// late frames as the missed-frames warning, one line for each presentation with late frames even
// when it reads like the previous one's, so that the lines add up to the run's figures.
void reportTimingResult(RunServices& run, const TimingResult& result, const QString& eventName,
                        bool reportTimingWarning);

}  // namespace tp
