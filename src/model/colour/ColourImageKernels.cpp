// Compiled once per instruction set: Highway includes this file again for each target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "model/colour/ColourImageKernels.cpp"
#include <hwy/foreach_target.h>  // must come before highway.h

#include <hwy/highway.h>

#include "model/colour/ColourImageKernels_p.h"
#include "model/colour/ColourSpaces.h"

#include <cfloat>

HWY_BEFORE_NAMESPACE();
namespace tp::colourkernels::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DD = hn::ScalableTag<double>;
using DH = hn::Rebind<float, DD>;
using VD = hn::Vec<DD>;

// The point conversion of one pixel, for the lanes the vector form leaves.
void labPixel(float* planes[3], std::size_t i, const double* white, const double* matrix)
{
    const double Lab[3] = {planes[0][i], planes[1][i], planes[2][i]};
    double XYZ[3], rgb[3];
    LabtoXYZ(Lab, white, XYZ);
    MulMat3toVect3(matrix, XYZ, rgb);
    for (int k = 0; k < 3; ++k)
        planes[k][i] = float(rgb[k]);
}

// Whole vectors go through the loop, and the remainder goes pixel by pixel through labPixel. With
// 4 lanes and n = 10, the loop converts pixels 0 to 7 and the tail pixels 8 and 9.
void LabToRGB(float* planes[3], std::size_t n, const double white[3], const double matrix[9])
{
    const DD d;
    const DH dh;
    const std::size_t lanes = hn::Lanes(d);
    const VD m[9] = {hn::Set(d, matrix[0]), hn::Set(d, matrix[1]), hn::Set(d, matrix[2]),
                     hn::Set(d, matrix[3]), hn::Set(d, matrix[4]), hn::Set(d, matrix[5]),
                     hn::Set(d, matrix[6]), hn::Set(d, matrix[7]), hn::Set(d, matrix[8])};
    const VD wx = hn::Set(d, white[0]), wy = hn::Set(d, white[1]), wz = hn::Set(d, white[2]);
    const VD largest = hn::Set(d, double(FLT_MAX));
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const VD L = hn::PromoteTo(d, hn::LoadU(dh, planes[0] + i));
        const VD a = hn::PromoteTo(d, hn::LoadU(dh, planes[1] + i));
        const VD b = hn::PromoteTo(d, hn::LoadU(dh, planes[2] + i));
        // Above L* 8 only; below it the cube root of the linear part takes over.
        const VD f = hn::Div(hn::Add(L, hn::Set(d, 16.0)), hn::Set(d, 116.0));
        const VD fx = hn::Add(f, hn::Div(a, hn::Set(d, 500.0)));
        const VD fz = hn::Sub(f, hn::Div(b, hn::Set(d, 200.0)));
        const VD X = hn::Mul(hn::Mul(hn::Mul(fx, fx), fx), wx);
        const VD Y = hn::Mul(hn::Mul(hn::Mul(f, f), f), wy);
        const VD Z = hn::Mul(hn::Mul(hn::Mul(fz, fz), fz), wz);
        VD rgb[3];
        // A lane stays true only while its L* is above 8 and its three results fit a float. NaN
        // fails these comparisons, so such lanes also go to the point conversion.
        auto ok = hn::Gt(L, hn::Set(d, 8.0));
        for (int row = 0; row < 3; ++row) {
            // Separate Mul and Add are deliberate: a fused multiply-add rounds once instead of
            // twice and could change the last bit against the point conversion.
            rgb[row] = hn::Add(hn::Add(hn::Mul(m[3 * row], X), hn::Mul(m[3 * row + 1], Y)), hn::Mul(m[3 * row + 2], Z));
            ok = hn::And(ok, hn::Le(hn::Abs(rgb[row]), largest));
        }
        // All lanes are stored, even those that failed the test, so the planes no longer hold the
        // input of those pixels.
        for (int row = 0; row < 3; ++row)
            hn::StoreU(hn::DemoteTo(dh, rgb[row]), dh, planes[row] + i);
        if (HWY_UNLIKELY(!hn::AllTrue(d, ok))) {
            HWY_ALIGN double Ls[hn::MaxLanes(d)];
            HWY_ALIGN double as[hn::MaxLanes(d)];
            HWY_ALIGN double bs[hn::MaxLanes(d)];
            HWY_ALIGN double oks[hn::MaxLanes(d)];
            // The registers still hold the input. Each value was widened from a float, so casting
            // it back restores the pixel exactly before labPixel reads it from the planes.
            hn::Store(L, d, Ls);
            hn::Store(a, d, as);
            hn::Store(b, d, bs);
            // Turns the mask into 1.0 or 0.0 per lane, so that the scalar loop can test it.
            hn::Store(hn::IfThenElseZero(ok, hn::Set(d, 1.0)), d, oks);
            for (std::size_t k = 0; k < lanes; ++k)
                if (oks[k] == 0.0) {
                    planes[0][i + k] = float(Ls[k]);
                    planes[1][i + k] = float(as[k]);
                    planes[2][i + k] = float(bs[k]);
                    labPixel(planes, i + k, white, matrix);
                }
        }
    }
    for (; i < n; ++i)
        labPixel(planes, i, white, matrix);
}

}  // namespace tp::colourkernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tp::colourkernels {

// The dispatch table must exist once only, so it sits under HWY_ONCE, outside the part that is
// compiled again for each target.
HWY_EXPORT(LabToRGB);

void labToRGB(float* planes[3], std::size_t n, const double white[3], const double matrix[9])
{
    HWY_DYNAMIC_DISPATCH(LabToRGB)(planes, n, white, matrix);
}

}  // namespace tp::colourkernels
#endif
