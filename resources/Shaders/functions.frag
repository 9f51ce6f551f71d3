// Function library of the generated stimulus programs: the language's pointwise functions and
// constants with the language's meaning, and what the program texts around an expression call.
// Pointwise means that a pixel's value depends on that pixel alone; the Fourier, row, reduction
// and random functions have no form here (the translation refuses them).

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

// ---- The language's functions ----
// sin, cos, tan, asin, acos, atan, exp, log, log2, sqrt, floor, ceil, abs and step are GLSL's own;
// pi is declared by the program.

const float e = 2.7182817;
const float yes = 1.0;
const float no = 0.0;

float sinh(float x) { return 0.5 * (exp(x) - exp(-x)); }
float cosh(float x) { return 0.5 * (exp(x) + exp(-x)); }
float tanh(float x)
{
    float t = exp(-2.0 * abs(x));
    float h = (1.0 - t) / (1.0 + t);
    return x < 0.0 ? -h : h;
}
float asinh(float x)
{
    float a = abs(x);
    float h = log(a + sqrt(a * a + 1.0));
    return x < 0.0 ? -h : h;
}
float acosh(float x) { return log(x + sqrt(x * x - 1.0)); }
float atanh(float x) { return 0.5 * log((1.0 + x) / (1.0 - x)); }
float log10(float x) { return log2(x) * 0.30102999566; }

// Per pixel, halves go to the even neighbour.
float _roundeven(float x)
{
    float f = floor(x);
    float d = x - f;
    if (d > 0.5)
        return f + 1.0;
    if (d < 0.5)
        return f;
    return f + mod(f, 2.0);
}

// sign(0) is 1.
float _sign(float x) { return x < 0.0 ? -1.0 : 1.0; }
float rect(float x) { return x > 0.0 ? x : 0.0; }
float dist(float a, float b) { return sqrt(a * a + b * b); }
float hypot(float a, float b) { return sqrt(a * a + b * b); }

// The angle of the point (b, a); 0 at the origin.
float atan2(float a, float b) { return a == 0.0 && b == 0.0 ? 0.0 : atan(a, b); }

// a^b, also for a negative base with a whole exponent; x^2 is the exact square.
float _pow(float a, float b)
{
    if (b == 2.0)
        return a * a;
    if (a > 0.0)
        return pow(a, b);
    if (b == 0.0)
        return 1.0;
    if (a == 0.0)
        return b > 0.0 ? 0.0 : 1.0 / a;
    if (floor(b) != b)
        return (a - a) / (a - a);
    float m = pow(-a, b);
    return mod(b, 2.0) == 1.0 ? -m : m;
}

// The remainder of a / b with the sign of a.
float _fmod(float a, float b)
{
    float q = a / b;
    return a - b * (q < 0.0 ? ceil(q) : floor(q));
}

// Per pixel, the ramp (x - a) / w held to 0..1.
float hsmoothstep(float x, float a, float w)
{
    float t = (x - a) / w;
    return t < 0.0 ? 0.0 : (1.0 < t ? 1.0 : t);
}

// x held to lo..hi; hi wins when x reaches it.
float clip(float x, float lo, float hi) { return x >= hi ? hi : (x < lo ? lo : x); }
float cminmax(float x, float lo, float hi) { return clip(x, lo, hi); }
// The larger and the smaller of a and b.
float cmin(float a, float b) { return a < b ? b : a; }
float cmax(float a, float b) { return b < a ? b : a; }

float deg(float x) { return x * 57.29578; }
float rad(float x) { return x * 0.017453292; }

// Bessel function J0: a ratio of polynomials below 8, the asymptotic form above.
float bessj0(float x)
{
    float ax = abs(x);
    if (ax < 8.0) {
        float y = x * x;
        float p = 57568490574.0 + y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18
                  + y * (77392.33017 + y * (-184.9052456)))));
        float q = 57568490411.0 + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853
                  + y * (267.8532712 + y))));
        return p / q;
    }
    float z = 8.0 / ax;
    float y = z * z;
    float xx = ax - 0.785398164;
    float p = 1.0 + y * (-0.1098628627e-2 + y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
    float q = -0.1562499995e-1 + y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6
              - y * 0.934935152e-7)));
    return sqrt(0.636619772 / ax) * (cos(xx) * p - z * sin(xx) * q);
}

// Two-dimensional simplex noise, the language's pnoise: the same lattice shuffle, gradients and
// falloff as the processor's, so that both give the same values. The shuffle, four entries to a
// vector, is filled by the program generator in every program that reads it.
uniform vec4 _simplexShuffleTable[64];
float _simplexShuffle(float i)
{
    float k = mod(floor(i + 0.5), 256.0);
    vec4 four = _simplexShuffleTable[int(k / 4.0)];
    float place = mod(k, 4.0);
    return place < 1.0 ? four.x : (place < 2.0 ? four.y : (place < 3.0 ? four.z : four.w));
}

// The first two components of the twelve gradients toward the edge midpoints of a cube.
vec2 _simplexGradient(float hash)
{
    float g = mod(hash, 12.0);
    float alternate = mod(g, 2.0) == 0.0 ? 1.0 : -1.0;
    if (g < 4.0)
        return vec2(alternate, g < 2.0 ? 1.0 : -1.0);
    if (g < 8.0)
        return vec2(alternate, 0.0);
    return vec2(0.0, alternate);
}

float _simplexCorner(vec2 d, float hash)
{
    float t = 0.5 - dot(d, d);
    return t > 0.0 ? t * t * t * t * dot(_simplexGradient(hash), d) : 0.0;
}

float pnoise(float x, float y)
{
    const float F2 = 0.36602540378;
    const float G2 = 0.21132486540;
    float s = (x + y) * F2;
    float i = floor(x + s);
    float j = floor(y + s);
    float t = (i + j) * G2;
    vec2 d0 = vec2(x - (i - t), y - (j - t));
    vec2 o = d0.x > d0.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec2 d1 = d0 - o + G2;
    vec2 d2 = d0 - 1.0 + 2.0 * G2;
    float ii = mod(i, 256.0);
    float jj = mod(j, 256.0);
    float n0 = _simplexCorner(d0, _simplexShuffle(ii + _simplexShuffle(jj)));
    float n1 = _simplexCorner(d1, _simplexShuffle(ii + o.x + _simplexShuffle(jj + o.y)));
    float n2 = _simplexCorner(d2, _simplexShuffle(ii + 1.0 + _simplexShuffle(jj + 1.0)));
    return 70.0 * (n0 + n1 + n2);
}
