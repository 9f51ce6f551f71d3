/*
 * Swaps the global display record for one built from a single RGB-to-XYZ matrix, from which the
 * inverse, cone matrices and white point are all derived so that they agree. The constructor saves
 * the current record before installing its own, and the destructor puts the saved one back.
 */
#pragma once
// A display record whose colour calibration has the usual primaries (white at Y = 1) with the
// matching cone matrices, for tests of colour entry; the record that was current comes back when
// the fixture ends. notANumber puts a not-a-number into the XYZ-to-RGB matrix.

#include "model/colour/ColourSpaces.h"
#include "model/numerics/PsychDisplay.h"

#include <limits>

namespace tp::test {

// Divides the adjugate by the determinant, with matrices stored row by row. The matrix must be
// non-singular, because every entry is divided by det.
inline Matrix3 inverse3(const Matrix3& m)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

inline Matrix3 product3(const Matrix3& a, const Matrix3& b)
{
    // Must start at zero, since the loop adds into each entry.
    Matrix3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return c;
}

class FixtureCalibration {
public:
    enum Kind { Full, None, NotANumber };

    explicit FixtureCalibration(Kind kind = Full) : previous(thePsychDisplay.load()) { use(kind); }
    ~FixtureCalibration() { thePsychDisplay = previous; }
    FixtureCalibration(const FixtureCalibration&) = delete;
    FixtureCalibration& operator=(const FixtureCalibration&) = delete;

    // Can be called again mid-test to change the kind: it leaves the saved record alone, so the
    // destructor still restores the one from before the fixture.
    static void use(Kind kind)
    {
        if (kind == None) {
            thePsychDisplay = InitPsychDisplay(0, 1920, 1080, 0.27f, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
            return;
        }
        const Matrix3 rgbToXyz{0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
        Matrix3 xyzToRgb = inverse3(rgbToXyz);
        const Matrix3 rgbToLms = product3(XYZ2LMS, rgbToXyz);
        const Matrix3 lmsToRgb = inverse3(rgbToLms);
        // White is RGB (1, 1, 1), so X and Z are row sums: 0.9505 and 1.0890.
        const double white[3] = {rgbToXyz[0] + rgbToXyz[1] + rgbToXyz[2], 1.0,
                                 rgbToXyz[6] + rgbToXyz[7] + rgbToXyz[8]};
        // Spoils only the Y-to-green entry; the other matrices stay finite.
        if (kind == NotANumber)
            xyzToRgb[4] = std::numeric_limits<double>::quiet_NaN();
        thePsychDisplay = InitPsychDisplay(0, 1920, 1080, 0.27f, 570.0f, lmsToRgb.data(), xyzToRgb.data(),
                                           rgbToLms.data(), rgbToXyz.data(), white);
    }

private:
    CurrentPsychDisplay::Record previous;
};

}  // namespace tp::test
