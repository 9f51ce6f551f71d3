// A light/dark luminance plate presented on its own on a run's stimulus window under Xvfb, paced by a
// fixed 60 Hz refresh: the frame read back shows every disk of the presentation's plate in its colour
// (target or ground) times its shade, over the run's background; the demo's plates, under the default
// calibration's primaries, show their digit in another chromaticity than their ground at one luminance.

#include <epoxy/gl.h>

#include "model/colour/Primaries.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/plates/IshiharaEvent_p.h"
#include "support/app/DemoExperimentSet.h"
#include "support/runs/PacedRunWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace tp {
namespace {

// The channel values are passed as text, the form in which the event's other properties are given
// below too.
Dictionary colour(const char* v1, const char* v2, const char* v3)
{
    return Dictionary{{"Name", "RGB"}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}};
}

// Adds nothing to its base but a suite name: the window, run, clock and calibrations that the
// tests use are inherited.
class PlatePresentationTest : public test::PacedRunWindow {};

TEST_F(PlatePresentationTest, TargetAndGroundDisksShowTheirColoursTimesTheirShades)
{
    // The window is measured and drawn on below, so it has to be opened first.
    open();
    // Device pixels rather than Qt's logical units, because glReadPixels counts in framebuffer
    // pixels.
    const QSize size = window->size() * window->devicePixelRatio();
    LogCapture log;
    // Pure red for one luminance and pure green for the other, so that a mix-up of target and
    // ground shows up as a wrong channel and not as a small difference of level. The plate stands
    // one unit to the right of the centre, which makes the pixel lookup below depend on plate.x.
    EventCreation creation{
        Dictionary{{"VisualName", "Ishihara"},
                   {"Duration", "0.25"},
                   {"PositionXR", "1"},
                   {"PositionYTheta", "0"},
                   {"PositionCoordinates", "Cartesian"},
                   {"ContrastLuminanceType", "Light Luminance"},
                   {"LightLuminance", "15"},
                   {"DarkLuminance", "15"},
                   {"LightLuminanceColorSpace", colour("1", "0", "0")},
                   {"DarkLuminanceColorSpace", colour("0", "1", "0")},
                   {"GroundSize", "8"},
                   {"TargetSize", "5"},
                   {"GroundVar", "30"},
                   {"TargetVar", "40"},
                   {"Target", "2-digit Number"},
                   {"Background", "Disk"}},
        "Visual Stimulus", "Plate", std::nullopt, &run, nullptr, std::nullopt};
    auto event = IshiharaEvent::createEvent(creation);
    ASSERT_TRUE(event);

    // Four bytes a pixel, as GL_RGBA with unsigned bytes delivers. A row is then a multiple of
    // four bytes long, so OpenGL's default pack alignment adds no padding between rows.
    std::vector<unsigned char> frame(std::size_t(size.width()) * std::size_t(size.height()) * 4);
    // Taken before Run, so that the observer counts swaps from the start of this presentation.
    const int firstSwap = clock.swapCount();
    // Called from within Run while the plate is on show: 0.25 s at 60 Hz is 15 refreshes, and the
    // fifth swap falls well inside them. The lambda holds references to frame and firstSwap, so it
    // is taken off the clock again as soon as Run returns.
    clock.setSwapObserver([&](int swap) {
        if (swap == firstSwap + 5)
            glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    });
    // Seeds the C library's random(), so that whatever the plate draws from it repeats from one
    // test run to the next.
    srandom(3);
    event->Run(run.getDefaultTrial());
    clock.setSwapObserver(nullptr);
    EXPECT_FALSE(run.IsError());

    const GenericEvent* record = run.getDefaultTrial()->getGenEventAtIndex(0);
    ASSERT_NE(record, nullptr);
    // The recorded plate supplies the positions, shades and colours from which the expected pixels
    // are worked out, so the random layout need not be known beforehand.
    const auto& plate = *payloadOf<IshiharaPlateInfo>(*record);
    ASSERT_GT(plate.nbDisks(), 500u);
    EXPECT_EQ(event->getReport().at(0).toDictionary().stringValue("Selection"), run.getSelection().toString());

    // Takes an offset in pixels from the window's centre, with y upwards, as glReadPixels delivers
    // the bottom row first. floor keeps negative offsets in the right pixel: in a window 640 wide,
    // x = -0.5 gives column 319, where a plain int cast would give 320. The point must lie inside
    // the window, for the index is not checked.
    auto pixel = [&](float x, float y) {
        const std::size_t at =
            (std::size_t(size.height() / 2 + int(std::floor(y))) * std::size_t(size.width())
             + std::size_t(size.width() / 2 + int(std::floor(x))))
            * 4;
        return std::array<int, 3>{frame[at], frame[at + 1], frame[at + 2]};
    };
    // Counted so that the test cannot pass merely because the loop skipped the disks of one kind.
    int targets = 0, grounds = 0;
    for (const Disk& disk : plate.disks) {
        // Disk positions are relative to the plate's centre, which is itself an offset from the
        // window's centre. Very small disks are passed over below, since the sampled pixel could
        // then touch their edge.
        const float x = plate.x + disk.x, y = plate.y + disk.y;
        // The run's standard fixation mark is drawn over the window's centre.
        if (disk.radius < 3.0f || std::hypot(x, y) < 20.0f)
            continue;
        const std::array<int, 3> shown = pixel(x, y);
        const RGBColor& c = disk.target ? plate.rgb1 : plate.rgb2;
        // A product above 1 would be clamped in the framebuffer, and the byte could no longer be
        // predicted from it.
        ASSERT_LE(disk.shade * std::max({c[0], c[1], c[2]}), 1.0f) << "a colour the display shows";
        // A shade of 0.8 on a channel of 0.5 should read 255 * 0.4 = 102; two steps either way
        // leave room for rounding.
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(shown[k], 255.0f * disk.shade * c[k], 2.0f)
                << (disk.target ? "target" : "ground") << " disk at " << disk.x << ", " << disk.y << " channel " << k;
        (disk.target ? targets : grounds) += 1;
    }
    EXPECT_GT(targets, 5);
    EXPECT_GT(grounds, 50);
    // Beyond the plate, the run's mid-grey background.
    const float outside = plate.x + DegToPix(4.5f, thePsychDisplay);
    // Half of 255 is 127.5, which rounds to 128 on all three channels.
    EXPECT_EQ(pixel(outside, 0.0f), (std::array<int, 3>{128, 128, 128}));
}

// The dictionary in the tree (a node's, a property's or a list's) that holds key with value.
std::optional<Dictionary> findHolding(const Value& tree, const char* key, const char* value)
{
    if (tree.isDictionary()) {
        // The dictionary itself is tested before its children, so an outer match wins over one
        // nested inside it.
        const Dictionary dictionary = tree.toDictionary();
        if (dictionary.stringValue(QLatin1String(key)) == QLatin1String(value))
            return dictionary;
        // Depth first, in the order of keys(): the first match ends the search, and later ones are
        // not looked at.
        for (const QString& name : dictionary.keys())
            if (auto found = findHolding(dictionary.value(name), key, value))
                return found;
    } else if (tree.isArray()) {
        for (const Value& item : tree.toArray())
            if (auto found = findHolding(item, key, value))
                return found;
    }
    // Reached for plain values and for branches without a match; the caller's loop then goes on
    // with the next sibling.
    return std::nullopt;
}

// Runs the demo's plate once per condition of its trial design and takes the frame back from RGB
// to XYZ. Averaged chromaticities of digit and ground are then compared with the white point and
// with the condition's copunctal point.
TEST_F(PlatePresentationTest, TheDemoPlatesShowTheirDigitOnItsGroundInChromaticityAlone)
{
    // The default calibration's primaries and white ("Trinitron").
    std::array<double, 9> toRGB;
    // The inverse of the XYZ-to-RGB matrix, for turning the pixels read back into tristimulus
    // values.
    double toXYZ[9];
    ASSERT_TRUE(computeXYZtoRGB(chromaticityTable(Trinitronsystem), toRGB.data()));
    ASSERT_TRUE(Inverse2(toRGB.data(), toXYZ));
    // Put in place before the window opens, so that the run works with the same primaries as the
    // test's own conversion.
    calibrations.matrix = toRGB;
    open();
    const QSize size = window->size() * window->devicePixelRatio();
    const Value demos = demos::demoExperimentSet();
    // The plate is found by its node name and the design by its method name, so the test does not
    // depend on where they sit in the demo tree.
    const std::optional<Dictionary> plateNode = findHolding(demos, "Name", "Plate");
    const std::optional<Dictionary> design = findHolding(demos, "MethodName", "Trial Design");
    ASSERT_TRUE(plateNode && design);
    // The copunctal point of each condition's confusion line.
    const std::map<QString, std::array<double, 2>> copunctal{{"Protan", {0.7465, 0.2535}}, {"Deutan", {1.4, -0.4}}};
    const Array conditions = design->arrayValue("BlockDesign");
    ASSERT_EQ(conditions.count(), 2);

    for (const Value& item : conditions) {
        const Dictionary condition = item.toDictionary();
        const QString name = condition.stringValue("ConditionName");
        SCOPED_TRACE(name.toStdString());
        // Each variable takes the first of its listed values, under its name in square brackets.
        // This comes before the event is created, so that properties referring to a variable find
        // this condition's value.
        for (const Value& variable : condition.arrayValue("VarName")) {
            const Dictionary v = variable.toDictionary();
            run.setVariableWithFloatValue("[" + v.stringValue("VarName") + "]",
                                          v.arrayValue("ValuesName").at(0).toDictionary().floatValue("ValuesName"));
        }
        LogCapture log;
        EventCreation creation{plateNode->dictionaryValue("Properties"), "Visual Stimulus", "Plate", std::nullopt,
                               &run, nullptr, std::nullopt};
        auto event = IshiharaEvent::createEvent(creation);
        ASSERT_TRUE(event) << log.lines().join('\n').toStdString();

        std::vector<unsigned char> frame(std::size_t(size.width()) * std::size_t(size.height()) * 4);
        // The clock keeps counting from one condition to the next, so the starting point is taken
        // anew.
        const int firstSwap = clock.swapCount();
        clock.setSwapObserver([&](int swap) {
            if (swap == firstSwap + 5)
                glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        });
        event->Run(run.getDefaultTrial());
        clock.setSwapObserver(nullptr);
        ASSERT_FALSE(run.IsError()) << log.lines().join('\n').toStdString();
        const GenericEvent* record = run.getDefaultTrial()->getGenEventAtIndex(0);
        ASSERT_NE(record, nullptr);
        const auto& plate = *payloadOf<IshiharaPlateInfo>(*record);

        // Each disk's colour as shown, its shade divided out: its luminance and chromaticity.
        std::array<double, 2> sum[2] = {{0.0, 0.0}, {0.0, 0.0}};
        // Indexed by disk.target: 0 gathers the ground and 1 the digit.
        int count[2] = {0, 0};
        for (const Disk& disk : plate.disks) {
            const float x = plate.x + disk.x, y = plate.y + disk.y;
            // Disks too small to sample, and those near the fixation mark at the centre, are left
            // out.
            if (disk.radius < 3.0f || std::hypot(x, y) < 20.0f)
                continue;
            const std::size_t at = (std::size_t(size.height() / 2 + int(std::floor(y))) * std::size_t(size.width())
                                    + std::size_t(size.width() / 2 + int(std::floor(x))))
                                   * 4;
            double rgb[3], xyz[3];
            // Undoes the shading: a byte of 102 under a shade of 0.8 gives 102 / 204 = 0.5, the
            // unshaded channel.
            for (std::size_t k = 0; k < 3; ++k)
                rgb[k] = frame[at + k] / (255.0 * double(disk.shade));
            MulMat3toVect3(toXYZ, rgb, xyz);
            // The second component, Y, is the luminance. Digit and ground disks are held to the
            // same value, so luminance cannot give the digit away.
            EXPECT_NEAR(xyz[1], 0.4, 0.01) << "the luminance of a " << (disk.target ? "digit" : "ground") << " disk";
            const double total = xyz[0] + xyz[1] + xyz[2];
            // Adds up chromaticities, x = X / (X + Y + Z) and y likewise, so that each sampled
            // disk has the same weight in the mean.
            sum[disk.target][0] += xyz[0] / total;
            sum[disk.target][1] += xyz[1] / total;
            ++count[disk.target];
        }
        // These counts are divisors below, so they are checked first.
        ASSERT_GT(count[1], 5);
        ASSERT_GT(count[0], 50);
        const std::array<double, 2> digit{sum[1][0] / count[1], sum[1][1] / count[1]};
        const std::array<double, 2> ground{sum[0][0] / count[0], sum[0][1] / count[0]};
        // On either side of the white, far enough apart to be seen...
        const double white[2] = {Trinitronsystem.xWhite, Trinitronsystem.yWhite};
        // The dot product of the two offsets from the white is negative when they point more than
        // 90 degrees apart: offsets of 0.05 and -0.05 along x give -0.0025.
        EXPECT_LT((digit[0] - white[0]) * (ground[0] - white[0]) + (digit[1] - white[1]) * (ground[1] - white[1]), 0.0);
        EXPECT_GT(std::hypot(digit[0] - ground[0], digit[1] - ground[1]), 0.08);
        // ... and on one line through the copunctal point: the same colour to an observer lacking
        // those cones.
        const auto& point = copunctal.at(name);
        // Two points on one line through the copunctal point, on the same side of it, are seen
        // from there at the same angle. At a distance of 0.5, the tolerance of 0.003 radians is
        // about 0.0015 in chromaticity, small beside the 0.08 required between the two colours.
        const double toDigit = std::atan2(digit[1] - point[1], digit[0] - point[0]);
        const double toGround = std::atan2(ground[1] - point[1], ground[0] - point[0]);
        EXPECT_NEAR(toDigit, toGround, 0.003) << "radians apart, seen from the copunctal point";
    }
}

}  // namespace
}  // namespace tp
