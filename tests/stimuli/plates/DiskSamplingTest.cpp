// The plate generator: seeded packings of circular and square fields checked for overlaps, free
// ranges, class counts and capacity, and against a plain comparison with every placed disk; tiny
// plates; the figures' shapes, text and image masks, the annulus of unknown targets; shades and the
// draws they take; the figure texts chosen.

#include "model/numerics/SinCosTables.h"
#include "presentation/payloads/Disk.h"
#include "stimuli/plates/DiskSampling.h"
#include "stimuli/plates/FigureText_p.h"
#include "stimuli/plates/PlateImages_p.h"
#include "stimuli/plates/PlateKinds.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

namespace tp {
namespace {

// Nominal disks per size class, largest disks first. Class i has 1 / (i + 1) of the largest
// diameter and (i + 1) squared times as many disks, 40 * 4 = 160 and 40 * 9 = 360, so each class
// covers about the same area. The square's counts are these times 4 / pi, the ratio of the two
// field areas, cut to whole numbers: 50.9 gives 50 and 814.9 gives 814.
constexpr std::array<int, 4> kCircularCounts{40, 160, 360, 640};
constexpr std::array<int, 4> kSquareCounts{50, 203, 458, 814};

const std::array<int, 4>& nominalCounts(int background)
{
    return background == PlateBackground::Square ? kSquareCounts : kCircularCounts;
}

const char* fieldName(int background)
{
    return background == PlateBackground::Square ? "square" : "circular";
}

// Two disks overlap when their centres are closer than the sum of their radii; touching is fine.
bool overlap(const Disk& a, const Disk& b)
{
    const float sum = a.radius + b.radius;
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // Compares squares, so no square root is needed, and the strict comparison lets two disks
    // touch.
    return sum * sum > dx * dx + dy * dy;
}

// The packing as stated, every candidate compared with every disk placed before it.
std::vector<Disk> allPairsPacking(float plate, int background)
{
    std::vector<Disk> disks;
    // The plate is cut to whole pixels first, so a plate of 2.9 packs as one of 2.
    const float diameter = std::trunc(plate);
    const float largest = diameter * 0.0625f;
    for (int i = 0; i < 4; ++i) {
        const float d = largest / float(i + 1);
        const float r = d / 2.0f;
        // The farthest whole-pixel offset from the centre that keeps the disk inside the plate:
        // for a plate of 512 and d = 32 it is (512 - 32) / 2 = 240.
        const long range = long(std::trunc((diameter - d) / 2.0f));
        // Without room the class is skipped before any draw; b % range would otherwise divide by
        // zero. A plate of 2 has d = 0.125 and 0.9375 cut to 0.
        if (range < 1)
            continue;
        // Each disk gets up to 101 candidates and is given up if all overlap, so the class counts
        // are upper limits. Larger classes go first, while there is still room for them.
        for (int k = 0; k < nbDisksForRadius(r, largest, background); ++k)
            for (int attempt = 0; attempt < 101; ++attempt) {
                Disk candidate{0.0f, 0.0f, r, 0, 1.0f};
                if (background == PlateBackground::Square) {
                    // Uniform over the whole numbers from -range to range, 481 values for a range
                    // of 240. x must be drawn before y, or a seeded sequence would give other
                    // places.
                    candidate.x = float(random() % (2 * range + 1) - range);
                    candidate.y = float(random() % (2 * range + 1) - range);
                } else {
                    // Two separate statements fix the order of the draws: a gives the angle in
                    // whole degrees, b the distance from the centre. Calls inside a single
                    // expression could be evaluated in either order.
                    const long a = random();
                    const long b = random();
                    // The distance is at most range - 1. As it is drawn uniformly, and not by
                    // area, candidates lie denser towards the centre.
                    candidate.x = float(b % range) * cosLUT[a % 360];
                    candidate.y = float(b % range) * sinLUT[a % 360];
                }
                // True for an empty vector, so the first candidate is placed at once.
                if (std::none_of(disks.begin(), disks.end(), [&](const Disk& d) { return overlap(candidate, d); })) {
                    disks.push_back(candidate);
                    break;
                }
            }
    }
    return disks;
}

// Reseeds the process-wide random() sequence, so equal arguments give the same packing no matter
// which tests ran before.
std::vector<Disk> packed(float plate, int background, unsigned seed)
{
    srandom(seed);
    std::vector<Disk> disks;
    CreateDiskSampling(QSizeF(plate, plate), disks, 1.0f, background);
    return disks;
}

// Disks at the given places, radius 1, to be marked.
std::vector<Disk> disksAt(std::initializer_list<std::pair<float, float>> places)
{
    std::vector<Disk> disks;
    for (const auto& [x, y] : places)
        disks.push_back(Disk{x, y, 1.0f, 0, 1.0f});
    return disks;
}

TEST(DiskSampling, ClassCountsDoNotDependOnThePlateSize)
{
    for (int background : {PlateBackground::Disk, PlateBackground::Square})
        for (float plate : {3.0f, 16.0f, 100.0f, 512.0f, 1023.0f, 12345.0f}) {
            const float largest = plate * 0.0625f;
            int total = 0;
            for (int i = 0; i < 4; ++i) {
                const int count = nbDisksForRadius(diameterForDisk(i, largest) / 2.0f, largest, background);
                const int nominal = nominalCounts(background)[std::size_t(i)];
                // One below the nominal count is accepted because a float result just under a
                // whole number loses one when it is cut.
                EXPECT_TRUE(count == nominal || count == nominal - 1)
                    << fieldName(background) << " " << plate << " class " << i << ": " << count;
                total += count;
            }
            EXPECT_EQ(totalDisks(4, largest, background), total);
        }
    EXPECT_EQ(totalDisks(4, 0.0f, PlateBackground::Disk), 0) << "a plate without size";
    // Class 3 has a quarter of the largest diameter: 32 / 4 = 8.
    EXPECT_FLOAT_EQ(diameterForDisk(3, 32.0f), 8.0f);
}

TEST(DiskSampling, SeededPackingsHoldTheirInvariantsAndEqualTheAllPairsPacking)
{
    for (int background : {PlateBackground::Disk, PlateBackground::Square})
        for (float plate : {40.0f, 128.0f, 512.0f})
            for (unsigned seed : {1u, 77u}) {
                SCOPED_TRACE(testing::Message() << fieldName(background) << " " << plate << " seed " << seed);
                const std::vector<Disk> disks = packed(plate, background, seed);
                const float largest = plate * 0.0625f;
                ASSERT_FALSE(disks.empty());
                EXPECT_LE(int(disks.size()), totalDisks(4, largest, background));

                // An exact float works as the key here, because the disks of one class share the
                // same computed radius.
                std::map<float, int> perClass;
                for (std::size_t i = 0; i < disks.size(); ++i) {
                    const Disk& disk = disks[i];
                    // The same limit as in allPairsPacking, worked back from the radius the disk
                    // was given.
                    const float range = std::trunc((plate - 2.0f * disk.radius) / 2.0f);
                    if (background == PlateBackground::Square) {
                        EXPECT_LE(std::fabs(disk.x), range);
                        EXPECT_LE(std::fabs(disk.y), range);
                    } else {
                        // The slack covers the rounding of the float sines and cosines that turn
                        // angle and distance into x and y.
                        EXPECT_LT(std::hypot(disk.x, disk.y), range + 1e-3f) << "radial draws stay below the range";
                    }
                    EXPECT_EQ(disk.target, 0);
                    EXPECT_EQ(disk.shade, 1.0f);
                    ++perClass[disk.radius];
                    // Compares with earlier disks only, so each pair is checked once.
                    for (std::size_t k = 0; k < i; ++k)
                        ASSERT_FALSE(overlap(disk, disks[k])) << "disks " << k << " and " << i;
                }
                // Has to hold before the loop below: i counts down from 3, and a fifth radius
                // would index the counts with -1.
                ASSERT_EQ(perClass.size(), 4u);
                int i = 3;  // smallest radius first
                for (const auto& [radius, count] : perClass) {
                    EXPECT_FLOAT_EQ(radius, diameterForDisk(i, largest) / 2.0f);
                    EXPECT_LE(count, nominalCounts(background)[std::size_t(i)]);
                    --i;
                }

                // Starts the sequence again, so the reference packing takes the same draws as the
                // generator did.
                srandom(seed);
                const std::vector<Disk> reference = allPairsPacking(plate, background);
                ASSERT_EQ(disks.size(), reference.size());
                for (std::size_t k = 0; k < disks.size(); ++k) {
                    // Exact equality is intended. Both packings do the same arithmetic on the same
                    // draws, and a single draw more or less, or one candidate judged differently,
                    // would shift the disks after it.
                    EXPECT_EQ(disks[k].x, reference[k].x) << k;
                    EXPECT_EQ(disks[k].y, reference[k].y) << k;
                    EXPECT_EQ(disks[k].radius, reference[k].radius) << k;
                }
            }
}

TEST(DiskSampling, DisksMayTouch)
{
    // A full packing of a small square field with whole-pixel places finds touching pairs.
    const std::vector<Disk> disks = packed(64.0f, PlateBackground::Square, 3);
    int touching = 0;
    for (std::size_t i = 0; i < disks.size(); ++i)
        for (std::size_t k = 0; k < i; ++k) {
            const float sum = disks[i].radius + disks[k].radius;
            const float dx = disks[i].x - disks[k].x, dy = disks[i].y - disks[k].y;
            // Exact comparison can find pairs here: a plate of 64 has radii such as 2 and 1, and
            // centres on whole pixels. Two disks of radius 2 that are 4 apart in one row give 16
            // == 16. A generator that took touching for overlap would leave the count at 0.
            touching += sum * sum == dx * dx + dy * dy ? 1 : 0;
        }
    EXPECT_GT(touching, 0);
}

TEST(DiskSampling, PlatesUnderThreePixelsPlaceNoDisk)
{
    for (int background : {PlateBackground::Disk, PlateBackground::Square}) {
        for (float plate : {0.0f, 1.0f, 2.9f, -5.0f, std::nanf("")})
            EXPECT_TRUE(packed(plate, background, 5).empty()) << fieldName(background) << " " << plate;
        // Three pixels are the smallest plate with room: (3 - 0.1875) / 2 = 1.4 gives a range of
        // 1. On the circular field b % 1 is 0, which leaves the centre as the only place.
        EXPECT_FALSE(packed(3.0f, background, 5).empty()) << fieldName(background);
        // A digit figure on an empty plate draws its figure and nothing else.
        std::vector<Disk> disks{Disk{}};
        srandom(9);
        const QString figure = GenerateDiskSampling(PlateTarget::SingleDigit, background, QSizeF(0, 0), 0.0f, 1.0f,
                                                    10.0f, 10.0f, disks, QString(), {});
        EXPECT_EQ(figure.size(), 1);
        // The vector went in with one disk, so this also shows that earlier contents are dropped.
        EXPECT_TRUE(disks.empty());
    }
    // The scale shrinks the plate below the limit too.
    std::vector<Disk> disks;
    // 100 * 0.02 is a plate of 2 pixels, which has no room for a disk.
    CreateDiskSampling(QSizeF(100, 100), disks, 0.02f, PlateBackground::Disk);
    EXPECT_TRUE(disks.empty());
}

TEST(DiskMarking, OptotypesAndTheAnnulusMarkTheirShapes)
{
    // A fifth of the target size. The optotypes lie on a grid of five by five such units, and the
    // points tested are centres of its cells, away from edges where rounding could decide. 3 * u
    // lies beyond the half size of 2.5 * u.
    const float u = 10.0f;  // target size 50
    struct Case {
        const char* name;
        int kind;
        float x, y;
        int target;
    };
    const Case cases[] = {
        {"Landolt C gap", PlateTarget::LandoltC, 2 * u, 0, 0},
        {"Landolt C ring left", PlateTarget::LandoltC, -2 * u, 0, 1},
        {"Landolt C ring top", PlateTarget::LandoltC, 0, 2 * u, 1},
        {"Landolt C centre", PlateTarget::LandoltC, 0, 0, 0},
        {"Landolt C outside", PlateTarget::LandoltC, 0, 3 * u, 0},
        {"E upper slot", PlateTarget::TumblingE, 2 * u, u, 0},
        {"E lower slot", PlateTarget::TumblingE, 2 * u, -u, 0},
        {"E middle arm", PlateTarget::TumblingE, 2 * u, 0, 1},
        {"E spine", PlateTarget::TumblingE, -2 * u, u, 1},
        {"E top arm", PlateTarget::TumblingE, 2 * u, 2 * u, 1},
        {"E outside", PlateTarget::TumblingE, 3 * u, 0, 0},
        // Plate 600: between 100 and 200 pixels from the centre, both excluded.
        {"annulus inside", PlateTarget::Annulus, 150, 0, 1},
        {"annulus near its outer edge", PlateTarget::Annulus, 0, -199.5f, 1},
        {"annulus inner edge", PlateTarget::Annulus, 100, 0, 0},
        {"annulus outer edge", PlateTarget::Annulus, 0, 200, 0},
        {"annulus centre", PlateTarget::Annulus, 0, 0, 0},
        {"unknown kind", 42, 0, 150, 1},
    };
    for (const Case& c : cases) {
        std::vector<Disk> disks = disksAt({{c.x, c.y}});
        // One disk at a time. The annulus cases also get a target size of 50, which must not
        // affect them, and only a disk's centre counts: the one at -199.5 has radius 1 and reaches
        // over the edge at 200, yet it is marked.
        SetDiskSamplingTarget(QSizeF(600, 600), disks, c.kind, QImage(), 5 * u, 0.0f, 0.0f);
        EXPECT_EQ(disks[0].target, c.target) << c.name;
    }
}

TEST(DiskMarking, TargetNamesMatchExactlyAndAnythingElseIsTheAnnulus)
{
    struct Case {
        Dictionary properties;
        PlateKinds kinds;
    };
    // Spelling and case both count: "single digit" falls back to the annulus, and "square" to 0,
    // the value that "Disk" gives. Missing keys fall back in the same way.
    const Case cases[] = {
        {Dictionary{{"Target", "Landolt-C"}, {"Background", "Square"}}, {PlateTarget::LandoltC, PlateBackground::Square}},
        {Dictionary{{"Target", "2-digit Number"}, {"Background", "Disk"}}, {PlateTarget::TwoDigitNumber, 0}},
        {Dictionary{{"Target", "single digit"}, {"Background", "square"}}, {PlateTarget::Annulus, 0}},
        {Dictionary{}, {PlateTarget::Annulus, PlateBackground::Disk}},
    };
    for (const Case& c : cases) {
        const PlateKinds kinds = readPlateKinds(c.properties);
        EXPECT_EQ(kinds.target, c.kinds.target);
        EXPECT_EQ(kinds.background, c.kinds.background);
    }
    // The annulus follows the plate size, not the scale.
    srandom(4);
    std::vector<Disk> disks;
    // With a scale of 0.8 the disks are packed into 480 pixels while the ring keeps its limits of
    // 100 and 200 from the full 600. A ring that followed the scale would run from 80 to 160 and
    // fail the check below.
    GenerateDiskSampling(PlateTarget::Annulus, PlateBackground::Disk, QSizeF(600, 600), 50.0f, 0.8f, 0.0f, 0.0f,
                         disks, QString(), {});
    int targets = 0;
    for (const Disk& disk : disks) {
        const float r = std::hypot(disk.x, disk.y);
        // Both limits are excluded, as in the single-disk cases above.
        EXPECT_EQ(disk.target, r > 100.0f && r < 200.0f ? 1 : 0) << r;
        targets += disk.target;
    }
    EXPECT_GT(targets, 0);
}

TEST(DiskMarking, TextFigureDisksAreThoseOnTheUprightGlyph)
{
    srandom(11);
    std::vector<Disk> disks;
    const float targetSize = 300.0f;
    const QString figure = GenerateDiskSampling(PlateTarget::Custom, PlateBackground::Disk, QSizeF(512, 512),
                                                targetSize, 1.0f, 0.0f, 0.0f, disks, QString(), QStringLiteral("T"));
    ASSERT_EQ(figure, "T");

    // The glyph drawn upright, centred on the plate by its bounding box.
    QImage glyph = imageFromText(figure, QSize(512, 512), targetSize, QString()).mirrored(false, true);
    // The limits start inverted, so a glyph with no pixel drawn leaves minX above maxX and is
    // caught by the assertion after the loop.
    int minX = 512, maxX = 0, minY = 512, maxY = 0;
    for (int row = 0; row < 512; ++row)
        for (int column = 0; column < 512; ++column)
            if (qAlpha(glyph.pixel(column, row)) >= 128) {
                minX = std::min(minX, column), maxX = std::max(maxX, column);
                minY = std::min(minY, row), maxY = std::max(maxY, row);
            }
    ASSERT_LT(minX, maxX);
    const float cx = (minX + maxX) / 2.0f, cy = (minY + maxY) / 2.0f;
    // Turns plate coordinates, with the origin at the centre and y upwards, into a column and row
    // of the picture, and accepts the disk if any of the nine pixels around that place is drawn.
    // The margin of one pixel allows for different rounding at the glyph's edge.
    auto onGlyph = [&](const Disk& d) {
        // Rows of the upright picture run downwards.
        const int column = int(std::floor(cx + d.x)), row = int(std::floor(cy - d.y));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int c = column + dx, r = row + dy;
                // The bounds are tested before the pixel is read, since QImage::pixel requires a
                // valid position.
                if (c >= 0 && c < 512 && r >= 0 && r < 512 && qAlpha(glyph.pixel(c, r)) >= 128)
                    return true;
            }
        return false;
    };
    int targets = 0;
    for (const Disk& disk : disks) {
        if (!disk.target)
            continue;
        ++targets;
        EXPECT_TRUE(onGlyph(disk)) << disk.x << ", " << disk.y;
        // The bar of the T is at its top: disks far from the stem lie above the centre.
        if (std::fabs(disk.x) > 0.2f * targetSize) {
            // 0.2 * 300 = 60 pixels to the side is past the stem, so only the bar can have marked
            // such a disk. An upside-down glyph would fail here.
            EXPECT_GT(disk.y, 0.0f) << disk.x;
        }
    }
    // The loop checks marked disks only and would pass with none, so a minimum of them is
    // required, and enough ground disks to rule out a fully marked plate.
    EXPECT_GT(targets, 20);
    const auto ground = std::count_if(disks.begin(), disks.end(), [](const Disk& d) { return !d.target; });
    EXPECT_GT(ground, 200);
}

TEST(DiskMarking, ImageFiguresAreTheirDarkPixelsUpright)
{
    // A dark block in the upper part of a light 200 x 100 picture; scaled to the 50-pixel target it
    // spans columns 10 to 89 and rows 5 to 19 of 100 x 50, the picture centred on the plate.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The temporary painter is destroyed at the end of the statement, which ends the painting
    // before the picture is used.
    QPainter(&picture).fillRect(20, 10, 160, 30, Qt::black);
    srandom(2);
    std::vector<Disk> disks;
    const QString figure = GenerateDiskSampling(PlateTarget::Image, PlateBackground::Square, QSizeF(256, 256), 50.0f,
                                                1.0f, 0.0f, 0.0f, disks, QString(), picture);
    EXPECT_TRUE(figure.isNull());
    int targets = 0;
    for (const Disk& disk : disks) {
        // Relative to the centre of the 100 x 50 picture the block spans x from -40 to 40 and,
        // with y upwards, from 25 - 20 = 5 to 25 - 5 = 20. Both tests keep two pixels or more away
        // from these edges, so disks near an edge are not judged, as scaling may blur it.
        const bool inBlock = std::fabs(disk.x) < 38.0f && disk.y > 7.0f && disk.y < 18.0f;
        const bool clearOfBlock = disk.y < 3.0f || disk.y > 22.0f || std::fabs(disk.x) > 43.0f;
        if (inBlock) {
            EXPECT_EQ(disk.target, 1) << disk.x << ", " << disk.y;
        }
        if (clearOfBlock) {
            EXPECT_EQ(disk.target, 0) << disk.x << ", " << disk.y;
        }
        targets += disk.target;
    }
    // Guards against a plate on which no disk happened to fall inside the block.
    EXPECT_GT(targets, 5);

    // A picture that could not be loaded leaves the whole plate ground.
    GenerateDiskSampling(PlateTarget::Image, PlateBackground::Disk, QSizeF(256, 256), 50.0f, 1.0f, 0.0f, 0.0f, disks,
                         QString(), {});
    EXPECT_TRUE(std::none_of(disks.begin(), disks.end(), [](const Disk& d) { return d.target; }));
}

TEST(DiskMarking, ShadesSpanTheVariationAndTakeOneDrawPerDiskEvenWithout)
{
    // Builds the same seeded plate with the given variations and stores the draw that follows it.
    // Equal following draws show that both plates took equally many from the sequence.
    auto plate = [](float targetVar, float groundVar, long* next) {
        srandom(21);
        std::vector<Disk> disks;
        GenerateDiskSampling(PlateTarget::LandoltC, PlateBackground::Disk, QSizeF(300, 300), 120.0f, 1.0f, targetVar,
                             groundVar, disks, QString(), {});
        *next = random();
        return disks;
    };
    long afterPlain = 0, afterVaried = 0;
    const std::vector<Disk> plain = plate(0.0f, 0.0f, &afterPlain);
    const std::vector<Disk> varied = plate(20.0f, 5.0f, &afterVaried);
    // If the shade draws were skipped at zero variation, anything drawn after the plate would
    // depend on that setting.
    EXPECT_EQ(afterPlain, afterVaried) << "the same draws";
    ASSERT_EQ(plain.size(), varied.size());
    // Shades that stayed at 1 would meet the limits below, so each group must also have a disk
    // that goes past half its limit, 0.1 for targets and 0.025 for the ground.
    bool targetVaries = false, groundVaries = false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].shade, 1.0f);
        EXPECT_EQ(plain[i].x, varied[i].x);
        EXPECT_EQ(plain[i].target, varied[i].target);
        // The variations are percentages: 20 allows shades from 0.8 to 1.2, and 5 allows 0.95 to
        // 1.05.
        const float limit = varied[i].target ? 0.2f : 0.05f;
        EXPECT_LE(std::fabs(varied[i].shade - 1.0f), limit + 1e-6f);
        (varied[i].target ? targetVaries : groundVaries) |= std::fabs(varied[i].shade - 1.0f) > limit / 2.0f;
    }
    EXPECT_TRUE(targetVaries);
    EXPECT_TRUE(groundVaries);
}

TEST(FigureText, EachKindDrawsFromItsSet)
{
    struct Case {
        int kind;
        PlateSymbols symbols;
        QStringList possible;  // empty: any number in [low, high]
        int low, high;
    };
    QStringList forms;
    // Converts by code point, so a form that needs two UTF-16 units still makes one string.
    for (char32_t c : drawableForms())
        forms << QString::fromUcs4(&c, 1);
    // The emoji in the custom text takes two UTF-16 units and has to be drawn whole, never as one
    // half. A null string and symbols left unset both give "?".
    const Case cases[] = {
        {PlateTarget::SingleDigit, {}, {}, 0, 9},
        {PlateTarget::TwoDigitNumber, {}, {}, 10, 99},
        {PlateTarget::HOTV, {}, {"H", "O", "T", "V"}, 0, 0},
        {PlateTarget::Sloan, {}, QString("CDHKNORSVZ").split(QString(), Qt::SkipEmptyParts), 0, 0},
        {PlateTarget::Form, {}, forms, 0, 0},
        {PlateTarget::Custom, QStringLiteral("A\U0001F600"), {"A", QStringLiteral("\U0001F600")}, 0, 0},
        {PlateTarget::Custom, QString(), {"?"}, 0, 0},
        {PlateTarget::Custom, {}, {"?"}, 0, 0},
    };
    srandom(8);
    for (const Case& c : cases) {
        QSet<QString> seen;
        // Enough draws to see the largest set complete: with even odds, one of the 90 two-digit
        // numbers stays away for 2000 draws with a chance of about 2e-10.
        for (int draw = 0; draw < 2000; ++draw) {
            const QString text = drawFigureText(c.kind, c.symbols);
            seen.insert(text);
            if (c.possible.isEmpty()) {
                bool ok = false;
                const int value = text.toInt(&ok);
                EXPECT_TRUE(ok && value >= c.low && value <= c.high) << c.kind << " " << text.toStdString();
            } else {
                EXPECT_TRUE(c.possible.contains(text)) << c.kind << " " << text.toStdString();
            }
        }
        // Both ends of a number range count: 99 - 10 + 1 = 90.
        const qsizetype expected = c.possible.isEmpty() ? c.high - c.low + 1 : c.possible.size();
        EXPECT_EQ(seen.size(), expected) << c.kind << ": every figure comes up";
    }
    // These kinds are marked from a shape or a picture, so they have no text; null tells that
    // apart from a drawn figure.
    for (int kind : {PlateTarget::Annulus, PlateTarget::LandoltC, PlateTarget::TumblingE, PlateTarget::Image})
        EXPECT_TRUE(drawFigureText(kind, {}).isNull());
}

// The result depends on the fonts of the machine, so another set of fonts can change the count
// while the code stays the same.
TEST(FigureText, FormsAreThoseAnInstalledFontDraws)
{
    const std::span<const char32_t> forms = drawableForms();
    EXPECT_EQ(std::count(forms.begin(), forms.end(), char32_t(0xF8FF)), 0) << "a private-use character";
    // The test fonts (DejaVu) draw the seven others.
    EXPECT_EQ(forms.size(), 7u);
}

TEST(PlateImages, TextMasksAndScaledImages)
{
    // A font that is not installed gives the default font.
    EXPECT_EQ(imageFromText("8", QSize(64, 64), 40.0f, "NoSuchFontAnywhere 12"),
              imageFromText("8", QSize(64, 64), 40.0f, QString()));
    // A size without area gives a null image, which callers can test for.
    EXPECT_TRUE(imageFromText("8", QSize(0, 64), 40.0f, QString()).isNull());
    const QImage mask = imageFromText("8", QSize(64, 64), 40.0f, QString());
    EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 0);
    // Neither channel can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(qRed(mask.pixel(32, 32)) + qGreen(mask.pixel(32, 32)), 0) << "black where drawn";

    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The target size becomes the height and the proportions are kept: 100 to 50 in height takes
    // 200 to 100 in width.
    EXPECT_EQ(scaleconvertImage(picture, 50.0f).size(), QSize(100, 50));
    EXPECT_TRUE(scaleconvertImage(QImage(), 50.0f).isNull());
    EXPECT_TRUE(scaleconvertImage(picture, 0.0f).isNull());
}

TEST(PlateImages, ARGBDataReadsBackPixelColours)
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 51, 102, 255));
    picture.setPixel(0, 1, qRgba(0, 0, 0, 0));
    picture.setPixel(1, 1, qRgba(255, 255, 255, 255));
    // The bytes belong to this pointer, and the colour lookups below read them through a raw
    // pointer, so it has to outlive them.
    const std::unique_ptr<uchar[]> data = getDataFromImage(picture);
    ASSERT_TRUE(data);
    // Four bytes per pixel in the order alpha, red, green, blue: pixel (1, 0) starts at byte 4,
    // and its green is byte 6.
    EXPECT_EQ(data[4], 255) << "alpha first";
    EXPECT_EQ(data[6], 51);
    // Coordinates are cut to whole pixels: (1.7, 0.2) reads pixel (1, 0), whereas rounding would
    // give column 2, outside the row. Channels come back as fractions, 51 / 255 = 0.2 and 102 /
    // 255 = 0.4.
    const QColor colour = getPixelColorFromData(data.get(), 2, 1.7f, 0.2f);
    EXPECT_FLOAT_EQ(colour.greenF(), 0.2f);
    EXPECT_FLOAT_EQ(colour.blueF(), 0.4f);
    EXPECT_FLOAT_EQ(colour.alphaF(), 1.0f);
    // Pixel (0, 1) starts at byte (1 * 2 + 0) * 4 = 8, so this also checks that the width passed
    // in is used as the row length.
    EXPECT_EQ(getPixelColorFromData(data.get(), 2, 0.0f, 1.0f).alphaF(), 0.0f);
    // A null image yields a null result from both functions, so callers have to test it before
    // reading.
    EXPECT_FALSE(createARGBBitmapContextFromImage(QImage()));
    EXPECT_FALSE(getDataFromImage(QImage()));
}

}  // namespace
}  // namespace tp
