// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "calibration/runs/BitsTestScreen_p.h"

#include "model/colour/ColourSpaces.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/textures/HighPrecisionDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tp {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// The chart's and the grating's mean and amplitude keep every value inside 0..1 before the display
// gamma of 2.2 is taken out.
constexpr double kMean = 0.49817;
// Mean plus amplitude is 0.49817 + 0.50183 = 1, the crest at full contrast. The matching trough is
// -0.00366, which linearised reads as 0.
constexpr double kChartAmplitude = 0.50183;
constexpr double kChartFrequencyRange = 77.0;
constexpr double kChartContrastRange = 512.0;
constexpr double kDisplayGamma = 2.2;
constexpr double kGratingCyclesPerPixel = 0.02;
constexpr int kRampPeriod = 200;
constexpr int kWheelTriangles = 255;
constexpr long kBlueWheelMode = 7;
constexpr float kTextBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

enum class Encoding { Mono16, Colour16, Grey8, None };

Encoding encodingOf(long mode)
{
    switch (mode) {
    case 2:
    case 10:
        return Encoding::Mono16;
    case 3:
    case 11:
        return Encoding::Colour16;
    case 9:
    case 12:
        return Encoding::Grey8;
    default:
        return Encoding::None;
    }
}

bool isColourMode(long mode)
{
    return encodingOf(mode) == Encoding::Colour16;
}

bool isMonoMode(long mode)
{
    return encodingOf(mode) == Encoding::Mono16;
}

// A value 0..1 with the display's gamma taken out; a base below 0 reads as 0.
double linearised(double base)
{
    // pow of a negative base with a fractional exponent is NaN, hence the max. The mean 0.49817
    // comes out as about 0.7285.
    return std::pow(std::max(0.0, base), 1.0 / kDisplayGamma);
}

unsigned sixteenBits(double v)
{
    // The product is truncated, not rounded: 0.5 gives 32767, or 0x7FFF, which putLevel splits
    // into red 127 and green 255.
    return unsigned(std::clamp(v, 0.0, 1.0) * 65535.0);
}

// One pixel of a grating or ramp: 16 bits as red high byte and green low byte, or grey.
void putLevel(std::uint8_t* pixel, double v, Encoding encoding)
{
    if (encoding == Encoding::Grey8) {
        const auto grey = std::uint8_t(std::clamp(v, 0.0, 1.0) * 255.0);
        pixel[0] = pixel[1] = pixel[2] = grey;
        return;
    }
    const unsigned level = sixteenBits(v);
    pixel[0] = std::uint8_t(level >> 8);
    pixel[1] = std::uint8_t(level & 0xFF);
    pixel[2] = 0;
}

// Row r of the image (0 just below the top row, kept for the control lines), W pixels of RGB bytes.
void drawRow(const std::vector<std::uint8_t>& row, QSize size, int r)
{
    // At a height of 768, row 0 lands on y = 382 and row 766 on y = -384, the bottom; y = 383
    // stays free for the control lines.
    glRasterPos2i(GLint(-(size.width() / 2)), GLint(size.height() / 2 - 2 - r));
    // Unpack settings belong to the context and keep whatever earlier drawing set, so both are set
    // before each row: no padding, and a stride equal to the width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawPixels(size.width(), 1, GL_RGB, GL_UNSIGNED_BYTE, row.data());
}

// Draws the rows 0 .. H - 2 of an image whose value at (column, row) is given.
template <typename Level> void drawImage(QSize size, long mode, Level level)
{
    const Encoding encoding = encodingOf(mode);
    if (encoding == Encoding::None || size.width() <= 0 || size.height() < 2)
        return;
    // One buffer serves all rows, because glDrawPixels has read the client memory by the time it
    // returns.
    std::vector<std::uint8_t> row(size_t(size.width()) * 3, 0);
    for (int r = 0; r <= size.height() - 2; ++r) {
        for (int x = 0; x < size.width(); ++x)
            putLevel(&row[size_t(x) * 3], level(x, r), encoding);
        drawRow(row, size, r);
    }
}

double chartContrast(int r, int height)
{
    // Contrast grows geometrically from 1/512 in row 0 towards 1 at row height - 1, which is not
    // drawn; halfway down it is about 0.044. A height of 1 would divide by zero, so callers loop
    // only from height 2 up.
    return std::pow(kChartContrastRange, double(r) / double(height - 1)) / kChartContrastRange;
}

// The sine of each column, its frequency growing by a constant factor from column to column.
std::vector<double> chartColumns(int columns)
{
    std::vector<double> profile(size_t(std::max(columns, 0)));
    // With 1024 columns the step is about 1.00425, so the frequency factor climbs from 1/1024 to
    // just under 77/1024. With 0 columns the loop is not entered and the profile is empty.
    const double step = std::pow(kChartFrequencyRange, 1.0 / columns);
    double frequency = 1.0 / columns;
    for (int j = 0; j < columns; ++j) {
        profile[size_t(j)] = kChartAmplitude * std::sin(kTwoPi * j * frequency);
        frequency *= step;
    }
    return profile;
}

void putChartPixel(std::uint8_t* row, int column, double v, Encoding encoding, unsigned short mask)
{
    if (encoding == Encoding::Colour16) {
        // Two pixels carry the complementary pair: their high bytes first, then their low bytes.
        const unsigned red = sixteenBits(1.0 - v);
        const unsigned green = sixteenBits(v);
        // Here column counts pairs of pixels, 6 bytes each. For v = 0.25, red is 0xBFFF and green
        // 0x3FFF, so the pair holds (191, 63, 0) and (255, 255, 0).
        std::uint8_t* first = row + size_t(column) * 6;
        first[0] = std::uint8_t(red >> 8);
        first[1] = std::uint8_t(green >> 8);
        first[2] = 0;
        first[3] = std::uint8_t(red & 0xFF);
        first[4] = std::uint8_t(green & 0xFF);
        first[5] = 0;
        return;
    }
    std::uint8_t* pixel = row + size_t(column) * 3;
    if (encoding == Encoding::Mono16) {
        // The mask lowers the resolution of the mono chart only: 0xFF00 keeps the high byte and
        // leaves 256 levels.
        const unsigned level = sixteenBits(v) & mask;
        pixel[0] = std::uint8_t(level >> 8);
        pixel[1] = std::uint8_t(level & 0xFF);
        pixel[2] = 0;
        return;
    }
    putLevel(pixel, v, encoding);
}

void rotateTable(bitsTRIVAL table[256], int first)
{
    // Each entry from first on moves down one place and the entry at first goes to 255. With first
    // = 1, entry 0 stays where it is.
    std::rotate(table + first, table + first + 1, table + 256);
}

// The digital-output line's frame counter, shared by every test screen of the process.
unsigned short frameCounter = 0;

}  // namespace

int GenerateCampbellRobsonCSFImage(unsigned short mask, QSize size, long mode)
{
    const int height = size.height();
    int lastFaint = -1;
    // Contrast rises with r, so the last match is the threshold row: at height 769 it is row 170,
    // since 512^(r/768) stays below 4 up to there. It is found before the mode is checked, so
    // modes that draw nothing return it too.
    for (int r = 0; r <= height - 2; ++r)
        if (chartContrast(r, height) < 1.0 / 128.0)
            lastFaint = r;
    const Encoding encoding = encodingOf(mode);
    if (encoding == Encoding::None || size.width() <= 0 || height < 2)
        return lastFaint;
    // Colour needs two pixels per value. With an odd width the last pixel belongs to no pair and
    // keeps the zero the buffer starts with.
    const int columns = encoding == Encoding::Colour16 ? size.width() / 2 : size.width();
    const std::vector<double> profile = chartColumns(columns);
    std::vector<std::uint8_t> row(size_t(size.width()) * 3, 0);
    for (int r = 0; r <= height - 2; ++r) {
        const double contrast = chartContrast(r, height);
        for (int j = 0; j < columns; ++j)
            putChartPixel(row.data(), j, linearised(contrast * profile[size_t(j)] + kMean), encoding, mask);
        drawRow(row, size, r);
    }
    return lastFaint;
}

void GenerateGrating(int, int, float diameter, QSize size, long mode)
{
    const double radius = diameter / 2.0;
    const double outside = linearised(kMean);
    drawImage(size, mode, [&](int x, int r) {
        // The offsets are the pixel's drawing coordinates, with the same row-to-y rule as drawRow,
        // so the circle is centred on the origin.
        const double dx = x - size.width() / 2;
        const double dy = size.height() / 2 - 2 - r;
        if (dx * dx + dy * dy > radius * radius)
            return outside;
        // The phase counts from the left edge of the image, not of the circle. Using the mean as
        // amplitude keeps the sine between 0 and 0.99634.
        return linearised(kMean * std::sin(kTwoPi * kGratingCyclesPerPixel * x) + kMean);
    });
}

void GenerateRamp(int, int, float, QSize size, long mode)
{
    // Dividing by 199 lets column 199 reach 1 before column 200 drops back to 0. The ramp is not
    // passed through linearised.
    drawImage(size, mode, [](int x, int) { return double(x % kRampPeriod) / double(kRampPeriod - 1); });
}

void DrawColorWheel(int centreX, int centreY, int diameter, int mode)
{
    const double radius = diameter / 2.0;
    glBegin(GL_TRIANGLES);
    for (int k = 1; k <= kWheelTriangles; ++k) {
        const auto level = GLubyte(k);
        if (mode == kBlueWheelMode)
            glColor3ub(0, 0, level);
        else
            glColor3ub(level, level, level);
        // Triangle k spans 1/255 of a turn and the last one ends where the first began. Each has
        // its own byte level, so rotating the colour table turns the wheel without redrawing it.
        const double from = (k - 1) * kTwoPi / kWheelTriangles;
        const double to = k * kTwoPi / kWheelTriangles;
        glVertex2d(centreX, centreY);
        glVertex2d(centreX + radius * std::cos(from), centreY + radius * std::sin(from));
        glVertex2d(centreX + radius * std::cos(to), centreY + radius * std::sin(to));
    }
    glEnd();
}

void drawSquare(int side)
{
    const float half = side / 2.0f;
    glColor3ub(0, 0, 255);
    glRectf(-half, -half, half, half);
}

void CreateLUT(bitsTRIVAL table[256], int kind)
{
    switch (kind) {
    case BitsTestTable::Hues:
        for (int i = 1; i < 256; ++i) {
            // Entry 1 has hue 0 and entry 255 about 358.6 degrees, so no hue repeats when the
            // table rotates. Entry 0 is not written and keeps the caller's value.
            const double hsb[3] = {(i - 1) * 360.0 / 255.0, 1.0, 1.0};
            double rgb[3];
            convertHSBtoRGB(hsb, rgb);
            table[i] = {rgb[0], rgb[1], rgb[2]};
        }
        break;
    case BitsTestTable::Identity:
        for (int i = 0; i < 256; ++i)
            table[i] = {i / 255.0, i / 255.0, i / 255.0};
        break;
    case BitsTestTable::Sine:
        for (int i = 0; i < 256; ++i) {
            const double level = 0.5 + 0.5 * std::sin(kTwoPi * i / 255.0);
            table[i] = {level, level, level};
        }
        break;
    case BitsTestTable::Black:
        for (int i = 0; i < 256; ++i)
            table[i] = {0.0, 0.0, 0.0};
        break;
    default:
        break;
    }
}

void DrawStimulus(long mode, unsigned short patternFlags, unsigned short mask, QSize size, bitsTRIVAL table[256],
                  int stage, const char* text, int frameRate)
{
    using namespace BitsTestPattern;
    const bool patterned = (patternFlags & (ContrastSensitivity | ColourWheel | Grating | Ramp)) != 0;
    const int width = size.width();
    const int height = size.height();
    switch (stage) {
    case 0:
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // One table serves all the patterns, so combined flags have an order: the grating's
        // identity table wins over the ramp's sine, and that over the hues.
        if (!patterned || (patternFlags & Grating))
            CreateLUT(table, BitsTestTable::Identity);
        else if (patternFlags & Ramp)
            CreateLUT(table, BitsTestTable::Sine);
        else
            CreateLUT(table, BitsTestTable::Hues);
        if (patternFlags & ContrastSensitivity)
            GenerateCampbellRobsonCSFImage(mask, size, mode);
        if (patternFlags & Grating)
            GenerateGrating(0, 0, float(height) * 0.5f, size, mode);
        if (patternFlags & Ramp)
            GenerateRamp(0, 0, 0.0f, size, mode);
        // At 1024 by 768 the wheel is centred on (-320, 192) with a diameter of 192. It is drawn
        // after the full-width images and so lies on top of them.
        if (patternFlags & ColourWheel)
            DrawColorWheel(-width / 2 + height / 4, height / 2 - height / 4, height / 4, int(kBlueWheelMode));
        if (text)
            DrawInfoText(text, kTextBlue, InfoTextPlacement::TopLeft);
        break;
    case 1:
        // Only the table changes in this stage; the picture from stage 0 stays. In the mono modes
        // entry 0 is held still while the others cycle.
        if (patterned)
            rotateTable(table, isMonoMode(mode) ? 1 : 0);
        break;
    case 2:
        break;
    default:
        return;
    }
    // Without a pattern the table goes out through bitsRAW_Draw alone, and neither the table line
    // nor the digital-output line below is drawn.
    if (!patterned) {
        bitsRAW_Draw(table, width / 2, height / 2);
        return;
    }
    const bool tableLine = !isColourMode(mode);
    if (tableLine)
        bitsFLL_Draw(table, width / 2, height / 2);
    const int rate = frameRate > 0 ? frameRate : 60;
    const float duration = 1.0f / float(rate);
    // The digital line sits one row under the table line, or takes its place in the colour modes,
    // where no table line is drawn: y is 383 or 384 at a height of 768.
    const long y = height / 2 - (tableLine ? 1 : 0);
    // Stage 2 sends a zero counter and leaves the shared one alone. The other stages advance it
    // first, so the first frame carries 1, and after 65535 it wraps to 0.
    if (stage == 2)
        bitsIO_Draw(width / 2, y, 4, 0, 0, 0.0f, 0.0f, 0xFFFF, 0, duration, rate);
    else
        bitsIO_Draw(width / 2, y, 4, 1, 1, -5.0f, 5.0f, 0xFFFF, ++frameCounter, duration, rate);
}

}  // namespace tp
