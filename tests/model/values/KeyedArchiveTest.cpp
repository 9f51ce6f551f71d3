/*
 * Checks both directions of the keyed-archive codec. Fixture archives go through archiveFile into
 * plist::dictionaryFromKeyedArchive and must either match a known dictionary or be refused with a
 * fitting error. Dictionaries given to plist::keyedArchiveData must decode back equal, and their
 * bytes are also opened as a plain property list to look at the records inside. A refusal shows as
 * an empty optional when reading and as empty bytes when writing, with the reason in an optional
 * error text.
 */
#include "model/values/KeyedArchive.h"
#include "model/values/PropertyListIO.h"
#include "support/TestEnvironment.h"
#include "support/model/NestedArrays.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace tp;

namespace {

// The archives of tests/fixtures/model/keyed-archives were written by make_archives.py beside them
// with Python's plistlib, in the layout of the platform's keyed archiver.
QByteArray archiveFile(const char* name)
{
    return test::testData(QStringLiteral("model/keyed-archives/%1.bplist").arg(QLatin1String(name)));
}

}  // namespace

TEST(KeyedArchive, ArchivesWrittenElsewhereDecode)
{
    struct Case {
        const char* file;
        Dictionary expected;
    };
    const Case cases[] = {
        {"greeting", {{"command", 0}, {"sender", 0}}},
        {"gamma-request", {{"command", 2}, {"sender", 0}, {"value", "All"}}},
        {"device-information",
         {{"command", 1},
          {"sender", 3},
          {"value", Dictionary{{"Model", "iPad3,4"}, {"Name", "Lab iPad"}, {"Resolution", "2048 x 1536"}, {"Brightness", 0.75}}}}},
        {"every-kind",
         {{"text", QStringLiteral("Écran ✓")},
          {"channels", Array{"Red", "Red", "Green"}},
          {"flags", Array{true, false}},
          {"integers", Array{-7, 0, qint64(1) << 40}},
          {"reals", Array{0.5, -1.25e-3}},
          {"empty array", Array()},
          {"empty dictionary", Dictionary()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        const std::optional<Dictionary> decoded = plist::dictionaryFromKeyedArchive(archiveFile(c.file), &error);
        // An ASSERT, because the next line dereferences the optional; a fixture that fails to
        // decode ends the test here with the decoder's reason.
        ASSERT_TRUE(decoded) << error.toStdString();
        EXPECT_EQ(*decoded, c.expected) << describe(Value(*decoded)).toStdString();
    }

    // Numbers keep their kinds, which equality alone does not tell.
    const Dictionary kinds = *plist::dictionaryFromKeyedArchive(archiveFile("every-kind"));
    // Values compare by number, so Array{true, false} equals Array{1, 0} and the loop above would
    // pass even if the flags came back as integers.
    EXPECT_TRUE(kinds.arrayValue("flags").at(0).isBool());
    EXPECT_TRUE(kinds.arrayValue("integers").at(0).isInteger());
    EXPECT_TRUE(kinds.arrayValue("reals").at(0).isReal());
    const Dictionary information = plist::dictionaryFromKeyedArchive(archiveFile("device-information"))->dictionaryValue("value");
    EXPECT_TRUE(information.value("Brightness").isReal());

    // An object two members refer to is read once and shared.
    const Dictionary shared = *plist::dictionaryFromKeyedArchive(archiveFile("shared-dictionary"));
    // Identity is asked for, not equality: two separate copies with the same colours would compare
    // equal, but a change made through one would not show in the other.
    EXPECT_TRUE(shared.dictionaryValue("first").isIdenticalTo(shared.dictionaryValue("second")));
    EXPECT_EQ(shared.dictionaryValue("first"), (Dictionary{{"R", 1.0}, {"G", 0.0}, {"B", 0.0}}));
}

TEST(KeyedArchive, WhatIsWrittenDecodesBackInTheArchiversLayout)
{
    // The data mixes 0.0, -1 and true so that a lost number kind can be noticed, uses "All" twice
    // for the count further down, and nests empty containers, which have no members to carry their
    // type.
    const Dictionary message{
        {"command", 9},
        {"sender", 0},
        {"value", Dictionary{{"Phosphor", "All"}, {"Data", Array{80.5, 61.25, 0.0, -1, true, "All"}}}},
        {"nested", Array{Array{Dictionary()}, Array()}},
    };
    const QByteArray bytes = plist::keyedArchiveData(message);
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    const std::optional<Dictionary> decoded = plist::dictionaryFromKeyedArchive(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, message);
    EXPECT_TRUE(decoded->dictionaryValue("value").arrayValue("Data").at(0).isReal());
    EXPECT_TRUE(decoded->dictionaryValue("value").arrayValue("Data").at(3).isInteger());
    EXPECT_TRUE(decoded->dictionaryValue("value").arrayValue("Data").at(4).isBool());

    // The top level as the archiver writes it; the text "All" is one object for both its uses.
    const Dictionary top = plist::fromData(bytes)->toDictionary();
    EXPECT_EQ(top.stringValue("$archiver"), "NSKeyedArchiver");
    EXPECT_EQ(top.value("$version"), Value(100000));
    // Index 1 is the first real object, because slot 0 of $objects is taken by the "$null" text;
    // the root record is therefore read from objects.at(1) below.
    EXPECT_EQ(top.dictionaryValue("$top"), (Dictionary{{"root", Dictionary{{"CF$UID", 1}}}}));
    const Array objects = top.arrayValue("$objects");
    EXPECT_EQ(objects.at(0), Value("$null"));
    qsizetype all = 0;
    // The message holds "All" as the Phosphor value and again in the Data array, so a writer that
    // stored each use separately would give 2 here.
    for (const Value& object : objects)
        all += object == Value("All") ? 1 : 0;
    EXPECT_EQ(all, 1);
    const Dictionary rootRecord = objects.at(1).toDictionary();
    EXPECT_TRUE(rootRecord.contains("NS.keys"));
    EXPECT_TRUE(rootRecord.contains("NS.objects"));
    // The $class member is itself a reference, a dictionary whose CF$UID number is an index into
    // $objects, so the class record takes one more lookup.
    const Dictionary classRecord = objects.at(rootRecord.dictionaryValue("$class").intValue("CF$UID")).toDictionary();
    EXPECT_EQ(classRecord.stringValue("$classname"), "NSDictionary");
    EXPECT_EQ(classRecord.arrayValue("$classes"), (Array{"NSDictionary", "NSObject"}));
}

TEST(KeyedArchive, MalformedArchivesAreRefused)
{
    struct Case {
        const char* file;
        // Matching part of the message ties each fixture to the check it was made for; an archive
        // refused for a different reason fails the test.
        const char* reason;  // a part of the error
    };
    const Case cases[] = {
        {"bad-uid-out-of-range", "outside"},
        {"bad-uid-to-null", "$null"},
        {"bad-member-not-a-reference", "not a reference"},
        {"bad-counts-differ", "keys for"},
        {"bad-no-class", "not a reference"},
        {"bad-unknown-class", "NSURL"},
        {"bad-key-not-a-string", "not a string"},
        {"bad-cycle", "holds itself"},
        {"bad-too-deep", "deeper than 32"},
        {"bad-data-value", "not read"},
        {"bad-root-not-a-dictionary", "root object is not a dictionary"},
        {"bad-archiver", "$archiver"},
        {"bad-version", "$version"},
        {"bad-no-top", "$top"},
        {"bad-xml", "not a binary property list"},
        {"bad-truncated", "not a binary property list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = archiveFile(c.file);
        // Empty bytes are refused too, as the last loop shows, so an empty fixture is stopped here
        // and not counted as a refusal.
        ASSERT_FALSE(bytes.isEmpty());
        QString error;
        EXPECT_FALSE(plist::dictionaryFromKeyedArchive(bytes, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    // These have no fixture: no bytes at all, a header with nothing after it, and a well-formed
    // binary property list that has none of the archive's own top-level members.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("bplist00"), plist::toData(Value(Dictionary{{"command", 0}}), plist::Format::Binary)})
        EXPECT_FALSE(plist::dictionaryFromKeyedArchive(bytes));
}

TEST(KeyedArchive, NestingIsBoundedBothWaysAndOtherKindsAreNotWritten)
{
    // The root is the first level.
    const QByteArray deepest =
        plist::keyedArchiveData(Dictionary{{"value", test::nestedArrays(plist::maximumArchiveNesting - 1)}});
    // The dictionary uses one level and the arrays the other maximumArchiveNesting - 1, so this is
    // the deepest value that is still written. With a bound of 32 that is one dictionary around 31
    // arrays.
    ASSERT_FALSE(deepest.isEmpty());
    EXPECT_TRUE(plist::dictionaryFromKeyedArchive(deepest));
    QString error;
    // One more array puts the total one past the bound, and the writer gives no bytes at all, not
    // a shortened archive.
    EXPECT_TRUE(plist::keyedArchiveData(Dictionary{{"value", test::nestedArrays(plist::maximumArchiveNesting)}}, &error)
                    .isEmpty());
    EXPECT_TRUE(error.contains("deeper")) << error.toStdString();

    // A dictionary that holds itself stops at the bound instead of running on.
    Dictionary loop;
    // Dictionaries share their storage between holders, so this stores the dictionary inside
    // itself and not a copy of its earlier, empty state.
    loop.setValue("self", loop);
    EXPECT_TRUE(plist::keyedArchiveData(loop).isEmpty());
    // Takes the self-reference out again, so that the storage no longer holds itself when loop
    // goes out of scope.
    loop.remove("self");

    // Null, date and data values are not written. One such member makes the whole archive empty;
    // it is not left out silently while the rest is kept.
    for (const Value& value : {Value(), Value(QDateTime::currentDateTimeUtc()), Value(QByteArray("\x01\x02"))}) {
        SCOPED_TRACE(describe(value).toStdString());
        EXPECT_TRUE(plist::keyedArchiveData(Dictionary{{"value", value}}).isEmpty());
    }
}
