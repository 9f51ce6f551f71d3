/*
 * Evaluates small programs over centred pixel coordinates and compares the resulting planes with
 * values computed directly in C++. Programs pass through CustomElementVect, which returns an image
 * with an error code, or through the scalar CustomElement, which returns the image alone.
 * Parameters enter as numbers, as text to be evaluated, or as image files that become planes of
 * the language. Variables, error texts and coordinate planes outlive a single call, so the fixture
 * clears the variables before each test and releases the planes after it.
 */
#include "stimuli/expression/CustomElement.h"

#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/files/Log.h"
#include "stimuli/expression/ExpressionChecks.h"
#include "support/TestEnvironment.h"

#include "support/stimuli/PreviewFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

using namespace tp;

namespace {

// The unit comes last here so that it can default, whereas parameterEntry takes it before the
// value.
Dictionary parameter(const char* name, const Value& value, const char* unit = "Unitless")
{
    return tp::test::parameterEntry(name, unit, value);
}

constexpr long kRGB = RGBColorSpace;

// Shared by the plain programs and, through a derived fixture, by the tests with image files.
class CustomElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vector and the scalar evaluator each have a clearing call of their own. A variable
        // left by an earlier test could make an unknown name look defined.
        vectClearAllVars({});
        ClearAllVars();
        EvaluationError(-1);
    }
    // Called without arguments, CustomElementVect computes nothing and frees the coordinate planes
    // kept by this thread.
    void TearDown() override { (void)CustomElementVect(); }

    // The checked evaluation of a program; colours stay as computed.
    static CustomElementResult evaluate(int w, int h, const QString& text, const Array& params = {},
                                        long mode = ContrastType)
    {
        // The 1 after the parameters asks for the program to be checked before it runs; the
        // failure test passes 0 there to skip the check.
        return CustomElementVect(w, h, text, params, 1, mode, kRGB);
    }

    // Every value of plane index, against f(x, y) of the centred coordinates.
    static void expectPlane(const ElementBuffer& image, int index, const std::function<double(int, int)>& f,
                            double tolerance = 0.0)
    {
        // The halves are integer divisions, so x runs from -2 to 2 over 5 columns but from -32 to
        // 31 over 64. The assertion stops at the first wrong pixel instead of reporting thousands;
        // it leaves only this helper, and the calling test goes on.
        for (int j = 0; j < image.height(); ++j)
            for (int i = 0; i < image.width(); ++i)
                ASSERT_NEAR(image.at(index, i, j), f(i - image.width() / 2, j - image.height() / 2), tolerance)
                    << "plane " << index << " at " << i << ", " << j;
    }

    LogCapture log;
};

}  // namespace

// Checks which planes each mode yields, in which order, and what fills an output that the program
// does not assign.
TEST_F(CustomElementTest, ProgramsWriteTheirOutputPlanes)
{
    const auto x = [](int x, int) { return double(x); };
    const auto y = [](int, int y) { return double(y); };
    const auto one = [](int, int) { return 1.0; };
    struct Case {
        const char* text;
        long mode;
        Array params;
        std::vector<std::function<double(int, int)>> planes;
    };
    // Contrast and luminance programs give two planes, z and then za; custom ones give four, zr,
    // zg, zb and za. An unassigned alpha is filled with 1, and the unassigned zb with 0. The
    // parameter k is text and half is a number, and both work as values.
    const Case cases[] = {
        {"z = x", ContrastType, {}, {x, one}},
        // A comment-only line and an empty line contribute nothing; neither does a comment's assignment.
        {"# z = 7\n\nz = y # z = x\n", LuminanceType, {}, {y, one}},
        {"z = k * x; za = half", ContrastType,
         {parameter("k", QStringLiteral("3")), parameter("half", 0.5)},
         {[](int x, int) { return 3.0 * x; }, [](int, int) { return 0.5; }}},
        {"zr = x; zg = y", CustomType, {}, {x, y, [](int, int) { return 0.0; }, one}},
        {"zr = x; zg = y; zb = r; za = 0.25", CustomType, {},
         {x, y, [](int x, int y) { return std::hypot(x, y); }, [](int, int) { return 0.25; }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CustomElementResult result = evaluate(5, 5, QString::fromUtf8(c.text), c.params, c.mode);
        ASSERT_TRUE(result.image);
        EXPECT_EQ(result.error, 0);
        // Asserted before the loop, which would otherwise ask for planes the image does not have.
        ASSERT_EQ(result.image.planeCount(), int(c.planes.size()));
        for (std::size_t k = 0; k < c.planes.size(); ++k)
            expectPlane(result.image, int(k), c.planes[k], 1e-6);
    }
}

TEST_F(CustomElementTest, FailuresComeAsNoImageOrAsAnError)
{
    // The check fails before anything is evaluated: no image, the language holds the reason.
    CustomElementResult result = evaluate(5, 5, QStringLiteral("z = x"), {}, CustomType);
    EXPECT_FALSE(result.image);
    EXPECT_TRUE(EvaluationError(CustomType).startsWith(QStringLiteral("No valid output variable")));
    // The assignment of b stands behind a comment sign and ends with its line, so b is unknown
    // when the next line reads it.
    result = evaluate(5, 5, QStringLiteral("a = 1 # b = 2\nz = b"), {});
    EXPECT_FALSE(result.image);
    EXPECT_TRUE(EvaluationError(ContrastType).startsWith(QStringLiteral("Unknown variable")));

    // Without the check the program runs, and its error comes with the image.
    result = CustomElementVect(5, 5, QStringLiteral("z = nosuch"), {}, 0, ContrastType, kRGB);
    EXPECT_TRUE(result.image);
    // An image and an error can come together, so testing the image alone is not enough to know
    // that a program succeeded.
    EXPECT_EQ(result.error, 4);
    EXPECT_TRUE(log.contains(QStringLiteral("Error 4 occurred in vectEvaluateExpression for expression: z = nosuch")));

    // A size of zero is refused with a logged message, even though the program itself is valid.
    result = evaluate(0, 5, QStringLiteral("z = x"));
    EXPECT_FALSE(result.image);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in CustomElementVect: invalid element size 0 x 5")));
}

// Runs a realistic program of several lines and then uses its kept planes to check the release.
TEST_F(CustomElementTest, GaborMatchesItsClosedFormAndTheReleaseFreesThePlanes)
{
    const double sigma = 9.0, frequency = 0.07, orientation = 0.4, phase = 0.3;
    const Array params{parameter("sigma", sigma), parameter("f", frequency), parameter("ori", orientation),
                       parameter("ph", QStringLiteral("0.3"))};
    // The intermediate name carrier is assigned on one line and read on the next, so the order of
    // statements counts. The names f, ori, ph and sigma come from the parameters, while x, y, r
    // and pi belong to the language.
    const QString gabor =
        QStringLiteral("# a Gabor patch\ncarrier = cos(2*pi*f*(x*cos(ori) + y*sin(ori)) + ph)\n"
                       "z = exp(-(r^2)/(2*sigma^2)) * carrier");
    // One even and one odd side exercise both ways of centring: x runs from -32 to 31 and y from
    // -23 to 23.
    const CustomElementResult result = evaluate(64, 47, gabor, params);
    ASSERT_TRUE(result.image);
    ASSERT_EQ(result.error, 0);
    const double pi = std::numbers::pi;
    expectPlane(
        result.image, 0,
        [&](int x, int y) {
            const double along = x * std::cos(orientation) + y * std::sin(orientation);
            return std::exp(-(x * x + y * y) / (2 * sigma * sigma)) * std::cos(2 * pi * frequency * along + phase);
        },
        1e-5);
    expectPlane(result.image, 1, [](int, int) { return 1.0; });
    // The planes are still kept after the evaluation has ended; the call without arguments is what
    // empties them.
    EXPECT_FALSE(detail::customElementPlanes().isEmpty());

    EXPECT_FALSE(CustomElementVect().image);
    EXPECT_TRUE(detail::customElementPlanes().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Memory Cleaning in CustomElementVect requested")));
}

TEST_F(CustomElementTest, CoordinatePlanesAreKeptBySizeAndStayTrue)
{
    // A reference to the live store of this thread, so planesMade shows the count after each later
    // evaluation.
    const ExpressionPlanes& planes = detail::customElementPlanes();
    const auto x = [](int x, int) { return double(x); };
    const auto plainX = [&] {
        const CustomElementResult result = evaluate(7, 5, QStringLiteral("z = x"));
        EXPECT_EQ(result.error, 0);
        expectPlane(result.image, 0, x);
    };
    plainX();
    // The count after the first evaluation is the baseline: repeating the same 7 x 5 size must
    // leave it unchanged.
    const int made = planes.planesMade();
    plainX();
    EXPECT_EQ(planes.planesMade(), made);

    // The store keeps no pointer into the image nor into the kept planes: later evaluations, such
    // as the per-pixel check, assign z and read x of their own.
    for (const char* name : {"x", "y", "r", "theta", "z", "za"})
        EXPECT_EQ(vectGetVariablesExpression(name), nullptr) << name;
    // The check evaluates a program of its own that assigns z. Running plainX again afterwards
    // shows that it has not written into the kept plane of x.
    EXPECT_EQ(checkExpressionVect(QStringLiteral("z = x + 1"), {}), 1);
    plainX();

    const CustomElementResult result = evaluate(9, 9, QStringLiteral("z = x"));
    expectPlane(result.image, 0, x);
    // The new size costs exactly one plane, because the program reads only x: y, r and theta are
    // not made until they are needed. It also shows that the repeated 7 x 5 runs made none.
    EXPECT_EQ(planes.planesMade(), made + 1);
}

// Guards the separation by thread: a release in one thread must not free planes that another may
// still be reading.
TEST_F(CustomElementTest, EachThreadKeepsAndReleasesItsOwnPlanes)
{
    // This thread's planes are made first, so that the release inside the other thread has
    // something it could wrongly remove.
    ASSERT_TRUE(evaluate(6, 6, QStringLiteral("z = y")).image);
    bool otherMade = false;
    bool otherReleased = false;
    std::thread other([&] {
        const CustomElementResult result = evaluate(4, 4, QStringLiteral("z = x"));
        // The store is looked up inside the thread, since the same call from the main thread would
        // return another one. The results travel out in plain flags, which are read only after
        // join.
        otherMade = result.image && !detail::customElementPlanes().isEmpty();
        (void)CustomElementVect();
        otherReleased = detail::customElementPlanes().isEmpty();
    });
    other.join();
    EXPECT_TRUE(otherMade);
    EXPECT_TRUE(otherReleased);
    EXPECT_FALSE(detail::customElementPlanes().isEmpty());
}

// Covers the scalar evaluator, which gives a single plane without alpha and signals failure by an
// empty buffer instead of an error code.
TEST_F(CustomElementTest, ScalarFormUsesTheParametersOwnValues)
{
    const Array params{parameter("k", QStringLiteral("2")), parameter("shift", 0.5)};
    // The text behind the comment sign would set z to 0 everywhere if it were run, so the expected
    // ramp also proves that comments are removed.
    const ElementBuffer image = CustomElement(5, 4, QStringLiteral("z = k * x + y + shift # z = 0"), params);
    ASSERT_TRUE(image);
    ASSERT_EQ(image.planeCount(), 1);
    expectPlane(image, 0, [](int x, int y) { return 2.0 * x + y + 0.5; }, 1e-6);
    EXPECT_TRUE(log.contains(QStringLiteral("Expression-based stimulus [5,4] computed in")));

    // The first program never assigns z and the second reads an unknown name; both give no image.
    EXPECT_FALSE(CustomElement(5, 4, QStringLiteral("q = x"), params));
    EXPECT_FALSE(CustomElement(5, 4, QStringLiteral("z = nosuch"), params));
}

// ---- Image files as parameters ----

namespace {

// Adds a temporary directory to the fixture, so that the pictures are written as real files and
// read back through the image loader.
class ImageParameterTest : public CustomElementTest {
protected:
    QString save(const QImage& image, const char* name) const
    {
        const QString path = home.file(QString::fromLatin1(name));
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value;
        // a failed save is reported here and the path is returned all the same.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    test::TemporaryHome home;
};

// An 8 x 8 picture whose pixel (c, r) has the grey or colour level 16 r + c and alpha 255 - 8 c.
QImage pattern(QImage::Format format, bool colour)
{
    QImage image(8, 8, format);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // The level stays within a byte: at most 16 * 7 + 7 = 119. It differs for each pixel,
            // so a swapped row or column shows up; pixel (3, 2) has 35.
            const int v = 16 * r + c;
            // In a format without alpha, Format_Grayscale8 or Format_RGB32, the alpha given here
            // is not stored.
            image.setPixelColor(c, r, colour ? QColor(v, 255 - v, 3 * c, 255 - 8 * c) : QColor(v, v, v, 255 - 8 * c));
        }
    return image;
}

}  // namespace

// A picture is treated as grey or colour by its contents: the ARGB32 file with equal channels
// defines pic, as the greyscale one does, and not the three colour planes.
TEST_F(ImageParameterTest, FilesDefineThePlanesTheyHold)
{
    struct Case {
        const char* file;
        QImage image;
        QStringList defined;
        QStringList undefined;
    };
    const Case cases[] = {
        {"grey.png", pattern(QImage::Format_Grayscale8, false), {"pic"}, {"pica", "picr"}},
        {"greyalpha.png", pattern(QImage::Format_ARGB32, false), {"pic", "pica"}, {"picr", "picg", "picb"}},
        {"rgb.png", pattern(QImage::Format_RGB32, true), {"picr", "picg", "picb"}, {"pic", "pica"}},
        {"rgba.png", pattern(QImage::Format_ARGB32, true), {"picr", "picg", "picb", "pica"}, {"pic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Planes of the previous file would otherwise still be defined and spoil the checks for
        // undefined names.
        vectClearAllVars({});
        const Array params{parameter("size", 8), parameter("pic", save(c.image, c.file), "Image File")};
        // The program does not read the picture, so the planes found afterwards come from loading
        // the parameter alone. Each holds 8 x 8 = 64 values, and a size of 0 means that the name
        // is not defined.
        const CustomElementResult result = evaluate(8, 8, QStringLiteral("z = 0"), params);
        ASSERT_TRUE(result.image);
        for (const QString& name : c.defined)
            EXPECT_EQ(vectGetVariableSize(name.toUtf8().constData()), 64u) << name.toStdString();
        for (const QString& name : c.undefined)
            EXPECT_EQ(vectGetVariableSize(name.toUtf8().constData()), 0u) << name.toStdString();
    }
}

// Pins the row order, which differs between the two kinds of file: row 0 of the element is file
// row 0 for grey, but file row 7 for colour.
TEST_F(ImageParameterTest, GreyFilesKeepTheirFirstRowFirstAndColourFilesTheirLast)
{
    const Array grey{parameter("pic", save(pattern(QImage::Format_ARGB32, false), "grey.png"), "Image File")};
    CustomElementResult result = evaluate(8, 8, QStringLiteral("z = pic; za = pica"), grey);
    ASSERT_TRUE(result.image);
    for (int c : {0, 3, 7}) {
        EXPECT_FLOAT_EQ(result.image.at(0, c, 0), float(c) / 255.0f);
        EXPECT_FLOAT_EQ(result.image.at(0, c, 7), float(16 * 7 + c) / 255.0f);
        // The alpha 255 - 8 c is the same in every row, so this checks its columns and scale but
        // says nothing about the row order.
        EXPECT_FLOAT_EQ(result.image.at(1, c, 0), float(255 - 8 * c) / 255.0f);
    }

    const Array colour{parameter("pic", save(pattern(QImage::Format_ARGB32, true), "colour.png"), "Image File")};
    result = evaluate(8, 8, QStringLiteral("zr = picr; zg = picg; zb = picb; za = pica"), colour, CustomType);
    ASSERT_TRUE(result.image);
    for (int c : {0, 5}) {
        // Red in element row 0 is 16 * 7 + c, the level of the last file row; for c = 5 that is
        // 117 / 255.
        EXPECT_FLOAT_EQ(result.image.at(0, c, 0), float(16 * 7 + c) / 255.0f);
        EXPECT_FLOAT_EQ(result.image.at(1, c, 0), float(255 - 16 * 7 - c) / 255.0f);
        EXPECT_FLOAT_EQ(result.image.at(2, c, 7), float(3 * c) / 255.0f);
        EXPECT_FLOAT_EQ(result.image.at(3, c, 7), float(255 - 8 * c) / 255.0f);
    }
}

TEST_F(ImageParameterTest, ImagesAreDrawnAtTheEvenSizeAndCutToTheElement)
{
    // 254 columns of grey levels 0 .. 253: drawn at 254 pixels, a 128-pixel element shows columns
    // 63 .. 190 one to one. A size of 255 must draw at 254, not cut a fraction of a pixel.
    QImage ramp(254, 254, QImage::Format_Grayscale8);
    // Written row by row through scanLine because QImage pads its rows to multiples of 4 bytes:
    // 254 pixels take 256 bytes.
    for (int r = 0; r < ramp.height(); ++r)
        for (int c = 0; c < ramp.width(); ++c)
            ramp.scanLine(r)[c] = uchar(c);
    const QString path = save(ramp, "ramp.png");
    const Array params{parameter("size", QStringLiteral("255")), parameter("pic", path, "Image File")};
    const CustomElementResult result = evaluate(128, 128, QStringLiteral("z = pic"), params);
    ASSERT_TRUE(result.image);
    // The first column shown is (254 - 128) / 2 = 63, so element column 127 shows level 190. All
    // rows of the ramp are alike, and row 40 stands for them.
    for (int c : {0, 1, 64, 127})
        EXPECT_FLOAT_EQ(result.image.at(0, c, 40), float(63 + c) / 255.0f) << c;

    // An element larger than the drawing size holds the image centred, zero around it.
    const QString picture = save(pattern(QImage::Format_Grayscale8, false), "p.png");
    // The picture is shrunk to 4 pixels and centred in 8, so it covers columns and rows 2 to 5:
    // (3, 3) lies inside, (1, 1) and (6, 6) in the zero border.
    const Array small{parameter("size", 4), parameter("pic", picture, "Image File")};
    const CustomElementResult framed = evaluate(8, 8, QStringLiteral("z = pic"), small);
    ASSERT_TRUE(framed.image);
    EXPECT_EQ(framed.image.at(0, 1, 1), 0.0f);
    EXPECT_GT(framed.image.at(0, 3, 3), 0.0f);
    EXPECT_EQ(framed.image.at(0, 6, 6), 0.0f);
}

// A file that cannot be loaded stops the evaluation before an image is made, unlike the unknown
// name in the unchecked program, whose error came with an image.
TEST_F(ImageParameterTest, MissingFileIsError16)
{
    const Array params{parameter("pic", home.file(QStringLiteral("none.png")), "Image File")};
    const CustomElementResult result = evaluate(8, 8, QStringLiteral("z = pic"), params);
    EXPECT_FALSE(result.image);
    EXPECT_EQ(result.error, 16);
    // Two messages are expected: the loader gives the reason, and CustomElementVect then names the
    // step that failed.
    EXPECT_TRUE(log.contains(
        QStringLiteral("Error in loadImageFileAsParameter: cannot load image because the file does not exist")));
    EXPECT_TRUE(log.contains(QStringLiteral("loadImageFileAsParameter failed in CustomElementVect")));
}
