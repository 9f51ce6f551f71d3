/*
 * Covers the property-list values and their reading and writing. The value tests fix how
 * dictionaries share storage, how typed readers convert, clamp and fall back, and how numbers
 * compare. The I/O tests send values through XML and binary forms and check that bad input is
 * refused with an error. For input that the library's writer cannot produce, nestedXml,
 * binaryPlist and reference build the bytes by hand, and these go to plist::fromData or straight
 * to plist::scanPropertyList.
 */
#include "model/values/PropertyList.h"
#include "model/values/PropertyListIO.h"
#include "model/values/PropertyListScan_p.h"
#include "support/TestEnvironment.h"
#include "support/model/NestedArrays.h"

#include <gtest/gtest.h>

#include <QFile>

#include <climits>
#include <cmath>
#include <vector>

using namespace tp;

TEST(PropertyList, DictionariesAreSharedBetweenHoldersUntilDeepCopied)
{
    Dictionary properties{{"Contrast", "0.5"}};
    Dictionary sameDictionary = properties;
    Array holder{Value(properties)};

    // A write through one handle is seen through the others, including the one wrapped in a Value
    // inside the array; copying a Dictionary does not detach it.
    sameDictionary.setValue("Contrast", "0.8");
    EXPECT_EQ(properties.stringValue("Contrast"), "0.8");
    EXPECT_EQ(holder.at(0).toDictionary().stringValue("Contrast"), "0.8");

    Dictionary nested{{"Inner", Value(Dictionary{{"Size", "2"}})}};
    Dictionary copy = nested.deepMutableCopy();
    // dictionaryValue hands back a handle to the stored inner dictionary, so this write reaches
    // copy. A copy of the outer level alone would still share Inner, and nested would then read
    // "9" as well.
    copy.dictionaryValue("Inner").setValue("Size", "9");
    EXPECT_EQ(nested.dictionaryValue("Inner").stringValue("Size"), "2");
    EXPECT_EQ(copy.dictionaryValue("Inner").stringValue("Size"), "9");
    EXPECT_FALSE(copy.isIdenticalTo(nested));
    EXPECT_NE(copy, nested);
}

TEST(PropertyList, LenientReadersAcceptTextForNumbersAndNumbersForText)
{
    struct Case {
        Value stored;
        double asDouble;
        int asInt;
        bool asBool;
        QString asText;
    };
    // Text is read up to the first character that does not fit. In "  -2.5e1xyz" the double reader
    // takes -2.5e1, which is -25, while the integer reader stops at the point and gives -2. The
    // text ".5" reads as false although its double is not zero, and "YES" is true although both
    // its numbers are zero.
    const Case cases[] = {
        {"1.000", 1.0, 1, true, "1.000"},
        {"  -2.5e1xyz", -25.0, -2, true, "  -2.5e1xyz"},
        {"abc", 0.0, 0, false, "abc"},
        {"YES", 0.0, 0, true, "YES"},
        {"NO", 0.0, 0, false, "NO"},
        {"", 0.0, 0, false, ""},
        {".5", 0.5, 0, false, ".5"},
        {"007", 7.0, 7, true, "007"},
        {Value(2.5), 2.5, 2, true, "2.5"},
        {Value(qint64(-3)), -3.0, -3, true, "-3"},
        {Value(true), 1.0, 1, true, "1"},
        {Value(), 0.0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asText.toStdString());
        EXPECT_DOUBLE_EQ(c.stored.toDouble(), c.asDouble);
        EXPECT_EQ(c.stored.toInt(), c.asInt);
        EXPECT_EQ(c.stored.toBool(), c.asBool);
        EXPECT_EQ(c.stored.toString(), c.asText);
    }
    // The number is larger than an int can hold, so the result stops at the largest int and does
    // not wrap.
    EXPECT_EQ(intValueOf(u"99999999999"), 2147483647);
}

TEST(PropertyList, NumbersCompareByValueWhateverTheirType)
{
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    // Equality does not convert text, although toInt would read 1 from both.
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Array({1, "a"}), Array({1.0, "a"}));
}

TEST(PropertyListIO, XmlRoundTripKeepsIntegerRealAndBooleanApart)
{
    test::TemporaryHome home;
    const QDateTime when = QDateTime::fromString("2024-03-01T10:20:30Z", Qt::ISODate);
    // The data bytes are given with their length because they begin with a NUL, where a plain C
    // string would end.
    Dictionary root{{"Int", -2},
                    {"Real", 2.0},
                    {"Bool", false},
                    {"Text", QStringLiteral("é & <tag>")},
                    {"Date", when},
                    {"Data", QByteArray("\x00\x01\xff", 3)},
                    {"List", Value(Array{1, 0.25, "x", Value(Dictionary{})})}};
    const QString path = home.file("store/out.plist");

    for (plist::Format format : {plist::Format::Xml, plist::Format::Binary}) {
        ASSERT_TRUE(plist::writeFile(path, root, format));
        const auto back = plist::readFile(path);
        ASSERT_TRUE(back.has_value());
        const Dictionary read = back->toDictionary();
        // The kinds are asked for one by one because the final comparison ignores them: a Real of
        // 2.0 that came back as the integer 2 would still equal root.
        EXPECT_TRUE(read.value("Int").isInteger());
        EXPECT_EQ(read.value("Int").toInt(), -2);
        EXPECT_TRUE(read.value("Real").isReal());
        EXPECT_TRUE(read.value("Bool").isBool());
        EXPECT_EQ(read.value("Date").toDateTime(), when);
        EXPECT_EQ(read, root);
    }
}

TEST(PropertyListIO, ReadsAFileWrittenByThePlatformWriterAndRejectsGarbage)
{
    const auto value = plist::readFile(test::testDataPath("model/platform-written.plist"));
    ASSERT_TRUE(value.has_value());
    const Dictionary root = value->toDictionary();
    EXPECT_EQ(root.stringValue("Group"), "OVRoot");
    const Dictionary first = root.arrayValue("Entries").at(0).toDictionary();
    EXPECT_EQ(first.stringValue("Name"), "Gabor");
    EXPECT_TRUE(first.value("Valid").isInteger());
    EXPECT_TRUE(first.value("Protected").isBool());
    EXPECT_DOUBLE_EQ(first.dictionaryValue("Properties").doubleValue("Contrast"), 0.25);

    QString error;
    EXPECT_FALSE(plist::fromData("not a plist at all", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(plist::readFile("/nonexistent/file.plist").has_value());
}

TEST(PropertyListIO, AWriteThatCannotBeDoneIsReported)
{
    test::TemporaryHome home;
    // A regular file stands where the path needs a folder, so nothing can be created beneath it.
    const QString blocker = home.writeFile("blocker", "a file, not a folder");
    QString error;
    EXPECT_FALSE(plist::writeFile(blocker + "/inside.plist", Dictionary{{"A", 1}},
                                  plist::Format::Xml, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyList, IntegerViewsOfRealsSaturate)
{
    // A double outside the target's range has no defined conversion in C++, so the readers must
    // clamp first. 0x1p63 is one more than LLONG_MAX and needs it, while -0x1p63 is exactly
    // LLONG_MIN and is clamped only for int. NaN gives 0, and fractions are cut toward zero.
    const struct {
        double stored;
        qint64 asLongLong;
        int asInt;
    } cases[] = {
        {1e30, LLONG_MAX, INT_MAX},
        {-1e30, LLONG_MIN, INT_MIN},
        {0x1p63, LLONG_MAX, INT_MAX},  // double(LLONG_MAX) rounds up to it
        {-0x1p63, LLONG_MIN, INT_MIN},
        {std::nan(""), 0, 0},
        {-2.7, -2, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Value(c.stored).toLongLong(), c.asLongLong);
        EXPECT_EQ(Value(c.stored).toInt(), c.asInt);
        // The fallback 7 must not appear, not even for NaN: it is for a value that is absent or
        // null, not for one that converts badly.
        EXPECT_EQ(Dictionary({{"N", c.stored}}).longLongValue("N", 7), c.asLongLong);
    }
}

TEST(PropertyList, TypedReadersFallBackForAbsentOrNullValues)
{
    const Dictionary d{{"Null", Value()}, {"Text", "2.5"}};
    // A stored null and a missing key must act alike. The fallbacks differ from the empty text,
    // zero and false that conversion of a null gives, so a reader that ignored its fallback would
    // be caught.
    for (const QString key : {"Null", "Absent"}) {
        EXPECT_EQ(d.stringValue(key, "f"), "f");
        EXPECT_EQ(d.doubleValue(key, 1.5), 1.5);
        EXPECT_EQ(d.floatValue(key, 0.5f), 0.5f);
        EXPECT_EQ(d.intValue(key, -1), -1);
        EXPECT_EQ(d.longLongValue(key, -2), -2);
        EXPECT_TRUE(d.boolValue(key, true));
    }
    EXPECT_EQ(d.intValue("Text", -1), 2);
    EXPECT_EQ(d.doubleValue("Text"), 2.5);
    EXPECT_TRUE(d.boolValue("Text"));
}

namespace {

QByteArray nestedXml(int depth)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(depth) +
           QByteArray("</array>").repeated(depth) + "</plist>";
}

// A binary property list of the given objects (marker and payload each), object 0 at the top,
// with one-byte references when they fit and four-byte ones otherwise.
QByteArray binaryPlist(const std::vector<QByteArray>& objects)
{
    // The parts follow one another as header, objects, offset table and trailer. Each object's
    // position is noted before it is appended, so offsets count from the start of the file, header
    // included.
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    for (const QByteArray& object : objects) {
        offsets.push_back(quint32(out.size()));
        out += object;
    }
    const quint32 table = quint32(out.size());
    // Each offset takes four bytes, highest byte first, which must agree with the width given in
    // the trailer.
    for (const quint32 offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((offset >> shift) & 0xFF);
    auto bigEndian64 = [](quint64 v) {
        QByteArray bytes;
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += char((v >> shift) & 0xFF);
        return bytes;
    };
    // The trailer is 32 bytes: six zeros, the widths of offsets and references, then the object
    // count, the top object's index and the table's position as 64-bit numbers. Both widths are 4
    // whatever the count, so objects must build their references with reference().
    out += QByteArray(6, '\0') + char(4) + char(4);
    return out + bigEndian64(objects.size()) + bigEndian64(0) + bigEndian64(table);
}

QByteArray reference(quint32 index)
{
    // Converting to char keeps the low eight bits of each shifted value; index 258 becomes the
    // bytes 0, 0, 1, 2.
    return QByteArray() + char(index >> 24) + char(index >> 16) + char(index >> 8) + char(index);
}

// depth arrays, each holding the next, as a binary property list written by hand: libplist's own
// writer recurses too deep to make one.
QByteArray nestedBinary(int depth)
{
    std::vector<QByteArray> objects;
    // Marker 0xA1 is an array of one element and 0xA0 an empty one. For a depth of 3, object 0
    // refers to 1, object 1 refers to 2, and object 2 is the empty array added after the loop.
    for (int level = 1; level < depth; ++level)
        objects.push_back(char(0xA1) + reference(quint32(level)));
    objects.push_back(QByteArray(1, char(0xA0)));
    return binaryPlist(objects);
}

}  // namespace

TEST(PropertyListIO, NestingPastTheLimitIsRefusedBeforeParsing)
{
    // Each format is tried at the limit and one level past it, then far beyond with handmade
    // bytes. In the last case the comment holds 2000 opening tags, more than the limit of 1024,
    // yet the real nesting is 3, so it must be accepted.
    const struct {
        const char* name;
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"XML at the limit", plist::toData(test::nestedArrays(plist::maximumNesting)), true},
        {"XML one past", plist::toData(test::nestedArrays(plist::maximumNesting + 1)), false},
        {"binary at the limit", plist::toData(test::nestedArrays(plist::maximumNesting), plist::Format::Binary), true},
        {"binary one past", plist::toData(test::nestedArrays(plist::maximumNesting + 1), plist::Format::Binary), false},
        {"XML 30000 levels", nestedXml(30000), false},
        {"binary 100000 levels", nestedBinary(100000), false},
        {"tags inside a comment do not count", nestedXml(3).replace("<plist version=\"1.0\">",
                                                                    "<plist version=\"1.0\"><!--" +
                                                                        QByteArray("<array>").repeated(2000) + "-->"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto value = plist::fromData(c.bytes, &error);
        EXPECT_EQ(value.has_value(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(error, "the property list nests deeper than 1024 levels");
        }
    }
}

TEST(PropertyListScan, SharedAndCyclicBinaryObjectsAreMeasuredOnce)
{
    // Every level refers twice to the level below: walked path by path that is 2^60 visits.
    std::vector<QByteArray> objects;
    // Marker 0xA2 is an array of two elements, here both the same object. The scan finishes only
    // if it remembers the depth of objects already measured.
    const int levels = 60;
    for (int level = 1; level < levels; ++level)
        objects.push_back(char(0xA2) + reference(quint32(level)) + reference(quint32(level)));
    objects.push_back(QByteArray(1, char(0xA0)));
    EXPECT_EQ(plist::scanPropertyList(binaryPlist(objects), 100).nesting, levels);
    // With a limit of 10 the answer is 11, not 60: once past the limit the scan need not learn the
    // full depth, so the result tells only that the limit was passed.
    EXPECT_EQ(plist::scanPropertyList(binaryPlist(objects), 10).nesting, 11);

    // An array holding itself: the parser refuses it; the scan must not go round.
    const QByteArray cycle = binaryPlist({char(0xA1) + reference(0)});
    // The reference back to the array adds no level, which leaves the one array itself.
    EXPECT_EQ(plist::scanPropertyList(cycle, 100).nesting, 1);
    EXPECT_FALSE(plist::fromData(cycle).has_value());
}

TEST(PropertyListIO, StringsHoldingANulCharacterAreRefused)
{
    // Marker 0x63 is a UTF-16 string of three units, so the object is one marker byte and six
    // bytes of text. The length is explicit because the bytes hold NULs.
    const QByteArray utf16Nul = QByteArray("\x63\0a\0\0\0b", 7);  // "a", U+0000, "b"
    // Keys and values are both tried in XML and in UTF-16. In the binary key case, marker 0xD1 is
    // a dictionary of one member whose key is object 1 and whose value is object 2, the byte 0x09
    // for true.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"XML string", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x\0y</string></plist>", 71)},
        {"XML key", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a\0b</key><true/></dict></plist>", 84)},
        {"binary UTF-16 string", binaryPlist({utf16Nul})},
        {"binary UTF-16 key", binaryPlist({QByteArray("\xD1") + reference(1) + reference(2), utf16Nul, "\x09"})},
        {"binary ASCII string", binaryPlist({QByteArray("\x53" "a\0b", 4)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(plist::fromData(c.bytes, &error).has_value());
        EXPECT_EQ(error, "the property list holds a NUL character in a string");
    }
    // The counterpart that must pass: in UTF-16 the letters "a" and "b" each have a zero high
    // byte, so the check has to look at whole characters and not at single bytes.
    const QByteArray utf16 = QByteArray("\x62\0a\0b", 5);
    const auto plain = plist::fromData(binaryPlist({QByteArray("\xD1") + reference(1) + reference(2), utf16, utf16}));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->toDictionary().stringValue("ab"), "ab");
}

// Log lines describe loaded values: a value nested two thousand deep is described in one pass
// over its text.
TEST(PropertyList, DescribeDeeplyNestedValues)
{
    Value nest(Array{Value("leaf")});
    // The starting value is already one array, so 1999 more rounds make the 2000 counted below.
    for (int depth = 1; depth < 2000; ++depth)
        nest = Value(Array{nest});
    const QString text = describe(nest);
    EXPECT_TRUE(text.startsWith("(\n    (\n        ("));
    EXPECT_EQ(text.count(u'('), 2000);
    // Each array indents its content by four spaces, which puts the leaf behind 8000 of them.
    EXPECT_TRUE(text.contains(QString(4 * 2000, u' ') + "leaf\n"));
}
