// The checkerboard stimulus's set-up from its properties, its image size and its description.

#include "stimuli/contrast/checkerStimulus.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "stimuli/contrast/NumericParameterTable_p.h"
#include "stimuli/previews/CheckerPreview.h"
#include "stimuli/previews/PropertyCodes_p.h"

#include <algorithm>
#include <cmath>

namespace tp {

// The table sits in a member function because it points to private members. A row's position is
// its Param enumerator: the order lists and generatorValue pick by that index, so moving a row
// without its enumerator would read one property and convert it as another.
const checkerStimulus::NumericParameter (&checkerStimulus::numericParameters())[checkerStimulus::kParameters]
{
    using S = TimeVaryingStimulus;
    using C = checkerStimulus;
    // The last field is true for the five properties that TrueStimulusSizeWithNbRowRings takes as
    // arguments: when one of them varies per frame, PreAlloc makes room for a width and height per
    // frame.
    static constexpr NumericParameter table[kParameters] = {
        {"RXPhase", "RXPhase", &C::RXPhase, &C::tagRXPhase, &S::rxphase, false},
        {"ThetaYPhase", "ThetaYPhase", &C::ThetaYPhase, &C::tagThetaYPhase, &S::thetayphase, false},
        {"NbRowRings", "NbRowRings", &C::NbRowRings, &C::tagNbRowRings, &S::nbrowrings, true},
        {"NbColumnWedges", "NbColumnWedges", &C::NbColumnWedges, &C::tagNbColumnWedges, &S::nbcolumnwedges, true},
        {"ColumnWedgePos", "ColumnWedgePos", &C::ColumnWedgePos_DEG, &C::tagColumnWedgePos_DEG, &S::columnwedgepos, false},
        {"RingRowPos", "RingRowPos", &C::RingRowPos_DEG, &C::tagRingRowPos_DEG, &S::ringrowpos, true},
        {"RingRowSize", "RingRowSize", &C::RingRowSize_DEG, &C::tagRingRowSize_DEG, &S::ringrowsize, true},
        {"ColumnWedgeSize", "ColumnWedgeSize", &C::ColumnWedgeSize_DEG, &C::tagColumnWedgeSize_DEG, &S::columnwedgesize, true},
        {"RXShift", "RXShift", &C::RXShift, &C::tagRXShift, &S::rxshift, false},
        {"ThetaYShift", "ThetaYShift", &C::ThetaYShift, &C::tagThetaYShift, &S::thetayshift, false},
    };
    return table;
}

namespace {

using Codes = checkerStimulus::Codes;
using P = checkerStimulus::Param;

constexpr NamedCode kCheckerTypes[] = {{"Cartesian", CheckerCode::Cartesian}, {"Polar", CheckerCode::Polar}};
// Shared by both axes, and searched the other way, from code to name, by modulationName.
constexpr NamedCode kModulations[] = {{"Square-Wave", CheckerCode::SquareWave},
                                      {"Sinusoidal", CheckerCode::Sinusoidal}};
constexpr NamedCode kShiftModes[] = {
    {"C-C", CheckerCode::CC}, {"C-D", CheckerCode::CD}, {"D-C", CheckerCode::DC}, {"D-D", CheckerCode::DD}};

constexpr CodeRule<Codes> kNameRules[] = {
    {"CheckerType", kCheckerTypes, 0, &Codes::CheckerType},
    {"RXAxisModulation", kModulations, 0, &Codes::RXAxisModulation},
    {"ThetaYAxisModulation", kModulations, 0, &Codes::ThetaYAxisModulation},
    {"ShiftMode", kShiftModes, 0, &Codes::ShiftMode},
};

// The order the numeric properties are read in at set-up (their variables are registered so), and
// the order their per-frame samples are taken in.
constexpr std::size_t kReadOrder[] = {P::NbRowRings,  P::NbColumnWedges, P::RXPhase,    P::ThetaYPhase,
                                      P::RXShift,     P::ThetaYShift,    P::RingRowSize, P::ColumnWedgeSize,
                                      P::RingRowPos,  P::ColumnWedgePos};
// Must name each Param once: sampleNumericParameters walks this list alone, so a parameter left
// out would not get its per-frame samples there.
constexpr std::size_t kSampleOrder[] = {P::RXPhase,    P::ThetaYPhase,     P::RXShift,    P::ThetaYShift,
                                        P::NbRowRings, P::NbColumnWedges,  P::RingRowSize, P::RingRowPos,
                                        P::ColumnWedgeSize, P::ColumnWedgePos};

// The description's lines of a board by its type: coordinates, shape, size, location (polar only),
// the modulation lines of the two axes, the phase lines, and the shift lines by shift mode
// (continuous x, discrete x, continuous y, discrete y).
struct BoardDescription {
    const char* coordinates;
    const char* shape;
    // Null for Cartesian boards; NSLog formats it in its polar branch alone.
    const char* location;
    const char* modulation[2];
    const char* phase[2];
    const char* shift[4];
    // Indexed by discThetaYShift: the continuous line, then the discrete one.
    const char* shiftAfterDiscrete[2];  // the y lines when the x shift is discrete
};

constexpr BoardDescription kCartesianLines{
    "\tCoordinates:\t\tCartesian",
    "\tShape:\t%0.0f rows X %0.0f columns",
    nullptr,
    {"\tCarrier Modulation (x-axis):\t%s", "\tCarrier Modulation (y-axis):\t%s"},
    {"\tPhase along x-axis:\t%0.1f deg", "\tPhase along y-axis:\t%0.1f deg"},
    {"\tPhase shift along x-axis:\tContinuous (%0.1f deg/deg)", "\tPhase shift along x-axis:\tDiscrete (%0.1f deg jump)",
     "\tPhase shift along y-axis:\tContinuous (%0.1f deg/deg)", "\tPhase shift along y-axis:\tDiscrete (%0.1f deg jump)"},
    {"\tPhase shift along y-axis:\tContinuous  (%0.1f deg/deg)",
     "\tPhase shift along y-axis:\tDiscrete  (%0.1f deg jump)"},
};

constexpr BoardDescription kPolarLines{
    "\tCoordinates:\t\tPolar",
    "\tShape:\t\t%0.0f rings X %0.0f wedges",
    "\tLocation:\t\t%0.1f deg eccentricy (%0.1f pix), %0.1f deg rotation",
    {"\tRadial modulation:\t%s", "\tAngular modulation:\t%s"},
    {"\tRadial phase:\t\t%0.1f deg", "\tAngular phase:\t\t%0.1f deg"},
    {"\tRadial phase shift:\tContinuous (%0.1f deg/deg)", "\tRadial phase shift:\tDiscrete (%0.1f deg jump)",
     "\tAngular phase shift:\tContinuous (%0.1f deg/deg)", "\tAngular phase shift:\tDiscrete (%0.1f deg jump)"},
    {"\tAngular phase shift:\tContinuous  (%0.1f deg/deg)", "\tAngular phase shift:\tDiscrete  (%0.1f deg jump)"},
};

// The format must hold one floating-point conversion, since the value is passed on as a double.
QString line(const char* format, double value)
{
    return QString::asprintf(format, value);
}

// The name of a modulation code, or none.
const char* modulationName(int code)
{
    // Code 0, from a missing or unknown name, matches no entry and gives null, on which NSLog
    // leaves that axis's line out.
    for (const NamedCode& name : kModulations)
        if (name.code == code)
            return name.text;
    return nullptr;
}

}  // namespace

std::unique_ptr<checkerStimulus> checkerStimulus::createEvent(EventCreation& creation)
{
    return createInitialised<checkerStimulus>(creation);
}

// Each step builds on the ones before: the numeric values, then the codes that rule their
// conversion, the pixel sizes, the shader parameters, the per-frame samples, the image side, and
// last the precomputation, which needs them all. Either early return leaves an object without an
// image and with its side not computed.
checkerStimulus::checkerStimulus(EventCreation& creation) : contrastStimulus(creation)
{
    const Dictionary& properties = creation.properties;
    if (!startNumericKind(*this, properties, numericParameters(), kReadOrder))
        return;
    // Has to come before generatorValue is first called, which reads the board type and the two
    // shift flags set here.
    readNames(properties);
    const auto display = thePsychDisplay.load();
    // For other types the pixel size stays 0, which does no harm to the image side: the column
    // size counts there on Cartesian boards only.
    if (codes.CheckerType == CheckerCode::Cartesian)
        ColumnWedgeSize_PIX = DegToPix(ColumnWedgeSize_DEG, display.get());
    RingRowSize_PIX = DegToPix(RingRowSize_DEG, display.get());
    RingRowPos_PIX = DegToPix(RingRowPos_DEG, display.get());
    readShaderParameters(properties);

    // Samples are converted to the generator's units as they are taken. The call also sizes the
    // per-frame arrays through PreAlloc, so it must come before Precompute; it returns false when
    // the time-varying set-up failed, with the fatal error already set.
    if (!setUpNumericTimeVarying(numericParameters(), kSampleOrder,
                                 [this](std::size_t index, float v) { return generatorValue(index, v); }))
        return;

    // For a Cartesian board of 8 rows of 30 pixels and 6 columns of 50, the extents are 240 and
    // 300, so the side is 512.
    wpix = hpix = NewStimulusSizeWithNbRowRings(NbRowRings, RingRowSize_PIX, NbColumnWedges, ColumnWedgeSize_PIX,
                                                RingRowPos_PIX);
    // The base part is complete by now, so the virtual call of RecomputeTimeVarying made in there
    // reaches this class's override; from the base constructor it would not.
    Precompute();
    if (const long error = getFatalError())
        appLog(QString::asprintf("Fatal Error Occurred (code: %lx)", error));
}

void checkerStimulus::readNames(const Dictionary& properties)
{
    // A name that is missing or unknown gives 0. A type of 0 fails the Cartesian tests and takes
    // the polar conversions and size; a shift mode of 0 makes both shifts continuous.
    codes = readCodes<Codes>(properties, kNameRules);
    discRXShift = codes.ShiftMode == CheckerCode::DC || codes.ShiftMode == CheckerCode::DD ? 1 : 0;
    // For "D-C" discRXShift is 1 and this is 0. NSLog uses it directly as an array index, so it
    // must stay 0 or 1.
    discThetaYShift = codes.ShiftMode == CheckerCode::CD || codes.ShiftMode == CheckerCode::DD ? 1 : 0;
}

void checkerStimulus::readShaderParameters(const Dictionary& properties)
{
    glslParamsList = Array();
    glslExpression = createGLSLCheckerStimulusParamsList(glslParamsList, properties);
    // Needs the list and the expression from the two lines above: it makes one parameter per list
    // entry, and the expression appears in the log when no program is built.
    storeShaderParameters(QStringLiteral("checkerstimulus"));
}

float checkerStimulus::generatorValue(std::size_t parameter, float value) const
{
    const auto display = thePsychDisplay.load();
    const bool cartesian = codes.CheckerType == CheckerCode::Cartesian;
    switch (parameter) {
    case P::RingRowPos:
    case P::RingRowSize:
        return DegToPix(value, display.get());
    case P::ColumnWedgeSize:
        // A wedge is an angle of rotation, not of vision.
        return cartesian ? DegToPix(value, display.get()) : value;
    // At 40 pixels per degree, a continuous shift of 20 degrees of phase per degree becomes 0.5
    // per pixel. A discrete shift is a jump in degrees, with no distance to convert.
    case P::RXShift:
        // The radial shift of a polar board is per radian of angle.
        return cartesian && !discRXShift ? value / DegToPix(1.0f, display.get()) : value;
    // Unlike the x shift, this one does not depend on the board type: when continuous it is
    // converted to a shift per pixel on a polar board too.
    case P::ThetaYShift:
        return !discThetaYShift ? value / DegToPix(1.0f, display.get()) : value;
    // Phases, counts and the column position; the counts keep their fraction here.
    default:
        return value;
    }
}

// A polar board of 5 rings of 20 pixels starting at 10 pixels needs 2 * (5 * 20 + 10) = 220
// pixels; its columns are ignored. The products are taken in double, so large boards lose no
// precision to float.
unsigned checkerStimulus::TrueStimulusSizeWithNbRowRings(float rows, float rowSize, float columns, float columnSize,
                                                         float rowPosition) const
{
    // The position offset of a Cartesian board does not enlarge it; a polar board spans its outer
    // radius on both sides.
    const double size = codes.CheckerType == CheckerCode::Cartesian
                            ? std::max(double(rows) * double(rowSize), double(columns) * double(columnSize))
                            : 2.0 * (double(rows) * double(rowSize) + double(rowPosition));
    // The clamp comes before the conversion to an integer: a negative size becomes 0, and the
    // limit of 2^30 is itself a power of two, so rounding up to one still fits in an unsigned.
    constexpr double kLargestSide = double(1u << 30);
    return unsigned(std::lround(std::clamp(size, 0.0, kLargestSide)));
}

unsigned checkerStimulus::NewStimulusSizeWithNbRowRings(float rows, float rowSize, float columns, float columnSize,
                                                        float rowPosition) const
{
    // The 220 pixels of such a polar board become 256.
    return powerOfTwoSide(TrueStimulusSizeWithNbRowRings(rows, rowSize, columns, columnSize, rowPosition));
}

void checkerStimulus::NSLog() const
{
    appLog(QStringLiteral("\tEvent:\t\tChecker Stimulus"));
    const bool cartesian = codes.CheckerType == CheckerCode::Cartesian;
    // With a type code of 0 the board's own lines are skipped, and the event line is followed
    // directly by the base's description.
    if (cartesian || codes.CheckerType == CheckerCode::Polar) {
        const BoardDescription& lines = cartesian ? kCartesianLines : kPolarLines;
        appLog(QString::fromLatin1(lines.coordinates));
        appLog(QString::asprintf(lines.shape, double(NbRowRings), double(NbColumnWedges)));
        if (cartesian) {
            appLog(QString::asprintf("\tSize:\t%0.1f deg (%0.1f pix) X %0.1f deg (%0.1f pix)", double(RingRowSize_DEG),
                                     double(RingRowSize_PIX), double(ColumnWedgeSize_DEG),
                                     double(ColumnWedgeSize_PIX)));
        } else {
            appLog(QString::asprintf("\tSize:\t\t%0.1f deg (%0.1f pix) X %0.1f deg of visual angle",
                                     double(RingRowSize_DEG), double(RingRowSize_PIX), double(ColumnWedgeSize_DEG)));
            appLog(QString::asprintf(lines.location, double(RingRowPos_DEG), double(RingRowPos_PIX),
                                     double(ColumnWedgePos_DEG)));
        }
        const int modulations[2] = {codes.RXAxisModulation, codes.ThetaYAxisModulation};
        for (int axis = 0; axis < 2; ++axis)
            if (const char* name = modulationName(modulations[axis]))
                appLog(QString::asprintf(lines.modulation[axis], name));
        appLog(line(lines.phase[0], double(RXPhase)));
        appLog(line(lines.phase[1], double(ThetaYPhase)));
        // The range test relies on the four mode codes being consecutive. Mode 0 lies outside it
        // and logs no shift lines.
        if (codes.ShiftMode >= CheckerCode::CC && codes.ShiftMode <= CheckerCode::DD) {
            appLog(line(lines.shift[discRXShift ? 1 : 0], double(RXShift)));
            // After a discrete x shift the y lines read with two blanks.
            const char* yLine = discRXShift ? lines.shiftAfterDiscrete[discThetaYShift]
                                            : lines.shift[discThetaYShift ? 3 : 2];
            appLog(line(yLine, double(ThetaYShift)));
        }
    }
    StimulusEvent::NSLog();
}

}  // namespace tp
