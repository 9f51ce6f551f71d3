/*
 * Checks the helper functions for collections, text, paths, sounds and images, each on small
 * inputs with the result worked out by hand. The tests are independent of one another; the path
 * tests share pathPoints and expectNear, and the sound test works in a temporary home with the
 * resource folder redirected by an environment variable. Edge cases carry most of the weight:
 * empty input, equal elements, positions out of range and items that must be left alone.
 */
#include "model/tree/CollectionExtensions.h"
#include "model/values/ImageExtensions_p.h"
#include "model/values/PathExtensions.h"
#include "model/values/SoundExtensions.h"
#include "model/values/StringExtensions.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <climits>
#include <cstdlib>

using namespace tp;

TEST(CollectionExtensions, ExtremesReturnTheFirstOfEqualElementsAndNullWhenEmpty)
{
    // Two dictionaries with equal contents but separate identity, needed to tell the two kinds of
    // lookup apart below.
    const Dictionary first{{"id", 1}};
    const Dictionary equalButOther{{"id", 1}};
    const Array numbers{3, Value(7.0), 7, 2};
    const Value maximum = maximumValue(numbers);
    EXPECT_TRUE(maximum.isReal());  // the first 7, not the integer one
    EXPECT_EQ(maximum.toDouble(), 7.0);
    EXPECT_EQ(minimumValue(numbers).toInt(), 2);

    const Array texts{"b", "B", "a", "c", "a"};
    EXPECT_EQ(maximumValue(texts).toString(), "c");
    EXPECT_EQ(minimumValue(texts).toString(), "B");  // literal order: capitals first

    EXPECT_TRUE(maximumValue(Array{}).isNull());
    EXPECT_TRUE(minimumValue(Array{}).isNull());
    // Values that do not compare with numbers are passed over.
    EXPECT_EQ(maximumValue(Array{1, "zzz", 5, Value(first)}).toInt(), 5);

    const Array holders{Value(first)};
    EXPECT_TRUE(containsObjectIdenticalTo(holders, Value(first)));
    EXPECT_FALSE(containsObjectIdenticalTo(holders, Value(equalButOther)));
    EXPECT_TRUE(holders.contains(Value(equalButOther)));
}

TEST(CollectionExtensions, InsertObjectsFromArrayKeepsTheirOrder)
{
    Array array{"c", "d"};
    EXPECT_TRUE(insertObjectsFromArray(array, Array{"a", "b"}, 0));
    EXPECT_EQ(array.toStringList(), QStringList({"a", "b", "c", "d"}));
    EXPECT_TRUE(insertObjectsFromArray(array, Array{"x", "y"}, 2));
    EXPECT_EQ(array.toStringList(), QStringList({"a", "b", "x", "y", "c", "d"}));
    // An index equal to the count is valid and appends.
    EXPECT_TRUE(insertObjectsFromArray(array, Array{"z"}, array.count()));
    EXPECT_EQ(array.last().toString(), "z");

    // Positions outside 0 to count are refused and leave the array as it was, so the count below
    // is still 4 + 2 + 1 = 7.
    EXPECT_FALSE(insertObjectsFromArray(array, Array{"w"}, array.count() + 1));
    EXPECT_FALSE(insertObjectsFromArray(array, Array{"w"}, -1));
    EXPECT_EQ(array.count(), 7);

    Array self{"1", "2"};
    // Source and target are the same array, so the elements to insert must be settled before the
    // target changes: 1, then 1 and 2, then the old 2.
    EXPECT_TRUE(insertObjectsFromArray(self, self, 1));
    EXPECT_EQ(self.toStringList(), QStringList({"1", "1", "2", "2"}));
}

TEST(CollectionExtensions, DeepMutableCopyOfAnArraySharesNoContainer)
{
    const Dictionary inner{{"Values", Value(Array{"1", "2"})}};
    const Array original{Value(inner), "text", 5};
    Array copy = original.deepMutableCopy();
    ASSERT_EQ(copy, original);

    // Reaches the array nested inside the copied dictionary. A copy of the outer level alone would
    // let this append show in inner.
    copy.at(0).toDictionary().arrayValue("Values").append("3");
    copy.replace(1, "changed");
    EXPECT_EQ(inner.arrayValue("Values").count(), 2);
    EXPECT_EQ(original.at(1).toString(), "text");
    EXPECT_FALSE(copy.at(0).isIdenticalTo(original.at(0)));
}

TEST(StringExtensions, ComponentsSeparatedByCharactersInSet)
{
    struct Case {
        const char* text;
        QStringList parts;
    };
    // Each separator inside the text splits it, so the three in "a,,;b" give two empty parts. A
    // run at the end gives just one empty part however long it is, while a run at the start gives
    // one for each separator. Empty text gives no parts at all.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a,,,", {"a", ""}},
        {",a", {"", "a"}},
        {",,a", {"", "", "a"}},
        {"a,b;c", {"a", "b", "c"}},
        {"a,,;b", {"a", "", "", "b"}},
        {"abc", {"abc"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(componentsSeparatedByCharactersInSet(QString::fromUtf8(c.text), u",;"), c.parts);
    }
}

TEST(StringExtensions, IsEmptyStringTrimsBlanksAndLineEnds)
{
    EXPECT_TRUE(isEmptyString(Value()));
    EXPECT_TRUE(isEmptyString(Value("")));
    EXPECT_TRUE(isEmptyString(Value("  \n\t ")));
    EXPECT_TRUE(isEmptyString(QString()));
    EXPECT_FALSE(isEmptyString(Value(" x ")));
    // Only null and text can be empty strings: the number 0 and an empty array are values of
    // another type.
    EXPECT_FALSE(isEmptyString(Value(0)));
    EXPECT_FALSE(isEmptyString(Value(Array{})));
}

TEST(StringExtensions, StringWithoutAccentsFoldsOnlyTheTableLetters)
{
    EXPECT_EQ(stringWithoutAccents(QString::fromUtf8("é")), "e");
    EXPECT_EQ(stringWithoutAccents(QString::fromUtf8("Ÿ")), "Y");
    EXPECT_EQ(stringWithoutAccents(QString::fromUtf8("àáâãäÀÁÂÃÄçÇèéêëÈÉÊËìíîïÌÍÎÏñÑ"
                                                     "òóôõöÒÓÔÕÖúùûüÙÚÛÜýÿÝŸ")),
              "aaaaaAAAAAcCeeeeEEEEiiiiIIIInNoooooOOOOOuuuuUUUUyyYY");
    // Letters outside the table pass through as they are; only the ÿ in this text is folded.
    const QString untouched = QString::fromUtf8("åøßÅØæ ÿx [TIME]*2");
    EXPECT_EQ(stringWithoutAccents(untouched), QString::fromUtf8("åøßÅØæ yx [TIME]*2"));
    EXPECT_EQ(stringWithoutAccents(QString::fromUtf8("contraste = sin(ángulo)")),
              "contraste = sin(angulo)");
}

namespace {

QList<QPointF> pathPoints(const QPainterPath& path)
{
    // Returns every stored element of the path, including the point added by closing it, which is
    // why the polygon tests ask for at least as many points as corners.
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    return points;
}

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-4);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-4);
}

}  // namespace

TEST(PathExtensions, PolygonNeedsThreePointsAndIsRotatedAndStretchedAboutItsCentre)
{
    QPainterPath path;
    // Two corners make no polygon: the answer is null and the path is not touched.
    EXPECT_EQ(appendBezierPathWithPolygonWithCenter(path, {0, 0}, 10, 2, 0, 1), nullptr);
    EXPECT_TRUE(path.isEmpty());

    EXPECT_EQ(appendBezierPathWithPolygonWithCenter(path, {5, 5}, 10, 4, 0, 1), &path);
    QList<QPointF> points = pathPoints(path);
    ASSERT_GE(points.size(), 4);
    // The first corner lies at angle 0, a radius to the right of the centre, and the others follow
    // in steps of 90 degrees.
    expectNear(points[0], {15, 5});
    expectNear(points[1], {5, 15});
    expectNear(points[2], {-5, 5});
    expectNear(points[3], {5, -5});
    EXPECT_EQ(path.currentPosition(), points[0]);  // closed

    // Rotated by 90 degrees, then stretched along x by 2, about the centre.
    QPainterPath turned;
    // The order of the two steps shows in the numbers. The first corner's offset (10, 0) turns to
    // (0, 10), which a stretch along x leaves alone, giving (5, 15). Stretching first would give
    // (5, 25).
    appendBezierPathWithPolygonWithCenter(turned, {5, 5}, 10, 4, 90, 2);
    points = pathPoints(turned);
    expectNear(points[0], {5, 15});
    expectNear(points[1], {-15, 5});
    expectNear(points[2], {5, -5});
    expectNear(points[3], {25, 5});

    // What was in the path before is transformed too.
    QPainterPath withLine;
    withLine.moveTo(10, 0);
    withLine.lineTo(20, 0);
    appendBezierPathWithPolygonWithCenter(withLine, {0, 0}, 1, 3, 0, 3);
    // The line's end at x = 20 is stretched by 3 about the origin, although it is not part of the
    // polygon.
    expectNear(pathPoints(withLine)[1], {60, 0});
}

TEST(PathExtensions, DotFillsADiscOnEveryPointWithoutDrawingThePath)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainterPath path;
    path.moveTo(5, 5);
    path.lineTo(35, 5);
    path.cubicTo(35, 20, 20, 35, 5, 35);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 4));
        dot(painter, path);
    }
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(35, 5), QColor(Qt::red));
    // QPainterPath stores a cubic curve as three elements: the first control point, then the
    // second one and the end point as data elements.
    EXPECT_EQ(image.pixelColor(35, 20), QColor(Qt::red));  // the curve's first control point
    EXPECT_EQ(image.pixelColor(20, 5).alpha(), 0);        // the line itself is not drawn
    EXPECT_EQ(image.pixelColor(5, 35).alpha(), 0);        // the curve's end point gets no dot
    EXPECT_EQ(image.pixelColor(12, 5).alpha(), 0);        // diameter 4 only
}

namespace {

// Points the resource folder somewhere else for one test.
class ResourcesFolder {
public:
    explicit ResourcesFolder(const QString& path)
    {
        // The value is copied before setenv, which may invalidate the pointer from getenv. If the
        // variable was not set, saved stays null and the destructor removes the variable instead
        // of setting it to an empty one.
        if (const char* value = std::getenv("TESSAPHORINE_RESOURCES"))
            saved = value;
        setenv("TESSAPHORINE_RESOURCES", QFile::encodeName(path).constData(), 1);
    }
    ~ResourcesFolder()
    {
        if (saved.isNull())
            unsetenv("TESSAPHORINE_RESOURCES");
        else
            setenv("TESSAPHORINE_RESOURCES", saved.constData(), 1);
    }

private:
    QByteArray saved;
};

}  // namespace

TEST(SoundExtensions, SoundsAreListedFolderByFolderWithReadableTypesOnly)
{
    const test::TemporaryHome home;
    // Declared after home, so it is destroyed first and the variable is put back before the
    // temporary home goes.
    const ResourcesFolder resources(home.file("resources"));
    home.writeFile("resources/MEDIA/Sounds/Tock.aiff", "x");
    home.writeFile("resources/MEDIA/Sounds/Beep.wav", "x");
    home.writeFile("resources/MEDIA/Sounds/readme.txt", "x");
    home.writeFile("resources/MEDIA/Sounds/NoExtension", "x");
    // A directory with a sound extension, which must not be listed as a file.
    QDir().mkpath(home.file("resources/MEDIA/Sounds/Folder.aiff"));
    home.writeFile(".local/share/Tessaphorine/Sounds/Tone 1000Hz.AIFF", "x");
    home.writeFile("Library/Sounds/Beep.wav", "x");
    home.writeFile("Library/Sounds/clip.flac", "x");

    const QStringList found = findAvailableSoundsPaths();
    // Folders come in search order and files by name within each, so Beep precedes Tock although
    // it was written later. The second Beep.wav stays: equal names in different folders are not
    // merged.
    const QStringList expected{
        home.file("resources/MEDIA/Sounds/Beep.wav"),
        home.file("resources/MEDIA/Sounds/Tock.aiff"),
        home.file(".local/share/Tessaphorine/Sounds/Tone 1000Hz.AIFF"),
        home.file("Library/Sounds/Beep.wav"),
        home.file("Library/Sounds/clip.flac"),
    };
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(isSoundFile("a.caf"));
    EXPECT_TRUE(isSoundFile("a.Ogg"));
    EXPECT_FALSE(isSoundFile("a.mp4"));
    // The bare word has no dot and so no extension.
    EXPECT_FALSE(isSoundFile("aiff"));
}

TEST(ImageExtensions, GrayRepresentationDrawsOverBlackAndKeepsTheLogicalSize)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255, 255));
    // A fully transparent pixel has no colour of its own, so its gray value shows the background:
    // 0 over black.
    image.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    image.setDevicePixelRatio(2.0);
    const QImage gray = grayRepresentation(image);
    EXPECT_EQ(gray.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(gray.size(), image.size());
    // With a ratio of 2 the 4 by 2 pixels stand for a logical size of 2 by 1; losing the ratio
    // would double the size at which the image is drawn.
    EXPECT_EQ(gray.devicePixelRatio(), 2.0);
    EXPECT_EQ(qGray(gray.pixel(1, 1)), 255);
    EXPECT_EQ(qGray(gray.pixel(0, 0)), 0);
    EXPECT_TRUE(grayRepresentation(QImage()).isNull());
}
