// Numerical matrices: element places in both orientations, the packed triangle, what setting a
// value stores, and the table that shows a matrix.

#include "data/arrays/NumericalArrayDS_p.h"
#include "data/arrays/NumericalTrianularArray_p.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace tp {
namespace {

// A value is its packed place plus one, so a value read back tells where it came from: 8 was taken
// from place 7.
std::array<float, 15> oneToFifteen()
{
    std::array<float, 15> values{};
    std::iota(values.begin(), values.end(), 1.0f);
    return values;
}

// Goes through valueAtRow() and so through the matrix's own mapping of places. A refused place
// would appear as 0 here, because an invalid QVariant converts to 0.
std::vector<double> rowOf(const NumericalArray& matrix, int row)
{
    std::vector<double> values;
    for (int c = 0; c < matrix.columns(); ++c)
        values.push_back(matrix.valueAtRow(row, c).toDouble());
    return values;
}

std::vector<double> columnOf(const NumericalArray& matrix, int column)
{
    std::vector<double> values;
    for (int r = 0; r < matrix.rows(); ++r)
        values.push_back(matrix.valueAtRow(r, column).toDouble());
    return values;
}

TEST(NumericalArray, InvalidShapesGiveNoMatrix)
{
    struct Case {
        int type, rows, columns, orientation;
    };
    // One argument is out of range in each case while the others would do, so a refusal can be put
    // down to that argument alone.
    for (const Case& c : {Case{5, 2, 2, 0}, Case{-1, 2, 2, 0}, Case{0, 0, 2, 0}, Case{0, 2, -1, 0}, Case{0, 2, 2, 2}})
        EXPECT_EQ(NumericalArray::create(c.type, nullptr, c.rows, c.columns, c.orientation), nullptr)
            << c.type << " " << c.rows << "x" << c.columns << " orientation " << c.orientation;
    // A triangle is mirrored across its diagonal and so has to be square; 3 by 4 is refused
    // although its type and both counts are valid by themselves.
    EXPECT_EQ(NumericalTrianularArray::initWithUpperTriangularArrayType(3, nullptr, 3, 4), nullptr);
}

TEST(NumericalArray, ElementPlacesFollowTheOrientation)
{
    auto columnMajor = NumericalArray::create(NumericalArray::Int, nullptr, 2, 3, NumericalArray::ColumnMajor);
    auto rowMajor = NumericalArray::create(NumericalArray::Int, nullptr, 2, 3, NumericalArray::RowMajor);
    ASSERT_TRUE(columnMajor && rowMajor);
    // Column-major places are column * rows + row, here 2 * 2 + 1 = 5; row-major ones are row *
    // columns + column, here 1 * 3 + 2 = 5. The last element has the same place in both, so (0, 2)
    // is needed to tell them apart: 4 against 2.
    EXPECT_EQ(columnMajor->arrayIndexForRow(1, 2), 5u);
    EXPECT_EQ(rowMajor->arrayIndexForRow(1, 2), 5u);
    EXPECT_EQ(columnMajor->arrayIndexForRow(0, 2), 4u);
    EXPECT_EQ(rowMajor->arrayIndexForRow(0, 2), 2u);

    std::array<qint32, 6> storage{10, 11, 12, 13, 14, 15};
    auto borrowed = NumericalArray::create(NumericalArray::Int, storage.data(), 2, 3, NumericalArray::RowMajor);
    // Row 1 starts after the three elements of row 0, so (1, 0) is place 3, which holds 13.
    EXPECT_EQ(borrowed->valueAtRow(1, 0).toInt(), 13);
    EXPECT_TRUE(borrowed->setValue(99, 0, 1));
    EXPECT_EQ(storage[1], 99) << "the caller's storage is used as it is";
}

TEST(NumericalArray, UpperTriangleReadsAsASymmetricMatrix)
{
    std::array<float, 15> packed = oneToFifteen();
    // Only the upper half is stored, row after row, each one shorter than the last: 1 to 5, 6 to
    // 9, 10 to 12, 13 to 14, then 15. Row 1 begins at its diagonal element in place 5.
    auto rows = NumericalTrianularArray::initWithUpperTriangularArrayType(NumericalArray::Float, packed.data(), 5, 5,
                                                                          NumericalArray::RowMajor);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rowOf(*rows, 0), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rowOf(*rows, 1), (std::vector<double>{2, 6, 7, 8, 9}));
    EXPECT_EQ(rowOf(*rows, 4), (std::vector<double>{5, 9, 12, 14, 15}));
    // (3, 1) lies below the diagonal and is read as (1, 3). That is two past the diagonal of row
    // 1, place 5 + 2 = 7, so both give 8.
    EXPECT_EQ(rows->valueAtRow(3, 1).toDouble(), 8);
    EXPECT_EQ(rows->valueAtRow(1, 3).toDouble(), 8);

    // Packed by columns, column c holds c + 1 values and starts at place c * (c + 1) / 2. Column 4
    // starts at place 10 and reads 11 to 15, and (0, 1) is place 1, the value 2, as it would be by
    // rows too.
    auto columns = NumericalTrianularArray::initWithUpperTriangularArrayType(NumericalArray::Float, packed.data(), 5,
                                                                             5, NumericalArray::ColumnMajor);
    EXPECT_EQ(columnOf(*columns, 4), (std::vector<double>{11, 12, 13, 14, 15}));
    EXPECT_EQ(columns->valueAtRow(0, 1).toDouble(), 2);
}

TEST(NumericalArray, LowerTrianglePacksAsTheUpperOneTransposed)
{
    std::array<float, 15> packed = oneToFifteen();
    // In a lower triangle packed by rows, (r, c) is at r * (r + 1) / 2 + c, just where the upper
    // triangle packed by columns keeps (c, r). As both read symmetrically, the same storage must
    // give the same full matrix.
    auto lowerByRows = NumericalTrianularArray::initWithLowerTriangularArrayType(NumericalArray::Float, packed.data(),
                                                                                 5, 5, NumericalArray::RowMajor);
    auto upperByColumns = NumericalTrianularArray::initWithUpperTriangularArrayType(
        NumericalArray::Float, packed.data(), 5, 5, NumericalArray::ColumnMajor);
    EXPECT_EQ(lowerByRows->triangularity(), NumericalTrianularArray::Lower);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(rowOf(*lowerByRows, r), rowOf(*upperByColumns, r)) << "row " << r;
}

TEST(NumericalArray, SettingAValueStoresWhatTheElementTypeReads)
{
    struct Case {
        int type;
        QVariant value;
        bool stored;
        QVariant expected;
    };
    // This is 2^32 + 7, too large for 32 bits. A Long element keeps the low 32 bits and reads 7,
    // while a LongLong element keeps the whole number.
    const qint64 big = 0x1'0000'0007LL;
    // Text is read as far as it forms a number: leading blanks and trailing letters are passed
    // over, but text that does not begin with a number is refused. Fractions put into an Int are
    // cut toward zero, so -3.7 gives -3 and not -4. A list is no number even when its one string
    // is.
    const Case cases[] = {
        {NumericalArray::Int, QStringLiteral("12abc"), true, 12},
        {NumericalArray::Int, QStringLiteral("  -4"), true, -4},
        {NumericalArray::Int, QStringLiteral("abc12"), false, 0},
        {NumericalArray::Int, 3.7, true, 3},
        {NumericalArray::Int, -3.7, true, -3},
        {NumericalArray::Long, QString::number(big), true, 7},
        {NumericalArray::LongLong, QString::number(big), true, big},
        {NumericalArray::LongLong, big, true, big},
        {NumericalArray::Float, QStringLiteral("2.5e1x"), true, 25.0},
        {NumericalArray::Double, QStringLiteral(".5"), true, 0.5},
        {NumericalArray::Double, QStringLiteral("e5"), false, 0.0},
        {NumericalArray::Double, QVariant(QStringList{"1"}), false, 0.0},
    };
    // Every case gets a new matrix with storage of its own, so a refused value must leave the
    // starting 0 to be read back.
    for (const Case& c : cases) {
        auto matrix = NumericalArray::create(c.type, nullptr, 1, 1);
        EXPECT_EQ(matrix->setValue(c.value, 0, 0), c.stored) << c.type << " " << c.value.toString().toStdString();
        EXPECT_EQ(matrix->valueAtRow(0, 0), c.expected) << c.type << " " << c.value.toString().toStdString();
    }
}

TEST(NumericalArray, PlacesOutsideTheMatrixAreRefused)
{
    std::array<qint32, 4> storage{1, 2, 3, 4};
    auto matrix = NumericalArray::create(NumericalArray::Int, storage.data(), 2, 2);
    // Row and column have to be checked one by one. In either orientation one of (2, 0) and (0, 2)
    // works out to place 2, which lies inside the four elements and would quietly reach another
    // cell.
    for (auto [row, column] : {std::pair{2, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{0, -1}}) {
        EXPECT_FALSE(matrix->valueAtRow(row, column).isValid()) << row << "," << column;
        EXPECT_FALSE(matrix->setValue(9, row, column)) << row << "," << column;
    }
    // The matrix works on the caller's storage, so a refused write that still landed would show
    // here.
    EXPECT_EQ(storage, (std::array<qint32, 4>{1, 2, 3, 4}));
}

TEST(NumericalArrayDS, ShowsAndEditsTheMatrixWithTheDefaultLook)
{
    // Shared between the test and the data source, so edits made through the table can be read
    // from the matrix directly.
    std::shared_ptr<NumericalArray> matrix = NumericalArray::create(NumericalArray::LongLong, nullptr, 2, 3);
    // Nine thousand million does not fit in 32 bits; the display below has to carry the full
    // 64-bit value.
    matrix->setValue(QStringLiteral("9000000000"), 1, 2);
    auto source = NumericalArrayDS::initWithNumericalArray(matrix);
    ASSERT_TRUE(source);
    QTableView view;
    source->bindToTableView(view);

    EXPECT_EQ(view.model(), source.get());
    EXPECT_EQ(source->rowCount(), 2);
    EXPECT_EQ(source->columnCount(), 3);
    EXPECT_EQ(source->data(source->index(1, 2), Qt::DisplayRole).toString(), "9000000000");
    // The tool tip counts rows and columns from 1, so index (1, 2) reads "(2,3)".
    EXPECT_EQ(source->data(source->index(1, 2), Qt::ToolTipRole).toString(), "(2,3)");
    EXPECT_TRUE(source->flags(source->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(source->setData(source->index(0, 1), QStringLiteral("-5"), Qt::EditRole));
    EXPECT_EQ(matrix->valueAtRow(0, 1).toLongLong(), -5);
    // The matrix refuses text without a number, and the model must pass that refusal on to the
    // view.
    EXPECT_FALSE(source->setData(source->index(0, 1), QStringLiteral("x"), Qt::EditRole));

    EXPECT_TRUE(view.horizontalHeader()->isHidden());
    EXPECT_TRUE(view.showGrid());
    EXPECT_EQ(view.horizontalHeader()->minimumSectionSize(), 50);
    EXPECT_EQ(view.columnWidth(0), 50) << "25 wide at first, held at the 50 minimum";
    // Rows are 4 higher than the font's point size: 10 gives 14 here, and the 20 point font of the
    // next test gives 24.
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), 14);
    EXPECT_EQ(view.font().pointSize(), 10);
    EXPECT_EQ(view.font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

TEST(NumericalArrayDS, AttributesSetFormatFontAndWidths)
{
    std::shared_ptr<NumericalArray> matrix = NumericalArray::create(NumericalArray::Double, nullptr, 1, 2);
    matrix->setValue(1.23456, 0, 0);
    auto source = NumericalArrayDS::initWithNumericalArray(matrix);
    // Before a view is bound the default format already applies and rounds to three decimals. The
    // format given on binding then replaces it and leaves one.
    EXPECT_EQ(source->data(source->index(0, 0), Qt::DisplayRole).toString(), "1.235");
    QTableView view;
    QFont font(QStringLiteral("Sans"), 20);
    source->bindToTableView(view, {{NumericalArrayDSFormatterKey, QVariant::fromValue(NumericalFormat{false, 1})},
                                   {NumericalArrayDSFontKey, font},
                                   {NumericalArrayDSInitialColumnWidthKey, 80},
                                   {NumericalArrayDSMinimumColumnWidthKey, 60},
                                   {NumericalArrayDSMaximumColumnWidthKey, 120}});
    EXPECT_EQ(source->data(source->index(0, 0), Qt::DisplayRole).toString(), "1.2");
    EXPECT_EQ(view.columnWidth(1), 80);
    EXPECT_EQ(view.horizontalHeader()->minimumSectionSize(), 50) << "a minimum under the initial width is not used";
    EXPECT_EQ(view.horizontalHeader()->maximumSectionSize(), 120);
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), 24);
    // A null matrix gives no data source at all, rather than one without rows.
    EXPECT_EQ(NumericalArrayDS::initWithNumericalArray(nullptr), nullptr);
}

}  // namespace
}  // namespace tp
