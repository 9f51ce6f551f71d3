// Compiled once per instruction set: Highway includes this file again for each target.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once per instruction set, so the string must
// follow the file when it moves. Each pass defines it again, which is why it is undefined first.
#define HWY_TARGET_INCLUDE "model/numerics/VectorMaths.cpp"
#include <hwy/foreach_target.h>  // must come before highway.h

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "model/numerics/VectorMaths_p.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>


// Down to HWY_AFTER_NAMESPACE the code is compiled for the instruction set of the current pass,
// inside a namespace named after it, so the copies can exist side by side in one program.
HWY_BEFORE_NAMESPACE();
namespace tp::vmath::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using VF = hn::Vec<DF>;
using MF = hn::Mask<DF>;
// Doubles, and as many floats as doubles, for the functions computed in double precision.
using DD = hn::ScalableTag<double>;
using DH = hn::Rebind<float, DD>;
using VD = hn::Vec<DD>;

// A source of operands: an array, or one number for every element.
struct ArraySource {
    const float* p;
    // The load is unaligned, so callers may pass an array that starts anywhere.
    template <class D> hn::Vec<D> load(D d, std::size_t i) const { return hn::LoadU(d, p + i); }
    float at(std::size_t i) const { return p[i]; }
};
struct NumberSource {
    float v;
    template <class D> hn::Vec<D> load(D d, std::size_t) const { return hn::Set(d, v); }
    float at(std::size_t) const { return v; }
};

// Runs body(a, b, out) over whole vectors of D's lanes; the last, partial vector is computed on
// copies padded with ones, so an element's result does not depend on where it lies.
template <class D, class A, class B, class Body>
HWY_INLINE void forEachVector(D d, A a, B b, float* out, std::size_t n, Body body)
{
    // With 8 lanes and n = 19, two whole vectors cover elements 0 to 15 and the last three go
    // through the padded copies. Each vector is loaded before its result is stored, so out may be
    // the same array as an input; an out that starts slightly after an input would overwrite
    // values still to be read.
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        body(i, a, b, out + i);
    if (i == n)
        return;
    HWY_ALIGN float paddedA[hn::MaxLanes(d)];
    HWY_ALIGN float paddedB[hn::MaxLanes(d)];
    HWY_ALIGN float result[hn::MaxLanes(d)];
    const std::size_t rest = n - i;
    for (std::size_t k = 0; k < lanes; ++k) {
        // Ones can be divided by and have a logarithm, so for those functions the padding does not
        // force the slow scalar path, as zeros would.
        paddedA[k] = k < rest ? a.at(i + k) : 1.0f;
        paddedB[k] = k < rest ? b.at(i + k) : 1.0f;
    }
    // The body writes a full vector, which could run past the end of out; it goes to a local array
    // and only the real elements are copied.
    body(0, ArraySource{paddedA}, ArraySource{paddedB}, result);
    std::copy_n(result, rest, out + i);
}

// Stores y, but the lanes where ok is false get scalar(a, b) of their inputs.
template <class D, class Scalar>
HWY_INLINE void storeWithFallback(D d, hn::Vec<D> y, hn::Mask<D> ok, hn::Vec<D> a, hn::Vec<D> b, float* out,
                                  Scalar scalarForm)
{
    // The usual case ends here. For functions that accept all lanes, the scalar form is never
    // called.
    if (HWY_LIKELY(hn::AllTrue(d, ok))) {
        hn::StoreU(y, d, out);
        return;
    }
    // The inputs are saved from the registers, not read again from memory, so the scalar form gets
    // the original operands even when out is one of the inputs.
    HWY_ALIGN float as[hn::MaxLanes(d)];
    HWY_ALIGN float bs[hn::MaxLanes(d)];
    HWY_ALIGN float ys[hn::MaxLanes(d)];
    HWY_ALIGN float oks[hn::MaxLanes(d)];
    hn::Store(a, d, as);
    hn::Store(b, d, bs);
    hn::Store(y, d, ys);
    // The mask is spelled out as 1 or 0 per lane so that the plain loop below can test it.
    hn::Store(hn::IfThenElseZero(ok, hn::Set(d, 1.0f)), d, oks);
    for (std::size_t k = 0; k < hn::Lanes(d); ++k)
        if (oks[k] == 0.0f)
            ys[k] = scalarForm(as[k], bs[k]);
    hn::StoreU(hn::Load(d, ys), d, out);
}

// Element-wise function of float vectors: f(d, a, b) gives the result and the lanes it covers.
template <class A, class B, class F, class Scalar>
HWY_INLINE void floatLoop(A a, B b, float* out, std::size_t n, F f, Scalar scalarForm)
{
    const DF d;
    // The sources are generic parameters because the padded tail passes an ArraySource even where
    // the loop was started with a NumberSource.
    forEachVector(d, a, b, out, n, [&](std::size_t i, auto sa, auto sb, float* o) {
        const VF va = sa.load(d, i), vb = sb.load(d, i);
        MF ok;
        const VF y = f(d, va, vb, ok);
        storeWithFallback(d, y, ok, va, vb, o, scalarForm);
    });
}

// The same in double precision: f(dd, a, b, ok) on promoted operands, rounded once to float.
template <class A, class B, class F, class Scalar>
HWY_INLINE void doubleLoop(A a, B b, float* out, std::size_t n, F f, Scalar scalarForm)
{
    const DD dd;
    const DH dh;
    // Each step covers only as many floats as a vector holds doubles, so that the promoted
    // operands fill one vector.
    forEachVector(dh, a, b, out, n, [&](std::size_t i, auto sa, auto sb, float* o) {
        const auto fa = sa.load(dh, i), fb = sb.load(dh, i);
        hn::Mask<DD> ok;
        const VD y = f(dd, hn::PromoteTo(dd, fa), hn::PromoteTo(dd, fb), ok);
        // Results beyond float range are left to the scalar form, which rounds them to infinity.
        ok = hn::And(ok, hn::Le(hn::Abs(y), hn::Set(dd, double(FLT_MAX))));
        // A mask over doubles cannot select among floats directly, so it is turned into 1 or 0,
        // narrowed and compared again. A NaN result failed the range test above and so goes to the
        // scalar form as well.
        const auto okFloat = hn::Ne(hn::DemoteTo(dh, hn::IfThenElseZero(ok, hn::Set(dd, 1.0))), hn::Zero(dh));
        storeWithFallback(dh, hn::DemoteTo(dh, y), okFloat, fa, fb, o, scalarForm);
    });
}

template <class D> HWY_INLINE hn::Vec<D> truth(D d, hn::Mask<D> m) { return hn::IfThenElseZero(m, hn::Set(d, 1.0f)); }
template <class D> HWY_INLINE hn::Mask<D> finite(D d, hn::Vec<D> x)
{
    // Infinity exceeds the largest finite value and NaN fails any ordered comparison, so one test
    // excludes both.
    return hn::Le(hn::Abs(x), hn::Set(d, std::numeric_limits<hn::TFromD<D>>::max()));
}
template <class D> HWY_INLINE hn::Mask<D> within(D d, hn::Vec<D> x, double lo, double hi)
{
    using T = hn::TFromD<D>;
    // Both bounds are included, and NaN lies within no range.
    return hn::And(hn::Ge(x, hn::Set(d, T(lo))), hn::Le(x, hn::Set(d, T(hi))));
}
// x != y as C++ reads it: true when either is NaN (the vector compare is an ordered one).
template <class D> HWY_INLINE hn::Mask<D> differ(hn::Vec<D> x, hn::Vec<D> y) { return hn::Not(hn::Eq(x, y)); }
template <class D> HWY_INLINE hn::Mask<D> allLanes(D d) { return hn::FirstN(d, hn::Lanes(d)); }

// Angles up to this size keep the approximations' error bound.
constexpr double kTrigRange = 32768.0;
// exp stays normal and finite.
constexpr double kExpLow = -87.0, kExpHigh = 88.0;

template <class A>
HWY_INLINE void unaryLoop(Unary op, A in, float* out, std::size_t n)
{
    // floatLoop and doubleLoop take two operands; unary functions get this constant as the second
    // and ignore it.
    const NumberSource none{1.0f};
    // For functions whose vector form is right for every input, NaN and infinities included: all
    // lanes are accepted.
    const auto exact = [&](auto f) {
        floatLoop(in, none, out, n, [&](DF d, VF x, VF, MF& ok) { ok = allLanes(d); return f(d, x); },
                  [op](float x, float) { return scalar(op, x); });
    };
    // The approximations see only lanes inside their range (the others are computed on zero and
    // then replaced by the scalar form): on the scalar target an angle or exponent out of range,
    // or NaN, would reach a float-to-integer conversion that C++ leaves undefined.
    const auto approximate = [&](auto f, auto range) {
        floatLoop(in, none, out, n,
                  [&](DF d, VF x, VF, MF& ok) { ok = range(d, x); return f(d, hn::IfThenElseZero(ok, x)); },
                  [op](float x, float) { return scalar(op, x); });
    };
    // Like approximate, but computed in double precision, for functions that combine several
    // approximated values and would otherwise add up their rounding errors.
    const auto precise = [&](auto f, auto range) {
        doubleLoop(in, none, out, n,
                   [&](DD d, VD x, VD, hn::Mask<DD>& ok) { ok = range(d, x); return f(d, hn::IfThenElseZero(ok, x)); },
                   [op](float x, float) { return scalar(op, x); });
    };
    const auto anyFinite = [](auto d, auto x) { return finite(d, x); };
    const auto unit = [](auto d, auto x) { return within(d, x, -1.0, 1.0); };
    const auto angle = [](auto d, auto x) { return within(d, x, -kTrigRange, kTrigRange); };
    // Zero, negative, subnormal, infinite and NaN inputs are left to the scalar logarithms, which
    // give minus infinity for zero and NaN for negative numbers.
    const auto positive = [](auto d, auto x) { return within(d, x, double(FLT_MIN), double(FLT_MAX)); };
    // The switch runs once per call and picks a whole loop, so no element pays for the choice.
    switch (op) {
    case Unary::Negate: return exact([](DF, VF x) { return hn::Neg(x); });
    case Unary::Not: return exact([](DF d, VF x) { return truth(d, hn::Eq(x, hn::Zero(d))); });
    case Unary::Abs: return exact([](DF, VF x) { return hn::Abs(x); });
    case Unary::Sign:
        // Zero, negative zero and NaN are not below zero, so their sign is 1, as in the scalar
        // form.
        return exact([](DF d, VF x) { return hn::IfThenElse(hn::Lt(x, hn::Zero(d)), hn::Set(d, -1.0f), hn::Set(d, 1.0f)); });
    // NaN is not above zero and gives 0.
    case Unary::Rect: return exact([](DF d, VF x) { return hn::IfThenElseZero(hn::Gt(x, hn::Zero(d)), x); });
    case Unary::Floor: return exact([](DF, VF x) { return hn::Floor(x); });
    case Unary::Ceil: return exact([](DF, VF x) { return hn::Ceil(x); });
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    case Unary::RoundEven: return exact([](DF, VF x) { return hn::Round(x); });
    case Unary::Sqrt: return exact([](DF, VF x) { return hn::Sqrt(x); });
    case Unary::Degrees: return exact([](DF d, VF x) { return hn::Mul(x, hn::Set(d, 57.29578f)); });
    case Unary::Radians: return exact([](DF d, VF x) { return hn::Mul(x, hn::Set(d, 0.017453292f)); });
    case Unary::Sin: return approximate([](DF d, VF x) { return hn::Sin(d, x); }, angle);
    case Unary::Cos: return approximate([](DF d, VF x) { return hn::Cos(d, x); }, angle);
    case Unary::Tan:
        return precise([](DD d, VD x) { return hn::Div(hn::Sin(d, x), hn::Cos(d, x)); }, angle);
    case Unary::Asin: return approximate([](DF d, VF x) { return hn::Asin(d, x); }, unit);
    case Unary::Acos: return approximate([](DF d, VF x) { return hn::Acos(d, x); }, unit);
    case Unary::Atan: return approximate([](DF d, VF x) { return hn::Atan(d, x); }, anyFinite);
    case Unary::Sinh:
        // sinh(88) is about 8.3e37, still inside float range; larger magnitudes go to the scalar
        // form.
        return approximate([](DF d, VF x) { return hn::Sinh(d, x); },
                           [](DF d, VF x) { return within(d, x, -88.0, 88.0); });
    case Unary::Cosh:
        // In float the exponential would overflow before its half does: for x = 89, exp(x) is
        // about 4.5e38, beyond float, but the result, about 2.2e38, fits. Near 89.5 the result
        // itself exceeds float range, and doubleLoop passes those lanes to the scalar form.
        return precise([](DD d, VD x) {
            return hn::Mul(hn::Set(d, 0.5), hn::Add(hn::Exp(d, x), hn::Exp(d, hn::Neg(x))));
        }, [](DD d, VD x) { return within(d, x, -89.5, 89.5); });
    case Unary::Tanh: return approximate([](DF d, VF x) { return hn::Tanh(d, x); }, anyFinite);
    case Unary::Asinh: return approximate([](DF d, VF x) { return hn::Asinh(d, x); }, anyFinite);
    case Unary::Acosh:
        return approximate([](DF d, VF x) { return hn::Acosh(d, x); },
                           [](DF d, VF x) { return within(d, x, 1.0, double(FLT_MAX)); });
    case Unary::Atanh:
        // The bounds are excluded: at 1 and -1 the scalar form gives the infinities.
        return approximate([](DF d, VF x) { return hn::Atanh(d, x); },
                           [](DF d, VF x) { return hn::Lt(hn::Abs(x), hn::Set(d, 1.0f)); });
    case Unary::Exp:
        return approximate([](DF d, VF x) { return hn::Exp(d, x); },
                           [](DF d, VF x) { return within(d, x, kExpLow, kExpHigh); });
    case Unary::Log: return approximate([](DF d, VF x) { return hn::Log(d, x); }, positive);
    case Unary::Log2: return approximate([](DF d, VF x) { return hn::Log2(d, x); }, positive);
    case Unary::Log10: return approximate([](DF d, VF x) { return hn::Log10(d, x); }, positive);
    }
}

void ApplyUnary(Unary op, const float* in, float* out, std::size_t n)
{
    unaryLoop(op, ArraySource{in}, out, n);
}

// pow(a, b) as exp(b log a) in double precision, for a positive finite base and an exponent that
// keeps the result inside double range; everything else goes to powf.
HWY_INLINE hn::Vec<DD> power(DD d, VD a, VD b, hn::Mask<DD>& ok)
{
    // The logarithm sees 1 in place of a base that is zero, negative or NaN; the mask below
    // rejects those lanes.
    const VD product = hn::Mul(b, hn::Log(d, hn::IfThenElse(hn::Gt(a, hn::Zero(d)), a, hn::Set(d, 1.0))));
    // exp(700) is about 1e304, still a finite double. 2 to the power 10 has the product 6.93 and
    // gives 1024. 2 to the power 200 also passes, with the product 138.6, but its result exceeds
    // float range, so doubleLoop leaves it to the scalar form.
    ok = hn::And(hn::And(hn::Gt(a, hn::Zero(d)), finite(d, a)), within(d, product, -700.0, 700.0));
    return hn::Exp(d, hn::IfThenElseZero(ok, product));
}

// atan2(a, b) away from the axes and infinities, where atan2f's signed zeros and exact quadrant
// angles take over.
HWY_INLINE hn::Vec<DD> angleOf(DD d, VD a, VD b, hn::Mask<DD>& ok)
{
    const VD zero = hn::Zero(d);
    ok = hn::And(hn::And(finite(d, a), finite(d, b)), hn::And(hn::Ne(a, zero), hn::Ne(b, zero)));
    // Rejected lanes divide by 1 so that no zero divisor is used; their value is discarded.
    const VD base = hn::Atan(d, hn::Div(a, hn::IfThenElse(ok, b, hn::Set(d, 1.0))));
    const VD pi = hn::CopySign(hn::Set(d, 3.14159265358979323846), a);
    // atan covers only the right half plane, so a negative b needs half a turn more, in the
    // direction of a's sign. For a = 1, b = -1 the base is -pi/4 and the result 3pi/4; for a = -1,
    // b = -1 it is pi/4 and -3pi/4.
    return hn::IfThenElse(hn::Lt(b, zero), hn::Add(base, pi), base);
}

// The remainder is exact in double precision while the quotient stays below 2^23 in magnitude.
HWY_INLINE hn::Vec<DD> remainder(DD d, VD a, VD b, hn::Mask<DD>& ok)
{
    const VD quotient = hn::Div(a, b);
    ok = hn::And(hn::And(finite(d, a), finite(d, b)),
                 hn::And(hn::Ne(b, hn::Zero(d)), hn::Lt(hn::Abs(quotient), hn::Set(d, 8388608.0))));
    // The truncated quotient takes at most 23 bits and b at most 24, so their product fits a
    // double's 53 bits exactly. For 7.5 and 2 the quotient 3.75 becomes 3 and leaves 1.5.
    const VD r = hn::Sub(a, hn::Mul(hn::Trunc(hn::IfThenElseZero(ok, quotient)), b));
    // A zero remainder takes the sign of a, as fmod gives it: -6 and 2 yield -0.
    return hn::CopySign(r, a);
}

template <class A, class B>
HWY_INLINE void binaryLoop(Binary op, A a, B b, float* out, std::size_t n)
{
    const auto scalarForm = [op](float x, float y) { return scalar(op, x, y); };
    const auto exact = [&](auto f) {
        floatLoop(a, b, out, n, [&](DF d, VF x, VF y, MF& ok) { ok = allLanes(d); return f(d, x, y); }, scalarForm);
    };
    const auto precise = [&](auto f) {
        // The valid range depends on both operands here, so each function receives them unaltered
        // and sets the mask itself.
        doubleLoop(a, b, out, n, [&](DD d, VD x, VD y, hn::Mask<DD>& ok) { return f(d, x, y, ok); }, scalarForm);
    };
    switch (op) {
    case Binary::Add: return exact([](DF, VF x, VF y) { return hn::Add(x, y); });
    case Binary::Subtract: return exact([](DF, VF x, VF y) { return hn::Sub(x, y); });
    case Binary::Multiply: return exact([](DF, VF x, VF y) { return hn::Mul(x, y); });
    case Binary::Divide: return exact([](DF, VF x, VF y) { return hn::Div(x, y); });
    case Binary::Less: return exact([](DF d, VF x, VF y) { return truth(d, hn::Lt(x, y)); });
    case Binary::Greater: return exact([](DF d, VF x, VF y) { return truth(d, hn::Gt(x, y)); });
    case Binary::LessEqual:
    // Step takes the edge first: it is 1 where the second operand has reached the first, which is
    // the same test as LessEqual.
    case Binary::Step: return exact([](DF d, VF x, VF y) { return truth(d, hn::Le(x, y)); });
    case Binary::GreaterEqual: return exact([](DF d, VF x, VF y) { return truth(d, hn::Ge(x, y)); });
    case Binary::Equal: return exact([](DF d, VF x, VF y) { return truth(d, hn::Eq(x, y)); });
    case Binary::NotEqual: return exact([](DF d, VF x, VF y) { return truth(d, differ<DF>(x, y)); });
    case Binary::And:
        // NaN differs from zero and so counts as true, as in the scalar form.
        return exact([](DF d, VF x, VF y) {
            return truth(d, hn::And(differ<DF>(x, hn::Zero(d)), differ<DF>(y, hn::Zero(d))));
        });
    case Binary::Or:
        return exact([](DF d, VF x, VF y) {
            return truth(d, hn::Or(differ<DF>(x, hn::Zero(d)), differ<DF>(y, hn::Zero(d))));
        });
    // The squares are formed in float, so an operand of 3e19 already gives infinity. Hypot below
    // squares in double, where float operands cannot overflow.
    case Binary::Distance: return exact([](DF, VF x, VF y) { return hn::Sqrt(hn::Add(hn::Mul(x, x), hn::Mul(y, y))); });
    // The operand order follows std::max: when either value is NaN the comparison fails and the
    // first operand is returned. Smaller does the same with std::min.
    case Binary::Larger: return exact([](DF, VF x, VF y) { return hn::IfThenElse(hn::Lt(x, y), y, x); });
    case Binary::Smaller: return exact([](DF, VF x, VF y) { return hn::IfThenElse(hn::Lt(y, x), y, x); });
    case Binary::Remainder: return precise(remainder);
    case Binary::Power: return precise(power);
    case Binary::Atan2: return precise(angleOf);
    case Binary::Hypot:
        return precise([](DD d, VD x, VD y, hn::Mask<DD>& ok) {
            // Infinities go to std::hypot, which answers infinity even when the other operand is
            // NaN; the formula would give NaN.
            ok = hn::And(finite(d, x), finite(d, y));
            return hn::Sqrt(hn::Add(hn::Mul(x, x), hn::Mul(y, y)));
        });
    }
}

void ApplyBinary(Binary op, const float* a, const float* b, float* out, std::size_t n)
{
    binaryLoop(op, ArraySource{a}, ArraySource{b}, out, n);
}
void ApplyBinaryNumber(Binary op, const float* a, float b, float* out, std::size_t n)
{
    binaryLoop(op, ArraySource{a}, NumberSource{b}, out, n);
}
// The number stays the left operand, which matters for operations such as Subtract, Divide and
// Power.
void ApplyNumberBinary(Binary op, float a, const float* b, float* out, std::size_t n)
{
    binaryLoop(op, NumberSource{a}, ArraySource{b}, out, n);
}

void Clip(const float* in, float lo, float hi, float* out, std::size_t n)
{
    floatLoop(ArraySource{in}, NumberSource{0.0f}, out, n,
              [&](DF d, VF x, VF, MF& ok) {
                  ok = allLanes(d);
                  const VF low = hn::Set(d, lo), high = hn::Set(d, hi);
                  // The upper bound is tested first, so it wins for x >= hi even if lo is greater
                  // than hi. NaN fails both tests and passes through unchanged.
                  return hn::IfThenElse(hn::Ge(x, high), high, hn::IfThenElse(hn::Lt(x, low), low, x));
              },
              [](float x, float) { return x; });
}

void Ramp(const float* in, float a, float w, float* out, std::size_t n)
{
    floatLoop(ArraySource{in}, NumberSource{0.0f}, out, n,
              [&](DF d, VF x, VF, MF& ok) {
                  ok = allLanes(d);
                  // With a = 2 and w = 4, x = 3 gives 0.25 and x = 7 gives 1.25, limited to 1. A
                  // negative w makes the ramp fall as x grows. With w = 0 the division gives
                  // infinities that become 0 or 1, but x equal to a gives NaN, which is kept.
                  const VF t = hn::Div(hn::Sub(x, hn::Set(d, a)), hn::Set(d, w));
                  const VF one = hn::Set(d, 1.0f);
                  return hn::IfThenElse(hn::Lt(t, hn::Zero(d)), hn::Zero(d), hn::IfThenElse(hn::Lt(one, t), one, t));
              },
              [](float x, float) { return x; });
}

}  // namespace tp::vmath::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tp::vmath {

// Serves the lanes that the vector loops reject, for all instruction sets. Its rules for NaN, zero
// and ties must match the vector forms in unaryLoop, so a change to one belongs in both.
float scalar(Unary op, float x)
{
    switch (op) {
    case Unary::Negate: return -x;
    case Unary::Not: return x == 0.0f ? 1.0f : 0.0f;
    case Unary::Abs: return std::fabs(x);
    case Unary::Sign: return x < 0.0f ? -1.0f : 1.0f;
    case Unary::Rect: return x > 0.0f ? x : 0.0f;
    case Unary::Floor: return std::floor(x);
    case Unary::Ceil: return std::ceil(x);
    // Rounds by the current floating-point mode, which by default sends halves to the even
    // neighbour like the vector form.
    case Unary::RoundEven: return std::nearbyint(x);
    case Unary::Sqrt: return std::sqrt(x);
    case Unary::Sin: return std::sin(x);
    case Unary::Cos: return std::cos(x);
    case Unary::Tan: return std::tan(x);
    case Unary::Asin: return std::asin(x);
    case Unary::Acos: return std::acos(x);
    case Unary::Atan: return std::atan(x);
    case Unary::Sinh: return std::sinh(x);
    case Unary::Cosh: return std::cosh(x);
    case Unary::Tanh: return std::tanh(x);
    case Unary::Asinh: return std::asinh(x);
    case Unary::Acosh: return std::acosh(x);
    case Unary::Atanh: return std::atanh(x);
    case Unary::Exp: return std::exp(x);
    case Unary::Log: return std::log(x);
    case Unary::Log2: return std::log2(x);
    case Unary::Log10: return std::log10(x);
    case Unary::Degrees: return x * 57.29578f;
    case Unary::Radians: return x * 0.017453292f;
    }
    // An op that matches no case gives its operand back.
    return x;
}

// The binary counterpart, to be kept in step with binaryLoop in the same way.
float scalar(Binary op, float a, float b)
{
    const auto truth = [](bool value) { return value ? 1.0f : 0.0f; };
    switch (op) {
    case Binary::Add: return a + b;
    case Binary::Subtract: return a - b;
    case Binary::Multiply: return a * b;
    case Binary::Divide: return a / b;
    case Binary::Remainder: return std::fmod(a, b);
    case Binary::Power: return std::pow(a, b);
    case Binary::Less: return truth(a < b);
    case Binary::Greater: return truth(a > b);
    case Binary::LessEqual: return truth(a <= b);
    case Binary::GreaterEqual: return truth(a >= b);
    case Binary::Equal: return truth(a == b);
    case Binary::NotEqual: return truth(a != b);
    case Binary::And: return truth(a != 0.0f && b != 0.0f);
    case Binary::Or: return truth(a != 0.0f || b != 0.0f);
    case Binary::Distance: return std::sqrt(a * a + b * b);
    case Binary::Hypot: return std::hypot(a, b);
    case Binary::Atan2: return std::atan2(a, b);
    case Binary::Step: return truth(a <= b);
    case Binary::Larger: return std::max(a, b);
    case Binary::Smaller: return std::min(a, b);
    }
    return a;
}


// Each export builds a table of the function's per-instruction-set copies; HWY_DYNAMIC_DISPATCH
// below picks from it the best one the running processor supports. A new entry point needs its own
// export.
HWY_EXPORT(ApplyUnary);
HWY_EXPORT(ApplyBinary);
HWY_EXPORT(ApplyBinaryNumber);
HWY_EXPORT(ApplyNumberBinary);
HWY_EXPORT(Clip);
HWY_EXPORT(Ramp);

void apply(Unary op, const float* in, float* out, std::size_t n)
{
    HWY_DYNAMIC_DISPATCH(ApplyUnary)(op, in, out, n);
}
void apply(Binary op, const float* a, const float* b, float* out, std::size_t n)
{
    HWY_DYNAMIC_DISPATCH(ApplyBinary)(op, a, b, out, n);
}
void apply(Binary op, const float* a, float b, float* out, std::size_t n)
{
    HWY_DYNAMIC_DISPATCH(ApplyBinaryNumber)(op, a, b, out, n);
}
// The overloads differ only in which operand is a number; this one repeats a on the left.
void apply(Binary op, float a, const float* b, float* out, std::size_t n)
{
    HWY_DYNAMIC_DISPATCH(ApplyNumberBinary)(op, a, b, out, n);
}
void clip(const float* in, float lo, float hi, float* out, std::size_t n)
{
    HWY_DYNAMIC_DISPATCH(Clip)(in, lo, hi, out, n);
}
void ramp(const float* in, float a, float w, float* out, std::size_t n)
{
    HWY_DYNAMIC_DISPATCH(Ramp)(in, a, w, out, n);
}

}  // namespace tp::vmath
#endif
