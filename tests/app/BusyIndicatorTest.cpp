// The toolbar's busy indicator costs nothing once stopped: its repaints are counted over a second
// while it moves and after it stopped, in the style that moves an indeterminate bar by an animation
// of its own.
#include "app/shell/window/BusyIndicator_p.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace tp;

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

int paintsInASecond(BusyIndicator& indicator)
{
    PaintCounter counter;
    indicator.installEventFilter(&counter);
    QTest::qWait(1000);
    indicator.removeEventFilter(&counter);
    return counter.paints;
}

}  // namespace

TEST(BusyIndicator, StoppedItSchedulesNoRepaint)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    BusyIndicator indicator;
    indicator.setStyle(fusion.get());
    indicator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&indicator));

    // Stopped from the start, as it is made (once its first showing is drawn).
    EXPECT_FALSE(indicator.isAnimating());
    QTest::qWait(200);
    EXPECT_LE(paintsInASecond(indicator), 1);

    indicator.startAnimation();
    EXPECT_GT(paintsInASecond(indicator), 0);

    // Stopped at its minimum, as at the end of the start-up: the moving bar's animation ends too.
    // (The stop's own repaint may still be on its way on a loaded machine; the moving bar repaints
    // at the screen's rate, 60 times a second.)
    indicator.stopAnimation();
    QTest::qWait(200);
    EXPECT_LE(paintsInASecond(indicator), 1);

    // And it moves again when started again.
    indicator.startAnimation();
    EXPECT_GT(paintsInASecond(indicator), 0);
    indicator.stopAnimation();
}
