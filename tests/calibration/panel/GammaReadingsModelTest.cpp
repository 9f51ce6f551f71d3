// The table of a record's gamma readings: its columns, their order and headers, the cells computed
// from the stored arrays and ranges, and the text export read back byte for byte.
#include "calibration/panel/GammaReadingsModel.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Builds small records in memory, loads them into the readings table and compares columns,
// headers, cells and exported bytes with values worked out by hand. numbers makes the stored
// arrays, and withReadings wraps the sets in the nesting the model expects. Each test calls
// initGammaReadingsTable before it looks at the table, since that call defines the columns for the
// cells and the exports alike. The export tests also set up a temporary home for the files they
// write.
Array numbers(std::initializer_list<double> values)
{
    Array array;
    for (double value : values)
        array.append(value);
    return array;
}

Dictionary withReadings(const Dictionary& sets)
{
    return Dictionary{{"GammaCalibration", Dictionary{{"ReadingSets", sets}}}};
}

}  // namespace

TEST(GammaReadingsModel, SharedGunValuesShowOneIntensityColumnAndTheOrderStartsWithWhite)
{
    const Array guns = numbers({0.0, 0.5, 1.0});
    // Green gets a deep copy of the levels, so intensity columns are merged because their values
    // are equal, not because they are the same object. The white set has four other levels and
    // keeps its own column, while the levels of its correction match the shared ones and add none.
    const Dictionary record = withReadings(Dictionary{
        {"B", Dictionary{{"GunValues", guns}, {"LumValues", numbers({0, 0.2, 1})}, {"MinLum", 1.0}, {"MaxLum", 9.0}}},
        {"R", Dictionary{{"GunValues", guns}, {"LumValues", numbers({0, 0.3, 1})}}},
        {"G", Dictionary{{"GunValues", guns.deepMutableCopy()}, {"LumValues", numbers({0, 0.4, 1})}}},
        {"RGB", Dictionary{{"GunValues", numbers({0.0, 0.25, 0.75, 1.0})},
                           {"LumValues", numbers({0, 0.1, 0.6, 1})},
                           {"Correction", Dictionary{{"GunValues", guns}, {"LumValues", numbers({0, 0.5, 1})}}}}},
    });
    GammaReadingsModel model;
    model.initGammaReadingsTable(record);
    // The red, green and blue sets share one intensity column, under the first set met ("B").
    EXPECT_EQ(model.columnIdentifiers(),
              (QStringList{"RGB GunValues", "RGB LumValues", "R LumValues", "G LumValues", "B GunValues",
                           "B LumValues", "RGB Correction LumValues"}));
    // The longest column sets the row count: white has four readings, the other sets three.
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("White Intensity (%)"));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Blue Luminance (cd/m²)"));
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Corrected White Luminance (cd/m²)"));
    // Intensities in percent, luminances from their range (0 to 1 when it is not stored).
    EXPECT_FLOAT_EQ(*model.objectValue(0, 1), 25.0f);
    // Blue is stored as 0.2 in the range 1 to 9, so the cell shows 1 + 8 * 0.2 = 2.6. Note the
    // argument order: objectValue takes column then row, while index takes row then column.
    EXPECT_FLOAT_EQ(*model.objectValue(5, 1), 1.0f + 8.0f * 0.2f);
    EXPECT_FLOAT_EQ(*model.objectValue(2, 1), 0.3f);
    EXPECT_FALSE(model.objectValue(2, 3));  // shorter than the row
    EXPECT_FALSE(model.data(model.index(3, 2)).isValid());
    EXPECT_FALSE(GammaReadingsModel::shouldSelectRow(0));
}

TEST(GammaReadingsModel, AnUnknownKeysColumnsFollowTheOrderedOnes)
{
    // The extra set's level 0.1 matches no other array, so it gets an intensity column of its own.
    // Its luminance column comes first, unlike that of the red set.
    const Dictionary record = withReadings(Dictionary{
        {"Extra", Dictionary{{"GunValues", numbers({0.1})}, {"LumValues", numbers({0.2})}}},
        {"R", Dictionary{{"GunValues", numbers({0.0, 1.0})}, {"LumValues", numbers({0.0, 1.0})}}},
    });
    GammaReadingsModel model;
    model.initGammaReadingsTable(record);
    EXPECT_EQ(model.columnIdentifiers(),
              (QStringList{"R GunValues", "R LumValues", "Extra LumValues", "Extra GunValues"}));
    // Loading no record empties a table that was filled before, instead of keeping the old
    // columns.
    model.initGammaReadingsTable(std::nullopt);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GammaReadingsModel, TheExportOfRowsOfUnequalLengthReadsBackByteForByte)
{
    test::TemporaryHome home;
    // Three levels but two luminances, so the last row has a missing cell. The stored 0.25 in the
    // range 2 to 6 is exported as 3.
    const Dictionary record = withReadings(Dictionary{
        {"RGB", Dictionary{{"GunValues", numbers({0.0, 0.5, 1.0})}, {"LumValues", numbers({0.0, 0.25})},
                           {"MinLum", 2.0}, {"MaxLum", 6.0}}},
    });
    GammaReadingsModel model;
    model.initGammaReadingsTable(record);
    const QString path = home.file("readings.txt");
    ASSERT_TRUE(model.textfileDataSummary(path));
    // The superscript two is the single byte b2, as in Latin-1; UTF-8 would need two bytes. A tab
    // follows every cell, the last one included, so a missing value still leaves its tab and the
    // columns stay aligned.
    const QByteArray expected = QByteArray("White Intensity (%)\tWhite Luminance (cd/m\xb2)\t\n") + "0\t2\t\n"
                                + "50\t3\t\n" + "100\t\t\n";
    EXPECT_EQ(test::readFile(path), expected);
    // Selected columns alone.
    ASSERT_TRUE(model.textfileDataSummary(path, {1}));
    EXPECT_EQ(test::readFile(path), QByteArray("White Luminance (cd/m\xb2)\t\n2\t\n3\t\n\t\n"));
}

TEST(GammaReadingsModel, TheSpreadsheetExportsWriteTheirFilesInTheDocumentsFolder)
{
    test::TemporaryHome home;
    GammaReadingsModel model;
    model.initGammaReadingsTable(withReadings(Dictionary{{"R", Dictionary{{"GunValues", numbers({1.0})}}}}));
    // Both names get the same tab-separated text, and an empty path would mean that the export
    // failed. The set has no luminances, so one column is written.
    for (const char* name : {GammaReadingsModel::excelFileName, GammaReadingsModel::numbersFileName}) {
        const QString path = model.spreadsheetDataSummary(name);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.endsWith(QStringLiteral("/Documents/") + QLatin1String(name))) << path.toStdString();
        EXPECT_EQ(test::readFile(path), QByteArray("Red Intensity (%)\t\n100\t\n"));
    }
}
