#pragma once
// The one plotting view of the program: keeps an ordered list of data-set dictionaries and redraws
// all of them, with axes, titles, legends, markers, overlay series and fit boxes, every time it is
// painted; it holds no rendered image. Callers reset it, set its axes (or a graph style, or
// neither), add their data sets in drawing order and ask for a repaint (update()). Its context menu
// prints, copies as PDF and saves as PDF. Main thread only.

#include "data/plot/DataGraph.h"

#include <QWidget>

#include <functional>

class QMenu;
class QPrinter;

namespace tp {

class DataGraphView : public QWidget {
    Q_OBJECT

public:
    // Asks for the name of a ".pdf" file to save the plot in and calls back with it; an empty name
    // is a cancel. The default is a save dialog, window-modal on the view's window.
    using SaveChooser = std::function<void(QWidget* view, std::function<void(const QString& path)> chosen)>;
    // Tells the user that something failed. The default is a window-modal warning.
    using AlertPresenter = std::function<void(QWidget* view, const QString& text, const QString& detail)>;

    explicit DataGraphView(QWidget* parent = nullptr);

    void resetData() { synced().resetData(); }
    void resetData(bool split) { synced().resetData(split); }
    void addData(const Dictionary& dataSet) { synced().addData(dataSet); }
    bool setAxesAndLabelsWithXTitle(const QString& xTitle, const QString& yTitle, double xMin, double xMax,
                                    double yMin, double yMax, int xTicks, int yTicks, long xScale, long yScale)
    {
        return synced().setAxesAndLabelsWithXTitle(xTitle, yTitle, xMin, xMax, yMin, yMax, xTicks, yTicks,
                                                   xScale, yScale);
    }
    bool setGraphProperties(const Dictionary& properties) { return synced().setGraphProperties(properties); }
    void resetAxesAndLabels() { synced().resetAxesAndLabels(); }
    void setCurrentPlotTo(const QString& type) { synced().setCurrentPlotTo(type); }
    QRectF boundsForSubview(std::optional<qint64> number) const { return synced().boundsForSubview(number); }
    void setDefaultSizes() { synced().setDefaultSizes(); }
    void updateSizes() { synced().updateSizes(); }

    // What the view shows, its bounds those of the view as it is now.
    DataGraph& graph() { return synced(); }
    const DataGraph& graph() const { return synced(); }

    // A click's location in plot coordinates (origin bottom-left, y up); clicks go no further.
    QPointF mouseDown(const QPointF& location) const;

    // "My Context Menu": "Print", "Copy", "Save As...".
    QMenu* contextMenu() const { return menu; }
    // The print dialog, then the view on one page of the chosen printer.
    void doPrint();
    bool printTo(QPrinter& printer);
    // The PDF rendering of the whole view on the clipboard as "application/pdf".
    void doCopy();
    // Asks for a ".pdf" name, then saveEnded.
    void doSave();
    // With OK (1): the PDF rendering of the whole view written whole to the path (".pdf" added when
    // missing), then put in place; a failure is alerted and logged, and leaves any old file as it
    // was. Anything else writes nothing.
    void saveEnded(const QString& path, int returnCode);

    void setSaveChooser(SaveChooser chooser) { saveChooser = std::move(chooser); }
    void setAlertPresenter(AlertPresenter presenter) { alertPresenter = std::move(presenter); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The view's size is read when it is used: a view not yet shown has had no resize event.
    DataGraph& synced() const;

    mutable DataGraph plot;
    QMenu* menu = nullptr;
    SaveChooser saveChooser;
    AlertPresenter alertPresenter;
};

}  // namespace tp
