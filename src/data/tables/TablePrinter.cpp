#include "data/tables/TablePrinter_p.h"

#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// The resolution the table is drawn at on screen.
constexpr double screenResolution = 96.0;

}  // namespace

TablePrinter::TablePrinter(const QTableView& table, QSize pageSize, int resolution) : twin(std::make_unique<QTableView>())
{
    // A twin of the view, sized to one page, draws each page as the view draws its rows.
    twin->setAttribute(Qt::WA_DontShowOnScreen);
    twin->setModel(table.model());
    twin->setFont(table.font());
    twin->setShowGrid(table.showGrid());
    twin->setFrameShape(QFrame::NoFrame);
    twin->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    twin->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    twin->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    twin->horizontalHeader()->setVisible(!table.horizontalHeader()->isHidden());
    twin->verticalHeader()->setVisible(!table.verticalHeader()->isHidden());
    twin->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    twin->verticalHeader()->setDefaultSectionSize(table.verticalHeader()->defaultSectionSize());
    rows = table.model() ? table.model()->rowCount() : 0;
    int width = 0;
    for (int column = 0; table.model() && column < table.model()->columnCount(); ++column) {
        twin->setColumnWidth(column, table.columnWidth(column));
        width += table.columnWidth(column);
    }
    twin->ensurePolished();
    headerHeight = twin->horizontalHeader()->isHidden() ? 0 : twin->horizontalHeader()->sizeHint().height();
    rowHeight = std::max(1, twin->verticalHeader()->defaultSectionSize());
    const int labelsWidth = twin->verticalHeader()->isHidden() ? 0 : twin->verticalHeader()->sizeHint().width();
    width += labelsWidth + 1;
    tableWidth = width;

    scale = resolution / screenResolution;
    if (width * scale > pageSize.width())
        scale = double(pageSize.width()) / width;
    const int pageHeight = int(std::floor(pageSize.height() / scale));
    rowsOnAPage = std::max(1, (pageHeight - headerHeight) / rowHeight);
    // Shown off screen, the twin lays itself out at once when it is resized.
    twin->show();
}

TablePrinter::~TablePrinter() = default;

int TablePrinter::pageCount() const { return std::max(1, (rows + rowsOnAPage - 1) / rowsOnAPage); }

void TablePrinter::paintPage(QPainter& painter, int page)
{
    // The last page holds only the rows left, so the view does not scroll back to fill it.
    const int first = page * rowsOnAPage;
    const int shown = std::clamp(rows - first, 0, rowsOnAPage);
    twin->resize(tableWidth, headerHeight + shown * rowHeight + 1);
    twin->doItemsLayout();
    twin->verticalScrollBar()->setValue(first);
    painter.save();
    painter.scale(scale, scale);
    twin->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.restore();
}

bool TablePrinter::print(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        paintPage(painter, page);
    }
    return painter.end();
}

}  // namespace tp
