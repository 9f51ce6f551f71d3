// The colour page's logic over a manager with one calibration: choosing a colour system by hand,
// filing a colour run's result, the CIE 1976 view over a table that keeps x and y, the cone
// matrices from spectral files the test writes, and what is served when they cannot be made.
#include "calibration/panel/ColorPageModel_p.h"

#include "calibration/records/CalibrationRecord.h"
#include "model/colour/Primaries.h"
#include "model/files/Log.h"
#include "support/calibration/CalibrationManagerFixture.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

using namespace tp;
using test::calibrationRecord;
using test::daysAgo;

namespace {

class ColorPageModelTest : public test::CalibrationManagerFixture {
protected:
    // Builds the manager first, because the page model is constructed on the object that made
    // points to. The spectra folder is then moved into the test's own home, so the fundamentals
    // offered are those the test has written there.
    ColorPageModel& pageOver(const Dictionary& record)
    {
        managerWith(Array{record});
        model = std::make_unique<ColorPageModel>(*made);
        model->setSpectraFolder(home.file("Spectra"));
        return *model;
    }
    // Looks the part up afresh on each call, so an assertion sees what the latest action filed
    // instead of an earlier snapshot.
    Dictionary color() const { return current().dictionaryValue("ColorCalibration"); }
    // A spectral file of three Gaussian bands centred at the given wavelengths, scaled.
    QString spectra(const QString& relative, double first, double step, int count,
                    std::array<double, 3> centres, std::array<double, 3> scales)
    {
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            const double wavelength = first + step * i;
            // Each text line holds a wavelength followed by three space-separated values, one for
            // each band.
            text += QByteArray::number(wavelength);
            for (size_t k = 0; k < 3; ++k) {
                // The distance from the band's centre in units of 40, so the value at the centre
                // is exactly the scale and 40 away it has fallen to about 0.37 of it.
                const double d = (wavelength - centres[k]) / 40.0;
                text += ' ' + QByteArray::number(scales[k] * std::exp(-d * d), 'g', 10);
            }
            text += '\n';
        }
        // Creates the nested folder, such as Spectra/Cone Fundamentals, before the file is written
        // into it.
        QDir().mkpath(QFileInfo(home.file(relative)).path());
        return home.writeFile(relative, text);
    }

    std::unique_ptr<ColorPageModel> model;
};

Dictionary oldColour()
{
    // The date is 90 days back so that a test can tell a newly dated part, whose age is 0 days,
    // from one left untouched. Trinitron likewise differs from every source the tests choose.
    return Dictionary{{"Date", daysAgo(90)}, {"PredefinedLxy", "Trinitron"}, {"Guns", "All Phosphors"}};
}

}  // namespace

TEST_F(ColorPageModelTest, SRGBChosenByHandDatesThePartAndFillsTheCells)
{
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    page.page().chromaticitySource = QStringLiteral("sRGB");
    EXPECT_FALSE(page.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User));
    EXPECT_EQ(made->nbDaysLastColorCalibration(current()), 0);
    // The twelve cells run row by row: four x values for red, green, blue and white, then four y
    // values, then four luminances. A cell's index is therefore row * 4 + gun, so white's y is
    // cell 1 * 4 + 3 = 7.
    EXPECT_EQ(page.readLXYforRGBW(),
              (QStringList{"0.64", "0.3", "0.15", "0.3127", "0.33", "0.6", "0.06", "0.3291", "1", "1", "1", "1"}));
    EXPECT_FALSE(page.isChromaticityEditable());
    ASSERT_NE(made->returnXYZtoRGB(), nullptr);
    // Writes the page's choices into the record. The stored name is checked after this step, since
    // the record began with Trinitron.
    page.updateColorCalibration(*made->getCurrentCalibration());
    EXPECT_EQ(color().stringValue("PredefinedLxy"), QStringLiteral("sRGB"));
}

TEST_F(ColorPageModelTest, ARunResultChangesItsGunsColumnsOnly)
{
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    page.page().chromaticitySource = QStringLiteral("ColorCal 2");
    // Choosing a colorimeter that has no stored measurements replaces the old table with zeros,
    // which gives the following steps a known starting point.
    page.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::None);
    const QStringList zeros = page.readLXYforRGBW();
    ASSERT_EQ(zeros, QStringList(12, QStringLiteral("0")));

    page.changeColorGun(QStringLiteral("Green Phosphor"));
    ASSERT_TRUE(page.applyColorResult(Dictionary{{"x", 0.3}, {"y", 0.6}, {"L", 70.0}}));
    QStringList expected = zeros;
    // Green is column 1, so its x, y and L land in cells 1, 5 and 9. The other nine cells must
    // stay zero.
    expected[1] = "0.3";
    expected[5] = "0.6";
    expected[9] = "70";
    EXPECT_EQ(page.readLXYforRGBW(), expected);

    page.changeColorGun(QStringLiteral("All Phosphors"));
    // With all phosphors selected the result is nested, one x, y, L triple under each gun's name,
    // where a single gun's result is flat. The values differ between guns, so a swapped column
    // would show.
    const auto xyL = [](double x, double y, double L) { return Dictionary{{"x", x}, {"y", y}, {"L", L}}; };
    ASSERT_TRUE(page.applyColorResult(Dictionary{{"White", xyL(0.31, 0.33, 100)},
                                                 {"Red", xyL(0.64, 0.33, 21)},
                                                 {"Green", xyL(0.3, 0.6, 70)},
                                                 {"Blue", xyL(0.15, 0.06, 9)}}));
    EXPECT_EQ(page.readLXYforRGBW(),
              (QStringList{"0.64", "0.3", "0.15", "0.31", "0.33", "0.6", "0.06", "0.33", "21", "70", "9", "100"}));
    // The filed array must use the same row-by-row order as the cells, because the two lists are
    // compared item by item.
    EXPECT_EQ(color().arrayValue("MeasuredLxy").toStringList(), page.readLXYforRGBW());
    EXPECT_EQ(color().stringValue("Device"), QStringLiteral("ColorCal 2"));
    EXPECT_EQ(made->nbDaysLastColorCalibration(current()), 0);
    // An absent result, as from a run that gave no reading, is refused by the return value.
    EXPECT_FALSE(page.applyColorResult(std::nullopt));
}

TEST_F(ColorPageModelTest, AnUnmeasuredColorimeterServesNoColourMatrixUntilMeasured)
{
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    page.page().chromaticitySource = QStringLiteral("Spyder 3");
    // The call answers true here and false for sRGB, so the return value separates a source that
    // is measured from a predefined one.
    EXPECT_TRUE(page.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User));
    // Both directions are withdrawn together, so a caller must be ready for null from either one
    // and never finds just half of the pair.
    EXPECT_EQ(made->returnXYZtoRGB(), nullptr);
    EXPECT_EQ(made->returnRGBtoXYZ(), nullptr);
}

TEST_F(ColorPageModelTest, TheCie1976ViewShowsUVWhileTheRecordKeepsXY)
{
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    page.page().chromaticitySource = QStringLiteral("sRGB");
    page.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User);
    const QStringList xy = page.readLXYforRGBW();
    page.page().diagram = QLatin1String(ColorPageModel::kDiagram1976);
    // The same source is applied again so that the new diagram takes effect on the shown cells.
    // The list saved just above is the reference that the stored table must still match.
    page.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User);

    float red[2] = {0.64f, 0.33f};
    // Converts the pair in place, with u' = 4x / (-2x + 12y + 3) and v' = 9y over the same
    // divisor. For 0.64 and 0.33 the divisor is 5.68, giving about 0.4507 and 0.5229. The pair is
    // held in floats, hence the tolerance of 1e-6.
    xytouvprimeConversion(red);
    EXPECT_NEAR(page.shownChromaticity(0).toDouble(), red[0], 1e-6);
    EXPECT_NEAR(page.shownChromaticity(4).toDouble(), red[1], 1e-6);
    // Cell 8 is red's luminance. It has no part in the conversion and is shown as stored.
    EXPECT_EQ(page.shownChromaticity(8), QStringLiteral("1"));
    EXPECT_EQ(page.rowLabel(0), QStringLiteral("u'"));
    EXPECT_EQ(page.diagramCaption(), QStringLiteral("CIE 1976 u'v' chromaticity diagram"));
    EXPECT_FALSE(page.isChromaticityEditable());
    // Typing into a cell while the table is not editable must leave the stored x and y alone,
    // otherwise a u' value would end up where x belongs.
    page.typeChromaticity(0, QStringLiteral("0.5"));
    EXPECT_EQ(page.readLXYforRGBW(), xy);

    // A custom table in the 1976 view is stored, and read for the matrices, as x and y.
    page.page().chromaticitySource = QLatin1String(ColorPage::kCustomChromaticities);
    page.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User);
    page.updateColorCalibration(*made->getCurrentCalibration());
    EXPECT_EQ(color().arrayValue("CustomLxy").toStringList(), xy);
    // Red's x must reach the matrices as 0.64. The shown 0.4507 here would mean that view
    // coordinates had leaked into the computation.
    EXPECT_DOUBLE_EQ(made->colorimetricMatrices().LXYforRGBW[0][0], 0.64);

    page.page().diagram = QLatin1String(ColorPageModel::kDiagram1931);
    page.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User);
    EXPECT_TRUE(page.isChromaticityEditable());
    EXPECT_EQ(page.shownChromaticity(0), QStringLiteral("0.64"));
}

TEST_F(ColorPageModelTest, SpectraGiveNormalisedConeMatricesAndThreePlotSetsPerFile)
{
    // The cone and display files share one grid, 90 samples from 380 to 825 in steps of 5, which
    // the matrix computation needs. The unequal scales make the normalisation checks below
    // meaningful.
    spectra("Spectra/Cone Fundamentals/Cones.spd", 380, 5, 90, {565, 540, 440}, {2.0, 3.0, 0.5});
    const QString display = spectra("Display.spd", 380, 5, 90, {610, 545, 450}, {10.0, 30.0, 5.0});
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    EXPECT_EQ(page.fundamentalsTitles(), (QStringList{"Cones", "None"}));

    // A cancelled sheet with no file chosen before goes back to the first source.
    page.page().coneSource = QLatin1String(ColorPage::kSpectralFile);
    // No panel answer has been queued at this point, so the file sheet ends without a choice.
    page.setCustomLMStoRGBMatrix(ColorPageModel::Sender::User);
    EXPECT_EQ(page.page().coneSource, QLatin1String(ColorPage::kCustomMatrix));
    EXPECT_TRUE(page.isConeMatrixEditable());

    page.page().coneSource = QLatin1String(ColorPage::kSpectralFile);
    // The answer has to be queued before the call below, which opens the sheet and takes it.
    dialogs.panelAnswers.push_back(display);
    page.setCustomLMStoRGBMatrix(ColorPageModel::Sender::User);
    EXPECT_EQ(page.page().fundamentals, QStringLiteral("Cones"));
    ASSERT_NE(made->returnRGBtoLMS(), nullptr);
    // Both matrices are nine doubles in row order. Rows that sum to 1 mean that equal full guns
    // give equal cone responses of 1, and the inverse of such a matrix has the same property. The
    // inverse gets the looser tolerance, as it gathers more rounding error.
    const double* toLMS = made->returnRGBtoLMS();
    const double* toRGB = made->returnLMStoRGB();
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(toLMS[row * 3] + toLMS[row * 3 + 1] + toLMS[row * 3 + 2], 1.0, 1e-12);
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(toRGB[row * 3] + toRGB[row * 3 + 1] + toRGB[row * 3 + 2], 1.0, 1e-9);
    EXPECT_EQ(page.spdfileName(), QStringLiteral("Display.spd"));
    EXPECT_FALSE(page.isConeMatrixEditable());
    // The record keeps the full path, while the page shows the bare file name.
    EXPECT_EQ(color().stringValue("SPDFile"), display);
    EXPECT_EQ(made->nbDaysLastColorCalibration(current()), 0);

    const QList<Dictionary> sets = page.spectraDataSets(true, true);
    // Two files with three curves each. The cone curves come first and are dotted; the display's
    // curves follow from index 3 as plain lines.
    ASSERT_EQ(sets.size(), 6);
    for (const Dictionary& set : sets) {
        double largest = 0.0;
        for (const Value& value : set.arrayValue("Y").values())
            largest = std::max(largest, value.toDouble());
        // Every curve is scaled by its own peak, so the weakest cone band, at 0.5, and the
        // strongest display band, at 30, both reach exactly 1.
        EXPECT_DOUBLE_EQ(largest, 1.0);
        EXPECT_EQ(set.arrayValue("X").count(), 90);
    }
    EXPECT_EQ(sets[0].stringValue("Symbols"), QStringLiteral("Dotted Line"));
    EXPECT_EQ(sets[3].stringValue("Symbols"), QStringLiteral("Plain Line"));
    // Switching off one of the two files leaves the three curves of the other.
    EXPECT_EQ(page.spectraDataSets(false, true).size(), 3);
}

// A new account has no fundamentals chosen and no display spectrum: the plot is empty, and no
// file that was never meant to exist is looked for.
TEST_F(ColorPageModelTest, WithNoSpectrumChosenNothingIsDrawnOrLookedFor)
{
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    // Started after the page is built, so lines logged during set-up cannot fail the empty-log
    // check.
    LogCapture log;
    page.page().fundamentals = QLatin1String(ColorPageModel::kNoFundamentals);
    EXPECT_TRUE(page.spectraDataSets(true, true).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(ColorPageModelTest, SpectraThatDoNotLineUpServeNoConeMatrix)
{
    spectra("Spectra/Cone Fundamentals/Cones.spd", 380, 5, 90, {565, 540, 440}, {2.0, 3.0, 0.5});
    const QString display = spectra("Display.spd", 380, 5, 90, {610, 545, 450}, {10.0, 30.0, 5.0});
    // This file also has 90 samples, but they run from 382 to 738 in steps of 4. Equal counts are
    // therefore not enough: the wavelengths themselves must match.
    const QString shifted = spectra("Shifted.spd", 382, 4, 90, {610, 545, 450}, {10.0, 30.0, 5.0});
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    page.page().fundamentals = QStringLiteral("Cones");
    ASSERT_TRUE(page.ComputeLMStoRGBMatrix(display));
    // A working matrix must be in place first. Otherwise the null results below could simply mean
    // that none had ever been made, instead of showing that a failed computation withdraws the old
    // one.
    ASSERT_NE(made->returnLMStoRGB(), nullptr);

    LogCapture log;
    EXPECT_FALSE(page.ComputeLMStoRGBMatrix(shifted));
    EXPECT_EQ(made->returnLMStoRGB(), nullptr);
    EXPECT_EQ(made->returnRGBtoLMS(), nullptr);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Error in RGB2LMS matrix computation: Spectral data for Emission and Absorption not compatible!")));
}

TEST_F(ColorPageModelTest, SwitchingToColorimetricDataResetsTheDiagram)
{
    ColorPageModel& page = pageOver(calibrationRecord("Lab", {{"ColorCalibration", oldColour()}}));
    page.page().diagram = QLatin1String(ColorPageModel::kDiagram1976);
    // Moving to radiometric data keeps the 1976 diagram. Only the move to colorimetric data goes
    // back to 1931, so both directions are tried from the same start.
    page.changeMetrics(QLatin1String(ColorPageModel::kRadiometric));
    EXPECT_EQ(page.page().diagram, QLatin1String(ColorPageModel::kDiagram1976));
    page.changeMetrics(QLatin1String(ColorPageModel::kColorimetric));
    EXPECT_EQ(page.page().diagram, QLatin1String(ColorPageModel::kDiagram1931));
}
