// Compiled once per instruction set: Highway includes this file again for each target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "presentation/textures/TexelKernels.cpp"
#include <hwy/foreach_target.h>  // must come before highway.h

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "presentation/textures/BitsEncoding.h"
#include "presentation/textures/TexelKernels_p.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>


// Turns on the current target's instruction set for the functions up to HWY_AFTER_NAMESPACE, so
// vector code placed outside the pair would not be compiled for it.
HWY_BEFORE_NAMESPACE();
namespace tp::texels::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The shifts in texel() give the memory order alpha, red, green, blue only when the low byte of a
// word is stored first.
static_assert(std::endian::native == std::endian::little, "texel words hold alpha in their low byte");

using DF = hn::ScalableTag<float>;
using DU = hn::RebindToUnsigned<DF>;
using DI = hn::RebindToSigned<DF>;
using VF = hn::Vec<DF>;
using VU = hn::Vec<DU>;
using MF = hn::Mask<DF>;

// ---- rounding and holding, as the scalar formulas do it ----------------------------------------

// Halves away from zero (roundf); NaN and infinities stay.
HWY_INLINE VF roundHalfAway(DF d, VF x)
{
    // Truncating first avoids the error of adding 0.5 and cutting: 0.49999997 + 0.5 already rounds
    // to 1.0 in float. Here -2.5 truncates to -2, lies 0.5 away and becomes -3. For an infinity
    // the difference is NaN, the comparison fails and the infinity itself is returned.
    const VF t = hn::Trunc(x);
    const MF up = hn::Ge(hn::Abs(hn::Sub(x, t)), hn::Set(d, 0.5f));
    return hn::IfThenElse(up, hn::Add(t, hn::CopySign(hn::Set(d, 1.0f), x)), t);
}

// A whole-numbered level held to 0..top; NaN gives 0.
HWY_INLINE VU heldLevel(DF d, VF level, float top)
{
    // The holding is done in float, before the conversion, so that infinities and large values
    // never reach ConvertTo. The comparison with zero is what turns NaN into 0, since it is false
    // for NaN whatever Min returns.
    const VF held = hn::IfThenElseZero(hn::Gt(level, hn::Zero(d)), hn::Min(level, hn::Set(d, top)));
    return hn::BitCast(DU(), hn::ConvertTo(DI(), held));
}

HWY_INLINE VU byteOf(DF d, VF rounded) { return heldLevel(d, rounded, 255.0f); }

// Packs four values into one word. Each must already lie in 0..255, because nothing is masked here
// and higher bits would spill into the next colour: alpha 255, red 1, green 2 and blue 3 give
// 0x030201FF.
HWY_INLINE VU texel(VU alpha, VU red, VU green, VU blue)
{
    return hn::Or(hn::Or(alpha, hn::ShiftLeft<8>(red)), hn::Or(hn::ShiftLeft<16>(green), hn::ShiftLeft<24>(blue)));
}

// ---- runs of pixels ---------------------------------------------------------------------------

// The inputs of a run: up to three image planes and the alpha plane.
struct Inputs {
    // Types with a single plane have the same pointer in all three places. Null means that the
    // kernel does not read that plane.
    const float* gun[3];
    const float* alpha;
};

// body(inputs, i, words) for every whole vector of pixels; the last, partial one on copies padded
// with zeros, so that every pixel goes through the same vector formulas. wordsPerPixel texels each.
template <class Word, class Body>
HWY_INLINE void forEachVector(const Inputs& in, std::size_t n, std::size_t wordsPerPixel, Word* texels, Body body)
{
    const DF d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 0;
    // With 8 lanes and 19 pixels the body runs at 0 and 8, and the last 3 pixels go through the
    // copies below.
    for (; i + lanes <= n; i += lanes)
        body(in, i, texels + i * wordsPerPixel);
    if (i == n)
        return;
    const std::size_t rest = n - i;
    HWY_ALIGN float padded[4][hn::MaxLanes(d)] = {};
    // Room for two texels per pixel, as the colour Bits++/Bits# kernel writes them.
    HWY_ALIGN Word words[2 * hn::MaxLanes(d)];
    Inputs tail{{nullptr, nullptr, nullptr}, nullptr};
    // Planes 0 to 2 are the guns and 3 is alpha. A null plane stays null in the tail, so a body
    // meets the same null pattern as in the whole vectors.
    for (int k = 0; k < 4; ++k) {
        const float* from = k < 3 ? in.gun[k] : in.alpha;
        if (!from)
            continue;
        std::copy_n(from + i, rest, padded[k]);
        (k < 3 ? tail.gun[k] : tail.alpha) = padded[k];
    }
    std::copy_n(texels + i * wordsPerPixel, rest * wordsPerPixel, words);  // for kernels that read them
    // The index is 0 because the copies begin at the first remaining pixel.
    body(tail, 0, words);
    // Only the remaining pixels' words go back. A full vector stored straight into the texels
    // would run past the end of the piece, into texels that another thread may be writing.
    std::copy_n(words, rest * wordsPerPixel, texels + i * wordsPerPixel);
}

// Gives the alpha byte of each pixel by texture mode. alpha.level must be a whole number in
// 0..255, as alphaRule makes it, and plane must be readable for a full vector except in modes -1,
// 1 and 2.
HWY_INLINE VU alphaBytes(DF d, const Alpha& alpha, const float* plane)
{
    const VF level = hn::Set(d, alpha.level);
    switch (alpha.mode) {
    case -1:
    case 1:
    // These modes never touch the plane, so it may be null; the level needs no holding because it
    // is already a byte value.
    case 2: return hn::BitCast(DU(), hn::ConvertTo(DI(), level));
    case 0: {
        const VF a = hn::LoadU(d, plane);
        // The plane acts as a switch at 1/255: 0.003 x 255 is 0.765, below 1, and gives alpha 0,
        // while 0.5 gives the full level.
        return byteOf(d, hn::IfThenElseZero(hn::Ge(hn::Mul(a, hn::Set(d, 255.0f)), hn::Set(d, 1.0f)), level));
    }
    // The plane alone sets alpha and the level is ignored: 0.5 x 255 is 127.5, cut to 127.
    case 4: return byteOf(d, hn::Trunc(hn::Mul(hn::LoadU(d, plane), hn::Set(d, 255.0f))));
    // The plane with its sign reversed: -0.5 gives 127 and positive values are held to 0.
    case 5: return byteOf(d, hn::Trunc(hn::Mul(hn::Neg(hn::LoadU(d, plane)), hn::Set(d, 255.0f))));
    // The plane scales the level: level 128 and plane 0.5 give 64.
    default: return byteOf(d, hn::Trunc(hn::Mul(level, hn::LoadU(d, plane))));
    }
}

// ---- "RGB" and "Achromatic" ---------------------------------------------------------------------

// The constants of one gun, made as the scalar formulas make them from left to right.
struct EightBitGun {
    VF M, Mk1, Mk2, k1x255, k2xMinus255;
    EightBitGun(DF d, const Gun& gun)
    {
        // 255 m is rounded to float before it is multiplied by k1 or k2. Grouping the products
        // differently could change a last bit and with it a level that lies near a half.
        const float m = 255.0f * gun.m;
        M = hn::Set(d, m);
        Mk1 = hn::Set(d, m * gun.k1);
        Mk2 = hn::Set(d, m * gun.k2);
        k1x255 = hn::Set(d, 255.0f * gun.k1);
        k2xMinus255 = hn::Set(d, -255.0f * gun.k2);
    }
};

// The level of one gun for a vector of pixels, rounded but not yet held to a byte; byteOf does
// that afterwards, so negative, too large and NaN results may leave here.
template <long Type>
HWY_INLINE VF eightBitLevel(DF d, int textureMode, VF x, const EightBitGun& g)
{
    const VF zero = hn::Zero(d);
    if constexpr (Type == 1) {
        if (textureMode == -1 || textureMode == 1) {
            // The half-wave forms carry the modulation without the background. With m 0.5, k1 1
            // and x -0.5, v is -63.75 rounded to -64: mode -1 shows 64 and mode 1 shows 0.
            const VF v = roundHalfAway(d, hn::Mul(g.Mk1, x));
            if (textureMode == -1)
                return hn::IfThenElseZero(hn::Lt(v, zero), hn::Neg(v));
            return hn::IfThenElseZero(hn::Gt(v, zero), v);
        }
        // The background is added before rounding: with the same numbers 127.5 - 63.75 is 63.75,
        // which gives 64.
        return roundHalfAway(d, hn::Add(hn::Mul(g.Mk1, x), g.M));
    } else if constexpr (Type == 2) {
        // A pixel of exactly -2 is the background marker and takes m; other values scale k1.
        return hn::IfThenElse(hn::Eq(x, hn::Set(d, -2.0f)), roundHalfAway(d, g.M), roundHalfAway(d, hn::Mul(g.k1x255, x)));
    } else if constexpr (Type == 3) {
        const VF light = roundHalfAway(d, hn::Mul(g.k1x255, x));
        // The negative factor makes a dark pixel's level positive: k2 0.4 and x -0.5 give -102 x
        // -0.5 = 51. NaN also ends in this branch, and byteOf then makes it 0.
        const VF dark = roundHalfAway(d, hn::Mul(g.k2xMinus255, x));
        return hn::IfThenElse(hn::Eq(x, zero), roundHalfAway(d, g.M), hn::IfThenElse(hn::Gt(x, zero), light, dark));
    } else if constexpr (Type == 4) {
        if (textureMode == -1)
            return hn::IfThenElseZero(hn::Lt(x, zero), roundHalfAway(d, hn::Mul(g.Mk2, x)));
        // The light half-wave leaves out the background, so pixels at or below zero become 0
        // rather than m.
        if (textureMode == 1)
            return hn::IfThenElseZero(hn::Gt(x, zero), roundHalfAway(d, hn::Mul(g.Mk1, x)));
        const VF light = roundHalfAway(d, hn::Add(hn::Mul(g.Mk1, x), g.M));
        // x is negative here, so a negative k2 darkens: with m 0.5, k2 -1 and x -0.5 the level is
        // 127.5 - 63.75 = 63.75, rounded to 64. A pixel of 0 also takes this branch and comes out
        // as m.
        const VF dark = roundHalfAway(d, hn::Sub(g.M, hn::Mul(g.Mk2, x)));
        return hn::IfThenElse(hn::Gt(x, zero), light, dark);
    } else {
        // The pixel is itself the gun's value, 1 meaning full, and k1 and k2 play no part. The
        // marker is tested per plane, so one gun can show the background while the others do not.
        return hn::IfThenElse(hn::Eq(x, hn::Set(d, -2.0f)), roundHalfAway(d, g.M),
                              roundHalfAway(d, hn::Mul(hn::Set(d, 255.0f), x)));
    }
}

template <long Type>
void eightBitTyped(int textureMode, const Planes& planes, const Gun guns[3], const Alpha& alpha, std::size_t n,
                   std::uint32_t* texels)
{
    const DF d;
    const EightBitGun g[3] = {EightBitGun(d, guns[0]), EightBitGun(d, guns[1]), EightBitGun(d, guns[2])};
    const Inputs in{{planes.gun[0], planes.gun[1], planes.gun[2]}, alpha.plane};
    // The constants are made once outside the body, which then only loads, computes and stores.
    // The three guns are computed separately even when they share a plane, because their colours
    // may differ.
    forEachVector(in, n, 1, texels, [&](const Inputs& at, std::size_t i, std::uint32_t* out) {
        VU bytes[3];
        for (int gun = 0; gun < 3; ++gun)
            bytes[gun] = byteOf(d, eightBitLevel<Type>(d, textureMode, hn::LoadU(d, at.gun[gun] + i), g[gun]));
        // A null plane is passed on as null instead of being offset, for the modes that do not
        // read it.
        const VU a = alphaBytes(d, alpha, at.alpha ? at.alpha + i : nullptr);
        hn::StoreU(texel(a, bytes[0], bytes[1], bytes[2]), DU(), out);
    });
}

void EightBit(long type, int textureMode, const Planes& planes, const Gun guns[3], const Alpha& alpha, std::size_t n,
              std::uint32_t* texels)
{
    // The contrast type becomes a compile-time constant here, so the choice of formula is made
    // once per call and not for each vector.
    withContrastType(type, [&](auto t) { eightBitTyped<decltype(t)::value>(textureMode, planes, guns, alpha, n, texels); });
}

// ---- luminance of the Bits++/Bits# and bit-stealing modes ---------------------------------------

struct LuminanceGun {
    // Unlike the constants of EightBitGun these are not scaled by 255: the results are luminances,
    // on which the gamma and the 16-bit scaling still have to act.
    VF m, k1m, k1, k2Negated, mk2;
    LuminanceGun(DF d, const Gun& gun)
    {
        m = hn::Set(d, gun.m);
        k1m = hn::Set(d, gun.k1 * gun.m);
        k1 = hn::Set(d, gun.k1);
        k2Negated = hn::Set(d, -gun.k2);
        mk2 = hn::Set(d, gun.m * gun.k2);
    }
};

// Luminance of a vector of pixels, neither rounded nor held. Here the background of types 2, 3 and
// 5 is a pixel of exactly 0, not the -2 that the 8-bit levels test for. Without halfWaves the
// texture mode has no effect.
template <long Type>
HWY_INLINE VF bitsLuminance(DF d, int textureMode, bool halfWaves, VF a, const LuminanceGun& g)
{
    const VF zero = hn::Zero(d);
    if constexpr (Type == 1) {
        const VF v = hn::Mul(g.k1m, a);
        if (halfWaves && textureMode == -1)
            return hn::IfThenElseZero(hn::Lt(v, zero), hn::Neg(v));
        if (halfWaves && textureMode == 1)
            return hn::IfThenElseZero(hn::Gt(v, zero), v);
        return hn::Add(g.m, v);
    } else if constexpr (Type == 2) {
        return hn::IfThenElse(hn::Eq(a, zero), g.m, hn::Mul(g.k1, a));
    } else if constexpr (Type == 3) {
        return hn::IfThenElse(hn::Eq(a, zero), g.m,
                              hn::IfThenElse(hn::Gt(a, zero), hn::Mul(g.k1, a), hn::Mul(g.k2Negated, a)));
    } else if constexpr (Type == 4) {
        if (halfWaves && textureMode == -1) {
            // The sign of the product decides, not that of the pixel: k2 -1, m 0.5 and a -0.5 give
            // 0.25, which is kept, while a positive pixel gives a negative product and 0.
            const VF v = hn::Mul(g.mk2, a);
            return hn::IfThenElseZero(hn::Gt(v, zero), v);
        }
        if (halfWaves && textureMode == 1) {
            const VF v = hn::Mul(g.k1m, a);
            return hn::IfThenElseZero(hn::Gt(v, zero), v);
        }
        return hn::IfThenElse(hn::Gt(a, zero), hn::Add(g.m, hn::Mul(g.k1m, a)), hn::Sub(g.m, hn::Mul(g.mk2, a)));
    } else {
        return hn::IfThenElse(hn::Eq(a, zero), g.m, a);
    }
}

// The value a pixel's luminance is made of: its plane, or the mean of the three.
HWY_INLINE VF imageValue(DF d, const Inputs& at, std::size_t i, int gun, bool average)
{
    if (!average)
        return hn::LoadU(d, at.gun[gun] + i);
    // The background test of type 5 then sees the mean, so planes that cancel to exactly 0 count
    // as background. The division by 3 is kept because 1/3 has no exact float, and multiplying by
    // it could change the last bit.
    const VF sum = hn::Add(hn::Add(hn::LoadU(d, at.gun[0] + i), hn::LoadU(d, at.gun[1] + i)), hn::LoadU(d, at.gun[2] + i));
    return hn::Div(sum, hn::Set(d, 3.0f));
}

// Writes one float per pixel. A single gun is enough because the bit-stealing caller has put the
// same grey average in all three; the caller turns the floats into texels and sets their alpha
// afterwards.
void Luminance(long type, int textureMode, bool halfWaves, const Planes& planes, bool average, const Gun& gun,
               std::size_t n, float* out)
{
    const DF d;
    const LuminanceGun g(d, gun);
    const Inputs in{{planes.gun[0], planes.gun[1], planes.gun[2]}, nullptr};
    withContrastType(type, [&](auto t) {
        constexpr long T = decltype(t)::value;
        forEachVector(in, n, 1, out, [&](const Inputs& at, std::size_t i, float* o) {
            hn::StoreU(bitsLuminance<T>(d, textureMode, halfWaves, imageValue(d, at, i, 0, average), g), d, o);
        });
    });
}

// ---- gamma levels --------------------------------------------------------------------------------

// L^gamma as exp(gamma log L) in double precision, rounded once: within one unit in the last
// place of powf. Lanes without a positive finite luminance get an arbitrary value here and are
// left to the scalar form.
HWY_INLINE VF power(DF d, VF L, float gamma)
{
    // A double takes twice the room of a float, so a float vector is worked on as two halves and
    // joined again.
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> dh;
    const auto g = hn::Set(dd, double(gamma));
    const auto powerOf = [&](hn::Vec<decltype(dh)> x) {
        return hn::DemoteTo(dh, hn::Exp(dd, hn::Mul(g, hn::Log(dd, hn::PromoteTo(dd, x)))));
    };
    // Lanes that are zero, negative or NaN become 1, for which the logarithm is defined. Their
    // result is meaningless, and gammaLevel must reject them by looking at the original L.
    const VF x = hn::IfThenElse(hn::Gt(L, hn::Zero(d)), L, hn::Set(d, 1.0f));
#if HWY_TARGET == HWY_SCALAR
    return powerOf(x);
#else
    // Halves in registers: a round trip through memory would stall on the narrower stores.
    const hn::Half<DF> half;
    const auto low = powerOf(hn::BitCast(dh, hn::LowerHalf(half, x)));
    const auto high = powerOf(hn::BitCast(dh, hn::UpperHalf(half, x)));
    return hn::Combine(d, hn::BitCast(half, high), hn::BitCast(half, low));
#endif
}

// The float next to p, by counting its bit pattern up or down: 1.0 is 0x3F800000 and step 1 gives
// 0x3F800001. This holds for positive values. For p 0, step -1 gives a NaN pattern, which both
// level roundings turn into 0, the level of p itself.
HWY_INLINE VF neighbour(VF p, int step)
{
    const DI di;
    return hn::BitCast(DF(), hn::Add(hn::BitCast(di, p), hn::Set(di, step)));
}

// levels, with scalar(L) in the lanes that are not ok.
template <class Scalar> HWY_INLINE VU patched(DF d, VF L, VU levels, MF ok, Scalar scalar)
{
    // The usual case leaves at once; the stores and the scalar loop below cost far more than the
    // vector work they repair.
    if (HWY_LIKELY(hn::AllTrue(d, ok)))
        return levels;
    HWY_ALIGN float ls[hn::MaxLanes(d)];
    HWY_ALIGN std::uint32_t out[hn::MaxLanes(d)];
    // The mask is stored as 1.0 and 0.0 so that the scalar loop can test it lane by lane on every
    // target.
    HWY_ALIGN float oks[hn::MaxLanes(d)];
    hn::Store(L, d, ls);
    hn::Store(levels, DU(), out);
    hn::Store(hn::IfThenElseZero(ok, hn::Set(d, 1.0f)), d, oks);
    for (std::size_t k = 0; k < hn::Lanes(d); ++k)
        if (oks[k] == 0.0f)
            out[k] = scalar(ls[k]);
    return hn::Load(DU(), out);
}

// The 16-bit level of L^gamma x gain by the mode's rounding (level(d, scaled) -> whole float), with
// scalar(L) wherever the luminance has no power here or the level would change with the power's
// last bit.
template <class Level, class Scalar>
HWY_INLINE VU gammaLevel(DF d, VF L, float gamma, float gain, Level level, Scalar scalar)
{
    const VF scale = hn::Set(d, gain);
    const VF full = hn::Set(d, 65535.0f);
    // The product is taken as (p x gain) x 65535, and the same steps serve p and its two
    // neighbours, so their levels can be compared.
    const auto levelOf = [&](VF p) { return level(d, hn::Mul(hn::Mul(p, scale), full)); };
    // With gamma 1 there is no power to approximate, so no lane needs the scalar form. Negative
    // and NaN luminances become 0 through the rounding passed in.
    if (gamma == 1.0f)
        return hn::BitCast(DU(), hn::ConvertTo(DI(), levelOf(L)));
    const VF p = power(d, L, gamma);
    const VF v = levelOf(p);
    const VF largest = hn::Set(d, FLT_MAX);
    // The comparison of p with FLT_MAX also rejects a power that overflowed to infinity, and NaN
    // fails each of these tests.
    const MF usable = hn::And(hn::And(hn::Gt(L, hn::Zero(d)), hn::Le(L, largest)), hn::Le(p, largest));
    // The power may be one float away from powf, so its level is trusted only if the floats on
    // both sides give the same one. A scaled value just below 1000.5 yields 1000 while its upper
    // neighbour may yield 1001; such a lane goes to scalar.
    const MF steady = hn::And(hn::Eq(levelOf(neighbour(p, -1)), v), hn::Eq(levelOf(neighbour(p, 1)), v));
    const MF ok = hn::And(usable, steady);
    return patched(d, L, hn::BitCast(DU(), hn::ConvertTo(DI(), v)), ok, scalar);
}

// A gun's table of steps (GammaLevels.h), its constants made once per run of pixels.
struct SteppedGun {
    const std::int32_t* segments;
    const std::int32_t* runs;
    hn::Vec<DI> below, last, firstSegment, offsetMask;
    int segmentBits;
#if HWY_TARGET == HWY_AVX3
    // The window in two registers, read by one permutation.
    static_assert(kWindowSegments == 32, "two registers hold the window");
    // Set when the table offers its window. The registers are zeroed otherwise and are not read.
    bool windowed;
    __m512i window[2];
#endif
    explicit SteppedGun(const LevelSteps& t)
    {
        const DI di;
        segments = reinterpret_cast<const std::int32_t*>(t.segments);
        runs = reinterpret_cast<const std::int32_t*>(t.runs);
        below = hn::Set(di, std::int32_t(t.below));
        last = hn::Set(di, std::int32_t(t.last));
        // The window starts at the segment that holds the lowest pattern, so this is subtracted
        // from a segment number to get a position in it.
        firstSegment = hn::Set(di, std::int32_t(t.below >> t.segmentBits));
        // Keeps the part of a pattern that lies inside its segment: 4 segment bits would give the
        // mask 15.
        offsetMask = hn::Set(di, std::int32_t((1u << t.segmentBits) - 1));
        segmentBits = t.segmentBits;
#if HWY_TARGET == HWY_AVX3
        windowed = t.window != nullptr;
        window[0] = windowed ? _mm512_loadu_si512(t.window) : _mm512_setzero_si512();
        window[1] = windowed ? _mm512_loadu_si512(t.window + 16) : _mm512_setzero_si512();
#endif
    }
};

// Positive finite luminances: the patterns 1 to 0x7F7FFFFF.
HWY_INLINE MF positiveFinite(VF L)
{
    // One unsigned comparison covers both ends. Subtracting 1 wraps zero round to 0xFFFFFFFF,
    // negative values have the top bit set and stay above the limit, and infinity, 0x7F800000,
    // lands exactly on 0x7F7FFFFF, which is not below it.
    const DU du;
    return hn::RebindMask(DF(), hn::Lt(hn::Sub(hn::BitCast(du, L), hn::Set(du, 1u)), hn::Set(du, 0x7F7FFFFFu)));
}

// A gun's level read from its table of steps, for a positive finite luminance (other lanes get an
// arbitrary level).
HWY_INLINE VU steppedLevel(const SteppedGun& g, VF L)
{
    const DI di;
    // Clamping keeps the table index in range for every lane, even those whose level is discarded
    // later: negative floats are negative integers and go to below, while infinity goes to last.
    const auto pattern = hn::Min(hn::Max(hn::BitCast(di, L), g.below), g.last);
    hn::Vec<DI> segment;
#if HWY_TARGET == HWY_AVX3
    if (g.windowed) {
        const auto at = hn::Sub(hn::ShiftRightSame(pattern, g.segmentBits), g.firstSegment);
        // The permutation uses the low five bits of each position to choose among the 32 entries,
        // so a position beyond the window would silently wrap; the clamp to last guards against
        // this.
        segment = hn::Vec<DI>{_mm512_permutex2var_epi32(g.window[0], at.raw, g.window[1])};
    } else
#endif
    {
        segment = hn::GatherIndex(di, g.segments, hn::ShiftRightSame(pattern, g.segmentBits));
    }
    const auto shift = hn::ShiftRight<27>(segment);
    // The low 27 bits are the segment's first run, and the bits above them give the run length as
    // a shift. With shift 10, an offset of 3000 within the segment falls in run 2.
    const auto run = hn::Add(hn::And(segment, hn::Set(di, 0x07FFFFFF)), hn::And(pattern, g.offsetMask) >> shift);
    const auto word = hn::GatherIndex(di, g.runs, run);
    // The level at the run's start, plus one from the step on.
    return hn::ShiftRight<16>(hn::BitCast(DU(), hn::Add(word, hn::And(pattern, hn::Set(di, 0x7FFF)))));
}

// round(s) with halves away from zero, held to 0..65535 (roundedInRange of the encodings).
HWY_INLINE VF monoRounding(DF d, VF s)
{
    const VF full = hn::Set(d, 65535.0f);
    // Values at or above 65535, infinity included, are caught before rounding, and NaN fails the
    // first test and becomes 0.
    return hn::IfThenElseZero(hn::Gt(s, hn::Zero(d)), hn::IfThenElse(hn::Ge(s, full), full, roundHalfAway(d, s)));
}

// floor(s + 0.5), held to 0..65535.
HWY_INLINE VF colourRounding(DF d, VF s)
{
    // Not interchangeable with monoRounding: the sum is itself rounded in float, so 0.49999997
    // gives 1 here and 0 there.
    const VF r = hn::Floor(hn::Add(s, hn::Set(d, 0.5f)));
    return hn::IfThenElseZero(hn::Gt(r, hn::Zero(d)), hn::Min(r, hn::Set(d, 65535.0f)));
}

void MonoBits(long type, const Planes& planes, bool average, const Gun& gun, float gamma, float gain, std::size_t n,
              std::uint32_t* texels)
{
    const DF d;
    const DU du;
    const LuminanceGun g(d, gun);
    const Inputs in{{planes.gun[0], planes.gun[1], planes.gun[2]}, nullptr};
    const auto scalar = [gamma, gain](float L) { return std::uint32_t(bitsGunLevel(L, gamma, gain)); };
    withContrastType(type, [&](auto t) {
        constexpr long T = decltype(t)::value;
        forEachVector(in, n, 1, texels, [&](const Inputs& at, std::size_t i, std::uint32_t* out) {
            // Texture mode 0 without half-waves: the mono Bits++/Bits# texels always carry the
            // background and an opaque alpha.
            const VF L = bitsLuminance<T>(d, 0, false, imageValue(d, at, i, 0, average), g);
            const VU level = gammaLevel(d, L, gamma, gain, [](DF df, VF v) { return monoRounding(df, v); }, scalar);
            // The level is split over two guns: 0x1234 puts 0x12 in red and 0x34 in green, with
            // blue 0, so the word is 0x003412FF.
            const VU high = hn::ShiftRight<8>(level), low = hn::And(level, hn::Set(du, 255u));
            hn::StoreU(texel(hn::Set(du, 255u), high, low, hn::Zero(du)), du, out);
        });
    });
}

Overflow ColourBits(long type, const Planes& planes, const ColourBitsGun guns[3], std::size_t n, std::uint32_t* texels)
{
    const DF d;
    const DU du;
    const LuminanceGun g[3] = {LuminanceGun(d, guns[0].colour), LuminanceGun(d, guns[1].colour),
                               LuminanceGun(d, guns[2].colour)};
    // A gun without a table has null segments, and the body then does not use its entry here.
    const SteppedGun stepped[3] = {SteppedGun(guns[0].steps), SteppedGun(guns[1].steps), SteppedGun(guns[2].steps)};
    const auto scalarOf = [&](int gun) {
        return [gamma = guns[gun].gamma, gain = guns[gun].gain](float L) {
            return std::uint32_t(colourBitsGunLevel(L, gamma, gain));
        };
    };
    // All three come from the one lambda inside scalarOf, so they share a type and fit in an
    // array.
    const decltype(scalarOf(0)) scalar[3] = {scalarOf(0), scalarOf(1), scalarOf(2)};
    const Inputs in{{planes.gun[0], planes.gun[1], planes.gun[2]}, nullptr};
    withContrastType(type, [&](auto t) {
        constexpr long T = decltype(t)::value;
        // Inlined, so that the tables' constants stay in registers from vector to vector.
        const auto body = [&](const Inputs& at, std::size_t i, std::uint32_t* out) HWY_ATTR __attribute__((always_inline)) {
            VF L[3];
            VU level[3];
            // Starts with every lane true and keeps those whose luminance is positive and finite
            // in each gun that uses a table. Guns without one do not touch it, since gammaLevel
            // repairs its own lanes.
            MF tabled = hn::FirstN(d, hn::Lanes(d));
            for (int gun = 0; gun < 3; ++gun) {
                L[gun] = bitsLuminance<T>(d, 0, false, imageValue(d, at, i, gun, false), g[gun]);
                if (guns[gun].steps.segments) {
                    level[gun] = steppedLevel(stepped[gun], L[gun]);
                    tabled = hn::And(tabled, positiveFinite(L[gun]));
                } else {
                    level[gun] = gammaLevel(d, L[gun], guns[gun].gamma, guns[gun].gain,
                                            [](DF df, VF v) { return colourRounding(df, v); }, scalar[gun]);
                }
            }
            // The tables leave the luminances that are not positive and finite to the formula.
            if (HWY_UNLIKELY(!hn::AllTrue(d, tabled)))
                for (int gun = 0; gun < 3; ++gun)
                    if (guns[gun].steps.segments)
                        level[gun] = patched(d, L[gun], level[gun], positiveFinite(L[gun]), scalar[gun]);
            const VU bytes = hn::Set(du, 255u);  // also the opaque alpha
            const VU high = texel(bytes, hn::ShiftRight<8>(level[0]), hn::ShiftRight<8>(level[1]),
                                  hn::ShiftRight<8>(level[2]));
            const VU low = texel(bytes, hn::And(level[0], bytes), hn::And(level[1], bytes), hn::And(level[2], bytes));
            // Interleaving puts the two texels of a pixel side by side: a red level of 0x1234
            // leaves 0x12 in the first and 0x34 in the second. This is why two words per pixel are
            // asked for below.
            hn::StoreInterleaved2(high, low, du, out);
        };
        forEachVector(in, n, 2, texels, body);
    });
    Overflow overflow;
    if (type != 1)
        return overflow;
    // One plane is enough, because all three guns read the same one for the contrast type.
    const float* plane = planes.gun[0];
    // The increment is reached only for a pixel beyond the range, so each is counted once and the
    // first in pixel order supplies the value. Exactly 1 or -1 does not count, nor does NaN.
    const auto count = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (std::fabs(plane[i]) > 1.0f && overflow.count++ == 0)
                overflow.first = plane[i];
    };
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 0;
    // Whole vectors are only tested, and the scalar count runs just on those that hold such a
    // pixel, so an image within range costs one comparison per vector.
    for (; i + lanes <= n; i += lanes)
        if (HWY_UNLIKELY(!hn::AllFalse(d, hn::Gt(hn::Abs(hn::LoadU(d, plane + i)), hn::Set(d, 1.0f)))))
            count(i, i + lanes);
    count(i, n);
    return overflow;
}

// Raises a high byte by 1 where its fraction reaches the threshold. For a 2 x 2 block at level
// 0x8090 the base is 0x80 and the fraction 0x90 >> 6 = 2; thresholds 1 and 2 are reached, 3 and 4
// are not, so two of the four pixels become 0x81.
void DitherWords(const std::uint32_t* base, const std::uint32_t* fraction, const std::uint32_t* thresholds,
                 std::size_t n, std::uint32_t* texels)
{
    const hn::ScalableTag<std::uint8_t> d8;
    const auto* b = reinterpret_cast<const std::uint8_t*>(base);
    const auto* f = reinterpret_cast<const std::uint8_t*>(fraction);
    const auto* t = reinterpret_cast<const std::uint8_t*>(thresholds);
    auto* out = reinterpret_cast<std::uint8_t*>(texels);
    const std::size_t bytes = 4 * n, lanes = hn::Lanes(d8);
    const auto one = hn::Set(d8, std::uint8_t(1));
    std::size_t i = 0;
    for (; i + lanes <= bytes; i += lanes) {
        const auto step = hn::IfThenZeroElse(hn::Gt(hn::LoadU(d8, t + i), hn::LoadU(d8, f + i)), one);
        // Saturation keeps a high byte of 255 at 255 where a plain addition would wrap it to 0.
        hn::StoreU(hn::SaturatedAdd(hn::LoadU(d8, b + i), step), d8, out + i);
    }
    for (; i < bytes; ++i)
        out[i] = std::uint8_t(std::min(b[i] + (f[i] >= t[i] ? 1 : 0), 255));
}

// Replaces the alpha of texels whose colours are already written, so it must run after the
// dithering or bit stealing that fills them.
void ApplyAlpha(const Alpha& alpha, std::size_t n, std::uint32_t* texels)
{
    const DF d;
    const DU du;
    const Inputs in{{nullptr, nullptr, nullptr}, alpha.plane};
    forEachVector(in, n, 1, texels, [&](const Inputs& at, std::size_t i, std::uint32_t* out) {
        // The old alpha byte is cleared first, since the new one is joined with Or and leftover
        // bits would mix with it.
        const VU colour = hn::And(hn::LoadU(du, out), hn::Set(du, 0xFFFFFF00u));
        hn::StoreU(hn::Or(colour, alphaBytes(d, alpha, at.alpha ? at.alpha + i : nullptr)), du, out);
    });
}

}  // namespace tp::texels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tp::texels {

// Each export gathers the versions compiled for the different targets into a table. It stands
// under HWY_ONCE because the passes before it only add versions, and a second definition would
// clash.
HWY_EXPORT(EightBit);
HWY_EXPORT(Luminance);
HWY_EXPORT(MonoBits);
HWY_EXPORT(ColourBits);
HWY_EXPORT(DitherWords);
HWY_EXPORT(ApplyAlpha);

void eightBit(long type, int textureMode, const Planes& planes, const Gun guns[3], const Alpha& alpha, std::size_t n,
              std::uint32_t* texels)
{
    // The version is chosen at run time for the processor in use, so callers need no vector types
    // or target flags.
    HWY_DYNAMIC_DISPATCH(EightBit)(type, textureMode, planes, guns, alpha, n, texels);
}

void luminance(long type, int textureMode, bool halfWaves, const Planes& planes, bool average, const Gun& gun,
               std::size_t n, float* out)
{
    HWY_DYNAMIC_DISPATCH(Luminance)(type, textureMode, halfWaves, planes, average, gun, n, out);
}

void monoBits(long type, const Planes& planes, bool average, const Gun& gun, float gamma, float gain, std::size_t n,
              std::uint32_t* texels)
{
    HWY_DYNAMIC_DISPATCH(MonoBits)(type, planes, average, gun, gamma, gain, n, texels);
}

Overflow colourBits(long type, const Planes& planes, const ColourBitsGun guns[3], std::size_t n, std::uint32_t* texels)
{
    return HWY_DYNAMIC_DISPATCH(ColourBits)(type, planes, guns, n, texels);
}

void ditherWords(const std::uint32_t* base, const std::uint32_t* fraction, const std::uint32_t* thresholds,
                 std::size_t n, std::uint32_t* texels)
{
    HWY_DYNAMIC_DISPATCH(DitherWords)(base, fraction, thresholds, n, texels);
}

void applyAlpha(const Alpha& alpha, std::size_t n, std::uint32_t* texels)
{
    HWY_DYNAMIC_DISPATCH(ApplyAlpha)(alpha, n, texels);
}

}  // namespace tp::texels
#endif
