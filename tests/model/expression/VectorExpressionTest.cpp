/*
 * These tests evaluate expression text over whole images and compare both the returned status and
 * the resulting pixels with values worked out in C++. The fixture registers its own vectors with
 * the evaluator by pointer, so an assignment to z or za in the text lands directly in them.
 * Variables live in a table shared between runs, which is why each test starts from a fresh
 * registration and ends by removing it. Several tests also evaluate the same text in the scalar
 * form, to pin where the two agree and where they differ.
 */
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tp;

namespace {

// The pixel variables and outputs of an image of width x height, as the expression-defined
// stimulus registers them.
class PixelImage : public testing::Test {
protected:
    // Sizes the images and registers them again, so a test calls it whenever it changes
    // dimensions. The origin is at the integer half of each side: width 4 gives x from -2 to 1,
    // width 5 gives -2 to 2.
    void use(int w, int h)
    {
        width = w;
        height = h;
        const size_t n = size_t(w * h);
        x.assign(n, 0);
        y.assign(n, 0);
        r.assign(n, 0);
        theta.assign(n, 0);
        z.assign(n, 0);
        za.assign(n, 1);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                const size_t i = size_t(row * w + column);
                x[i] = float(column - w / 2);
                y[i] = float(row - h / 2);
                r[i] = std::sqrt(x[i] * x[i] + y[i] * y[i]);
                theta[i] = std::atan2(y[i], x[i]);
            }
        // vectClearAllVars leaves the pixel variables and outputs registered, so z needs a call of
        // its own to leave the table.
        vectClearVar("z");
        vectClearAllVars({});
        vectSetVariablesExpression("x", x.data(), quint32(n));
        vectSetVariablesExpression("y", y.data(), quint32(n));
        vectSetVariablesExpression("r", r.data(), quint32(n));
        vectSetVariablesExpression("theta", theta.data(), quint32(n));
        vectSetVariablesExpression("z", z.data(), quint32(n));
        vectSetVariablesExpression("za", za.data(), quint32(n));
    }

    // Evaluates a writable copy of the text and returns its status: -1 when it ends in an
    // assignment or is empty, 0 when it ends in a plain value, and a positive code on failure.
    // With clear set, variables of earlier runs are dropped first, so a test's own inputs must be
    // named in keep. Variables made by this run stay readable afterwards.
    int run(const std::string& text, short clear = 1, const QStringList& keep = {})
    {
        std::string copy = text;
        return vectEvaluateExpression(copy.data(), nullptr, width, height, clear, keep);
    }

    // Evaluates the text as a single number, where success is status 0. If evaluation fails, the
    // expectation is recorded and the starting NaN is normally what the caller gets.
    float scalar(const std::string& text)
    {
        std::string copy = text;
        float value = NAN;
        EXPECT_EQ(EvaluateExpression(copy.data(), &value, 1), 0) << text;
        return value;
    }

    void SetUp() override { use(4, 3); }
    void TearDown() override
    {
        // Each name is removed singly because vectClearAllVars keeps these six, and their pointers
        // would otherwise outlive the fixture's vectors.
        for (const char* name : {"x", "y", "r", "theta", "z", "za"})
            vectClearVar(name);
        vectClearAllVars({});
    }

    int width = 0, height = 0;
    // Storage the evaluator reads and writes through raw pointers. Resizing one of these without
    // registering it again would leave the table pointing at freed memory.
    std::vector<float> x, y, r, theta, z, za;
};

}  // namespace

TEST_F(PixelImage, CoordinatesFillTheOutputRowByRow)
{
    EXPECT_EQ(run("z = x"), -1);
    EXPECT_EQ(z, (std::vector<float>{-2, -1, 0, 1, -2, -1, 0, 1, -2, -1, 0, 1}));
    EXPECT_EQ(run("z = y"), -1);
    EXPECT_EQ(z, (std::vector<float>{-1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1}));

    use(5, 3);
    // Weighting y by ten makes each pixel's value show its row and column: the first is -2 + 10 *
    // -1 = -12.
    EXPECT_EQ(run("z = x + 10*y"), -1);
    EXPECT_EQ(z, (std::vector<float>{-12, -11, -10, -9, -8, -2, -1, 0, 1, 2, 8, 9, 10, 11, 12}));
    EXPECT_EQ(run("z = r^2 - (x^2 + y^2)"), -1);
    for (float v : z)
        EXPECT_NEAR(v, 0.0f, 1e-5f);
    EXPECT_EQ(run("z = theta"), -1);
    EXPECT_FLOAT_EQ(z[0], std::atan2(-1.0f, -2.0f));
    EXPECT_EQ(run("z = mean(x)"), -1);
    EXPECT_EQ(z, std::vector<float>(15, 0.0f)) << "a number assigned to an image fills it";
    // An even width has no middle column, so the mean of -2, -1, 0, 1 is -0.5, where width 5 gave
    // 0.
    use(4, 3);
    EXPECT_EQ(run("z = mean(x)"), -1);
    EXPECT_EQ(z, std::vector<float>(12, -0.5f));
}

TEST_F(PixelImage, OperatorRulesDifferFromTheScalarForm)
{
    // Grouped as 1 | (0 & 0) this is 1; the scalar form gives the result of (1 | 0) & 0, which is
    // 0.
    EXPECT_EQ(run("z = 1 | 0 & 0"), -1);
    EXPECT_EQ(z[0], 1.0f) << "& binds tighter than |";
    EXPECT_EQ(scalar("1 | 0 & 0"), 0.0f);

    EXPECT_EQ(run("z = -1 & 1"), -1);
    EXPECT_EQ(z[0], 1.0f) << "non-zero is true";
    EXPECT_EQ(scalar("-1 & 1"), 0.0f);

    EXPECT_EQ(run("z = (x < 0) | (y > 0) & (x ≈ 1)"), -1);
    for (size_t i = 0; i < z.size(); ++i)
        EXPECT_EQ(z[i], (x[i] < 0 || (y[i] > 0 && x[i] == 1)) ? 1.0f : 0.0f) << i;

    // Subtracting the negated y adds it, and ! applies to x alone: a pixel with x = 0 gives 1 + y,
    // any other 10 + y.
    EXPECT_EQ(run("z = !x + (x ≠ 0) * 10 - -y"), -1);
    for (size_t i = 0; i < z.size(); ++i)
        EXPECT_EQ(z[i], (x[i] == 0 ? 1.0f : 0.0f) + (x[i] != 0 ? 10.0f : 0.0f) + y[i]) << i;

    EXPECT_EQ(run("z = 2^x"), -1);
    EXPECT_FLOAT_EQ(z[0], 0.25f);
    // The power comes first: (-2)^2 % 3 = 4 % 3 = 1.
    EXPECT_EQ(run("z = x^2 % 3"), -1);
    EXPECT_EQ(z[0], 1.0f);
    EXPECT_EQ(run("z = x / y"), -1);
    EXPECT_EQ(z[0], 2.0f);
    // Pixel 2 has x = 0. Only a plain number as divisor is refused, as "z = x / 0" shows in the
    // error codes.
    EXPECT_EQ(run("z = 1 / x"), -1);
    EXPECT_TRUE(std::isinf(z[2])) << "an image divisor is not checked";
    EXPECT_EQ(run("z = 12 - x"), -1);
    EXPECT_EQ(z[0], 14.0f);
}

TEST_F(PixelImage, DiscAndHalfDisc)
{
    // The disc fits inside the image, since x and y run from -16 to 15. za starts at 1 everywhere,
    // so its zeros prove that pixels outside the half disc are written too.
    use(32, 32);
    EXPECT_EQ(run("z = r < 10"), -1);
    EXPECT_EQ(run("za = (r < 10) & (x > 0)"), -1);
    for (size_t i = 0; i < z.size(); ++i) {
        EXPECT_EQ(z[i], r[i] < 10 ? 1.0f : 0.0f);
        EXPECT_EQ(za[i], r[i] < 10 && x[i] > 0 ? 1.0f : 0.0f);
    }
}

TEST_F(PixelImage, ErrorCodes)
{
    LogCapture log;
    struct Case {
        const char* text;
        int status;
    };
    // Some neighbouring cases differ only in operand kind. pow takes two images but gives 13 for
    // an image with a number, while x^2 accepts that mix; degtopix takes a number but gives 11 for
    // an image. Assigning to x or time gives 12. A failure in a later statement decides the status
    // of the whole text, as with foo after a valid first assignment.
    const Case cases[] = {
        {"z = pow(x, 2)", 13},     {"z = x^2", -1},          {"z = pow(x, y)", -1},
        {"z = degtopix(x)", 11},   {"z = degtopix(2)", -1},  {"z = randg(x, 1)", 11},
        {"x = 1", 12},             {"time = 1", 12},         {"z =", 1},
        {"z = x / 0", 3},          {"z = x % 0", 3},         {"z = x + (1", 2},
        {"z = q", 4},              {"a = x; b = foo(1)", 6}, {"z = sin(x, y)", 7},
        {"z = sin()", 8},          {"z = clip(x, y, 1)", 13}, {"z = x; ", -1},
        {"x + 1", 0},              {"", -1},                 {"z = 1 <= 2", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.text), c.status) << c.text;

    EXPECT_EQ(run("z = nothing"), 4);
    EXPECT_TRUE(log.contains("unknown token (vectLevel6): nothing"));
    EXPECT_EQ(EvaluationError(0), "Unknown variable: nothing");
    EvaluationError(-1);
}

TEST_F(PixelImage, AssignmentTypesAndSizes)
{
    LogCapture log;
    // The first assignment fixes a as a single number, so the image that follows is refused.
    EXPECT_EQ(run("a = 1; a = x"), 5);
    EXPECT_TRUE(log.contains("Error in vectSetValue: incompatibility in assignment type: variable 'a' and value "
                             "have different types (2 -> 1)!"));

    // Five elements against the twelve of a 4 x 3 image: the mismatch gives 14 in a plain
    // assignment, in an operator and in a function's arguments.
    std::vector<float> small = {1, 2, 3, 4, 5};
    vectSetVariablesExpression("small", small.data(), 5);
    EXPECT_EQ(run("z = small", 1, {"small"}), 14);
    EXPECT_TRUE(log.contains("Size Error for 'z': has size 12 instead of 5"));
    EXPECT_EQ(run("z = x + small", 1, {"small"}), 14);
    EXPECT_EQ(run("z = atan2(x, small)", 1, {"small"}), 14);
    EXPECT_EQ(vectClearVar("small"), 1);
    EXPECT_EQ(small[0], 1.0f);

    // The closing b is a value rather than an assignment, hence status 0. With x = -2 at the first
    // pixel, b is -4 and z is -3.
    EXPECT_EQ(run("b = x * 2; z = b + 1; b"), 0);
    EXPECT_EQ(z[0], -3.0f);
    EXPECT_EQ(vectGetVariableSize("b"), 12u);
    EXPECT_EQ(vectGetVariablesExpression("b")[0], -4.0f);
    EXPECT_EQ(vectIsVarTouched("b"), 1);
    // A new variable given a number keeps one element, whereas z, registered with twelve, is
    // filled.
    EXPECT_EQ(run("n = 3; z = n"), -1);
    EXPECT_EQ(vectGetVariableSize("n"), 1u);
    EXPECT_EQ(*vectGetVariablesExpression("n"), 3.0f);
    EXPECT_EQ(z, std::vector<float>(12, 3.0f));
}

TEST_F(PixelImage, ClearAllVarsKeepsPixelOutputAndKeptVariables)
{
    std::vector<float> picture(12, 0.5f);
    // A unique_ptr hands the array over to the table; a raw pointer, as for borrowed below, only
    // lends it.
    vectSetVariablesExpression("img", std::make_unique<float[]>(12), 12);
    vectSetVariablesExpression("img2", std::make_unique<float[]>(12), 12);
    vectSetVariablesExpression("other", std::make_unique<float[]>(12), 12);
    vectSetVariablesExpression("borrowed", picture.data(), 12);
    EXPECT_EQ(run("q = 2; z = x; img = y", 0), -1);
    EXPECT_EQ(vectIsVarTouched("z"), 1);
    EXPECT_EQ(vectIsVarTouched("img"), 1);

    // img2 survives although only img is passed, while other, handed over in the same way, is
    // dropped.
    vectClearAllVars({"img"});
    const Array names = VectVariablesExpression();
    for (const char* kept : {"x", "y", "r", "theta", "z", "za", "img", "img2"})
        EXPECT_TRUE(names.contains(Value(kept))) << kept;
    for (const char* gone : {"q", "other", "borrowed"})
        EXPECT_FALSE(names.contains(Value(gone))) << gone;
    EXPECT_EQ(vectIsVarTouched("z"), 0);
    EXPECT_EQ(vectIsVarTouched("img"), 1) << "kept variables are left as they are";
    EXPECT_EQ(picture[0], 0.5f) << "a borrowed array stays the caller's";
    EXPECT_EQ(vectGetVariablesExpression("img")[0], -1.0f);

    // Retargeting and clearing a handed-over image release it once.
    vectSetVariablesExpression("img", std::make_unique<float[]>(12), 12);
    // Replaces an array the table owned with one it only borrows, so the clear that follows must
    // leave picture alone.
    vectSetVariablesExpression("img", picture.data(), 12);
    EXPECT_EQ(run("z = img", 0), -1);
    EXPECT_EQ(z[0], 0.5f);
    EXPECT_EQ(vectClearVar("img"), 1);
    EXPECT_EQ(vectClearVar("img2"), 1);
    // The second clear finds no such name and returns 0.
    EXPECT_EQ(vectClearVar("img2"), 0);
}

TEST_F(PixelImage, EveryVariableSlotAndTheDictionary)
{
    std::string text;
    // Each statement creates one variable, and 44 with the six registered make 50. The extra w in
    // the next run would be the 51st and fails with 5.
    for (int i = 0; i < 44; ++i)
        text += "v" + std::to_string(i) + " = " + std::to_string(i) + ";";
    EXPECT_EQ(run(text), -1) << "44 variables beside the six registered";
    EXPECT_EQ(run(text + "w = 1"), 5);

    const Dictionary words = DictionaryExpression();
    EXPECT_EQ(words.count(), 57 + 7 + 10);
    for (const char* word : {"sin", "randseries", "pi", "time", "theta", "zb", "#"})
        EXPECT_EQ(words.stringValue(word), word);
}

// Evaluates each function once over the image, then once per pixel as a scalar with x, y and r
// assigned in front. std::to_string writes six decimals, so r reaches the scalar form rounded,
// which the tolerance has to absorb.
TEST_F(PixelImage, FunctionsAgreeWithTheScalarFormPixelByPixel)
{
    use(5, 3);
    const char* functions[] = {"sin(x/3)",          "cos(x/3)",        "tan(x/5)",        "asin(x/3)",
                               "acos(y/2)",         "atan(x)",         "sinh(x/2)",       "cosh(x/2)",
                               "tanh(x)",           "exp(x)",          "log(r+1)",        "log2(r+1)",
                               "log10(r+1)",        "sqrt(r)",         "floor(x/3)",      "ceil(x/3)",
                               "asinh(x)",          "acosh(r+1)",      "atanh(x/3)",      "abs(x)",
                               "sign(x)",           "rect(x)",         "dist(x, y)",      "pow(r, y)",
                               "atan2(y, x)",       "step(x, y)",      "step(x, 0)",      "step(0, x)",
                               "pnoise(x/2, y/2)",  "hsmoothstep(x, -1, 3)",            "bessj0(r*2)",
                               "clip(x, -1, 1)",    "cminmax(x, -1, 0)", "hypot(x, y)",   "cmin(x, y)",
                               "cmax(x, 0)",        "cmin(1, x)",      "deg(x)",          "rad(x)"};
    for (const char* function : functions) {
        ASSERT_EQ(run(std::string("z = ") + function), -1) << function;
        for (size_t i = 0; i < z.size(); ++i) {
            const std::string assignments = "x=" + std::to_string(x[i]) + "; y=" + std::to_string(y[i]) +
                                            "; r=" + std::to_string(r[i]) + "; ";
            float expected = scalar(assignments + function);
            // The per-pixel form is a clamped linear ramp that starts at -1 and is 3 wide: x = 1
            // gives 2/3. The scalar form also smooths it, so its result cannot serve here.
            if (std::string(function).starts_with("hsmoothstep"))
                expected = std::clamp((x[i] + 1.0f) / 3.0f, 0.0f, 1.0f);  // per pixel: the ramp alone
            // NaN fails every closeness check, so an undefined result must be matched by kind.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(z[i])) << function << " at " << i;
            else
                EXPECT_NEAR(z[i], expected, 2e-5f * std::max(1.0f, std::fabs(expected))) << function << " at " << i;
        }
    }

    EXPECT_EQ(run("z = round(x + 0.5)"), -1);
    EXPECT_EQ(z[4], 2.0f) << "halves to even per pixel";
    EXPECT_EQ(scalar("round(2.5)"), 3.0f);
    // Multiplying x by 0 keeps the operand an image, which selects the per-pixel form. The scalar
    // result is 3 * 0.25^2 - 2 * 0.25^3 = 0.15625.
    EXPECT_EQ(run("z = hsmoothstep(x*0 + 0.25, 0, 1)"), -1);
    EXPECT_EQ(z[0], 0.25f);
    EXPECT_EQ(scalar("hsmoothstep(0.25, 0, 1)"), 0.15625f);
}

TEST_F(PixelImage, ReductionsAndNormalisations)
{
    use(3, 1);
    std::vector<float> ramp = {0, 1, 2};
    vectSetVariablesExpression("img", ramp.data(), 3);
    const QStringList keep{"img"};
    struct Case {
        const char* text;
        std::vector<float> expected;
    };
    // For the ramp 0, 1, 2, norm divides the deviations from the mean by 1, not by the 0.816 that
    // std gives. An image without spread would mean dividing by zero; both norm and scale then
    // return their second argument, here 2.
    const Case cases[] = {
        {"z = norm(img, 0, 1)", {-1, 0, 1}},
        {"z = scale(img, 0, 1)", {0, 0.5f, 1}},
        {"z = norm(img*0 + 4, 2, 3)", {2, 2, 2}},
        {"z = scale(img*0 + 4, 2, 3)", {2, 2, 2}},
        {"z = min(img) + 10*max(img)", {20, 20, 20}},
        {"z = sum(img) + length(img)", {6, 6, 6}},
        {"z = std(img)", {std::sqrt(2.0f / 3.0f), std::sqrt(2.0f / 3.0f), std::sqrt(2.0f / 3.0f)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text, 1, keep), -1) << c.text;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(z[i], c.expected[i]) << c.text << " at " << i;
    }
}

// A positive shift reads ahead: z[i] takes the value at i + 1, and the last pixel wraps to the
// first. A shift of 0.5 averages the two neighbours, so the last pixel is (4 + 1) / 2 = 2.5.
TEST_F(PixelImage, ShiftsMoveTheFlattenedImage)
{
    use(4, 1);
    std::vector<float> image = {1, 2, 3, 4};
    std::vector<float> displacement = {0.5f, 0, -1, 1};
    vectSetVariablesExpression("img", image.data(), 4);
    vectSetVariablesExpression("d", displacement.data(), 4);
    const QStringList keep{"img", "d"};
    EXPECT_EQ(run("z = shift(img, 1, 0)", 1, keep), -1);
    EXPECT_EQ(z, (std::vector<float>{2, 3, 4, 1}));
    EXPECT_EQ(run("z = shift(img, -1, 0)", 1, keep), -1);
    EXPECT_EQ(z, (std::vector<float>{4, 1, 2, 3}));
    EXPECT_EQ(run("z = shift(img, 0.5, 0)", 1, keep), -1);
    EXPECT_EQ(z, (std::vector<float>{1.5f, 2.5f, 3.5f, 2.5f})) << "fractions interpolate";
    // Each pixel has its own displacement: 0.5 gives 1.5 at the first, and 1 wraps the last round
    // to 1. The third, displaced by -1, yields its own value 3.
    EXPECT_EQ(run("z = dshiftp(img, d)", 1, keep), -1);
    EXPECT_EQ(z, (std::vector<float>{1.5f, 2, 3, 1}));

    use(4, 3);
    EXPECT_EQ(run("z = shift(x + 10*y, 0, 1)"), -1);
    EXPECT_EQ(z[0], -2.0f) << "one row down";
}

TEST_F(PixelImage, NoiseImagesAreSeededAndBlocky)
{
    // Neither side is a multiple of 4, so the blocks at the right and bottom edges are cut short.
    use(10, 9);
    EXPECT_EQ(run("z = rnd"), -1);
    EXPECT_EQ(std::count(z.begin(), z.end(), z[0]), 90) << "one draw for the whole image";

    EXPECT_EQ(run("z = unoise(x, 7, 1)"), -1);
    const std::vector<float> first = z;
    EXPECT_EQ(run("z = unoise(x, 7, 1)"), -1);
    EXPECT_EQ(z, first);
    for (float v : z) {
        EXPECT_GE(v, -1.0f);
        EXPECT_LT(v, 1.0f);
    }

    EXPECT_EQ(run("z = unoise(x, 7, 4)"), -1);
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 10; ++column) {
            const float v = z[size_t(row * 10 + column)];
            // Integer division finds the block's first row and column: row 6 belongs to the block
            // starting at 4.
            const int blockRow = row / 4 * 4, blockColumn = column / 4 * 4;
            EXPECT_EQ(v, z[size_t(blockRow * 10 + blockColumn)]) << row << ", " << column;
        }
    EXPECT_NE(z[0], z[4]);

    EXPECT_EQ(run("z = gnoise(x, 5, 0.001, 3, 1)"), -1);
    const std::vector<float> gaussian = z;
    for (float v : z)
        EXPECT_NEAR(v, 5.0f, 0.01f);
    EXPECT_EQ(run("z = gnoise(x, 5, 0.001, 3, 1)"), -1);
    EXPECT_EQ(z, gaussian) << "a seeded Gaussian image is reproducible";
}

// A shift by a count beyond any integer moves by that count modulo the image; one that is not a
// number moves nothing.
TEST_F(PixelImage, ShiftsByHugeOrUndefinedCounts)
{
    use(4, 2);
    std::vector<float> image = {1, 2, 3, 4, 5, 6, 7, 8};
    vectSetVariablesExpression("img", image.data(), 8);
    const QStringList keep{"img"};
    // As a float, 10^30 is a multiple of a large power of two, so its remainder modulo 4 or 8 is
    // zero and the image stays as it was. 10^41 exceeds the float range and becomes infinite
    // there.
    for (const char* text : {"z = shift(img, pow(10, 30), 0)", "z = shift(img, 0, -pow(10, 30))",
                             "z = shift(img, sqrt(-1), 0)", "z = shift(img, pow(10, 41), 0)"}) {
        EXPECT_EQ(run(text, 1, keep), -1) << text;
        EXPECT_EQ(z, image) << text;
    }
}
