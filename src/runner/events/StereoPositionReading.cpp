/*
 * Turns a stimulus position given as text into stored parameters, a stereo mode and pixels. The
 * horizontal text is split by key first, and the parts found decide what is stored and which eyes
 * see it. The mode is then checked against the run's rendering before the vertical value and the
 * coordinate system are read, and the pixels come last because they need all of these.
 */
#include "runner/events/StereoPositionReading.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "runner/events/RunEvent.h"

#include <cmath>

namespace tp {
namespace {

const QString kPosition = QStringLiteral("PositionXR");
const QString kDisparity = QStringLiteral("DisparityPositionXR");
const QString kLeft = QStringLiteral("LeftPositionXR");
const QString kRight = QStringLiteral("RightPositionXR");

constexpr double kDegree = M_PI / 180.0;

}  // namespace

StereoHorizontalPosition storeStereoPosition(EventContext& event, const QString& text, std::optional<Dictionary>* tagX,
                                             float* x, std::optional<Dictionary>* tagD, float* d,
                                             bool* stereoPrecomputable)
{
    StereoHorizontalPosition result;
    const std::optional<Dictionary> parts = StereoPosition(text);
    if (!parts)
        return result;
    result.readable = true;
    result.parts = *parts;
    // Set from the keys alone, so it also holds for a pair that stores nothing below.
    result.stereoForm = parts->contains(kLeft) || parts->contains(kRight) || parts->contains(kDisparity);
    if (parts->count() == 1) {
        if (parts->contains(kPosition)) {
            // A plain value passes no flag, so the caller's stereoPrecomputable stays as it was,
            // and stereoMode stays 0.
            result.positionVaries = storeValue(&event, kPosition, *parts, tagX, x, nullptr);
            return result;
        }
        // One eye only: its text is the position.
        const bool left = parts->contains(kLeft);
        // The eye's text is filed again under the plain position key, which storeValue is given
        // and callers can look up in parts: "L=2" stores position 2 with mode 1.
        Dictionary eye{{kPosition, parts->value(left ? kLeft : kRight)}};
        result.parts.setValue(kPosition, eye.value(kPosition));
        result.positionVaries = storeValue(&event, kPosition, eye, tagX, x, stereoPrecomputable);
        result.stereoMode = left ? 1 : 2;
    } else if (parts->contains(kPosition) && parts->contains(kDisparity)) {
        // "1;D=10" stores position 1 and disparity 10 with mode 3; both calls share the one flag.
        result.positionVaries = storeValue(&event, kPosition, *parts, tagX, x, stereoPrecomputable);
        result.disparityVaries = storeValue(&event, kDisparity, *parts, tagD, d, stereoPrecomputable);
        result.stereoMode = 3;
    }
    return result;
}

void initPositionWithStereoSupport(RunEvent& event, const Dictionary& properties, StimulusPosition& position)
{
    RunContext* run = event.runContext();
    const QString text = properties.stringValue(QStringLiteral("PositionXR"));
    const auto logError = [&](const QString& message) {
        const QString filled = message.arg(event.getEventName(), text);
        if (run)
            run->LogError(filled);
        else
            appLog(filled);
    };

    // Cleared first, so an unreadable text leaves mode 0 and not the caller's earlier value.
    position.StereoMode = 0;
    const StereoHorizontalPosition horizontal =
        storeStereoPosition(event, text, &position.tagPositionXR_DEG, &position.PositionXR_DEG,
                            &position.tagDisparityPositionXR_ARCMIN, &position.DisparityPositionXR_ARCMIN, nullptr);
    if (!horizontal.readable) {
        logError(QStringLiteral("Error in event '%1': X Position format '%2' is invalid"));
        return;
    }
    position.StereoMode = horizontal.stereoMode;
    const long renderingMode = run ? run->getRenderingMode() : 0;
    if (renderingMode != 0) {
        // In a stereo run a plain value is shown to both eyes, while "L" and "R" keep modes 1 and
        // 2.
        if (position.StereoMode == 0)
            position.StereoMode = 3;
    } else if (horizontal.stereoForm) {
        // The horizontal values and the mode are already stored here; the return leaves the
        // vertical value, the coordinates and the pixels untouched.
        logError(QStringLiteral("Error in event '%1': Stereo format '%2' specified for X Position while experiment "
                                "rendering mode not set to 'Stereo'"));
        return;
    }

    storeValue(&event, QStringLiteral("PositionYTheta"), properties, &position.tagPositionYTheta_DEG,
               &position.PositionYTheta_DEG, nullptr);

    const QString coordinates = properties.stringValue(QStringLiteral("PositionCoordinates"));
    // Any other word keeps the coordinate system the caller set, Cartesian by default.
    if (coordinates == QLatin1String("Cartesian"))
        position.PositionCoordinates = 1;
    else if (coordinates == QLatin1String("Polar"))
        position.PositionCoordinates = 2;

    // Loaded once, so that both axes are converted with the same display.
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    if (position.PositionCoordinates == 1) {
        position.PositionX_PIX = DegToPix(position.PositionXR_DEG, display.get());
        position.PositionY_PIX = DegToPix(position.PositionYTheta_DEG, display.get());
    } else if (position.PositionCoordinates == 2) {
        // The radius loses its sign; the angle is in degrees.
        const double radius = DegToPix(std::fabs(position.PositionXR_DEG), display.get());
        // A radius of -5 at 90 degrees gives x near 0 and y the pixels of 5, just as +5 does.
        const double angle = double(position.PositionYTheta_DEG) * kDegree;
        position.PositionX_PIX = float(radius * std::cos(angle));
        position.PositionY_PIX = float(radius * std::sin(angle));
    }
}

}  // namespace tp
