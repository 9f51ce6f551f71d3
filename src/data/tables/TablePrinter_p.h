#pragma once
// Prints a table view as it is drawn: its column titles, grid and cells in the view's fonts and
// column widths, every row, page after page, the column titles at the top of each page. A table
// wider than the page is scaled down to the page's width. Main thread only.

#include <QSize>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTableView;

namespace tp {

class TablePrinter {
public:
    // Pages of the given size in device pixels at the given resolution (dots per inch).
    TablePrinter(const QTableView& table, QSize pageSize, int resolution);
    ~TablePrinter();

    int pageCount() const;
    int rowsPerPage() const { return rowsOnAPage; }
    // Paints one page (from 0) with its top left at the painter's origin.
    void paintPage(QPainter& painter, int page);
    // Every page on the device, from its first; false when the device cannot be painted on.
    bool print(QPagedPaintDevice& device);

private:
    std::unique_ptr<QTableView> twin;
    int rows = 0;
    int rowsOnAPage = 1;
    int tableWidth = 0;
    int headerHeight = 0;
    int rowHeight = 1;
    double scale = 1.0;
};

}  // namespace tp
