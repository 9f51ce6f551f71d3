// A window that gives back a size it kept on another screen, here a laptop's room for windows
// (1366 x 768 less a title bar) given in place of the test screen's own.
#include "widgets/views/ScreenFit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>

using namespace tp;

namespace {

const QRect laptopRoom(0, 40, 1366, 728);

}  // namespace

TEST(ScreenFit, AWindowGoesWithinTheRoomAndNoSmallerThanItsSmallest)
{
    const struct {
        const char* what;
        QRect asked;
        QSize smallest;
        QRect placed;
    } cases[] = {
        {"a full-HD size", {100, 100, 1700, 1000}, {400, 300}, {0, 40, 1366, 728}},
        {"a size that fits, placed off the room's far corner", {900, 500, 800, 600}, {400, 300}, {566, 168, 800, 600}},
        {"a size that fits where it stands", {100, 100, 800, 600}, {400, 300}, {100, 100, 800, 600}},
        {"a place above the room's top", {10, 0, 800, 600}, {400, 300}, {10, 40, 800, 600}},
        {"a smallest wider than the room", {100, 100, 1700, 600}, {1400, 300}, {0, 100, 1400, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placedWithin(c.asked, c.smallest, laptopRoom), c.placed) << c.what;
}

TEST(ScreenFit, ASizeKeptOnALargerScreenComesBackWithinTheRoom)
{
    QMainWindow window;
    auto* content = new QWidget;
    content->setMinimumSize(400, 300);
    window.setCentralWidget(content);
    window.move(300, 200);
    window.resize(800, 600);
    window.show();
    QCoreApplication::processEvents();

    restoreSizeWithin(window, QSize(1700, 1000), laptopRoom);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), laptopRoom.size());
    EXPECT_TRUE(laptopRoom.contains(window.geometry()))
        << window.geometry().x() << ',' << window.geometry().y() << ' ' << window.width() << 'x' << window.height();

    // A size the room holds is given back whole; one below the window's smallest, at its smallest.
    restoreSizeWithin(window, QSize(900, 500), laptopRoom);
    EXPECT_EQ(window.size(), QSize(900, 500));
    restoreSizeWithin(window, QSize(100, 80), laptopRoom);
    EXPECT_EQ(window.size(), window.minimumSizeHint());

    // A window not shown yet is only sized: the window manager places it when it shows.
    QMainWindow hidden;
    hidden.move(900, 700);
    restoreSizeWithin(hidden, QSize(1700, 1000), laptopRoom);
    EXPECT_EQ(hidden.size(), laptopRoom.size());
    EXPECT_EQ(hidden.pos(), QPoint(900, 700));
}
