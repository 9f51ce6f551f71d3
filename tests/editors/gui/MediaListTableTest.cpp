// The media list table and scaling controls over the frame: the title over the first column, the
// cells, a drag and drop inside the table, the selection reaching the frame, and the scaling
// controls writing the selected entries.

#include "editors/media/MediaListTable.h"
#include "editors/media/ScalingControlsView_p.h"
#include "support/editors/RecordingDesignerServices.h"
#include "widgets/controls/ValueStepper.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tp {
namespace {

// A concrete image list frame that records the name of each entry it is told to show, so a test
// can see which selections reached it.
class ShownMember : public MediaListFrame {
public:
    explicit ShownMember(DesignerServices& designer) : MediaListFrame(designer, MediaListKind::Image) {}
    QStringList shown;
    void setDefaultDict(Dictionary) const override {}
    void setGUI(Dictionary entry, bool) override
    {
        shown << entry.stringValue("ImageName");
        // Passes the entry on to the scaling controls as well; the recording alone would leave
        // them without its values.
        showScaling(entry);
    }
    void getGUI(Dictionary) const override {}
    void setDefaultGUI() override {}

protected:
    // No path yields an entry here: the tests fill the frame through setList.
    QList<Dictionary> entriesForPath(const QString&) override { return {}; }
};

// Makes one entry for each letter, named by it, so the order of a list can be written as a short
// string. Each has a size of 640 x 480, from which the scaling test works out its proportions.
Array lettered(const QString& letters)
{
    Array entries;
    for (QChar letter : letters)
        entries.append(Dictionary{{"ImageName", QString(letter)}, {"Width", 640}, {"Height", 480}});
    return entries;
}

class MediaListTableTest : public ::testing::Test {
protected:
    test::RecordingDesignerServices designer;
    ShownMember frame{designer};
    // Declared after the frame it is built on, so it is created later and destroyed earlier.
    std::unique_ptr<MediaListTable> table = std::make_unique<MediaListTable>(
        frame, QList<MediaListTableModel::Column>{{"ImageName", "Name"}, {"ImageInfo", "Info"}});

    // Joins the cells of one column from top to bottom, so "ABC" stands for three rows in that
    // order.
    QString column(int c) const
    {
        QString text;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            text += table->model()->index(row, c).data().toString();
        return text;
    }
};

TEST_F(MediaListTableTest, ShowsTheEntriesUnderTheTitleAndSelectsTheLastRow)
{
    frame.setList(lettered("ABC"));
    EXPECT_EQ(column(0), QStringLiteral("ABC"));
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Image List (3)"));
    EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Info"));
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    // Rows count from 0, so 2 is the last of the three.
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 2);
}

TEST_F(MediaListTableTest, AClickedRowIsShownAndAnEditedCellStored)
{
    frame.setList(lettered("ABC"));
    // Filling the list selects a row too, so the record is emptied to leave only what the click
    // shows.
    frame.shown.clear();
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // table. The table has to be on screen first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // The whole list is compared, so a click that showed the entry twice would fail as well.
    EXPECT_EQ(frame.shown, QStringList{"A"});
    EXPECT_EQ(frame.selectedRows(), std::vector<int>{0});

    EXPECT_TRUE(table->model()->setData(table->model()->index(1, 0), "Z"));
    EXPECT_EQ(frame.items().at(1).toDictionary().stringValue("ImageName"), QStringLiteral("Z"));
}

TEST_F(MediaListTableTest, RowsDroppedInsideTheTableAreReordered)
{
    frame.setList(lettered("ABCDE"));
    std::unique_ptr<QMimeData> dragged(table->model()->mimeData({table->model()->index(1, 0), table->model()->index(2, 0)}));
    ASSERT_TRUE(dragged->hasFormat("MyImageTableViewDataType"));
    EXPECT_TRUE(table->model()->canDropMimeData(dragged.get(), Qt::MoveAction, -1, -1, {}));
    // Row and column -1 with no parent are what Qt passes for a drop on no particular item, and
    // the rows then go to the end. Taking B and C out of ABCDE leaves ADE, and adding them in
    // their old order gives ADEBC.
    ASSERT_TRUE(table->model()->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, {}));
    EXPECT_EQ(column(0), QStringLiteral("ADEBC"));
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());

    QMimeData other;
    other.setText("B");
    // Plain text lacks the table's own format and is refused, even though it names a letter of the
    // list.
    EXPECT_FALSE(table->model()->canDropMimeData(&other, Qt::MoveAction, 0, 0, {}));
}

TEST_F(MediaListTableTest, ScalingControlsWriteTheSelectedEntries)
{
    frame.setList(lettered("AB"));
    ScalingControlsView controls(frame);
    // Fills the controls from the selected entry, which after setList is the last one, B.
    controls.showFrame();
    EXPECT_EQ(controls.widthField()->text(), QStringLiteral("640"));
    // With the proportions constrained, the height follows the width: 320 is half of 640, so 480
    // becomes 240. The typed width is stored as typed, and the computed height is written with six
    // decimals.
    controls.constrainBox()->click();
    controls.widthField()->setText("320");
    Q_EMIT controls.widthField()->editingFinished();
    EXPECT_EQ(controls.heightField()->text(), QStringLiteral("240.000000"));
    const Dictionary b = frame.items().at(1).toDictionary();
    EXPECT_EQ(b.stringValue("WidthScaling"), QStringLiteral("320"));
    EXPECT_EQ(b.stringValue("HeightScaling"), QStringLiteral("240.000000"));
    // A isn't selected, so it must not even gain the key.
    EXPECT_FALSE(frame.items().at(0).toDictionary().contains("WidthScaling"));
}

}  // namespace
}  // namespace tp
