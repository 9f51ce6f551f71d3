/*
 * Paints ruled paper and an optional faint picture behind the text of an editor. A paint first
 * draws on the viewport, then hands over to QTextEdit, whose text lands on top. The rules start
 * from the laid-out lines in the visible area and carry on below the text. The setters store a
 * value and ask for a repaint; rule positions are worked out anew at each paint.
 */
#include "widgets/views/MWLinedTextView_p.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace tp {
namespace {

constexpr double kImageOpacity = 0.25;

}  // namespace

MWLinedTextView::MWLinedTextView(QWidget* parent) : QTextEdit(parent)
{
    rules = QColor::fromRgbF(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 0.5f);
    QFont typing(QStringLiteral("Courier"));
    typing.setStyleHint(QFont::TypeWriter);
    typing.setPointSize(12);
    // The default font covers text without a font of its own; the current font covers what is
    // typed next and is the one that defaultLineHeight measures.
    document()->setDefaultFont(typing);
    setCurrentFont(typing);
}

void MWLinedTextView::setLineColor(const QColor& color)
{
    rules = color;
    viewport()->update();
}

void MWLinedTextView::setImage(const QImage& image)
{
    background = image;
    viewport()->update();
}

void MWLinedTextView::setDrawsLinesAndImage(bool both)
{
    linesAndImage = both;
    viewport()->update();
}

double MWLinedTextView::defaultLineHeight() const
{
    const double spacing = QFontMetricsF(currentFont()).lineSpacing();
    return spacing > 0.0 ? spacing : kDefaultLineHeight;
}

std::vector<double> MWLinedTextView::ruleHeights(const std::vector<LineFragment>& fragments, double top,
                                                 double bottom, double lineHeight)
{
    std::vector<double> heights;
    // Without fragments the loop below starts at top: top 0 and height 14 give -14 + 14 = 0, so
    // the first rule is at 14.5.
    double lastTop = top - lineHeight;
    double lastHeight = lineHeight;
    for (const LineFragment& fragment : fragments) {
        // The half centres a one-pixel pen on a pixel row: top 3.2 and height 14 give trunc(17.2)
        // + 0.5 = 17.5.
        heights.push_back(std::trunc(fragment.top + fragment.height) + 0.5);
        lastTop = fragment.top;
        lastHeight = fragment.height;
    }
    // A height of zero or less would keep the loop below from ever reaching bottom.
    if (lastHeight <= 0.0)
        return heights;
    // p is tested before it is advanced, so the last rule may fall past bottom: from 0, with
    // height 14 and bottom 30, the rules are at 14.5, 28.5 and 42.5.
    for (double p = lastTop + lastHeight; p < bottom;) {
        p += lastHeight;
        heights.push_back(std::trunc(p) + 0.5);
    }
    return heights;
}

std::vector<MWLinedTextView::LineFragment> MWLinedTextView::lineFragmentsIn(const QRect& area) const
{
    std::vector<LineFragment> fragments;
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (!lines)
            continue;
        // Line positions are relative to their block, so the block's origin, less the scroll
        // offset, brings them into viewport coordinates.
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - scrolled;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double top = origin.y() + line.y();
            if (top + line.height() < area.top())
                continue;
            // Lines run downwards, so the first one below the area ends the search.
            if (top > area.bottom() + 1)
                return fragments;
            fragments.push_back({top, line.height()});
        }
    }
    return fragments;
}

void MWLinedTextView::drawBackgroundImage(QPainter& painter, const QRect& area) const
{
    // Fitted to the height, centred across; when that is too wide, fitted to the width instead.
    const double ratio = double(background.width()) / double(std::max(1, background.height()));
    QSizeF size(area.height() * ratio, area.height());
    QPointF origin(area.x() + (area.width() - size.width()) / 2.0, area.y());
    // A 400 x 100 picture in a 200 x 200 area would be 800 wide, so it becomes 200 x 50, placed 75
    // down.
    if (size.width() > area.width()) {
        size = QSizeF(area.width(), area.width() / ratio);
        origin = QPointF(area.x(), area.y() + (area.height() - size.height()) / 2.0);
    }
    painter.save();
    painter.setOpacity(kImageOpacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(origin, size), background);
    painter.restore();
}

void MWLinedTextView::drawRules(QPainter& painter, const QRect& area) const
{
    painter.save();
    painter.setPen(QPen(rules, 1.0));
    for (double y : ruleHeights(lineFragmentsIn(area), area.top(), area.top() + area.height(), defaultLineHeight()))
        painter.drawLine(QPointF(area.left(), y), QPointF(area.left() + area.width(), y));
    painter.restore();
}

void MWLinedTextView::paintEvent(QPaintEvent* event)
{
    {
        // The image and the rules are laid out over the whole visible area whatever part is redrawn,
        // so that partial redraws join up.
        const QRect area = viewport()->rect();
        QPainter painter(viewport());
        if (!background.isNull())
            drawBackgroundImage(painter, area);
        if (background.isNull() || linesAndImage)
            drawRules(painter, area);
    }
    // The painter above has ended with its block: the base class opens its own on the same
    // viewport, which takes one at a time.
    QTextEdit::paintEvent(event);
}

}  // namespace tp
