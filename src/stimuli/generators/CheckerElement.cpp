#include "stimuli/generators/CheckerElement.h"

#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/PlaneMath_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace tp {

namespace {

const char* const kCheckerElement = "CheckerElement";
constexpr double kPi = std::numbers::pi;
constexpr double kRadiansPerDegree = kPi / 180.0;

CoordinatePlaneCache& checkerPlanes()
{
    thread_local CoordinatePlaneCache cache;
    return cache;
}

// The per-call constants of one board, formed in double and kept in single precision.
struct Board {
    float kr = 0.0f;            // pi / ring-or-row size: the RX (polar) or ThetaY (Cartesian) advance per pixel
    float kc = 0.0f;            // pi / column size
    float angularScale = 0.0f;  // 180 / wedge size: advance per radian of angle
    float ringRowExtent = 0.0f;
    float columnWedgeExtent = 0.0f;
    float innerRadius = 0.0f;
    float wedgeDirection = 0.0f;  // radians, in (-pi, pi]
    float phaseR = 0.0f;
    float phaseT = 0.0f;
    float shiftR = 0.0f;
    float shiftT = 0.0f;
    bool discreteR = false;
    bool discreteT = false;
    bool squareR = false;
    bool squareT = false;
};

// An axis of a single check takes the phase +pi/2 when its phase is positive and -pi/2 otherwise,
// so that the lone check has one sign across it.
float axisPhase(float degrees, bool singleCheck)
{
    const float phase = float(double(degrees) * kRadiansPerDegree);
    if (!singleCheck)
        return phase;
    return float(phase > 0.0f ? kPi / 2.0 : -kPi / 2.0);
}

// The direction of the middle of the wedges in radians, brought into (-pi, pi].
float wedgeDirection(float degrees)
{
    double reduced = std::fmod(double(degrees), 360.0);
    if (reduced > 180.0)
        reduced -= 360.0;
    else if (reduced < -180.0)
        reduced += 360.0;  // else the wedge window would count far angles as near
    return float(reduced * kRadiansPerDegree);
}

// The index of the check of the other axis that a modulation argument falls in, for discrete shifts.
inline double checkIndex(double argument) { return planemath::roundHalfAway(argument / kPi + 0.5); }

// The board's value at a pixel inside the window: sin ZR times sin ZT, each squared when asked for.
inline float boardValue(double zr, double zt, const Board& b)
{
    float image = planemath::vsin(float(zr));
    float modulation = planemath::vsin(float(zt));
    image = b.squareR ? (image > 0.0f ? 1.0f : -1.0f) : image;
    modulation = b.squareT ? (modulation > 0.0f ? 1.0f : -1.0f) : modulation;
    return image * modulation;
}

// The discrete flags are template arguments, so that each loop computes only the shift it uses.
// The board is taken by value: a local copy that no output pointer can alias keeps the loops
// vectorisable.
template <bool discreteR, bool discreteT> void drawCartesian(ElementBuffer& element, const Board b)
{
    const int w = element.width();
    const int h = element.height();
    // The continuous shifts count from the exact middle, half a pixel off the centred
    // coordinates for odd sizes.
    const double halfW = double(w) / 2.0;
    const double halfH = double(h) / 2.0;
    for (int j = 0; j < h; ++j) {
        const float y = float(j - centreIndex(h));
        const double at = double(y) * double(b.kr) + double(b.phaseT);
        const double continuousR = double(b.shiftR) * (double(j) - halfH);
        const bool rowInside = std::fabs(y) < b.ringRowExtent;
        float* __restrict board = element.plane(0) + std::size_t(j) * std::size_t(w);
        float* __restrict window = element.plane(1) + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i) {
            const float x = float(i - centreIndex(w));
            const double ar = double(b.phaseR) - double(x) * double(b.kc);
            const double zt = at + (discreteT ? checkIndex(ar) * double(b.shiftT)
                                                : double(b.shiftT) * (double(i) - halfW));
            const double zr = ar + (discreteR ? checkIndex(at) * double(b.shiftR) : continuousR);
            const bool inside = rowInside & (std::fabs(x) < b.columnWedgeExtent);
            board[i] = inside ? boardValue(zr, zt, b) : 0.0f;
            window[i] = inside ? 1.0f : 0.0f;
        }
    }
}

template <bool discreteR, bool discreteT>
void drawPolar(ElementBuffer& element, const float* __restrict radius, const float* __restrict angle, const Board b)
{
    float* __restrict board = element.plane(0);
    float* __restrict window = element.plane(1);
    const float outerRadius = b.innerRadius + b.ringRowExtent;
    const float halfWedges = float(double(b.columnWedgeExtent) * kRadiansPerDegree);
    const float turn = float(2.0 * kPi);
    const float halfTurn = float(kPi);
    const std::size_t count = element.planeSize();
    for (std::size_t k = 0; k < count; ++k) {
        const float r = radius[k];
        const float theta = angle[k];
        const double ar = double(b.kr) * double(r) + double(b.phaseR);
        const double at = (double(theta) - double(b.wedgeDirection)) * double(b.angularScale) + double(b.phaseT);
        const double zr = ar + (discreteR ? checkIndex(at) * double(b.shiftR) : double(theta) * double(b.shiftR));
        const double zt = at + (discreteT ? checkIndex(ar) * double(b.shiftT) : double(r) * double(b.shiftT));
        float d = std::fabs(theta - b.wedgeDirection);
        d = d > halfTurn ? turn - d : d;
        const bool inside = (r > b.innerRadius) & (r < outerRadius) & !(d > halfWedges);
        board[k] = inside ? boardValue(zr, zt, b) : 0.0f;
        window[k] = inside ? 1.0f : 0.0f;
    }
}

template <bool discreteR, bool discreteT>
void drawBoard(ElementBuffer& element, const float* radius, const float* angle, const Board& b)
{
    if (radius)
        drawPolar<discreteR, discreteT>(element, radius, angle, b);
    else
        drawCartesian<discreteR, discreteT>(element, b);
}

// A Cartesian board has no planes.
void draw(ElementBuffer& element, const float* radius, const float* angle, const Board& b)
{
    using Draw = void (*)(ElementBuffer&, const float*, const float*, const Board&);
    constexpr Draw draws[2][2] = {{drawBoard<false, false>, drawBoard<false, true>},
                                  {drawBoard<true, false>, drawBoard<true, true>}};
    draws[b.discreteR][b.discreteT](element, radius, angle, b);
}

}  // namespace

ElementBuffer CheckerElement(int w, int h, float ringRowPosition, float columnWedgePosition, int nbRowRings,
                             int nbColumnWedges, float ringRowSize, float columnWedgeSize, float rxPhase,
                             float thetaYPhase, float rxShift, float thetaYShift, int rxShiftDiscrete,
                             int thetaYShiftDiscrete, long checkerType, long rxModulation, long thetaYModulation)
{
    ElementBuffer element = newElement(kCheckerElement, w, h);
    if (!element)
        return {};
    // Every type but Cartesian is drawn as polar, with its planes made.
    const bool cartesian = checkerType == CartesianChecker;
    // A single wedge of exactly 360 degrees would meet itself; a hair more covers the full turn.
    if (!cartesian && nbColumnWedges == 1 && columnWedgeSize == 360.0f)
        columnWedgeSize = 360.01f;

    Board b;
    b.kr = float(kPi / double(ringRowSize));
    b.kc = float(kPi / double(columnWedgeSize));
    b.angularScale = float(180.0 / double(columnWedgeSize));
    b.ringRowExtent = cartesian ? float(nbRowRings) * ringRowSize / 2.0f : float(nbRowRings) * ringRowSize;
    b.columnWedgeExtent = float(nbColumnWedges) * columnWedgeSize / 2.0f;
    if (!cartesian)
        b.columnWedgeExtent = std::min(b.columnWedgeExtent, 360.0f);
    b.innerRadius = ringRowPosition;
    b.wedgeDirection = wedgeDirection(columnWedgePosition);
    b.phaseR = axisPhase(rxPhase, nbColumnWedges == 1);
    b.phaseT = axisPhase(thetaYPhase, nbRowRings == 1);
    b.shiftR = float(double(rxShift) * kRadiansPerDegree);
    b.shiftT = float(double(thetaYShift) * kRadiansPerDegree);
    b.discreteR = rxShiftDiscrete != 0;
    b.discreteT = thetaYShiftDiscrete != 0;
    b.squareR = rxModulation == SquareWaveModulation;
    b.squareT = thetaYModulation == SquareWaveModulation;

    const float* radius = nullptr;
    const float* angle = nullptr;
    if (!cartesian) {
        CoordinatePlaneCache& planes = checkerPlanes();
        radius = planes.radius(w, h);
        angle = radius ? planes.angle(w, h) : nullptr;
    }
    if (!cartesian && !angle) {
        logAllocationFailure(kCheckerElement);
        return {};
    }
    draw(element, radius, angle, b);
    return element;
}

namespace detail {
const CoordinatePlaneCache& checkerElementPlanes() { return checkerPlanes(); }
}

}  // namespace tp
