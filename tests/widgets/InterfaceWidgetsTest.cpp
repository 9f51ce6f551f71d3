// The small widgets the panes share, painted into images: the image-and-text cell, the pop-up
// button drawn from slices, the ruled text view and the tab page holding a table.

#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/tables/ImageAndTextCell.h"
#include "widgets/tables/TableViewItem.h"
#include "widgets/views/MWLinedTextView_p.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <set>

using namespace tp;

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A one-row model whose cell shows "Name" with the given decoration.
struct OneRow {
    explicit OneRow(const QImage& decoration)
    {
        auto* item = new QStandardItem(QStringLiteral("Name"));
        // Without a decoration the role stays unset, which is how a row leaves the choice of image
        // to the cell.
        if (!decoration.isNull())
            item->setData(decoration, Qt::DecorationRole);
        model.appendRow(item);
    }
    QModelIndex index() const { return model.index(0, 0); }
    QStandardItemModel model;
};

// Fills in by hand what a view would pass to its delegate, so the cell can be painted and measured
// without one. The metrics are set after the font because the option does not derive them from it.
QStyleOptionViewItem cellOption(const QRect& rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.decorationSize = QSize(16, 16);
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    return option;
}

TEST(ImageAndTextCell, TheImageSitsThreeFromTheLeftCentredInTheRow)
{
    struct Case {
        QRect cell;
        QSize image;
        QRect expected;
    };
    // The left edge is the cell's plus 3, and the top is the cell's plus half the spare height,
    // rounded up: (20 - 16) / 2 = 2. In a row of 12 the spare height is -4, so the image starts 2
    // above the row. An empty image size gives an empty frame.
    const Case cases[] = {
        {{0, 0, 100, 20}, {16, 16}, {3, 2, 16, 16}},
        {{10, 40, 100, 21}, {16, 16}, {13, 43, 16, 16}},  // ceil(5 / 2) = 3
        {{0, 0, 100, 12}, {16, 16}, {3, -2, 16, 16}},
        {{0, 0, 100, 20}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageAndTextCell::imageFrameForCellFrame(c.cell, c.image), c.expected) << c.cell.y();
}

TEST(ImageAndTextCell, APaintedRowShowsItsImageThenItsText)
{
    OneRow row(filled({16, 16}, Qt::red));
    ImageAndTextCell cell;
    QImage canvas(120, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The painter must end before the canvas is read, hence the block.
        QPainter painter(&canvas);
        cell.paint(&painter, cellOption(canvas.rect()), row.index());
    }
    const QRgb red = qRgb(255, 0, 0);
    // The image covers columns 3 to 18 and rows 2 to 17. Two opposite corners are red, and pixels
    // just outside its left, right and top edges are not.
    EXPECT_EQ(canvas.pixel(3, 2), red);
    EXPECT_EQ(canvas.pixel(18, 17), red);
    EXPECT_NE(canvas.pixel(2, 2), red);
    EXPECT_NE(canvas.pixel(19, 10), red);
    EXPECT_NE(canvas.pixel(3, 1), red);
    // The text is drawn right of the image's strip, never over the image.
    int firstText = canvas.width();
    // Finds the leftmost dark column that is not the image. Red has to be excluded by name, since
    // its grey value of about 87 also counts as dark.
    for (int x = 0; x < canvas.width(); ++x)
        for (int y = 0; y < canvas.height(); ++y)
            if (canvas.pixel(x, y) != red && qGray(canvas.pixel(x, y)) < 128)
                firstText = std::min(firstText, x);
    // The image ends before column 19, and the text starts at least 3 further on. The upper bound
    // also proves that some text was found, as the search starts from the canvas width of 120.
    EXPECT_GE(firstText, 22);
    EXPECT_LT(firstText, 40);

    // An image larger than the view's icons is drawn at the icon size.
    OneRow large(filled({32, 32}, Qt::blue));
    EXPECT_EQ(ImageAndTextCell::drawnSize(cell.imageFor(large.index()), QSize(16, 16)), QSize(16, 16));
}

TEST(ImageAndTextCell, TheCellIsWiderByTheImageAndTheEditorCoversTheTextOnly)
{
    OneRow withImage(filled({16, 16}, Qt::red));
    OneRow without{QImage()};
    ImageAndTextCell cell;
    QStyledItemDelegate plain;
    const QStyleOptionViewItem option = cellOption({0, 0, 200, 20});
    // The image adds its width of 16 and the gap of 3; a row without one still keeps the gap. The
    // plain delegate is measured on the row without a decoration, or its own icon space would be
    // counted.
    EXPECT_EQ(cell.sizeHint(option, withImage.index()).width(), plain.sizeHint(option, without.index()).width() + 19);
    EXPECT_EQ(cell.sizeHint(option, without.index()).width(), plain.sizeHint(option, without.index()).width() + 3);

    QLineEdit editor;
    cell.updateEditorGeometry(&editor, option, withImage.index());
    // The text begins after 3 + 16 = 19, and the right edge of a rectangle 200 wide starting at 0
    // is 199.
    EXPECT_GE(editor.geometry().left(), 19);
    EXPECT_LE(editor.geometry().right(), 199);

    // The cell's own image answers for rows that give none.
    cell.setImage(filled({8, 8}, Qt::green));
    // The row's own decoration comes first, and the cell's image is just the fallback.
    EXPECT_EQ(cell.imageFor(without.index()).size(), QSize(8, 8));
    EXPECT_EQ(cell.imageFor(withImage.index()).size(), QSize(16, 16));
}

TEST(MWGradientPopUpButton, TheSlicesFollowTheStyleAndTheState)
{
    struct Case {
        bool enabled, pressed, fullScreen;
        const char* suffix;
    };
    // Disabled wins over pressed in the tools style. The full-screen style has no disabled look
    // here, so a disabled button gets the normal suffix.
    const Case cases[] = {
        {true, false, false, "N"}, {true, true, false, "P"}, {false, false, false, "D"}, {false, true, false, "D"},
        {true, false, true, "N"},  {true, true, true, "P"},  {false, false, true, "N"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MWGradientPopUpButton::stateSuffix(c.enabled, c.pressed, c.fullScreen), c.suffix)
            << c.enabled << c.pressed << c.fullScreen;
    // A name is made of the style's prefix, the piece and the state suffix, and the pieces come in
    // the order left, fill, right.
    const auto tools = MWGradientPopUpButton::sliceNames(false, QStringLiteral("D"));
    EXPECT_EQ(tools[0], "tools-popupLeft-D");
    EXPECT_EQ(tools[1], "tools-popupFill-D");
    EXPECT_EQ(tools[2], "tools-popupRight-D");
    EXPECT_EQ(MWGradientPopUpButton::sliceNames(true, QStringLiteral("P"))[2], "fs-popupRight-P");

    // Every slice a state can ask for is a resource of the program.
    for (bool fullScreen : {false, true})
        for (const char* suffix : fullScreen ? std::vector<const char*>{"N", "P"} : std::vector<const char*>{"N", "P", "D"})
            for (const QString& name : MWGradientPopUpButton::sliceNames(fullScreen, QString::fromLatin1(suffix)))
                EXPECT_FALSE(MWGradientPopUpButton::slice(name).isNull()) << name.toStdString();
}

TEST(MWGradientPopUpButton, APaintedButtonShowsTheSlicesOfItsState)
{
    MWGradientPopUpButton button;
    button.addItems({QStringLiteral("None"), QStringLiteral("H.264")});
    button.resize(140, 24);
    EXPECT_EQ(button.font().pixelSize(), 11);
    EXPECT_FALSE(button.usesFullScreenStyle());

    // The left slice is drawn 2 pixels in and centred in the height: its edge (left of any title)
    // shows there, blended over the background where the slice is translucent.
    const auto leftSliceShown = [&button](const QString& name) {
        const QImage slice = MWGradientPopUpButton::slice(name).convertToFormat(QImage::Format_ARGB32);
        const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int top = (button.height() - slice.height()) / 2;
        // Compares one pixel of the slice's left edge, at half its height, with the same spot on
        // the button. The tolerance of 40 grey levels allows for the background showing through.
        return std::abs(qGray(shown.pixel(2, top + slice.height() / 2)) - qGray(slice.pixel(0, slice.height() / 2))) <= 40;
    };
    EXPECT_EQ(button.currentSliceNames()[0], "tools-popupLeft-N");
    EXPECT_TRUE(leftSliceShown(QStringLiteral("tools-popupLeft-N")));
    button.setEnabled(false);
    EXPECT_EQ(button.currentSliceNames()[0], "tools-popupLeft-D");
    EXPECT_TRUE(leftSliceShown(QStringLiteral("tools-popupLeft-D")));
    // The button is still disabled at this point, so the suffix going from D back to N comes from
    // the style alone.
    button.setUsesFullScreenStyle(true);
    EXPECT_EQ(button.currentSliceNames()[0], "fs-popupLeft-N");
    EXPECT_TRUE(leftSliceShown(QStringLiteral("fs-popupLeft-N")));
}

TEST(MWLinedTextView, RulesFollowTheLinesThenKeepTheLastSpacing)
{
    // No text and no typing font: a rule every 14 units from the top of the area.
    EXPECT_EQ(MWLinedTextView::ruleHeights({}, 0.0, 60.0, MWLinedTextView::kDefaultLineHeight),
              (std::vector<double>{14.5, 28.5, 42.5, 56.5, 70.5}));
    // From 10, the rules fall at 10 + 14 + 0.5 = 24.5 and then 38.5. The list ends with the first
    // rule past the bottom at 30.
    EXPECT_EQ(MWLinedTextView::ruleHeights({}, 10.0, 30.0, 14.0), (std::vector<double>{24.5, 38.5}));
    // Under each line, then on at the last line's height.
    const std::vector<MWLinedTextView::LineFragment> lines{{4.0, 15.2}, {19.2, 15.2}};
    // The first line ends at 4 + 15.2 = 19.2 and is ruled at 19.5; the second ends at 34.4 and is
    // ruled at 34.5. Steps of the same height then lead to 49.5 and 64.5, the first past 60.
    EXPECT_EQ(MWLinedTextView::ruleHeights(lines, 0.0, 60.0, 14.0), (std::vector<double>{19.5, 34.5, 49.5, 64.5}));
}

TEST(MWLinedTextView, AnEmptyViewIsRuledAtItsLineHeightAndAnImageCanTakeTheRulesAway)
{
    MWLinedTextView view;
    view.resize(200, 120);
    EXPECT_EQ(view.currentFont().pointSize(), 12);
    EXPECT_EQ(view.lineColor(), QColor::fromRgbF(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 0.5f));
    // An opaque red replaces the half-transparent grey, so the rules can be told from the
    // background and from the blue picture by colour.
    view.setLineColor(Qt::red);

    // Renders the viewport and lists the rows, top to bottom, whose middle pixel is strongly red.
    // The view has no text, so nothing else crosses that column.
    const auto ruledRows = [&view] {
        const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        std::vector<int> rows;
        for (int y = 0; y < shown.height(); ++y) {
            const QColor c = shown.pixelColor(shown.width() / 2, y);
            if (c.red() > 200 && c.green() < 60)
                rows.push_back(y);
        }
        return rows;
    };
    const std::vector<int> rows = ruledRows();
    // Stops the test here if there are too few rules, because the first two entries are read next.
    ASSERT_GE(rows.size(), 3u);
    const int spacing = rows[1] - rows[0];
    // Painted rules sit on whole pixel rows while the line height may be fractional, so a
    // difference of one is allowed.
    EXPECT_NEAR(spacing, view.defaultLineHeight(), 1.0);
    for (std::size_t i = 2; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i] - rows[i - 1], spacing, 1) << i;

    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // A picture alone suppresses the rules. Asking for lines and image together must bring back as
    // many as before.
    view.setImage(picture);
    EXPECT_TRUE(ruledRows().empty());
    view.setDrawsLinesAndImage(true);
    EXPECT_EQ(ruledRows().size(), rows.size());
}

TEST(TableViewItem, ThePageHoldsATableThatFillsItAndScrollsBothWays)
{
    QTabWidget tabs;
    tabs.resize(300, 200);
    auto* page = new TableViewItem(&tabs);
    tabs.addTab(page, QStringLiteral("Data"));
    tabs.setCurrentWidget(page);
    // Sixty rows and thirty columns are far more than a 300 x 200 page can show, so both scroll
    // bars are needed.
    QStandardItemModel data(60, 30);
    page->table()->setModel(&data);
    tabs.show();
    // Layout and scroll bar visibility settle through events, so these are handled before the
    // geometry is read, here and after the resize.
    QApplication::processEvents();
    EXPECT_EQ(page->table()->parentWidget(), page);
    EXPECT_EQ(page->table()->geometry(), page->rect());
    EXPECT_TRUE(page->table()->verticalScrollBar()->isVisible());
    EXPECT_TRUE(page->table()->horizontalScrollBar()->isVisible());

    tabs.resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(page->table()->geometry(), page->rect());
    // Guards against a page and table that agree with each other but did not grow with the tabs.
    EXPECT_GT(page->table()->width(), 400);
}

}  // namespace
