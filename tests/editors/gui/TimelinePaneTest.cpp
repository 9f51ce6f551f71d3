// The timeline pane offscreen: a bar moves only when dragged with the Control key held, and the pane
// renders at its default and a small size.

#include "editors/timeline/TimelineEventCell_p.h"
#include "editors/timeline/TimelinePane.h"
#include "editors/timeline/TimelineTableModel_p.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace tp {
namespace {

using test::childNode;

// Shows a pane with three events on a one-second timeline: one with a fixed onset, one tied to
// another event, and one whose times are variables. The tests address them by row, 0 to 2 in the
// order given in SetUp.
class TimelinePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.dataSource().timelineDuration = "1";
        pane.dataSource().FillTableWithTimelineEvents(
            {childNode("Fixation", {{"Onset", "0"}, {"Duration", "0.2"}}),
             childNode("Target", {{"Onset", "0.1"}, {"Duration", "0.3"}, {"SOAEvent", "Fixation"}, {"OnsetMode", 1}}),
             childNode("Mask", {{"Onset", "[SOA]"}, {"Duration", "[Dur]"}})},
            60.0f);
        pane.resize(620, 300);
        pane.show();
        // A fatal failure in SetUp keeps the test body from running, so no test drags over a
        // window that was never laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }
    // The rectangle is in viewport coordinates, the same ones the mouse events below use. It is
    // read anew at each call, so it follows a resize of the pane.
    QRect onsetCell(int row) const
    {
        QTableView* view = pane.tableView();
        return view->visualRect(view->model()->index(row, TimelineTableModel::columnOf("OnsetName")));
    }
    // Turns times into pixels by the share of the cell's width: in a cell 300 pixels wide with a
    // whole duration of 1, time 0.05 lies 15 pixels from the left edge and 0.5 lies 150. The
    // pointer passes through the midpoint before the target, so the drag consists of two moves.
    // The modifiers go with the press and the release, as QTest::mouseMove takes none.
    void drag(int row, double fromTime, double toTime, Qt::KeyboardModifiers modifiers)
    {
        const QRect cell = onsetCell(row);
        const auto at = [&](double t) {
            return QPoint(cell.left() + int(t * cell.width() / pane.dataSource().wholeDuration()), cell.center().y());
        };
        QWidget* viewport = pane.tableView()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, at(fromTime));
        QTest::mouseMove(viewport, at((fromTime + toTime) / 2));
        QTest::mouseMove(viewport, at(toTime));
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, at(toTime));
    }

    test::RecordingDesignerServices designer;
    TimelinePane pane{designer};
};

TEST_F(TimelinePaneTest, ABarMovesOnlyWhenDraggedWithControl)
{
    // Time 0.05 lies inside the first bar, which runs from 0 to 0.2, so both drags start on the
    // bar and differ in the modifier alone.
    drag(0, 0.05, 0.5, Qt::NoModifier);
    EXPECT_EQ(pane.dataSource().rows()[0].onsetName.toDouble(), 0.0);
    drag(0, 0.05, 0.5, Qt::ControlModifier);
    const double moved = pane.dataSource().rows()[0].onsetName.toDouble();
    // The onset follows the pointer and not the distance dragged: a shift by 0.5 - 0.05 would give
    // 0.45, outside the tolerance.
    EXPECT_NEAR(moved, 0.5, 0.03);
    // At 60 frames a second an onset of 0.5 is frame 30. The small addition keeps a product such
    // as 29.9999999 from leaving a remainder near 1 instead of near 0.
    EXPECT_NEAR(std::fmod(moved * 60.0 + 1e-6, 1.0), 0.0, 1e-4) << "on a frame";
    EXPECT_EQ(pane.onsetField()->text(), QString::asprintf("%0.3f", moved));
    drag(2, 0.0, 0.3, Qt::ControlModifier);
    EXPECT_EQ(pane.dataSource().rows()[2].onsetName.toString(), "[SOA]") << "a text onset is not dragged";
}

// A child of the view that, going first of its siblings, drags the first bar with Control held: its
// view is then half destroyed, its viewport still whole.
class DragAtTeardown : public QWidget {
public:
    DragAtTeardown(QTableView& view, QPoint from, QPoint to) : QWidget(&view), viewport(view.viewport()), from(from), to(to)
    {
        // Lowering a widget moves it to the front of its parent's list of children, and Qt deletes
        // children in that order, so this one goes before the viewport.
        lower();
    }
    ~DragAtTeardown() override
    {
        // The guarded pointer turns null once the viewport is destroyed, in which case there is
        // nothing left to drag on.
        if (!viewport)
            return;
        QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ControlModifier, to);
    }

private:
    QPointer<QWidget> viewport;
    QPoint from;
    QPoint to;
};

TEST_F(TimelinePaneTest, AViewTornDownUnderADragCallsNothingOfItsCell)
{
    auto torn = std::make_unique<TimelinePane>(designer);
    torn->dataSource().timelineDuration = "1";
    torn->dataSource().FillTableWithTimelineEvents({childNode("Fixation", {{"Onset", "0"}, {"Duration", "0.2"}})}, 60.0f);
    torn->resize(620, 300);
    torn->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(torn.get()));
    QTableView* view = torn->tableView();
    // The positions are worked out while the view is whole; during its destruction the view can no
    // longer be asked for them.
    const QRect cell = view->visualRect(view->model()->index(0, TimelineTableModel::columnOf("OnsetName")));
    // The view owns this child and deletes it during teardown. The pointer kept here serves the
    // check of the order and isn't used after the reset.
    const QObject* dragging = new DragAtTeardown(*view, QPoint(cell.left() + 2, cell.center().y()), cell.center());
    ASSERT_EQ(view->children().first(), dragging) << "the dragging child goes first";
    int changes = 0;
    // Connected after the table is filled, so the count covers what happens from here on, the
    // teardown included.
    QObject::connect(&torn->dataSource(), &TimelineDataSource::controlsChanged, [&changes] { ++changes; });

    torn.reset();
    EXPECT_EQ(changes, 0) << "the cell's filter ran into the view being destroyed";
}

TEST_F(TimelinePaneTest, SelectingARowShowsItsTimes)
{
    QTableView* view = pane.tableView();
    // Row 2 is the event whose onset and duration are variables: the fields show them as stored,
    // brackets included, while the whole duration remains the pane's own.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 1)).center());
    EXPECT_EQ(pane.onsetField()->text(), "[SOA]");
    EXPECT_EQ(pane.durationField()->text(), "[Dur]");
    EXPECT_FALSE(pane.durationField()->isEnabled());
    EXPECT_EQ(pane.wholeDurationField()->text(), "1");
}

TEST_F(TimelinePaneTest, RendersAtDefaultAndSmallSizes)
{
    for (const QSize size : {QSize(620, 300), QSize(460, 220)}) {
        test::keepPictureAt(pane, QStringLiteral("Timeline"), size);
        EXPECT_GE(pane.wholeDurationField()->width(), 40);
        // With a whole duration of 1 at 60 frames a second, 120 pixels leave two pixels for each
        // frame.
        EXPECT_GE(onsetCell(0).width(), 120);
    }
}

}  // namespace
}  // namespace tp
