#pragma once
// Windows that fit the screen they open on, down to a 1366 x 768 laptop's. A window opens at the
// size its layout asks for, or at a size it kept from an earlier showing or an earlier run (a
// larger screen's, perhaps), within the room that the screen leaves for windows (its available
// area less a window manager's title bar), and wholly inside that room. A page that asks for more
// height than a window can give scrolls inside the window; any other page shows whole.

#include <QRect>
#include <QScrollArea>

class QWidget;

namespace tp {

// The room for a window on the screen of `window` (or of its parent window, or the primary screen):
// the screen's available geometry less the height of a title bar.
QRect roomOnScreen(const QWidget& window);

// Where a window that asks for `asked` goes within `room`: no larger than the room (yet no
// smaller than `smallest`, which wins), and moved back inside the room where it reaches out, the
// top-left corner first.
QRect placedWithin(const QRect& asked, const QSize& smallest, const QRect& room);

// Gives the window a size it kept (from an earlier showing, or stored by an earlier run on another
// screen): within the room on its screen, or within `room` when one is given. A window on the
// screen is moved back inside that room where it reaches out.
void restoreSizeOnScreen(QWidget& window, const QSize& kept);
void restoreSizeWithin(QWidget& window, const QSize& kept, const QRect& room);

// Sizes the window for its next showing: the first time at the size its layout asks for, later at
// the size the user left it; in either case no larger than the room on its screen (and no smaller
// than its minimum). A window on the screen is moved back inside that room where it reaches out.
void fitOnScreen(QWidget& window);

// A page in a scroll area that asks for the page's whole size, so that a window shows the page
// whole where the screen allows, and scrolls it only where the screen is too low for it.
class ScrollingPage : public QScrollArea {
public:
    explicit ScrollingPage(QWidget* page, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

}  // namespace tp
