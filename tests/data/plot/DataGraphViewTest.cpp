/*
 * Checks what a graph looks like and how it leaves its view. Images are searched for red pixels,
 * in plot coordinates with y upward, to see where symbols and curves land. Copying, saving and
 * printing each produce a PDF, which is read back for its structure, its page count and, for
 * copies and saved files, its page size. The save chooser and the alert presenter are replaced by
 * functions of the test, so no dialog waits for an answer.
 */
#include "data/plot/DataGraphDrawing.h"
#include "data/plot/DataGraphView.h"
#include "model/files/Log.h"
#include "support/ClipboardLock.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>

using namespace tp;
using namespace tp::test;

namespace {

// What a PDF document says of itself when read back: its cross-reference table is where the
// trailer says, and it has so many pages of such a size.
struct PdfReading {
    bool wellFormed = false;
    int pages = 0;
    QSizeF pageSize;
};

// Reads only as much as the tests compare. The document counts as well formed when the offset
// after the last startxref leads to the word xref, which a file cut short or with wrong offsets
// would fail. If no page box is found, the size stays invalid and equals no expected size.
PdfReading readPdf(const QByteArray& bytes)
{
    PdfReading reading;
    const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    // The trailer's last lines fit into 64 bytes, and the pattern is anchored to the end, so
    // nothing may follow the end mark but white space.
    const QRegularExpressionMatch end = startxref.match(QString::fromLatin1(bytes.right(64)));
    // Without a match the offset is -1, which the test for a positive offset below turns into a
    // document that is not well formed.
    const qsizetype table = end.hasMatch() ? end.captured(1).toLongLong() : -1;
    reading.wellFormed = bytes.startsWith("%PDF-") && table > 0 && bytes.mid(table, 4) == "xref";
    const QString text = QString::fromLatin1(bytes);
    // The lookahead leaves out the /Pages node that lists the pages.
    reading.pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]")).match(text);
    if (box.hasMatch())
        reading.pageSize = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
    return reading;
}

// Three red filled circles over x 0.25 to 0.75, the first below YMin.
void addCircles(DataGraph& graph)
{
    graph.resetData(false);
    graph.addData(Dictionary{{"Type", "XY"},
                             {"X", Array{0.25, 0.5, 0.75}},
                             {"Y", Array{-0.1, 0.5, 0.75}},
                             {"YMin", 0},
                             {"YMax", 1},
                             {"Symbols", "Filled Circle"},
                             {"SymbolSize", 10},
                             {"Color", "1.000000;0.000000;0.000000;1.000000"}});
}

// Plot points have y upward while image rows count from the top, so y is turned over: in an image
// 300 high, y 0 is row 299. White has high green and blue values and does not count as red.
bool isRed(const QImage& image, QPointF plotPoint)
{
    const QColor c = image.pixelColor(int(plotPoint.x()), image.height() - 1 - int(plotPoint.y()));
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

struct SavedAlert {
    QString text;
    QString detail;
};

}  // namespace

TEST(DataGraphView, ItsContextMenuPrintsCopiesAndSaves)
{
    DataGraphView view;
    QMenu* menu = view.contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "My Context Menu");
    QStringList items;
    for (const QAction* action : menu->actions()) {
        items.append(action->text());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(items, (QStringList{"Print", "Copy", "Save As..."}));

    // The platform's context-menu click opens it.
    view.resize(200, 150);
    view.show();
    // Sent straight to the view, so the test needs no real mouse; the event carries both the local
    // and the screen position, as a real one does.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(50, 50), view.mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(&view, &click);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST(DataGraphView, CopyPutsThePdfOfTheWholeViewOnTheClipboard)
{
    // The system clipboard is shared with other programs, so the lock is held from before the copy
    // until the last read.
    test::ClipboardLock clipboard;
    DataGraphView view;
    view.resize(400, 300);
    addCircles(view.graph());
    // Copy is the second item, in the order the menu test checks.
    view.contextMenu()->actions().at(1)->trigger();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasFormat("application/pdf"));
    const PdfReading pdf = readPdf(copied->data("application/pdf"));
    EXPECT_TRUE(pdf.wellFormed);
    EXPECT_EQ(pdf.pages, 1);
    // One unit of the view is one point on the page, so the page has the view's own size.
    EXPECT_EQ(pdf.pageSize, QSizeF(400, 300));
}

TEST(DataGraphView, FollowsItsSizeAndReportsClicksWithYUp)
{
    DataGraphView view;
    view.resize(300, 200);
    EXPECT_EQ(view.graph().bounds(), QRectF(0, 0, 300, 200));
    // The height less the widget's y: 200 - 20 = 180.
    EXPECT_EQ(view.mouseDown(QPointF(10, 20)), QPointF(10, 180));
    addCircles(view.graph());
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(300, 200));
    EXPECT_EQ(shown.pixelColor(299, 0), QColor(Qt::white));
}

TEST(DataGraphView, SymbolsAppearAtTheirMappedPointsAndNoneBelowTheMinimum)
{
    DataGraph graph(QRectF(0, 0, 400, 300));
    addCircles(graph);
    const QImage image = DataGraphDrawing(graph).image();
    ASSERT_EQ(image.size(), QSize(400, 300));
    // The plot area is (40, 40) to (380, 280).
    EXPECT_TRUE(isRed(image, {40 + 0.5 * 340, 40 + 0.5 * 240}));
    EXPECT_TRUE(isRed(image, {40 + 340, 40 + 0.75 * 240}));
    // Drawn at its place, the first circle would sit at 40 - 0.1 * 240 = 16, inside the band under
    // the plot area that is searched here.
    int redBelow = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < image.width(); ++x)
            redBelow += isRed(image, {double(x), double(y)}) ? 1 : 0;
    EXPECT_EQ(redBelow, 0);
}

TEST(DataGraphView, CurvesThatLeaveThePlotAreaStopAtItsEdge)
{
    // A fitted reaction-time density peaking near 3 on a 0-to-1 axis, and a trial history whose
    // middle trial lies far above its custom range: neither may cross the axes' ends, the title
    // band or the right-hand margin.
    const Dictionary rtFit{{"FitParams", Array{0.2, 4.0, 1.8}}, {"FitFunction", "Weibull Distribution"}};
    struct Case {
        const char* what;
        Dictionary set;
        bool customAxes;
    };
    const Case cases[] = {
        {"a histogram's fitted density",
         Dictionary{{"Type", "RT"},
                    {"HistoXY", Dictionary{{"X", Array{0.2, 0.4}}, {"Y", Array{0.1, 0.2}}, {"XStep", 0.2}}},
                    {"FitTag", 9},
                    {"FitData", rtFit}},
         false},
        {"a trial history above its range", Dictionary{{"Type", "TrialHistory"}, {"Y", Array{2, 50, 3, 4}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataGraph graph(QRectF(0, 0, 400, 300));
        graph.resetData(false);
        if (c.customAxes) {
            // On a range of 0 to 10 the value 50 would map to 40 + 5 * 240 = 1240, far above the
            // image, so the line towards it has to end at the top of the plot area.
            ASSERT_TRUE(graph.setAxesAndLabelsWithXTitle("Trial", "Level", 1, 4, 0, 10, 4, 6, 0, 0));
        }
        // Red sets the curve apart from the axes and labels, so only its own pixels are counted.
        graph.settings().LineColor = RGBAColor{1, 0, 0, 1};
        graph.addData(c.set);
        const QImage image = DataGraphDrawing(graph).image();
        // The plot area is (40, 40) to (380, 280); a line of width 1 may spill one pixel.
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!isRed(image, {double(x), double(y)}))
                    continue;
                const bool within = x >= 39 && x <= 381 && y >= 39 && y <= 281;
                (within ? inside : outside) += 1;
            }
        // Without this, a curve that was not drawn at all would pass the check that nothing lies
        // outside.
        EXPECT_GT(inside, 50);
        EXPECT_EQ(outside, 0);
    }
}

TEST(DataGraphView, SavingAndPrintingBothGiveAOnePagePdf)
{
    TemporaryHome home;
    DataGraphView view;
    view.resize(400, 300);
    addCircles(view.graph());
    std::vector<SavedAlert> alerts;
    view.setAlertPresenter([&](QWidget*, const QString& text, const QString& detail) {
        alerts.push_back({text, detail});
    });
    // The chooser answers at once with a name that has no extension; doSave adds .pdf, as the file
    // read below shows.
    view.setSaveChooser([&](QWidget*, std::function<void(const QString&)> chosen) {
        chosen(home.file("Plots/threshold"));
    });
    QDir().mkpath(home.file("Plots"));
    view.doSave();
    const PdfReading saved = readPdf(readFile(home.file("Plots/threshold.pdf")));
    EXPECT_TRUE(saved.wellFormed);
    EXPECT_EQ(saved.pages, 1);
    EXPECT_EQ(saved.pageSize, QSizeF(400, 300));

    // Printing to a PDF file needs no installed printer. Its page size is not compared, since that
    // belongs to the printer's paper and not to the view.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(home.file("Plots/printed.pdf"));
    ASSERT_TRUE(view.printTo(printer));
    const PdfReading printed = readPdf(readFile(home.file("Plots/printed.pdf")));
    EXPECT_TRUE(printed.wellFormed);
    EXPECT_EQ(printed.pages, 1);
    EXPECT_TRUE(alerts.empty());

    // A cancelled save writes nothing.
    view.saveEnded(home.file("Plots/cancelled.pdf"), 0);
    EXPECT_FALSE(QFile::exists(home.file("Plots/cancelled.pdf")));
}

TEST(DataGraphView, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysSo)
{
    TemporaryHome home;
    const QString path = home.writeFile("Plots/threshold.pdf", "the previous figure");
    DataGraphView view;
    view.resize(400, 300);
    addCircles(view.graph());
    std::vector<SavedAlert> alerts;
    view.setAlertPresenter([&](QWidget*, const QString& text, const QString& detail) {
        alerts.push_back({text, detail});
    });
    LogCapture log;
    {
        // Far less than the figure's PDF needs, so the write fails partway, as on a full disk. The
        // limit ends with the block.
        FileSizeLimit fullDisk(64);
        view.saveEnded(path, 1);
    }
    // The old figure must still be whole, so the new bytes may not touch it until all of them are
    // written.
    EXPECT_EQ(readFile(path), "the previous figure");
    ASSERT_EQ(alerts.size(), 1u);
    // The user is told which file was not saved, with some detail whose wording is left open here,
    // and the log records the failure too.
    EXPECT_TRUE(alerts[0].text.contains(path));
    EXPECT_FALSE(alerts[0].detail.isEmpty());
    EXPECT_TRUE(log.contains("Error in doSave"));
}
