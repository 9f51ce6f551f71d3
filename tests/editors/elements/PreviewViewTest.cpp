// The element layout preview drawn into an image: zones, grids and sampled elements, white on
// black, y upwards from the view's centre.

#include "editors/elements/PreviewView.h"
#include "runner/elements/MEFGrid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <vector>

namespace tp {
namespace {

QImage paint(const Array& items, int width = 100, int height = 100)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    preview::paintItems(painter, QSizeF(width, height), items);
    painter.end();
    return image;
}

// The grey level of the pixel holding the view point (x, y), y upwards.
int level(const QImage& image, double x, double y)
{
    return qGray(image.pixel(int(std::floor(x)), int(std::floor(image.height() - y))));
}

bool allBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

Dictionary zone(const char* type, double size, double hole, double x, double y, const char* mode)
{
    return Dictionary{{"PreviewType", 1}, {"Type", type}, {"Size", size}, {"HoleSize", hole},
                      {"XPos", x}, {"YPos", y}, {"DrawMode", mode}};
}

Dictionary grid(const char* type, double size, int samples, int rings, double x = 0, double y = 0)
{
    return Dictionary{{"PreviewType", 2}, {"Type", type}, {"Size", size}, {"XPos", x}, {"YPos", y},
                      {"Samples", samples}, {"Rings", rings}, {"DrawMode", "Line"}};
}

TEST(PreviewView, NothingDrawableLeavesTheViewBlackAndLaterItemsStillDraw)
{
    EXPECT_TRUE(allBlack(paint(Array())));
    const Array unknown{Dictionary{{"PreviewType", 7}, {"Type", "Square"}, {"Size", 40}},
                        zone("Triangle", 40, -1, 0, 0, "Fill"), grid("Hexagonal", 40, 3, 1),
                        Dictionary{{"PreviewType", 3}, {"Size", 10}, {"XArray", Array{0.0}}, {"YArray", Array{0.0}}},
                        Value()};
    EXPECT_TRUE(allBlack(paint(unknown)));

    Array withLater = unknown.shallowCopy();
    withLater.append(zone("Square", 20, -1, 0, 0, "Fill"));
    const QImage image = paint(withLater);
    EXPECT_EQ(level(image, 50, 50), 255);
    EXPECT_EQ(level(image, 20, 20), 0);
}

TEST(PreviewView, ZonesFillWithTheirHoleAndOutlineOtherwise)
{
    // A filled disk of 40 with a hole of 10, centred 20 points above the centre.
    QImage image = paint(Array{zone("Disk", 40, 10, 0, 20, "Fill")});
    EXPECT_EQ(level(image, 50, 70), 0) << "the hole is black";
    EXPECT_EQ(level(image, 50, 82), 255) << "the ring is white";
    EXPECT_EQ(level(image, 50, 95), 0) << "outside the disk";
    EXPECT_EQ(level(image, 31, 50), 0) << "the inscribed circle leaves the square's corner black";

    // A hole of 0 keeps the full figure; a negative one draws no hole in either mode.
    image = paint(Array{zone("Square", 40, 0, 0, 0, "Fill")});
    EXPECT_EQ(level(image, 50, 50), 255);
    image = paint(Array{zone("Square", 40, -1, 0, 0, "Stroke")});
    EXPECT_EQ(level(image, 50, 50), 0);
    EXPECT_GT(level(image, 50.5, 70.5), 100) << "only the outline, on y = 70 between two pixel rows";
    EXPECT_GT(level(image, 30.5, 50), 100);

    // A highlighted zone lies over an earlier outline.
    image = paint(Array{zone("Square", 40, -1, 0, 0, "Stroke"), zone("Disk", 20, -1, 20, 0, "Fill")});
    EXPECT_EQ(level(image, 69.5, 50.5), 255);
    EXPECT_EQ(level(image, 70.5, 50.5), 255);
    EXPECT_GT(level(image, 70, 35.5), 100) << "the outline outside the disk is kept";
}

TEST(PreviewView, CartesianGridLinesLieOnPixelCentres)
{
    const QImage image = paint(Array{grid("Cartesian", 10, 3, 0)});
    for (double at : {45.5, 50.5, 55.5}) {
        for (double along = 45.5; along <= 55.5; along += 1.0) {
            EXPECT_EQ(level(image, along, at), 255) << "horizontal line at " << at;
            EXPECT_EQ(level(image, at, along), 255) << "vertical line at " << at;
        }
    }
    EXPECT_EQ(level(image, 47.5, 47.5), 0);
    EXPECT_EQ(level(image, 44.5, 50.5), 0);
    EXPECT_EQ(level(image, 56.5, 50.5), 0);
}

TEST(PreviewView, PolarGridRingsAreRoundedRadiiAndNeedARingForSpokes)
{
    // Size 101.4 becomes 101: rings of radius 17.5, 34.5 and 51.5 in a 200 x 200 view.
    const QImage image = paint(Array{grid("Polar", 101.4, 8, 3)}, 200, 200);
    const double half = std::numbers::pi / 8.0;
    for (double radius : {17.5, 34.5, 51.5}) {
        // The middle of the edge between the vertices at 0 and 45 degrees.
        const double r = radius * std::cos(half);
        EXPECT_GT(level(image, 100 + r * std::cos(half), 100 + r * std::sin(half)), 60) << radius;
    }
    EXPECT_EQ(level(image, 100 + 26 * std::cos(half), 100 + 26 * std::sin(half)), 0) << "between rings";
    EXPECT_GT(level(image, 100 + 45.0, 100.5), 100) << "the spoke at 0 degrees";
    EXPECT_EQ(level(image, 100 + 54.0, 100.5), 0) << "spokes end at 50.5, rings at 51.5";

    EXPECT_TRUE(allBlack(paint(Array{grid("Polar", 101.4, 8, 0)}, 200, 200))) << "no rings, no spokes";

    // Two samples: no polygon, a spoke to the right and one to the left.
    const QImage two = paint(Array{grid("Polar", 40, 2, 1)});
    EXPECT_GT(level(two, 65, 50.2), 60);
    EXPECT_GT(level(two, 35, 50.2), 60);
    EXPECT_EQ(level(two, 50.5, 65), 0);
}

TEST(PreviewView, DiskGridDrawsEveryPlaceTheRunPlaces)
{
    // 11 samples on a disk: the run's 81 places, those on the circle too, all lie on the drawn
    // chords at every size.
    for (float size : {100.0f, 41.0f, 63.0f}) {
        const QImage image = paint(Array{grid("Cartesian Disk", size, 11, 0)}, 200, 200);
        const std::vector<GridPosition> places = initGridPosition(MEFGridType::CartesianDisk, 11, 0, size);
        int valid = 0;
        for (const GridPosition& place : places) {
            if (!place.valid)
                continue;
            ++valid;
            EXPECT_EQ(level(image, std::round(100 + place.x) + 0.5, std::round(100 + place.y) + 0.5), 255)
                << size << ": " << place.x << ", " << place.y;
        }
        EXPECT_EQ(valid, 81);
    }
    const QImage image = paint(Array{grid("Cartesian Disk", 100, 11, 0)}, 200, 200);
    EXPECT_EQ(level(image, 100 + 45.5, 100 + 45.5), 0) << "the corner of the lattice is outside the disk";
    EXPECT_EQ(level(image, 100 + 45.5, 100 + 40.5), 0);
}

TEST(PreviewView, OneSampleGridsShowTheirCentre)
{
    for (const char* type : {"Cartesian", "Cartesian Disk"}) {
        const QImage image = paint(Array{grid(type, 10, 1, 0, 10, -10)});
        EXPECT_EQ(level(image, 60.5, 40.5), 255) << type;
        EXPECT_EQ(level(image, 61.5, 40.5), 0) << type;
    }
}

TEST(PreviewView, ElementsAreScaledFromTheCentreWithTheirOrientation)
{
    const auto elements = [](const char* mode) {
        return Dictionary{{"PreviewType", 3}, {"Size", 20}, {"XArray", Array{1.0}}, {"YArray", Array{-0.5}},
                          {"OArray", Array{0.0}}, {"DrawMode", mode}};
    };
    // s = 20: the dot of diameter 8 at (120, 90), its bar 24 long along x.
    QImage image = paint(Array{elements("Fill")}, 200, 200);
    EXPECT_EQ(level(image, 118.5, 89.5), 255);
    EXPECT_EQ(level(image, 121.5, 91.5), 255);
    EXPECT_GT(level(image, 130.5, 90), 100) << "the orientation bar, 1 point wide on y = 90";
    EXPECT_EQ(level(image, 120.5, 96.5), 0);
    EXPECT_EQ(level(image, 134.5, 90), 0) << "the bar ends at 1.5 diameters";

    // Outlined: the disk is black inside, over what lay under it, with no bar.
    image = paint(Array{zone("Square", 100, -1, 0, 0, "Fill"), elements("Stroke")}, 200, 200);
    EXPECT_EQ(level(image, 120.5, 90.5), 0);
    EXPECT_GT(level(image, 124, 90), 100) << "the white outline";
    EXPECT_EQ(level(image, 130.5, 90), 255) << "the white square around, no bar";

    Dictionary empty = elements("Fill");
    empty.setValue("XArray", Array());
    EXPECT_TRUE(allBlack(paint(Array{empty}, 200, 200)));
    Dictionary shortY = elements("Fill");
    shortY.setValue("XArray", Array{1.0, 0.0});
    EXPECT_TRUE(allBlack(paint(Array{shortY}, 200, 200))) << "arrays shorter than XArray are not read";
}

TEST(PreviewView, TheViewKeepsItsItemsAndPaintsThem)
{
    PreviewView view;
    view.resize(100, 100);
    view.addPreview(zone("Square", 20, -1, 0, 0, "Fill"));
    view.addPreview(Value());
    EXPECT_EQ(view.items().count(), 1);
    QImage image(100, 100, QImage::Format_RGB32);
    view.render(&image);
    EXPECT_EQ(level(image, 50, 50), 255);
    view.resetPreview();
    EXPECT_EQ(view.items().count(), 0);
}

}  // namespace
}  // namespace tp
