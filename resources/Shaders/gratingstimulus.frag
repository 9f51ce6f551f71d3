// Function library of the grating editor's programs: linear, radial and angular gratings and
// white noise, each windowed by its envelope, computing what the processor's element generators
// compute. Each returns the pixel's value and its envelope. Lengths are in pixels, frequencies in
// cycles per pixel (cycles per turn for an angular grating), angles in radians, codes whole.

// ---- Shared by every stimulus library ----

// The lit 3-D model writes color; the ending reads _color. A type without a luminance of its own
// reads _lum. The noise carrier's parameter "color" is a uniform declared before this library, so
// the lit colour takes another name here; the noise call drops that parameter, which is always
// white (pink noise has no GLSL form).
#define color _litColor
vec4 _litColor;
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

// ---- Envelopes ----

float _scaledSquare(float t, float inverse) { return t == 0.0 ? 0.0 : t * inverse; }

// (|u|/R)^2 + (|v|/(aR))^2: 1 on the ellipse of the radius.
float _ellipse(float u, float v, float radius, float aspectRadius)
{
    float p = abs(u) / radius;
    float q = abs(v) / aspectRadius;
    return p * p + q * q;
}

// The envelope of a pixel at (x, y), r from the centre. type 1 hard edge, 0 Gaussian, -1 none
// (1 everywhere), any other 0; shape 1 circular, 0 square. A Gaussian with a radius is flat
// inside it; u and v are the coordinates turned by the orientation.
float _envelope(float x, float y, float r, float radius, float sigma, float orientation, float aspect,
                float type, float shape)
{
    if (type == -1.0)
        return 1.0;
    float s = sin(orientation);
    float c = cos(orientation);
    float u = x * c + y * s;
    float v = x * s - y * c;
    float aspectRadius = aspect * radius;
    bool circular = shape == 1.0;
    bool unitAspect = aspect == 1.0;
    if (type == 1.0) {
        if (circular && unitAspect)
            return r < radius ? 1.0 : 0.0;
        if (circular)
            return _ellipse(u, v, radius, aspectRadius) - 1.0 <= 0.0 ? 1.0 : 0.0;
        return abs(u) < radius && abs(v) < aspectRadius ? 1.0 : 0.0;
    }
    if (type != 0.0)
        return 0.0;
    float inverseS = 1.0 / (2.0 * sigma * sigma);
    float inverseSa = 1.0 / (2.0 * sigma * sigma * aspect * aspect);
    if (!circular)
        return exp(-(_scaledSquare(u * u, inverseS) + _scaledSquare(v * v, inverseSa)));
    if (radius == 0.0 && unitAspect)
        return exp(-_scaledSquare(r * r, inverseS));
    if (radius == 0.0)
        return exp(-_scaledSquare(u * u, inverseS)) * exp(-_scaledSquare(v * v, inverseSa));
    if (unitAspect) {
        float d = r - radius;
        return d < 0.0 ? 1.0 : exp(-_scaledSquare(d * d, inverseS));
    }
    float q = _ellipse(u, v, radius, aspectRadius);
    float d = sqrt(u * u + v * v);
    float beyond = d - d / sqrt(q);
    return q - 1.0 < 0.0 ? 1.0 : exp(-_scaledSquare(beyond * beyond, inverseS));
}

// A carrier windowed by its envelope; a square wave is 1 where the carrier is positive, else -1.
vec2 _windowed(float carrier, float squarewave, float window)
{
    if (squarewave == 1.0)
        carrier = carrier > 0.0 ? 1.0 : -1.0;
    return vec2(carrier * window, window);
}

// ---- Elements ----

// The carrier varies along the direction 90 degrees from the orientation.
vec2 GratingElement(float x, float y, float r, float frequency, float orientation, float phase,
                    float radius, float sigma, float envelopeOrientation, float aspect,
                    float squarewave, float hardedge, float circularshape)
{
    float direction = orientation + 1.5707963;
    float argument = (x * cos(direction) + y * sin(direction)) * (frequency * 6.2831853) + phase;
    return _windowed(cos(argument), squarewave,
                     _envelope(x, y, r, radius, sigma, envelopeOrientation, aspect, hardedge, circularshape));
}

// radial 1: rings of frequency cycles per pixel; 0: an angular grating of frequency cycles per
// turn, rounded to whole cycles so that the pattern closes. The angle at the centre is 0.
vec2 RadialAngularElement(float x, float y, float r, float theta, float frequency, float phase,
                          float radius, float sigma, float envelopeOrientation, float aspect,
                          float squarewave, float hardedge, float circularshape, float radial)
{
    float angle = x == 0.0 && y == 0.0 ? 0.0 : atan(y, x);
    float argument = radial == 0.0 ? round(frequency) * angle + phase : (frequency * 6.2831853) * r + phase;
    return _windowed(cos(argument), squarewave,
                     _envelope(x, y, r, radius, sigma, envelopeOrientation, aspect, hardedge, circularshape));
}

// A value in [0, 1) for a whole-pixel cell and a seed, the same at every drawing.
float _noiseHash(vec3 p)
{
    vec3 q = fract(p * vec3(0.1371, 0.2459, 0.3113) + 0.5);
    q += dot(q, q.zxy + 23.17);
    q = fract(q * q.yzx * vec3(71.3, 53.9, 97.1));
    return fract(q.x + q.y * 1.37 + q.z * 2.11);
}

// White noise: uniformn 1 uniform in [-1, 1), 0 binary -1 or +1; dim 1 one value per column,
// else one per pixel. seed (in [0, 1)) chooses the draw.
vec2 _noiseElement(float x, float y, float r, float uniformn, float dim, float radius, float sigma,
                   float envelopeOrientation, float aspect, float hardedge, float circularshape, float seed)
{
    vec2 cell = floor(vec2(x, y) + 0.5);
    float h = _noiseHash(vec3(cell.x, dim == 1.0 ? 0.0 : cell.y, seed * 1000.0));
    float value = uniformn == 1.0 ? 2.0 * h - 1.0 : (h < 0.5 ? -1.0 : 1.0);
    float window = _envelope(x, y, r, radius, sigma, envelopeOrientation, aspect, hardedge, circularshape);
    return vec2(value * window, window);
}
#define NoiseElement(x, y, r, uniformn, dim, white, radius, sigma, envor, envratio, hardedge, circularshape, seed) \
    _noiseElement(x, y, r, uniformn, dim, radius, sigma, envor, envratio, hardedge, circularshape, seed)
