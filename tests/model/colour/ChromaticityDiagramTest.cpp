/*
 * Checks the chromaticity diagram image pixel by pixel and the placement of its labels as plain
 * data. Images are drawn for a colour system in xy or u'v' coordinates, and helpers map a
 * chromaticity to its pixel, so expected opacity and brightness can be stated per colour. The
 * label tests call the layout function on its own to look for overlaps and omissions. The last
 * test joins both halves by comparing a labelled image with an unlabelled one inside each label's
 * box.
 */
#include "model/colour/ChromaticityDiagram.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace tp;

namespace {

constexpr int side = 1024;

// The pixel of a diagram position (x and y, or u' and v' scaled by 1/0.775).
QColor pixelAt(const QImage& image, double x, double y, double f = 1.0)
{
    // Truncates to whole pixels and flips y, since image rows count from the top. In a 1024 pixel
    // image (0.33, 0.45) gives column 337, from 337.59, and row 1023 - 460 = 563. Dividing by f
    // stretches the shorter u'v' range over the full image.
    const int column = int(std::trunc(x / f * (image.width() - 1)));
    const int row = (image.height() - 1) - int(std::trunc(y / f * (image.height() - 1)));
    return QColor::fromRgba(image.pixel(column, row));
}

int brightest(const QColor& c)
{
    return std::max({c.red(), c.green(), c.blue()});
}

int opaqueBlackPixels(const QImage& image)
{
    // Only fully opaque black counts. Transparent pixels beyond the locus also have zero colour
    // channels, but their alpha of 0 keeps them out.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgba(0, 0, 0, 255) ? 1 : 0;
    return count;
}

}  // namespace

TEST(ChromaticityDiagram, GamutBrightOutsideDarkerBeyondTheLocusTransparent)
{
    const QImage image = CIEXYZChromaticityDiagram(sRGBsystem, side, side, false, false);
    ASSERT_EQ(image.size(), QSize(side, side));

    // The three zones differ in alpha and in their largest channel: 255 for colours the display
    // can show, 192 for real colours outside its gamut, and fully transparent where no real colour
    // lies.
    const struct {
        const char* name;
        double x, y;
        int alpha, brightest;
    } cases[] = {
        {"inside the gamut", 0.33, 0.45, 255, 255},
        {"near the red primary", 0.6, 0.33, 255, 255},
        {"green outside the gamut", 0.1, 0.6, 255, 192},
        {"blue-green outside the gamut", 0.1, 0.2, 255, 192},
        {"beyond the locus, top right", 0.8, 0.8, 0, 0},
        {"beyond the locus, bottom left", 0.05, 0.05, 0, 0},
        {"below the purple line", 0.6, 0.1, 0, 0},
    };
    for (const auto& c : cases) {
        const QColor colour = pixelAt(image, c.x, c.y);
        EXPECT_EQ(colour.alpha(), c.alpha) << c.name;
        EXPECT_EQ(brightest(colour), c.brightest) << c.name;
    }
    EXPECT_GT(pixelAt(image, 0.6, 0.33).red(), pixelAt(image, 0.6, 0.33).blue());
    EXPECT_GT(pixelAt(image, 0.1, 0.6).green(), pixelAt(image, 0.1, 0.6).red());
}

TEST(ChromaticityDiagram, WhitePointIsMarkedAroundAnOpenCentre)
{
    const QImage image = CIEXYZChromaticityDiagram(sRGBsystem, side, side, false, false);
    const int column = int(std::trunc(sRGBsystem.xWhite * (side - 1)));
    const int row = (side - 1) - int(std::trunc(sRGBsystem.yWhite * (side - 1)));
    // Searches a 3 by 3 neighbourhood, so a mark that is drawn one pixel off still counts. The
    // calls below look 6 pixels to each side of the white point.
    auto blackNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(x + dx, y + dy) == qRgba(0, 0, 0, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(blackNear(column - 6, row));
    EXPECT_TRUE(blackNear(column + 6, row));
    EXPECT_TRUE(blackNear(column, row - 6));
    EXPECT_TRUE(blackNear(column, row + 6));
    // The centre itself must stay uncovered: all three channels are high, which a black mark would
    // prevent.
    const QColor centre = QColor::fromRgba(image.pixel(column, row));
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_GT(std::min({centre.red(), centre.green(), centre.blue()}), 200) << "the white itself";
}

TEST(ChromaticityDiagram, UVPrimeDiagramFillsTheImage)
{
    // Must equal the scale of the u'v' diagram, or the samples hit the wrong pixels. With it u' =
    // 0.21 falls on column 277 of 1023.
    const double f = 0.775;
    const QImage image = CIEXYZChromaticityDiagram(sRGBsystem, side, side, false, true);
    const QColor white = pixelAt(image, 0.21, 0.48, f);
    EXPECT_EQ(white.alpha(), 255);
    EXPECT_EQ(brightest(white), 255);
    EXPECT_EQ(brightest(pixelAt(image, 0.05, 0.55, f)), 192) << "green-blue outside the gamut";
    EXPECT_EQ(pixelAt(image, 0.7, 0.1, f).alpha(), 0);
    // Deep red lies far right, beyond the xy diagram's scale: u' 0.58.
    EXPECT_EQ(pixelAt(image, 0.58, 0.5, f).alpha(), 255);
}

TEST(ChromaticityDiagram, LabelsAddAxesLocusAndText)
{
    const QImage plain = CIEXYZChromaticityDiagram(NTSCsystem, 512, 512, false, false);
    const QImage labelled = CIEXYZChromaticityDiagram(NTSCsystem, 512, 512, true, false);
    ASSERT_FALSE(labelled.isNull());
    // The plain image already contains black pixels from the white point mark, so the difference
    // is tested and not the bare count.
    EXPECT_GT(opaqueBlackPixels(labelled), opaqueBlackPixels(plain) + 1000);
    EXPECT_EQ(labelled.pixel(200, 511), qRgba(0, 0, 0, 255)) << "bottom axis";
    EXPECT_EQ(labelled.pixel(0, 200), qRgba(0, 0, 0, 255)) << "left axis";
}

TEST(ChromaticityDiagram, TooSmallAnImageIsReportedAndLeftEmpty)
{
    LogCapture log;
    // A width of 1 still returns an image of the requested size, fully transparent, while 0 by 0
    // gives a null image. Reading the log with value(0) yields an empty string when nothing was
    // logged, so the test fails there without crashing.
    const QImage image = CIEXYZChromaticityDiagram(sRGBsystem, 1, 40, false, false);
    EXPECT_EQ(image.size(), QSize(1, 40));
    EXPECT_EQ(image.pixel(0, 20), qRgba(0, 0, 0, 0));
    EXPECT_TRUE(CIEXYZChromaticityDiagram(sRGBsystem, 0, 0, true, true).isNull());
    EXPECT_EQ(log.lines().value(0), "CIEXYZChromaticityDiagram theContext is nil");
}

TEST(ChromaticityDiagram, LabelsStayApartAndInsideTheImage)
{
    // The colour page's view at a laptop's and a desktop's size, a square and two small ones.
    const QSize sizes[] = {{436, 436}, {512, 512}, {300, 300}, {640, 420}, {280, 380}};
    for (const bool uvprime : {false, true})
        for (const QSize size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1 x %2%3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(uvprime ? " u'v'" : " xy")
                             .toStdString());
            const std::vector<DiagramLabel> labels =
                chromaticityDiagramLabels(sRGBsystem, size.width(), size.height(), uvprime);
            ASSERT_GT(labels.size(), 20u);
            const QRectF image(0, 0, size.width(), size.height());
            for (size_t i = 0; i < labels.size(); ++i) {
                if (i > 0) {  // the system's text is a block at a fixed place
                    EXPECT_TRUE(image.contains(labels[i].box)) << labels[i].text.toStdString();
                }
                // Starts at i + 1 to visit each pair once. The text block at index 0 is excused
                // from the containment check above but not from this one. Boxes that merely share
                // an edge do not intersect.
                for (size_t j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(labels[i].box.intersects(labels[j].box))
                        << labels[i].text.toStdString() << " runs into " << labels[j].text.toStdString();
            }
        }
}

TEST(ChromaticityDiagram, EveryAxisTenthAndTheCrowdedWavelengthsAreShown)
{
    const std::vector<DiagramLabel> labels = chromaticityDiagramLabels(sRGBsystem, 436, 436, false);
    // Compares whole texts, so "x" is not found inside "Primaries (x, y)". Asking for exact counts
    // catches duplicates as well as missing labels.
    const auto count = [&labels](const QString& text) {
        return std::count_if(labels.begin(), labels.end(), [&text](const DiagramLabel& label) { return label.text == text; });
    };
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(count(QStringLiteral("0.%1").arg(i)), 2) << "both axes show 0." << i;
    for (const char* name : {"x", "y", "490", "515", "2000", "4000", "6000"})
        EXPECT_EQ(count(QLatin1String(name)), 1) << name;
    // Chromaticities, not tristimulus values: lower case, and u' v' on the 1976 diagram.
    EXPECT_EQ(count(QStringLiteral("X")), 0);
    EXPECT_TRUE(labels.front().text.contains(QStringLiteral("Primaries (x, y)")));
    const std::vector<DiagramLabel> uv = chromaticityDiagramLabels(sRGBsystem, 436, 436, true);
    for (const char* name : {"u'", "v'"})
        EXPECT_EQ(std::count_if(uv.begin(), uv.end(),
                                [name](const DiagramLabel& label) { return label.text == QLatin1String(name); }),
                  1)
            << name;
}

TEST(ChromaticityDiagram, TheLabelledImageDrawsItsLabels)
{
    // Setting TP_PICTURES to a folder saves both diagrams for viewing. The result of save() is
    // ignored, so a folder that cannot be written does not fail the test.
    if (const char* folder = std::getenv("TP_PICTURES"); folder && *folder)
        for (const bool uvprime : {false, true})
            CIEXYZChromaticityDiagram(sRGBsystem, 436, 436, true, uvprime)
                .save(QStringLiteral("%1/cie-diagram-%2.png").arg(QLatin1String(folder), uvprime ? "uv" : "xy"));
    // Both images and the label list need the same system, size and coordinates, otherwise the
    // boxes would not match the drawing.
    const QImage image = CIEXYZChromaticityDiagram(sRGBsystem, 436, 436, true, false);
    const QImage plain = CIEXYZChromaticityDiagram(sRGBsystem, 436, 436, false, false);
    // Each label changes the pixels of its box.
    for (const DiagramLabel& label : chromaticityDiagramLabels(sRGBsystem, 436, 436, false)) {
        int drawn = 0;
        // The box is widened to whole pixels and then clipped, because the system's text may reach
        // past the edge and pixel() needs valid coordinates. QRect's bottom() and right() are
        // inclusive, hence the <= in the loops.
        const QRect box = label.box.toAlignedRect() & image.rect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                drawn += image.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
        EXPECT_GT(drawn, 5) << label.text.toStdString();
    }
}
