#include "model/colour/SPDFiles.h"
#include "model/files/Log.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Rows "wavelength a b c" from first to last in steps.
QByteArray spectrum(int first, int last, int step, double (*value)(int wavelength, int column))
{
    QByteArray text;
    for (int w = first; w <= last; w += step)
        text += QByteArray::number(w) + ' ' + QByteArray::number(value(w, 0)) + ' ' +
                QByteArray::number(value(w, 1)) + ' ' + QByteArray::number(value(w, 2)) + '\n';
    return text;
}

double cones(int w, int column)
{
    return (column + 1) * 0.001 * (w - 390);
}

double guns(int w, int column)
{
    return column == 0 ? 1.0 : column == 1 ? 0.5 : (w < 500 ? 1.0 : 0.0);
}

// The expected matrix: sums over the wavelengths both files hold on the given grid.
std::array<double, 9> expectedSums(int first, int last, int step)
{
    std::array<double, 9> m{};
    for (int w = first; w <= last; w += step)
        for (int cone = 0; cone < 3; ++cone)
            for (int gun = 0; gun < 3; ++gun)
                m[size_t(cone * 3 + gun)] += cones(w, cone) * guns(w, gun);
    return m;
}

}  // namespace

TEST(SPDFiles, ReadsRowsUpToTheFirstLineWithoutFourNumbers)
{
    test::TemporaryHome home;
    const QString path = home.writeFile("a.spd", "400 0.1 0.2 0.3\r\n405\t0.4  0.5 0.6 extra\nnot numbers\n410 1 2 3\n");
    const auto rows = readSPD(path);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1], (std::array<double, 4>{405, 0.4, 0.5, 0.6}));

    const auto threeValues = readSPD(home.writeFile("b.spd", "400 0.1 0.2\n"));
    ASSERT_TRUE(threeValues);
    EXPECT_TRUE(threeValues->empty());

    LogCapture log;
    const QString missing = home.file("missing.spd");
    EXPECT_FALSE(readSPD(missing));
    EXPECT_EQ(log.lines().value(0), QStringLiteral("Error in opening file '%1'").arg(missing));
}

TEST(SPDFiles, ConeMatrixSumsOverTheCommonWavelengths)
{
    test::TemporaryHome home;
    const struct {
        const char* name;
        int coneFirst, coneStep, displayFirst, displayStep;
        int expectedStep;  // the grid the sums run over, from the cones' first wavelength
    } cases[] = {
        {"same 5 nm grid", 400, 5, 400, 5, 5},
        {"display at 1 nm", 400, 5, 400, 1, 5},
        {"cones at 1 nm", 400, 1, 400, 5, 5},
        {"display starts earlier", 400, 5, 380, 5, 5},
        {"display at 2 nm starting earlier", 400, 5, 390, 2, 10},
    };
    for (const auto& c : cases) {
        const QString conesPath = home.writeFile("cones.spd", spectrum(c.coneFirst, 700, c.coneStep, cones));
        const QString displayPath = home.writeFile("display.spd", spectrum(c.displayFirst, 700, c.displayStep, guns));
        double m[9] = {};
        LogCapture log;
        ASSERT_TRUE(computeRGBtoLMS(conesPath, displayPath, m)) << c.name;
        EXPECT_TRUE(log.lines().isEmpty()) << c.name;
        const auto expected = expectedSums(400, 700, c.expectedStep);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m[i], expected[size_t(i)], 1e-9) << c.name << " element " << i;
    }
}

TEST(SPDFiles, IncompatibleOrTooShortSpectraLeaveTheMatrixUnchanged)
{
    test::TemporaryHome home;
    const QString conesPath = home.writeFile("cones.spd", spectrum(400, 700, 5, cones));
    const struct {
        const char* name;
        QByteArray display;
        const char* message;
    } cases[] = {
        {"shifted grid", spectrum(402, 702, 5, guns), "Error in RGB2LMS matrix computation: Spectral data for Emission and Absorption not compatible!"},
        {"display ends before the cones start", spectrum(300, 350, 5, guns), "Error in RGB2LMS matrix computation: Spectral data for Emission and Absorption not compatible!"},
        {"one line", "550 1 1 1\n", "Error in RGB2LMS matrix computation: the spectral data file"},
        {"empty", "", "Error in RGB2LMS matrix computation: the spectral data file"},
        {"no step", "550 1 1 1\n550 1 1 1\n", "do not rise in steps"},
        {"infinite wavelength", "400 1 1 1\ninf 1 1 1\n", "holds the wavelength inf at line 2"},
        {"steps beyond a whole number", "0 1 1 1\n5e18 1 1 1\n", "holds the wavelength 5e+18 at line 2"},
    };
    for (const auto& c : cases) {
        const QString displayPath = home.writeFile("display.spd", c.display);
        double m[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        LogCapture log;
        EXPECT_FALSE(computeRGBtoLMS(conesPath, displayPath, m)) << c.name;
        EXPECT_EQ(m[0], 7.0) << c.name;
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_TRUE(log.lines()[0].contains(c.message)) << c.name << ": " << log.lines()[0].toStdString();
    }
    double m[9] = {7};
    LogCapture log;
    EXPECT_FALSE(computeRGBtoLMS(home.file("none.spd"), conesPath, m));
    EXPECT_EQ(m[0], 7.0);
    EXPECT_TRUE(log.contains("Error in opening file"));
}
