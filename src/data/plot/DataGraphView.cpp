/*
 * Connects the plot to the user: it paints the graph, offers the context menu, and sends the plot
 * to a printer, the clipboard or a PDF file. Each output goes through synced and a short-lived
 * DataGraphDrawing, so it is rendered afresh from the current data and view size. Saving runs in
 * two steps, because the chooser may answer long after doSave has returned; saveEnded does the
 * rendering and writing. The chooser and the alert are replaceable functions that default to the
 * dialogs here.
 */
#include "data/plot/DataGraphView.h"

#include "data/plot/DataGraphDrawing.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace tp {

namespace {

const QString kPdfType = QStringLiteral("application/pdf");

// Returns at once; the answer arrives through the callback when the dialog finishes. A cancel also
// emits finished and passes on an empty name. With the view as the connection's context, the
// callback is not run once the view has been destroyed.
void chooseWithDialog(QWidget* view, std::function<void(const QString&)> chosen)
{
    auto* dialog = new QFileDialog(view->window(), QString(), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, view, [dialog, chosen](int result) {
        const QStringList files = dialog->selectedFiles();
        chosen(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    dialog->open();
}

// Does not block: the caller continues while the warning is still open, and the box deletes itself
// when closed.
void alertWithMessageBox(QWidget* view, const QString& text, const QString& detail)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, view->window());
    box->setInformativeText(detail);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The lines of the legends of the data sets drawn, one after the other, each followed by its
// markers' (a fit's threshold at its criterion).
QString legendLines(const Array& dataSets)
{
    const auto text = [](const Dictionary& owner) {
        return owner.dictionaryValue(QStringLiteral("Legends")).arrayValue(QStringLiteral("Text")).toStringList();
    };
    QStringList lines;
    for (const Value& set : dataSets)
        lines << text(set.toDictionary()) << text(set.toDictionary().dictionaryValue(QStringLiteral("Markers")));
    return lines.join(u'\n');
}

}  // namespace

// Both functions are set from the start, so doSave and saveEnded can call them without testing for
// empty ones. The menu is a child of the view and is deleted with it.
DataGraphView::DataGraphView(QWidget* parent)
    : QWidget(parent), saveChooser(chooseWithDialog), alertPresenter(alertWithMessageBox)
{
    setAccessibleName(QStringLiteral("Plot"));
    menu = new QMenu(QStringLiteral("My Context Menu"), this);
    menu->addAction(QStringLiteral("Print"), this, &DataGraphView::doPrint);
    menu->addAction(QStringLiteral("Copy"), this, &DataGraphView::doCopy);
    menu->addAction(QStringLiteral("Save As..."), this, &DataGraphView::doSave);
}

// The forwarding methods in the header come through here too, because some of them depend on the
// size: setAxesAndLabelsWithXTitle, for instance, decides from it whether to shrink the margins.
// The graph is mutable so that const callers can refresh the bounds as well.
DataGraph& DataGraphView::synced() const
{
    plot.setBounds(QRectF(QPointF(0, 0), size()));
    return plot;
}

void DataGraphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DataGraphDrawing(synced()).drawRect(painter);
    // What the plot concludes is in its legends: a screen reader reads them as its description.
    const QString legends = legendLines(plot.dataSets());
    // Painting happens often; setting the description only when it differs avoids announcing an
    // unchanged text to assistive technology on each repaint.
    if (legends != accessibleDescription())
        setAccessibleDescription(legends);
}

// Widget coordinates grow downwards, so y is flipped: in a view 300 high, a click at y = 20
// becomes 280.
QPointF DataGraphView::mouseDown(const QPointF& location) const
{
    return QPointF(location.x(), height() - location.y());
}

void DataGraphView::mousePressEvent(QMouseEvent* event)
{
    mouseDown(event->position());
    event->accept();
}

void DataGraphView::contextMenuEvent(QContextMenuEvent* event)
{
    menu->popup(event->globalPos());
    event->accept();
}

void DataGraphView::doPrint()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, window());
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

// A failure is logged and returned, but shows no alert, unlike a failed save.
bool DataGraphView::printTo(QPrinter& printer)
{
    const bool printed = DataGraphDrawing(synced()).print(printer);
    if (!printed)
        logError(QStringLiteral("doPrint"), QStringLiteral("the printer \"%1\" could not be painted on")
                                                 .arg(printer.printerName()));
    return printed;
}

void DataGraphView::doCopy()
{
    auto* data = new QMimeData;
    data->setData(kPdfType, DataGraphDrawing(synced()).pdfData());
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void DataGraphView::doSave()
{
    // The plot is rendered when the answer comes, not when the menu item is chosen, so data added
    // in the meantime is in the file.
    saveChooser(this, [this](const QString& path) { saveEnded(path, path.isEmpty() ? 0 : 1); });
}

void DataGraphView::saveEnded(const QString& path, int returnCode)
{
    if (returnCode != 1 || path.isEmpty())
        return;
    QString target = path;
    // The suffix is appended, never substituted: "plot" becomes "plot.pdf" and "plot.txt" becomes
    // "plot.txt.pdf", while "plot.PDF" stays as it is.
    if (!target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        target += QLatin1String(".pdf");
    // Rendering comes first, so an empty result is reported before the target file is touched.
    const QByteArray bytes = DataGraphDrawing(synced()).pdfData();
    QString error;
    if (bytes.isEmpty())
        error = QStringLiteral("the plot could not be rendered as PDF");
    else if (plist::replaceFileWhole(target, bytes, &error))
        return;
    // Covers a failed write that left no text of its own, so that the log and the alert still give
    // a reason.
    if (error.isEmpty())
        error = QStringLiteral("the file could not be written");
    logError(QStringLiteral("doSave"), QStringLiteral("\"%1\": %2").arg(target, error));
    alertPresenter(this, QStringLiteral("The plot could not be saved as \"%1\".").arg(target), error);
}

}  // namespace tp
