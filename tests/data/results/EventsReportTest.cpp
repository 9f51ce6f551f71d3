// The session's events table, from the run's entries and from the events report file.

#include "data/results/EventsReport.h"
#include "model/values/OpenStepText.h"
#include "runner/session/LogToFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

namespace tp {
namespace {

// The order of the exchanges of a selection sort, written out as its definition states it.
std::vector<qsizetype> selectionSortOrder(std::vector<float> keys)
{
    std::vector<qsizetype> rows(keys.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = qsizetype(i);
    // The strict comparison picks the leftmost of equal keys. With {1, 1, 0} the first pass
    // exchanges places 0 and 2, giving rows {2, 1, 0}; the second finds nothing smaller and leaves
    // them.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::size_t smallest = i;
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            if (keys[j] < keys[smallest])
                smallest = j;
        if (smallest != i) {
            std::swap(keys[i], keys[smallest]);
            std::swap(rows[i], rows[smallest]);
        }
    }
    return rows;
}

// Returns the path without its extension, the form reloadReport expects. The file is closed when
// the function returns, so the bytes are on disk before anyone reads them, and a later call
// overwrites the same report.
QString writeReport(const QTemporaryDir& folder, const QByteArray& bytes)
{
    QFile file(folder.filePath("Ann_3.rtspx"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return folder.filePath("Ann_3");
}

TEST(EventsReportFromEntries, RowsInTheOrderOfStartTimesWithNAForWhatIsMissing)
{
    // B, A, C come out as A, C, B: the entry without a start time goes first, then 1.0, then 2.5.
    // Gaps are filled with "NA" so that all columns keep the same number of rows.
    const Array entries{Dictionary{{"Name", "B"}, {"StartTime", 2.5}},
                        Dictionary{{"Name", "A"}, {"Response", "Hit"}},
                        Dictionary{{"Name", "C"}, {"StartTime", 1.0}, {"PreFly", 2}, {"ChildReport", Dictionary{{"X", 1}}}}};
    const Dictionary columns = generateReport(entries);
    EXPECT_EQ(columns.keys(), (QStringList{"Name", "PreFly", "Response", "StartTime"}))
        << "arrays and dictionaries make no column; live names are kept";
    EXPECT_EQ(columns.value("Name"), Value(Array{"A", "C", "B"}));
    EXPECT_EQ(columns.value("StartTime"), Value(Array{"NA", 1.0, 2.5}));
    EXPECT_EQ(columns.value("Response"), Value(Array{"Hit", "NA", "NA"}));
    EXPECT_TRUE(generateReport(Array{}).isEmpty());
}

TEST(EventsReportFromFile, EntriesTheRunnerWroteReadBackAsText)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("Ann_3.rtspx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quoted text holds a semicolon and escaped quotes, characters that also structure the
    // written format, so a careless split would damage the columns after it.
    const Array entries{
        Dictionary{{"Name", "Target"}, {"Kind", "Multimedia"}, {"StartTime", 2.5}, {"PreFly", 0.25},
                   {"Text", "Hello; \"world\""}},
        Dictionary{{"Name", "Choice"}, {"StartTime", "NA"}, {"Response", "Hit"},
                   {"ChildReport", Dictionary{{"Name", "Inner"}, {"Deeper", Dictionary{{"Level", 3}}}}}},
        Dictionary{{"Name", "Stairs"}, {"StartTime", 1.0}, {"Levels", Array{1, 2}}},
    };
    for (const Value& entry : entries)
        ASSERT_TRUE(LogToFile(&file, openStepText(entry)));
    // Closing flushes the buffered entries; reloadReport opens the file by itself and might
    // otherwise find it incomplete.
    file.close();

    const std::optional<Dictionary> columns = reloadReport(folder.filePath("Ann_3"));
    ASSERT_TRUE(columns);
    EXPECT_FALSE(columns->contains("ChildReport")) << "a nested report is dropped whole";
    EXPECT_FALSE(columns->contains("Deeper"));
    // The key written as "PreFly" comes back as "Prefly", unlike in a report made from live
    // entries, which keeps the name.
    EXPECT_FALSE(columns->contains("PreFly"));
    EXPECT_EQ(columns->value("Name"), Value(Array{"Choice", "Stairs", "Target"}));
    const Array times = columns->arrayValue("StartTime");
    ASSERT_EQ(times.count(), 3);
    EXPECT_EQ(times.at(0), Value("NA"));
    // Everything read from the file is text, so a start time has to be converted before it can be
    // compared as a number.
    EXPECT_TRUE(times.at(1).isString());
    EXPECT_EQ(times.at(1).toDouble(), 1.0);
    EXPECT_EQ(times.at(2).toDouble(), 2.5);
    EXPECT_EQ(columns->value("Prefly"), Value(Array{"NA", "NA", "0.25"}));
    EXPECT_EQ(columns->value("Response"), Value(Array{"Hit", "NA", "NA"}));
    EXPECT_EQ(columns->value("Kind"), Value(Array{"NA", "NA", "Multimedia"}));
    // An array does make a column here, as text, whereas live entries drop it. Blanks and line
    // breaks are removed so that only the content is compared.
    EXPECT_EQ(columns->value("Levels").toArray().at(1).toString().remove(' ').remove('\n'), "1,2");
}

TEST(EventsReportFromFile, OddTextAlwaysEnds)
{
    QTemporaryDir folder;
    const struct {
        const char* name;
        QByteArray text;
        QStringList names;
    } cases[] = {
        {"empty", "", {}},
        {"a closing brace with no opening one", "{\n    Name = \"a}b\";\n    StartTime = 1;\n}\n", {"Name", "StartTime"}},
        {"a line without a key", "{\n    garbage;\n    Name = X;\n}\n", {"Name"}},
        {"unbalanced opening braces", "{\n    Name = {{;\n}\n{\n    Name = Y;\n}\n", {"Name"}},
    };
    for (const auto& c : cases) {
        const std::optional<Dictionary> columns = reloadReport(writeReport(folder, c.text));
        // Even an empty file gives a value, a dictionary without columns; no value at all is kept
        // for files that cannot be read.
        ASSERT_TRUE(columns) << c.name;
        EXPECT_EQ(columns->keys(), c.names) << c.name;
    }
}

TEST(EventsReportFromFile, WhatCannotBeReadGivesNothing)
{
    QTemporaryDir folder;
    EXPECT_FALSE(reloadReport(folder.filePath("missing")));
    // The bytes FF and FE never occur in valid UTF-8.
    EXPECT_FALSE(reloadReport(writeReport(folder, QByteArray("{\n    Name = \xff\xfe;\n}\n"))))
        << "not UTF-8";
    QFile big(folder.filePath("big.rtspx"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing makes the file one byte too long for the limit without writing its content.
    ASSERT_TRUE(big.resize(kMaximumEventsReportSize + 1));
    big.close();
    EXPECT_FALSE(reloadReport(folder.filePath("big")));
}

TEST(EventsReportOrder, ExactlyTheExchangesOfASelectionSort)
{
    std::mt19937 generator(7);
    // Only ten different values for 200 keys force many ties, where a stable sort would give
    // another order. Halves are exact in a float, so equal keys really compare equal.
    std::uniform_int_distribution<int> few(0, 9);
    for (int round = 0; round < 20; ++round) {
        std::vector<float> keys(200);
        for (float& k : keys)
            k = float(few(generator)) / 2.0f;
        EXPECT_EQ(startTimeOrder(keys), selectionSortOrder(keys)) << "round " << round;
    }
    // Exchanges move equal times out of their order: the sort is not stable.
    EXPECT_EQ(startTimeOrder({1, 1, 0}), (std::vector<qsizetype>{2, 1, 0}));
    EXPECT_TRUE(startTimeOrder({}).empty());
}

TEST(EventsReportOrder, EveryColumnMovesWithItsRow)
{
    // The unreadable time "x" sorts ahead of "1" and "3", and its name moves with it.
    Dictionary columns{{"StartTime", Array{"3", "x", "1"}}, {"Name", Array{"c", "none", "a"}}};
    orderByStartTime(columns);
    EXPECT_EQ(columns.value("Name"), Value(Array{"none", "a", "c"}));
    // Without a StartTime column there is nothing to sort by, and the rows stay as they are.
    Dictionary untimed{{"Name", Array{"b", "a"}}};
    orderByStartTime(untimed);
    EXPECT_EQ(untimed.value("Name"), Value(Array{"b", "a"}));
}

}  // namespace
}  // namespace tp
