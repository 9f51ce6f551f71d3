/*
 * Pins down how property list values are shared, converted, compared and stored. Dictionary
 * handles refer to common contents until a deep copy separates them, and the readers turn text
 * into numbers and back without failing. The file tests send a dictionary through both formats,
 * read a stored sample and check that bad input or an impossible write is reported through the
 * return value and the error text.
 */
#include "model/values/PropertyList.h"
#include "model/values/PropertyListIO.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace tp;

TEST(PropertyList, DictionariesAreSharedBetweenHoldersUntilDeepCopied)
{
    Dictionary properties{{"Contrast", "0.5"}};
    Dictionary sameDictionary = properties;
    // The array holds a handle to the same contents, so the change made through sameDictionary
    // must show up here as well.
    Array holder{Value(properties)};

    sameDictionary.setValue("Contrast", "0.8");
    EXPECT_EQ(properties.stringValue("Contrast"), "0.8");
    EXPECT_EQ(holder.at(0).toDictionary().stringValue("Contrast"), "0.8");

    Dictionary nested{{"Inner", Value(Dictionary{{"Size", "2"}})}};
    Dictionary copy = nested.deepMutableCopy();
    // The change is made one level down, because a shallow copy would still share the inner
    // dictionary and alter nested too.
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
    // Number readers take the leading part that parses and ignore the rest. In "  -2.5e1xyz" the
    // real reader uses the exponent and gives -25, while the integer reader stops at the point and
    // gives -2. Text without a number reads as 0, yet "YES" is still true.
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
    // A number too large for int stops at the largest int instead of wrapping round.
    EXPECT_EQ(intValueOf(u"99999999999"), 2147483647);
}

TEST(PropertyList, NumbersCompareByValueWhateverTheirType)
{
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Array({1, "a"}), Array({1.0, "a"}));
}

TEST(PropertyListIO, XmlRoundTripKeepsIntegerRealAndBooleanApart)
{
    test::TemporaryHome home;
    const QDateTime when = QDateTime::fromString("2024-03-01T10:20:30Z", Qt::ISODate);
    // The byte array gets an explicit length because its first byte is zero and would otherwise
    // end the string. The list holds an empty dictionary to cover empty containers.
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
        // The stored types are checked one by one because equality goes by value: a real 2.0 that
        // came back as the integer 2 would still pass the comparison of whole dictionaries below.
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
    // A regular file stands where the path needs a folder, so the write fails whatever the user's
    // permissions are.
    const QString blocker = home.writeFile("blocker", "a file, not a folder");
    QString error;
    EXPECT_FALSE(plist::writeFile(blocker + "/inside.plist", Dictionary{{"A", 1}},
                                  plist::Format::Xml, &error));
    EXPECT_FALSE(error.isEmpty());
}
