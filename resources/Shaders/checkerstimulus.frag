// Function library of the checkerboard editor's programs: Cartesian and polar boards computing
// what the processor's checkerboard generator computes. Each returns the pixel's value and 1
// inside the board, 0 outside. Lengths are in pixels, angles in radians (the wedge size in
// degrees), counts and codes whole; a continuous shift is per pixel (per radian of angle for the
// polar RX shift), a discrete one per check.

// ---- Shared by every stimulus library ----

// The lit 3-D model writes color; the ending reads _color. A type without a luminance of its own
// reads _lum.
vec4 color;
vec3 _color;
vec3 _lum = vec3(0.0);

// Nearest whole number, halves away from zero (the bit-stealing encodings count their steps so).
float round(float x)
{
    float a = abs(x);
    float f = floor(a);
    float r = a - f >= 0.5 ? f + 1.0 : f;
    return x < 0.0 ? -r : r;
}

// Thresholds of ordered dithering. offset is a pixel's place in its block (mod(coord, n)); the
// threshold is in the units of the block's remainder (256, 16 and 4 per byte step), centred on
// each of the block's n x n levels, so that a block averages to the nearest of them.
float _bayer2(vec2 cell) { return mod(2.0 * cell.x + 3.0 * cell.y, 4.0); }
float _bayer4(vec2 cell) { return 4.0 * _bayer2(mod(cell, 2.0)) + _bayer2(floor(cell / 2.0)); }
float _bayer8(vec2 cell) { return 4.0 * _bayer4(mod(cell, 4.0)) + _bayer2(floor(cell / 4.0)); }
vec2 _blockCell(vec2 offset, float side) { return mod(floor(offset + 0.5), side); }
float Bayerdithering2(vec2 offset) { return (_bayer2(_blockCell(offset, 2.0)) + 0.5) * 64.0; }
float Bayerdithering4(vec2 offset) { return _bayer4(_blockCell(offset, 4.0)) + 0.5; }
float Bayerdithering8(vec2 offset) { return (_bayer8(_blockCell(offset, 8.0)) + 0.5) / 16.0; }

// ---- Boards ----

const float _checkerPi = 3.1415927;

// An axis of a single check takes the phase +pi/2 or -pi/2, so that the check has one sign.
float _axisPhase(float phase, bool singleCheck)
{
    if (!singleCheck)
        return phase;
    return phase > 0.0 ? 0.5 * _checkerPi : -0.5 * _checkerPi;
}

// The check of the other axis that a modulation argument falls in.
float _checkIndex(float argument) { return round(argument / _checkerPi + 0.5); }

// 1 square wave (1 where positive, else -1), any other code the sine itself.
float _modulated(float value, float modulation) { return modulation == 1.0 ? (value > 0.0 ? 1.0 : -1.0) : value; }

float _board(float zr, float zt, float rxModulation, float thetaYModulation)
{
    return _modulated(sin(zr), rxModulation) * _modulated(sin(zt), thetaYModulation);
}

// Columns along x, rows along y, counted from the centre; continuous shifts count from the centre
// line of the other axis.
vec2 CartesianCheckerElement(float x, float y, float nbRowRings, float nbColumnWedges, float ringRowSize,
                             float columnWedgeSize, float rxPhase, float thetaYPhase, float rxShift,
                             float thetaYShift, float discRXShift, float discThetaYShift,
                             float rxModulation, float thetaYModulation)
{
    if (!(abs(y) < nbRowRings * ringRowSize / 2.0 && abs(x) < nbColumnWedges * columnWedgeSize / 2.0))
        return vec2(0.0);
    float at = y * (_checkerPi / ringRowSize) + _axisPhase(thetaYPhase, nbRowRings == 1.0);
    float ar = _axisPhase(rxPhase, nbColumnWedges == 1.0) - x * (_checkerPi / columnWedgeSize);
    float zt = at + (discThetaYShift != 0.0 ? _checkIndex(ar) * thetaYShift : thetaYShift * x);
    float zr = ar + (discRXShift != 0.0 ? _checkIndex(at) * rxShift : rxShift * y);
    return vec2(_board(zr, zt, rxModulation, thetaYModulation), 1.0);
}

// Rings from ringRowPos outwards, wedges about the direction columnWedgePos.
vec2 PolarCheckerElement(float r, float theta, float ringRowPos, float columnWedgePos, float nbRowRings,
                         float nbColumnWedges, float ringRowSize, float columnWedgeSize, float rxPhase,
                         float thetaYPhase, float rxShift, float thetaYShift, float discRXShift,
                         float discThetaYShift, float rxModulation, float thetaYModulation)
{
    // A single wedge of exactly 360 degrees would meet itself; a hair more covers the full turn.
    float wedgeSize = nbColumnWedges == 1.0 && columnWedgeSize == 360.0 ? 360.01 : columnWedgeSize;
    float halfWedges = min(nbColumnWedges * wedgeSize / 2.0, 360.0) * (_checkerPi / 180.0);
    float d = abs(theta - columnWedgePos);
    d = d > _checkerPi ? 2.0 * _checkerPi - d : d;
    if (!(r > ringRowPos && r < ringRowPos + nbRowRings * ringRowSize) || d > halfWedges)
        return vec2(0.0);
    float ar = (_checkerPi / ringRowSize) * r + _axisPhase(rxPhase, nbColumnWedges == 1.0);
    float at = (theta - columnWedgePos) * (180.0 / wedgeSize) + _axisPhase(thetaYPhase, nbRowRings == 1.0);
    float zr = ar + (discRXShift != 0.0 ? _checkIndex(at) * rxShift : theta * rxShift);
    float zt = at + (discThetaYShift != 0.0 ? _checkIndex(ar) * thetaYShift : r * thetaYShift);
    return vec2(_board(zr, zt, rxModulation, thetaYModulation), 1.0);
}
