/*
 * Turns a presentation's raw figures into what the run records and logs. Times are in seconds
 * throughout.
 */
#include "presentation/loop/TimingResults.h"

#include "model/parameters/Errors.h"
#include "model/services/RunServices.h"
#include "model/values/PropertyList.h"

#include <array>

namespace tp {

double responseTimeFromOnset(double inputOrigin, double responseTime, double onset)
{
    // With an origin of 10.0, a response of 0.5 and an onset of 10.2, the result is 0.3.
    return responseTime >= 0.0 ? inputOrigin + responseTime - onset : responseTime;
}

double lateFrameThreshold(float precisionFactor, double frameDuration)
{
    return double(precisionFactor) * frameDuration;
}

QString missedFramesInfo(int lateFrames, int timedFrames)
{
    return QString::asprintf("%d/%d", lateFrames, timedFrames);
}

void reportTimingResult(RunServices& run, const TimingResult& result, const QString& eventName,
                        bool reportTimingWarning)
{
    // An error hides the late frames of the same result: at most one line is logged, and none when
    // both figures are 0.
    if (result.error != 0)
        run.LogError(ConversionErrorMsg(result.error, eventName));
    else if (result.nblateframes != 0 && reportTimingWarning)
        run.LogPresentationWarning(ConversionErrorMsgWithInfo(
            RunMissedFrames, eventName, Value(missedFramesInfo(result.nblateframes, result.nbtimedframes))));
}

}  // namespace tp
