/*
 * Checks the checkerboard preview and the shader parameter list that are built from the same kind
 * of properties. The preview is compared with boards made by calling CheckerElement directly with
 * arguments converted by hand, which pins down the units, the truncation and the discrete flags
 * for each board type and shift mode. The parameter list is checked for its names, values, units
 * and the code line that consumes them. Each case starts from one constant board and overrides
 * only the keys it is about.
 */
#include "stimuli/previews/CheckerPreview.h"

#include "model/colour/ColourSpaces.h"
#include "stimuli/generators/CheckerElement.h"
#include "stimuli/previews/PreviewInputs.h"
#include "support/stimuli/PreviewFixture.h"

#include <functional>

using namespace tp;
using tp::test::entryNamed;
using tp::test::planeOf;
using tp::test::varNames;

namespace {

// The values are chosen to expose mistakes: a fractional row count, a phase that is an expression
// over the duration, shifts of opposite sign and a different modulation on each axis, so
// truncation, evaluation and swapped axes all show.
const Dictionary kBoard{
    {QStringLiteral("CheckerType"), QStringLiteral("Cartesian")},
    {QStringLiteral("NbRowRings"), QStringLiteral("3.7")},
    {QStringLiteral("NbColumnWedges"), QStringLiteral("4")},
    {QStringLiteral("RingRowSize"), QStringLiteral("0.25")},
    {QStringLiteral("ColumnWedgeSize"), QStringLiteral("0.2")},
    {QStringLiteral("RingRowPos"), QStringLiteral("0.1")},
    {QStringLiteral("ColumnWedgePos"), QStringLiteral("30")},
    {QStringLiteral("RXPhase"), QStringLiteral("[DURATION]*5")},
    {QStringLiteral("ThetaYPhase"), QStringLiteral("-20")},
    {QStringLiteral("RXShift"), QStringLiteral("40")},
    {QStringLiteral("ThetaYShift"), QStringLiteral("-60")},
    {QStringLiteral("ShiftMode"), QStringLiteral("C-C")},
    {QStringLiteral("RXAxisModulation"), QStringLiteral("Square-Wave")},
    {QStringLiteral("ThetaYAxisModulation"), QStringLiteral("Sinusoidal")},
    {QStringLiteral("Duration"), QStringLiteral("2")},
    {QStringLiteral("ContrastLuminanceType"), QStringLiteral("Luminance")},
    {QStringLiteral("Luminance"), QStringLiteral("80")},
    {QStringLiteral("LuminanceColorSpace"), Dictionary{{QStringLiteral("Name"), QStringLiteral("RGB")},
                                                       {QStringLiteral("Val1"), QStringLiteral("1")},
                                                       {QStringLiteral("Val2"), QStringLiteral("0")},
                                                       {QStringLiteral("Val3"), QStringLiteral("0")}}},
};

using CheckerPreviewTest = tp::test::PreviewTest;

}  // namespace

TEST_F(CheckerPreviewTest, PreviewConvertsToPixelsAndCallsTheGenerator)
{
    const float scale = 0.5f;
    const float rowSize = pixels(0.25f, scale);
    const float position = pixels(0.1f, scale);
    // Divides a shift given per degree into one per pixel. If a degree were 20 pixels, the shift
    // of 40 would become 2 per pixel.
    const float perDegree = pixels(1.0f, scale);
    // Phases: "[DURATION]*5" with a duration of 2 is 10 degrees; counts are truncated (3.7 rows: 3).
    struct Case {
        const char* type;
        const char* shiftMode;
        // A callable, so each expected board is generated only when its case runs. The lambdas
        // capture the locals above by reference, which stay alive for the whole loop.
        std::function<ElementBuffer()> expected;
    };
    const Case cases[] = {
        {"Cartesian", "C-C",
         [&] {
             // With both axes continuous on a Cartesian board, both shifts are divided by the
             // pixels per degree and both discrete flags are 0.
             return CheckerElement(40, 40, position, 30, 3, 4, rowSize, pixels(0.2f, scale), 10, -20, 40 / perDegree,
                                   -60 / perDegree, 0, 0, CartesianChecker, 1, 2);
         }},
        {"Cartesian", "D-D",
         [&] {
             // Discrete shifts are passed on undivided, as 40 and -60, and both flags become 1.
             return CheckerElement(40, 40, position, 30, 3, 4, rowSize, pixels(0.2f, scale), 10, -20, 40, -60, 1, 1,
                                   CartesianChecker, 1, 2);
         }},
        // A polar board keeps its wedge size in degrees and its RX shift per radian of angle.
        {"Polar", "C-C",
         [&] {
             // Only the second shift is converted to pixels here; the first stays 40 whichever
             // mode it has.
             return CheckerElement(40, 40, position, 30, 3, 4, rowSize, 0.2f, 10, -20, 40, -60 / perDegree, 0, 0,
                                   PolarChecker, 1, 2);
         }},
        {"Polar", "D-C",
         [&] {
             // Differs from the case above in the first discrete flag alone, since a polar RX
             // shift has the same value in both modes.
             return CheckerElement(40, 40, position, 30, 3, 4, rowSize, 0.2f, 10, -20, 40, -60 / perDegree, 1, 0,
                                   PolarChecker, 1, 2);
         }},
        {"Dartboard", "C-D",
         [&] {
             // The second axis is discrete, so -60 goes through undivided, while the first keeps
             // its 40 with a flag of 0.
             return CheckerElement(40, 40, position, 30, 3, 4, rowSize, 0.2f, 10, -20, 40, -60, 0, 1, 0, 1, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.shiftMode);
        long flags = 0, kind = 0;
        float light[4] = {}, dark[4] = {};
        const ElementBuffer board = createCheckerStimulusPreview(
            40, scale,
            with(kBoard, {{QStringLiteral("CheckerType"), QString::fromLatin1(c.type)},
                          {QStringLiteral("ShiftMode"), QString::fromLatin1(c.shiftMode)}}),
            &flags, light, dark, &kind);
        // Fatal, because the planes of the board are read next.
        ASSERT_TRUE(board);
        const ElementBuffer expected = c.expected();
        // Exact comparison works because both sides come from the same generator. A differently
        // converted argument would change the samples.
        EXPECT_EQ(planeOf(board, 0), planeOf(expected, 0));
        EXPECT_EQ(planeOf(board, 1), planeOf(expected, 1));
        // Masks just these two bits, so other warnings a board may raise do not matter to this
        // test.
        EXPECT_EQ(flags & (PreviewAliased | PreviewNotGenerated), 0) << "a board is never flagged as aliased";
        EXPECT_EQ(kind, LuminanceType);
        // The fourth component carries the luminance as a fraction, so 80 percent arrives as 0.8.
        EXPECT_FLOAT_EQ(light[3], 0.8f);
    }
}

TEST_F(CheckerPreviewTest, UnknownModulationIsSinusoidalAndFailureIsFlagged)
{
    long flags = 0;
    float light[4], dark[4];
    const ElementBuffer odd = createCheckerStimulusPreview(
        32, 1.0f, with(kBoard, {{QStringLiteral("RXAxisModulation"), QStringLiteral("Triangle")}}), &flags, light,
        dark, nullptr);
    // Sinusoidal has to be named explicitly, because the shared board uses a square wave on this
    // axis.
    const ElementBuffer sine = createCheckerStimulusPreview(
        32, 1.0f, with(kBoard, {{QStringLiteral("RXAxisModulation"), QStringLiteral("Sinusoidal")}}), &flags, light,
        dark, nullptr);
    EXPECT_EQ(planeOf(odd, 0), planeOf(sine, 0));

    // A bit set beforehand shows that the failure is added to the caller's flags and does not
    // overwrite them. The size of 0 is what makes the preview fail.
    flags = 1;
    EXPECT_FALSE(createCheckerStimulusPreview(0, 1.0f, kBoard, &flags, light, dark, nullptr));
    EXPECT_EQ(flags, 1 | PreviewNotGenerated);
}

TEST_F(CheckerPreviewTest, ShaderListsFollowTheTypeAndShiftMode)
{
    // The order of the names is compared too. A Cartesian list has 12 entries; the polar one puts
    // the two position entries in front, making 14.
    const QStringList cartesian = {"NbRowRings", "NbColumnWedges", "RingRowSize", "ColumnWedgeSize",
                                   "discRXShift", "discThetaYShift", "RXPhase", "ThetaYPhase", "RXShift",
                                   "ThetaYShift", "RXAxisModulation", "ThetaYAxisModulation"};
    const QStringList polar = {"RingRowPos", "ColumnWedgePos", "NbRowRings", "NbColumnWedges", "RingRowSize",
                               "ColumnWedgeSize", "discRXShift", "discThetaYShift", "RXPhase", "ThetaYPhase",
                               "RXShift", "ThetaYShift", "RXAxisModulation", "ThetaYAxisModulation"};
    // Compared character for character, spaces included. The call passes the discrete flags after
    // the shifts, while the list holds them before the phases; the variables are matched by name,
    // so the two orders may differ.
    const QString cartesianCode = QStringLiteral(
        "vec2 z_xy = CartesianCheckerElement(x,y, NbRowRings,NbColumnWedges,RingRowSize,ColumnWedgeSize, "
        "RXPhase,ThetaYPhase,RXShift,ThetaYShift, discRXShift,discThetaYShift, "
        "RXAxisModulation,ThetaYAxisModulation); z = z_xy.x; za = z_xy.y;");
    const QString polarCode = QStringLiteral(
        "vec2 z_xy = PolarCheckerElement(r,theta, RingRowPos,ColumnWedgePos, "
        "NbRowRings,NbColumnWedges,RingRowSize,ColumnWedgeSize, RXPhase,ThetaYPhase,RXShift,ThetaYShift, "
        "discRXShift,discThetaYShift, RXAxisModulation,ThetaYAxisModulation); z = z_xy.x; za = z_xy.y;");
    struct Case {
        const char* type;
        const char* shiftMode;
        int rxDiscrete;
        int thetaYDiscrete;
        const char* rxShiftUnit;
        const char* thetaYShiftUnit;
    };
    // The table covers the fallbacks as well: the unknown mode "X-Y" acts as continuous on both
    // axes, and the unknown type "Spiral" takes the polar route. On polar boards the RX shift is
    // an angle in either mode, so only the second unit follows the shift mode.
    const Case cases[] = {
        {"Cartesian", "C-C", 0, 0, "Pixel Scaled", "Pixel Scaled"},
        {"Cartesian", "D-C", 1, 0, "Angle (deg)", "Pixel Scaled"},
        {"Cartesian", "C-D", 0, 1, "Pixel Scaled", "Angle (deg)"},
        {"Cartesian", "D-D", 1, 1, "Angle (deg)", "Angle (deg)"},
        {"Cartesian", "X-Y", 0, 0, "Pixel Scaled", "Pixel Scaled"},
        {"Polar", "C-C", 0, 0, "Angle (deg)", "Pixel Scaled"},
        {"Polar", "D-D", 1, 1, "Angle (deg)", "Angle (deg)"},
        {"Spiral", "C-D", 0, 1, "Angle (deg)", "Angle (deg)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.shiftMode);
        Array params;
        const QString code = createGLSLCheckerStimulusParamsList(
            params, with(kBoard, {{QStringLiteral("CheckerType"), QString::fromLatin1(c.type)},
                                  {QStringLiteral("ShiftMode"), QString::fromLatin1(c.shiftMode)}}));
        const bool isCartesian = QLatin1String(c.type) == QLatin1String("Cartesian");
        EXPECT_EQ(varNames(params), isCartesian ? cartesian : polar);
        EXPECT_EQ(code, isCartesian ? cartesianCode : polarCode);
        // Looks an entry up by name, so the checks below do not depend on its position in the
        // list.
        const auto value = [&](const char* name) {
            return entryNamed(params, QString::fromLatin1(name)).value(QStringLiteral("valueName"));
        };
        const auto unit = [&](const char* name) {
            return entryNamed(params, QString::fromLatin1(name)).stringValue(QStringLiteral("unitName"));
        };
        EXPECT_EQ(value("discRXShift"), Value(c.rxDiscrete));
        EXPECT_EQ(value("discThetaYShift"), Value(c.thetaYDiscrete));
        EXPECT_EQ(unit("RXShift"), QLatin1String(c.rxShiftUnit));
        EXPECT_EQ(unit("ThetaYShift"), QLatin1String(c.thetaYShiftUnit));
        EXPECT_EQ(unit("ColumnWedgeSize"), isCartesian ? "Spatial (deg)" : "Unitless");
        // Numeric properties stay as the text the user entered. The rows remain "3.7" here,
        // whereas the preview truncates them to 3; the flags and modulations, by contrast, are
        // replaced by integer constants.
        EXPECT_EQ(value("RXShift"), Value(QStringLiteral("40")));
        EXPECT_EQ(value("NbRowRings"), Value(QStringLiteral("3.7")));
        EXPECT_EQ(value("RXAxisModulation"), Value(SquareWaveModulation));
        EXPECT_EQ(value("ThetaYAxisModulation"), Value(SinusoidalModulation));
    }

    Array params;
    // The list falls back to sinusoidal for an unknown modulation, in step with the preview.
    createGLSLCheckerStimulusParamsList(
        params, with(kBoard, {{QStringLiteral("RXAxisModulation"), QStringLiteral("Triangle")}}));
    EXPECT_EQ(entryNamed(params, QStringLiteral("RXAxisModulation")).value(QStringLiteral("valueName")),
              Value(SinusoidalModulation));
}
