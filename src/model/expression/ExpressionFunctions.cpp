/*
 * Supplies the functions an expression can call, as a table that findFunction searches by name. A
 * row ties a name and its argument count to a form for numbers and, where there is one, to forms
 * for images or a reduction of an image to one number; small adapters above the table bring
 * differently shaped functions to those signatures. Unseeded randomness comes from the
 * process-wide random(), with the spare Gaussian deviate and the on/off series kept per thread,
 * while seeded noise builds its own generator for each call.
 */
#include "model/expression/ExpressionFunctions.h"

#include "model/numerics/PsychDisplay.h"
#include "model/numerics/SeededRandom.h"
#include "model/numerics/VectorMaths_p.h"

#include "model/expression/fft2lib.h"
#include "platform/SimplexNoise.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tp {

// ---- Random sources ----

namespace {

constexpr double kTwoToMinus31 = 0x1p-31;
constexpr float kTwoToMinus30 = 0x1p-30f;

// The C library's one process-wide generator (random(), seeded by the runner).
struct ProcessGenerator {
    long next() { return random(); }
};

// Seeded noise draws from a private generator, so the image is the same whatever another thread
// draws meanwhile.
class SeededGenerator {
public:
    // A seed that is not a number seeds as 0.
    explicit SeededGenerator(float seed)
        : generator(std::isnan(seed) ? 0u : unsigned(std::clamp(seed, 0.0f, 4294967040.0f)))
    {
    }
    long next() { return generator.next(); }

private:
    // Built from a seed clamped to 0 through 4294967040, the largest float below 2^32, so the
    // conversion to unsigned stays in range: -3 seeds as 0 and 2.9 as 2.
    SeededRandom generator;
};

// Polar method; the second deviate of each pair is kept for the next draw.
struct GaussianSpare {
    bool kept = false;
    // Kept as a standard deviate, before mean and sd, so the next draw scales it with its own
    // parameters.
    double value = 0.0;

    template <typename Generator> float draw(Generator& generator, float mean, float sd)
    {
        double deviate;
        if (kept) {
            deviate = value;
            kept = false;
        } else {
            double u, v, s;
            do {
                u = 2.0 * (double(generator.next()) * kTwoToMinus31) - 1.0;
                v = 2.0 * (double(generator.next()) * kTwoToMinus31) - 1.0;
                // Only points inside the unit circle are usable, and s = 0 would put log(0) and a
                // division by zero in the next step.
                s = u * u + v * v;
            } while (s >= 1.0 || s == 0.0);
            // For u = v = 0.5, s is 0.5 and f about 1.665, so both deviates are about 0.83; with
            // mean 10 and sd 2 the draw is about 11.7.
            const double f = std::sqrt(-2.0 * std::log(s) / s);
            deviate = u * f;
            value = v * f;
            kept = true;
        }
        return float(mean + deviate * sd);
    }
};

// Per thread: a fit's bootstrap on the analysis thread must not consume a run's spare.
thread_local GaussianSpare threadSpare;

// Whole part of a block size; anything up to 1 means one value per element.
int blockSize(float block)
{
    // 2.7 gives 2. NaN fails the comparison and gives 1, and the cap of a million keeps the
    // conversion to int in range.
    return block > 1.0f ? int(std::min(block, 1.0e6f)) : 1;
}

// Fills out (width x height) with values of draw(), one per block x block square. Rows whose index
// is a multiple of the block draw; the others repeat the row above.
template <typename Draw> void fillBlocks(float* out, int width, int height, float block, Draw&& draw)
{
    const int b = blockSize(block);
    const size_t w = size_t(width);
    for (int row = 0; row < height; ++row) {
        float* line = out + size_t(row) * w;
        if (row % b != 0) {
            std::copy_n(line - w, w, line);
            continue;
        }
        // Blocks draw left to right and the last one is cut at the edge: width 5, height 4 and
        // block 2 take three values in rows 0 and 2, six in all. Another order would change the
        // image a seed gives.
        for (int column = 0; column < width; column += b) {
            const float value = draw();
            std::fill(line + column, line + std::min(column + b, width), value);
        }
    }
}

// Where the on/off series stands: its parameters and the elements left in each run. NaN equals
// nothing, so the first call on a thread finds a change and starts the series.
struct SeriesState {
    bool on = false;
    float parameters[4] = {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    long onLeft = 0;
    long offLeft = 0;
};
thread_local SeriesState series;

// The whole part of a run-length parameter, within what a run can count (NaN counts 0).
long wholeCount(float value)
{
    constexpr float largest = 2147483520.0f;  // the largest float below 2^31
    return std::isnan(value) ? 0L : long(std::clamp(value, -largest, largest));
}

// A run length drawn as random() mod (variation + 1) + minimum, at least 1 element long.
long runLength(float minimum, float variation)
{
    // The spread is at least 1, so the remainder never divides by zero. Minimum 3 with variation 2
    // gives 3, 4 or 5; a negative variation counts as 0.
    const long spread = std::max(wholeCount(variation), 0L) + 1;
    return std::max(random() % spread + wholeCount(minimum), 1L);
}

}  // namespace

float randg(float mean, float sd)
{
    ProcessGenerator generator;
    return threadSpare.draw(generator, mean, sd);
}

void resetRandomSeed()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // The seed is the microsecond part of the time, at most a million different values, and it
    // restarts the sequence for the whole process.
    srandom(unsigned(now.tv_usec));
}

// Gives one element of the series per call, 1 in an on run and 0 in an off run; the counts persist
// between calls on the same thread.
float StochasticSeries(float nbon, float varon, float nboff, float varoff)
{
    const float given[4] = {nbon, varon, nboff, varoff};
    bool restart = false;
    for (int i = 0; i < 4; ++i)
        if (given[i] != series.parameters[i])
            restart = true;
    if (restart) {
        series.on = false;
        for (int i = 0; i < 4; ++i)
            series.parameters[i] = std::trunc(given[i]);
        series.onLeft = runLength(series.parameters[0], series.parameters[1]);
        series.offLeft = runLength(series.parameters[2], series.parameters[3]);
    }
    // The element being returned counts toward its run, and a new series opens with an off run.
    // With parameters 2, 0, 3, 0 the calls give 0, 0, 0, 1, 1 and then repeat.
    if (series.on) {
        if (--series.onLeft <= 0) {
            series.on = false;
            series.offLeft = runLength(series.parameters[2], series.parameters[3]);
        }
        return 1.0f;
    }
    if (--series.offLeft <= 0) {
        series.on = true;
        series.onLeft = runLength(series.parameters[0], series.parameters[1]);
    }
    return 0.0f;
}

// Uses a ratio of two polynomials in x squared below |x| = 8 and a damped cosine from there on.
// The sign of x has no effect, and x = 0 gives 1.
float bessj0(float x)
{
    const double ax = std::fabs(double(x));
    if (ax < 8.0) {
        const double y = double(x) * double(x);
        const double p = 57568490574.0 +
                         y * (-13362590354.0 +
                              y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
        const double q = 57568490411.0 +
                         y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
        return float(p / q);
    }
    const double z = 8.0 / ax;
    const double y = z * z;
    const double xx = ax - 0.785398164;
    const double p = 1.0 + y * (-0.1098628627e-2 + y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
    const double q = -0.1562499995e-1 +
                     y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934935152e-7)));
    return float(std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q));
}

float fdistf(float a, float b) { return std::sqrt(a * a + b * b); }
float irand() { return float(random() % 32767); }
float frand() { return float(double(random()) * kTwoToMinus31); }

void vvsignf_gen(float* out, const float* in, quint32 n, float threshold, float value)
{
    for (quint32 i = 0; i < n; ++i)
        out[i] = in[i] >= threshold ? value : -value;
}

// The upper limit stands before the lower one in the arguments and is applied last, so it wins
// when they cross: value 5, upper 1 and lower 3 give 1. A NaN value passes through.
static inline float clampBetween(float value, float upper, float lower)
{
    return std::min(std::max(value, lower), upper);
}

void vvvclampminmax(float* out, const float* a, const float* b, const float* c, quint32 n)
{
    for (quint32 i = 0; i < n; ++i)
        out[i] = clampBetween(a[i], b[i], c[i]);
}
void vsvclampminmax(float* out, const float* a, float b, const float* c, quint32 n)
{
    for (quint32 i = 0; i < n; ++i)
        out[i] = clampBetween(a[i], b, c[i]);
}
void svvclampminmax(float* out, float a, const float* b, const float* c, quint32 n)
{
    for (quint32 i = 0; i < n; ++i)
        out[i] = clampBetween(a, b[i], c[i]);
}
void vvsclampminmax(float* out, const float* a, const float* b, float c, quint32 n)
{
    for (quint32 i = 0; i < n; ++i)
        out[i] = clampBetween(a[i], b[i], c);
}
// The array is the value here, not a limit: a is the upper bound and b the lower one.
void ssvclampminmax(float* out, float a, float b, const float* c, quint32 n)
{
    for (quint32 i = 0; i < n; ++i)
        out[i] = clampBetween(c[i], a, b);
}
// The roles change again: b holds the values, a is the lower bound and c the upper one.
void svsclampminmax(float* out, float a, const float* b, float c, quint32 n)
{
    for (quint32 i = 0; i < n; ++i)
        out[i] = clampBetween(b[i], c, a);
}

// ---- Forms of the table ----

namespace {

// Display geometry conversions through the current display record (0 without one).
float degreesToPixels(float angle) { return DegToPix(angle, thePsychDisplay); }
float pixelsToDegrees(float pixels) { return PixToDeg(pixels, thePsychDisplay); }

constexpr float kPi = 3.1415927f;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The image form in the table uses the
// library's RoundEven operation instead.
float froundAway(float x) { return std::round(x); }
float fdegScalar(float x) { return 180.0f * x / kPi; }
float fradScalar(float x) { return x * kPi / 180.0f; }
float fpnoise(float a, float b) { return simplexNoise(a, b); }

// Taking F as a template argument makes a plain function with the table's four-number signature
// for each F; the unused arguments are dropped.
template <float (*F)(float)> float scalar1(float a, float, float, float) { return F(a); }
template <float (*F)(float, float)> float scalar2(float a, float b, float, float) { return F(a, b); }
// Number form of functions whose work needs an image: min(5) or shift(5, 1, 2) gives 5.
float firstArgument(float a, float, float, float) { return a; }
float one(float, float, float, float) { return 1.0f; }

// The functions of the vector maths library: one operation gives both forms.
template <vmath::Unary Op> float scalarUnary(float a, float, float, float) { return vmath::scalar(Op, a); }
template <vmath::Binary Op> float scalarBinary(float a, float b, float, float) { return vmath::scalar(Op, a, b); }
template <vmath::Unary Op> void vectorUnary(const VectorCall& c) { vmath::apply(Op, c.a, c.out, c.n); }
template <vmath::Binary Op> void vectorBinary(const VectorCall& c) { vmath::apply(Op, c.a, c.b, c.out, c.n); }
// Both mixed forms find the number in numbers[0]; having two of them keeps the operand order for
// operations that are not symmetric.
template <vmath::Binary Op> void imageNumberBinary(const VectorCall& c)
{
    vmath::apply(Op, c.a, c.numbers[0], c.out, c.n);
}
template <vmath::Binary Op> void numberImageBinary(const VectorCall& c)
{
    vmath::apply(Op, c.numbers[0], c.b, c.out, c.n);
}

// The functions the library has no vector form of, element by element.
template <float (*F)(float)> void vector1(const VectorCall& c)
{
    for (quint32 i = 0; i < c.n; ++i)
        c.out[i] = F(c.a[i]);
}
template <float (*F)(float, float)> void vector2(const VectorCall& c)
{
    for (quint32 i = 0; i < c.n; ++i)
        c.out[i] = F(c.a[i], c.b[i]);
}

float hsmoothstepScalar(float x, float a, float w, float)
{
    // For x = 3, a = 2 and w = 4, t is 0.25 and the result 0.0625 * 2.5 = 0.15625.
    const float t = std::clamp((x - a) / w, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
// Per pixel the ramp alone, without the smoothing polynomial.
void hsmoothstepImage(const VectorCall& c) { vmath::ramp(c.a, c.numbers[0], c.numbers[1], c.out, c.n); }

// hi is tested first and lo only for values below it, so with crossed limits the answer depends on
// x: lo 7 and hi 3 give 3 for x = 5 but 7 for x = 1.
float clampScalar(float x, float lo, float hi) { return x >= hi ? hi : std::max(x, lo); }
float clipScalar(float x, float lo, float hi, float) { return clampScalar(x, lo, hi); }
void clipImage(const VectorCall& c) { vmath::clip(c.a, c.numbers[0], c.numbers[1], c.out, c.n); }

// Two numbers have no area to convolve, so this form gives their geometric mean: conv(2, 8) is 4,
// and a negative product gives NaN.
float convScalar(float a, float b, float, float) { return std::sqrt(a * b); }
void convImage(const VectorCall& c) { vconvol(c.out, c.a, c.b, c.n, c.width, c.height); }
float ifftScalar(float a, float b, float, float) { return a * std::cos(b); }
void ifftImage(const VectorCall& c) { vifft(c.out, c.a, c.b, c.n, c.width, c.height); }
float magScalar(float a, float, float, float) { return std::fabs(a); }
void magImage(const VectorCall& c) { vmag(c.out, c.a, c.n, c.width, c.height); }
void phaseImage(const VectorCall& c) { vphase(c.out, c.a, c.n, c.width, c.height); }

// Whole-number remainder keeping the sign of the dividend, as a flat-index offset.
long long wrapIndex(long long index, long long n)
{
    // A negative remainder is lifted into 0 to n - 1: -3 with n = 10 gives 7. n must not be 0,
    // which the callers rule out by returning early.
    index %= n;
    return index < 0 ? index + n : index;
}

// floor(count) modulo period of a finite count, taken before converting so that no count is out
// of range.
long long wholeShift(float count, long long period)
{
    return static_cast<long long>(std::fmod(std::floor(double(count)), double(period)));
}

// Rotates the flattened image by floor(dx) columns and floor(dy) rows toward lower indices; the
// fractional parts weigh in the neighbouring elements bilinearly.
void shiftImage(const VectorCall& c)
{
    if (c.n == 0 || c.width <= 0 || c.height <= 0)
        return;
    // A shift that is not finite moves nothing.
    const float dx = std::isfinite(c.numbers[0]) ? c.numbers[0] : 0.0f;
    const float dy = std::isfinite(c.numbers[1]) ? c.numbers[1] : 0.0f;
    // Fractions are measured up from the floor: a shift of -0.25 has whole part -1 and fraction
    // 0.75.
    const float fx = dx - std::floor(dx), fy = dy - std::floor(dy);
    const long long n = c.n, w = c.width;
    // In an image 4 wide and 3 high, dx = 1 and dy = -1 give k = 12 + 1 - 4 = 9, so element 0 is
    // read from row 2, column 1.
    const long long k = wrapIndex(n + wholeShift(dx, w) + wholeShift(dy, c.height) * w, n);
    for (long long i = 0; i < n; ++i) {
        // The wrap works on the flat index, so a read past the right edge continues on the next
        // row. out must not share a's buffer, since elements are read after others have been
        // written.
        const long long at = (i + k) % n;
        float value = (1.0f - fx) * (1.0f - fy) * c.a[at];
        if (fx != 0.0f)
            value += fx * (1.0f - fy) * c.a[(at + 1) % n];
        if (fy != 0.0f)
            value += (1.0f - fx) * fy * c.a[(at + w) % n] + fx * fy * c.a[(at + w + 1) % n];
        c.out[i] = value;
    }
}

void dshiftpImage(const VectorCall& c)
{
    if (c.n == 0 || c.width <= 0)
        return;
    const long long n = c.n, w = c.width;
    for (long long i = 0; i < n; ++i) {
        const float d = c.b[i];
        // Written as a negated test so that NaN, like zero and negative shifts, copies the element
        // unchanged.
        if (!(d > 0.0f)) {
            c.out[i] = c.a[i];
            continue;
        }
        const float whole = std::trunc(std::min(d, 1.0e9f));
        const float fraction = d - whole;
        // The whole shift wraps within the row width, the resulting index within the image. With w
        // = 4 and d = 5.25, element 0 becomes 0.75 * a[1] + 0.25 * a[2].
        const long long k = wrapIndex(n + static_cast<long long>(whole) % w + i, n);
        c.out[i] = fraction == 0.0f ? c.a[k] : (1.0f - fraction) * c.a[k] + fraction * c.a[(k + 1) % n];
    }
}

float unoiseScalar(float seed, float, float, float)
{
    SeededGenerator generator(seed);
    return float(generator.next()) * kTwoToMinus30 - 1.0f;
}
void unoiseImage(const VectorCall& c)
{
    SeededGenerator generator(c.numbers[0]);
    fillBlocks(c.out, c.width, c.height, c.numbers[1],
               [&] { return float(generator.next()) * kTwoToMinus30 - 1.0f; });
}

// A seeded draw starts from a fresh pair, so the same seed always gives the same values.
float gnoiseScalar(float mean, float sd, float seed, float)
{
    SeededGenerator generator(seed);
    GaussianSpare spare;
    return spare.draw(generator, mean, sd);
}
void gnoiseImage(const VectorCall& c)
{
    SeededGenerator generator(c.numbers[2]);
    // The spare lives outside the lambda, so both deviates of a pair are used, for successive
    // blocks.
    GaussianSpare spare;
    const float mean = c.numbers[0], sd = c.numbers[1];
    fillBlocks(c.out, c.width, c.height, c.numbers[3], [&] { return spare.draw(generator, mean, sd); });
}

struct ImageStatistics {
    float min = 0.0f, max = 0.0f, mean = 0.0f;
};
ImageStatistics statistics(const float* a, quint32 n)
{
    ImageStatistics s;
    if (n == 0)
        return s;
    s.min = s.max = a[0];
    double sum = 0.0;
    for (quint32 i = 0; i < n; ++i) {
        s.min = std::min(s.min, a[i]);
        s.max = std::max(s.max, a[i]);
        sum += a[i];
    }
    s.mean = float(sum / double(n));
    return s;
}

// An image whose elements are all equal has no spread to map: every element becomes a.
void normImage(const VectorCall& c)
{
    const ImageStatistics s = statistics(c.a, c.n);
    // The farther extreme sets the scale, so the mean maps to a and that extreme lands |b - a|
    // away from it. For 1, 2, 6 the mean and the spread are both 3; with a = 0 and b = 1, 6
    // becomes 1 and 1 becomes -2/3.
    const float spread = std::max(s.mean - s.min, s.max - s.mean);
    const float a = c.numbers[0], b = c.numbers[1];
    const float factor = spread > 0.0f ? (b - a) / spread : 0.0f;
    for (quint32 i = 0; i < c.n; ++i)
        c.out[i] = a + (c.a[i] - s.mean) * factor;
}
void scaleImage(const VectorCall& c)
{
    const ImageStatistics s = statistics(c.a, c.n);
    const float range = s.max - s.min;
    const float a = c.numbers[0], b = c.numbers[1];
    // The minimum goes to a and the maximum to b: 2, 4, 6 with a = 0 and b = 1 have factor 0.25
    // and become 0, 0.5, 1. In a uniform image the factor is 0 and every element becomes a.
    const float factor = range > 0.0f ? (b - a) / range : 0.0f;
    for (quint32 i = 0; i < c.n; ++i)
        c.out[i] = a + (c.a[i] - s.min) * factor;
}

float reduceMin(const float* a, quint32 n) { return statistics(a, n).min; }
float reduceMax(const float* a, quint32 n) { return statistics(a, n).max; }
float reduceMean(const float* a, quint32 n) { return statistics(a, n).mean; }
float reduceSum(const float* a, quint32 n)
{
    double sum = 0.0;
    for (quint32 i = 0; i < n; ++i)
        sum += a[i];
    return float(sum);
}
float reduceStd(const float* a, quint32 n)
{
    if (n == 0)
        return 0.0f;
    double sum = 0.0, squares = 0.0;
    for (quint32 i = 0; i < n; ++i) {
        sum += a[i];
        squares += double(a[i]) * a[i];
    }
    const double mean = sum / n;
    // Divides by n, not n - 1: elements 1 and 3 give 5 - 4 = 1, root 1. Rounding can bring the
    // difference slightly below 0 for nearly equal elements, and the max keeps that out of the
    // root.
    return float(std::sqrt(std::max(squares / n - mean * mean, 0.0)));
}
float reduceLength(const float*, quint32 n) { return float(n); }

float degtopixScalar(float x, float, float, float) { return degreesToPixels(x); }
float pixtodegScalar(float x, float, float, float) { return pixelsToDegrees(x); }
float randgScalar(float mean, float sd, float, float) { return randg(mean, sd); }
float randseriesScalar(float a, float b, float c, float d) { return StochasticSeries(a, b, c, d); }

constexpr FunctionEntry pixelFunction(const char* name, int arity, ScalarForm scalar, VectorForm vector)
{
    return {name, true, arity, scalar, vector, nullptr, nullptr, nullptr, Reach::Pixel};
}
template <vmath::Unary Op> constexpr FunctionEntry unary(const char* name)
{
    return pixelFunction(name, 1, scalarUnary<Op>, vectorUnary<Op>);
}
template <vmath::Binary Op> constexpr FunctionEntry binary(const char* name)
{
    return pixelFunction(name, 2, scalarBinary<Op>, vectorBinary<Op>);
}
template <vmath::Binary Op> constexpr FunctionEntry mixed(const char* name)
{
    return {name, true, 2, scalarBinary<Op>, vectorBinary<Op>, imageNumberBinary<Op>, numberImageBinary<Op>,
            nullptr, Reach::Pixel};
}
// For forms that need statistics of the whole image before the first output element can be
// written.
constexpr FunctionEntry imageFunction(const char* name, int arity, ScalarForm scalar, VectorForm vector)
{
    return {name, true, arity, scalar, vector, nullptr, nullptr, nullptr, Reach::Image};
}
constexpr FunctionEntry rowFunction(const char* name, int arity, ScalarForm scalar, VectorForm vector)
{
    return {name, true, arity, scalar, vector, nullptr, nullptr, nullptr, Reach::Rows};
}
constexpr FunctionEntry reduction(const char* name, ScalarForm scalar, ReduceForm reduce)
{
    return {name, false, 1, scalar, nullptr, nullptr, nullptr, reduce, Reach::Image};
}
constexpr FunctionEntry scalarOnly(const char* name, int arity, ScalarForm scalar)
{
    return {name, true, arity, scalar, nullptr, nullptr, nullptr, nullptr, Reach::Pixel};
}

}  // namespace

// Names are in lower case because the text is folded before a name is read. The closing row has
// arity 0, which ends the search, so a function without arguments cannot stand in this table. A
// new row needs kFunctionCount raised as well, or there are too many initializers.
const std::array<FunctionEntry, kFunctionCount + 1> Funcs = {{
    unary<vmath::Unary::Sin>("sin"),
    unary<vmath::Unary::Cos>("cos"),
    unary<vmath::Unary::Tan>("tan"),
    unary<vmath::Unary::Asin>("asin"),
    unary<vmath::Unary::Acos>("acos"),
    unary<vmath::Unary::Atan>("atan"),
    unary<vmath::Unary::Sinh>("sinh"),
    unary<vmath::Unary::Cosh>("cosh"),
    unary<vmath::Unary::Tanh>("tanh"),
    unary<vmath::Unary::Exp>("exp"),
    unary<vmath::Unary::Log>("log"),
    unary<vmath::Unary::Log2>("log2"),
    unary<vmath::Unary::Log10>("log10"),
    unary<vmath::Unary::Sqrt>("sqrt"),
    unary<vmath::Unary::Floor>("floor"),
    unary<vmath::Unary::Ceil>("ceil"),
    pixelFunction("round", 1, scalar1<froundAway>, vectorUnary<vmath::Unary::RoundEven>),
    unary<vmath::Unary::Asinh>("asinh"),
    unary<vmath::Unary::Acosh>("acosh"),
    unary<vmath::Unary::Atanh>("atanh"),
    unary<vmath::Unary::Abs>("abs"),
    unary<vmath::Unary::Sign>("sign"),
    unary<vmath::Unary::Rect>("rect"),
    binary<vmath::Binary::Distance>("dist"),
    binary<vmath::Binary::Power>("pow"),
    binary<vmath::Binary::Atan2>("atan2"),
    mixed<vmath::Binary::Step>("step"),
    pixelFunction("pnoise", 2, scalar2<fpnoise>, vector2<fpnoise>),
    pixelFunction("hsmoothstep", 3, hsmoothstepScalar, hsmoothstepImage),
    pixelFunction("bessj0", 1, scalar1<bessj0>, vector1<bessj0>),
    rowFunction("conv", 2, convScalar, convImage),
    rowFunction("shift", 3, firstArgument, shiftImage),
    rowFunction("unoise", 3, unoiseScalar, unoiseImage),
    rowFunction("gnoise", 5, gnoiseScalar, gnoiseImage),
    imageFunction("norm", 3, firstArgument, normImage),
    imageFunction("scale", 3, firstArgument, scaleImage),
    pixelFunction("clip", 3, clipScalar, clipImage),
    rowFunction("ifft", 2, ifftScalar, ifftImage),
    rowFunction("dshiftp", 2, firstArgument, dshiftpImage),
    rowFunction("mag", 1, magScalar, magImage),
    rowFunction("phase", 1, firstArgument, phaseImage),
    reduction("min", firstArgument, reduceMin),
    reduction("max", firstArgument, reduceMax),
    reduction("mean", firstArgument, reduceMean),
    reduction("sum", firstArgument, reduceSum),
    reduction("std", firstArgument, reduceStd),
    reduction("length", one, reduceLength),
    binary<vmath::Binary::Hypot>("hypot"),
    mixed<vmath::Binary::Larger>("cmin"),
    mixed<vmath::Binary::Smaller>("cmax"),
    pixelFunction("cminmax", 3, clipScalar, clipImage),
    pixelFunction("deg", 1, scalar1<fdegScalar>, vectorUnary<vmath::Unary::Degrees>),
    pixelFunction("rad", 1, scalar1<fradScalar>, vectorUnary<vmath::Unary::Radians>),
    scalarOnly("degtopix", 1, degtopixScalar),
    scalarOnly("pixtodeg", 1, pixtodegScalar),
    scalarOnly("randg", 2, randgScalar),
    scalarOnly("randseries", 4, randseriesScalar),
    {"", true, 0, nullptr, nullptr, nullptr, nullptr, nullptr, Reach::Pixel},
}};

const FunctionEntry* findFunction(const char* name)
{
    for (const FunctionEntry& entry : Funcs) {
        // Tested before the name, so an empty name finds nothing instead of matching the closing
        // row.
        if (entry.arity == 0)
            break;
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

}  // namespace tp
