#include "widgets/views/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace tp {

namespace {

// Room kept for the title bar and frame that a window manager puts around a window.
constexpr int kTitleBarRoom = 40;
// A scrolling page can be made as low as this before its window would lose its buttons instead.
constexpr int kLowestScrollingPage = 160;
// Marks a window that has opened once: from then on it keeps the size the user gave it.
constexpr const char* kOpenedBefore = "tpOpenedBefore";

const QScreen* screenOf(const QWidget& window)
{
    if (const QWidget* parent = window.parentWidget())
        if (const QScreen* screen = parent->window()->screen())
            return screen;
    if (const QScreen* screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

}  // namespace

QRect roomOnScreen(const QWidget& window)
{
    const QScreen* screen = screenOf(window);
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    return available.adjusted(0, kTitleBarRoom, 0, 0);
}

QRect placedWithin(const QRect& asked, const QSize& smallest, const QRect& room)
{
    QRect placed(asked.topLeft(), asked.size().boundedTo(room.size()).expandedTo(smallest));
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    return placed;
}

void restoreSizeWithin(QWidget& window, const QSize& kept, const QRect& room)
{
    const QSize smallest = window.minimumSizeHint().expandedTo(window.minimumSize());
    // The room is for the window's content, below its title bar: so is its geometry.
    const QRect placed = placedWithin(QRect(window.geometry().topLeft(), kept), smallest, room);
    window.resize(placed.size());
    // A window not shown yet is placed by the window manager when it shows.
    if (!window.isVisible())
        return;
    const QPoint shift = placed.topLeft() - window.geometry().topLeft();
    if (!shift.isNull())
        window.move(window.pos() + shift);
}

void restoreSizeOnScreen(QWidget& window, const QSize& kept)
{
    restoreSizeWithin(window, kept, roomOnScreen(window));
}

void fitOnScreen(QWidget& window)
{
    // Sized as it will be drawn: a style's polish can change the sizes that its controls ask for.
    window.ensurePolished();
    const bool openedBefore = window.property(kOpenedBefore).toBool();
    window.setProperty(kOpenedBefore, true);
    restoreSizeOnScreen(window, openedBefore ? window.size() : window.sizeHint().expandedTo(window.size()));
}

ScrollingPage::ScrollingPage(QWidget* page, QWidget* parent) : QScrollArea(parent)
{
    setWidget(page);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The page keeps the look of the tab it sits in.
    viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
}

QSize ScrollingPage::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    // The page's whole size (a plain scroll area caps it at a few dozen lines), wrapped lines and
    // all.
    QSize page = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    if (widget()->hasHeightForWidth())
        page.setHeight(std::max(page.height(), widget()->heightForWidth(page.width())));
    const int frame = 2 * frameWidth();
    return page + QSize(frame, frame);
}

QSize ScrollingPage::minimumSizeHint() const
{
    if (!widget())
        return QScrollArea::minimumSizeHint();
    // As wide as the page needs beside a vertical scroll bar, so that only the height scrolls.
    const QSize page = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QSize(page.width() + bar + frame, std::min(page.height(), kLowestScrollingPage) + frame);
}

}  // namespace tp
