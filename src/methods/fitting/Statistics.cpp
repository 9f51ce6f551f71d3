/*
 * Computes the probabilities behind a chi-square fit and a comparison of two means from the
 * incomplete gamma and beta functions. gammq chooses between the series in gser and the continued
 * fraction in gcf by comparing x with a + 1. students_t_test turns standard deviations into
 * standard errors, forms t and passes it to twotailed_t_distribution, which rests on betai and
 * betacf; tinv inverts that probability by bisection. Only gser reports failure to converge
 * through its result; elsewhere trouble is logged and a number is still returned.
 */
#include "methods/fitting/Statistics_p.h"

#include "model/files/Log.h"

#include <QString>

#include <array>
#include <cfloat>
#include <cmath>

namespace tp {

namespace {

constexpr int kItmax = 100;
constexpr float kEps = 3.0e-7f;
constexpr float kFpmin = 1.0e-30f;

constexpr std::array<double, 6> lanczos{76.18009172947146,     -86.50532032941678,
                                        24.01409824083091,     -1.231739572450155,
                                        0.001208650973866179,  -5.395239384953e-06};

void log(const char* message) { appLog(QString::fromLatin1(message)); }

// Keeps the recurrences of gcf and betacf from dividing by zero; a tiny negative value also
// becomes +kFpmin.
float guarded(float v) { return std::fabs(v) < kFpmin ? kFpmin : v; }

}  // namespace

float gammln(float xx)
{
    const double x = xx;
    double y = x;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (double c : lanczos)
        ser += c / ++y;
    return float(-tmp + std::log(2.5066282746310007 * ser / x));
}

bool gser(float* gamser, float a, float x, float* gln)
{
    *gln = gammln(a);
    if (x <= 0.0f) {
        if (x < 0.0f)
            log("x less than 0 in routine gser");
        *gamser = 0.0f;
        return true;
    }
    float ap = a;
    float sum = 1.0f / a;
    float del = sum;
    for (int n = 1; n <= kItmax; ++n) {
        ++ap;
        // Each term is the previous one times x / (a + n). For a = 1, x = 1 the terms are 1, 1/2,
        // 1/6 and so on, their sum tends to 1.718, and the factor exp(-1) brings P to 0.632.
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * kEps) {
            *gamser = sum * std::exp(-x + a * std::log(x) - *gln);
            return true;
        }
    }
    log("a too large, ITMAX too small in routine gser");
    return false;
}

void gcf(float* gammcf, float a, float x, float* gln)
{
    *gln = gammln(a);
    float b = x + 1.0f - a;
    // A huge start value makes an / c negligible in the first pass.
    float c = 1.0f / kFpmin;
    float d = 1.0f / b;
    float h = d;
    int i = 1;
    for (; i <= kItmax; ++i) {
        const float an = -i * (i - a);
        b += 2.0f;
        d = guarded(an * d + b);
        c = guarded(b + an / c);
        d = 1.0f / d;
        const float del = d * c;
        h *= del;
        if (std::fabs(del - 1.0f) < kEps)
            break;
    }
    if (i > kItmax)
        log("a too large, ITMAX too small in gcf");
    *gammcf = std::exp(-x + a * std::log(x) - *gln) * h;
}

float gammq(float a, float x)
{
    if (x < 0.0f || a <= 0.0f) {
        log("Invalid arguments in routine gammq");
        return 0.0f;
    }
    float gln = 0.0f;
    // The series converges quickly below a + 1, the fraction above it. For a = 1, x = 1 the series
    // gives 0.632, so Q is 0.368.
    if (x < a + 1.0f) {
        float p = 0.0f;
        if (gser(&p, a, x, &gln))
            return 1.0f - p;
        // The series is too slow for large a; the continued fraction still converges there.
    }
    float q = 0.0f;
    gcf(&q, a, x, &gln);
    return q;
}

float betacf(float a, float b, float x)
{
    const float qab = a + b;
    const float qap = a + 1.0f;
    const float qam = a - 1.0f;
    float c = 1.0f;
    float d = 1.0f / guarded(1.0f - qab * x / qap);
    float h = d;
    for (int m = 1; m <= kItmax; ++m) {
        const int m2 = 2 * m;
        // Each pass applies two coefficients of the fraction, the even one here and the odd one
        // below; convergence is judged after the second.
        float aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0f / guarded(1.0f + aa * d);
        c = guarded(1.0f + aa / c);
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0f / guarded(1.0f + aa * d);
        c = guarded(1.0f + aa / c);
        const float del = d * c;
        h *= del;
        if (std::fabs(del - 1.0f) < kEps)
            return h;
    }
    log("a or b too big, or MAXIT too small in betacf");
    return h;
}

float betai(float a, float b, float x)
{
    if (x < 0.0f || x > 1.0f)
        log("Bad x in routine betai");
    const float bt = (x == 0.0f || x == 1.0f)
        ? 0.0f
        : std::exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) + b * std::log(1.0f - x));
    // Uses the fraction on the side where it converges fast, through I_x(a, b) = 1 - I_(1-x)(b,
    // a). With bt at 0, x = 0 gives 0 and x = 1 gives 1.
    if (x < (a + 1.0f) / (a + b + 2.0f))
        return bt * betacf(a, b, x) / a;
    return 1.0f - bt * betacf(b, a, 1.0f - x) / b;
}

float twotailed_t_distribution(float t, int degreesOfFreedom)
{
    const float nu = float(degreesOfFreedom);
    // t enters squared, so its sign is irrelevant; t = 0 gives x = 1 and a probability of 1.
    return betai(nu / 2.0f, 0.5f, nu / (nu + t * t));
}

float tinv(float p, int degreesOfFreedom)
{
    float low = 0.0f;
    float high = FLT_MAX;
    while (high - low > 2.38418579e-07f) {
        const float mid = low + (high - low) / 2.0f;
        // Above t = 4 neighbouring floats are further apart than the tolerance.
        if (mid == low || mid == high)
            break;
        // The probability falls as t grows, so a p above the one at mid means that mid is too
        // large.
        if (p > twotailed_t_distribution(mid, degreesOfFreedom))
            high = mid;
        else
            low = mid;
    }
    return low + (high - low) / 2.0f;
}

float unpairedttest(float mean1, float sd1, float mean2, float sd2)
{
    return (mean1 - mean2) / std::sqrt(sd1 * sd1 + sd2 * sd2);
}

float students_t_test(float mean1, float sd1, unsigned long n1, float mean2, float sd2,
                      unsigned long n2, int k)
{
    const float t = unpairedttest(mean1, sd1 / std::sqrt(float(n1)), mean2, sd2 / std::sqrt(float(n2)));
    return twotailed_t_distribution(t, 2 * k);
}

}  // namespace tp
