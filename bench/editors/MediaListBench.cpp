// The media list panes: loading a stored image list of 1 000 entries (each entry's file is only
// looked up; the one picture read is the selected last entry's preview), converting a 2048 x 2048
// photograph for the preview with RMS normalisation, and opening the image-list and text-list panes
// on 1 000 entries as the designer does.
#include "GuiApplication.h"
#include "editors/media/ImageListDataSource.h"
#include "editors/media/ImageListPane.h"
#include "editors/media/TextListPane.h"
#include "support/editors/RecordingDesignerServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <random>

namespace {

// A photograph-like picture: smooth gradients under noise, seeded.
QImage photograph(int side)
{
    // RGB888 stores three bytes per pixel in the order red, green, blue, hence the 3 * x offsets
    // below.
    QImage image(side, side, QImage::Format_RGB888);
    // The fixed seed gives the same noise on every run, so timings of different runs compare the
    // same picture.
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> noise(-20, 20);
    for (int y = 0; y < side; ++y) {
        // Each row is fetched through scanLine because QImage pads rows to a multiple of four
        // bytes, so a row can be longer than 3 * side.
        uchar* row = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            // The gradient climbs along the diagonal from 60 to just under 180. Multiplying before
            // the integer division keeps its steps: for side 2048 the last pixel gives 60 + 4094 *
            // 120 / 4096 = 179.
            const int base = 60 + (x + y) * 120 / (2 * side);
            // With these offsets and noise of 20 either way the channels stay between 30 and 209.
            // The clamp matters once the gradient or the noise is widened, when the cast to uchar
            // would wrap around.
            row[3 * x] = uchar(std::clamp(base + noise(generator), 0, 255));
            row[3 * x + 1] = uchar(std::clamp(base + 10 + noise(generator), 0, 255));
            row[3 * x + 2] = uchar(std::clamp(base - 10 + noise(generator), 0, 255));
        }
    }
    return image;
}

// Keeps the entries together with the folder their path points into. QTemporaryDir deletes the
// folder when it is destroyed, so a StoredList has to outlive the panes that load its entries. All
// entries name the same 64 x 64 picture, so one file on disk serves any count.
struct StoredList {
    QTemporaryDir folder;
    tp::Array entries;

    explicit StoredList(int count)
    {
        const QString path = folder.filePath("picture.png");
        photograph(64).save(path);
        for (int i = 0; i < count; ++i)
            entries.append(tp::Dictionary{{"ImageType", "File"},
                                          {"ImageName", "picture.png"},
                                          {"ImagePath", path},
                                          {"Width", 64},
                                          {"Height", 64},
                                          {"PositionXR", "0."},
                                          {"PositionYTheta", "0."},
                                          {"WidthScaling", "64"},
                                          {"HeightScaling", "64"},
                                          {"UnitScaling", "Pix"},
                                          {"ModeScaling", "Scale"}});
    }
};

void BM_LoadStoredImageList(benchmark::State& state)
{
    tp::test::RecordingDesignerServices designer;
    const StoredList stored(1000);
    tp::ImageListDataSource pane(designer);
    for (auto _ : state) {
        // The same pane serves all passes: its construction is not timed, and each later call
        // starts from the state the previous one left.
        pane.setImagesList(stored.entries);
        benchmark::DoNotOptimize(pane.items().count());
    }
}
BENCHMARK(BM_LoadStoredImageList)->Unit(benchmark::kMillisecond);

void BM_ConvertPhotographRMS(benchmark::State& state)
{
    tp::test::RecordingDesignerServices designer;
    tp::ImageListDataSource pane(designer);
    pane.conversionTitle = QStringLiteral("Grey");
    pane.contrastTitle = QStringLiteral("RMS");
    pane.contrastText = QStringLiteral("30");
    // Made before the loop, since filling 2048 x 2048 pixels with three noise draws each would
    // otherwise be timed along with the conversion.
    const QImage picture = photograph(2048);
    for (auto _ : state)
        benchmark::DoNotOptimize(pane.ImageConvert(picture));
}
BENCHMARK(BM_ConvertPhotographRMS)->Unit(benchmark::kMillisecond);

void BM_OpenImageListPane(benchmark::State& state)
{
    // Qt reads the platform name when the application is constructed, so the variable must be set
    // first. The last argument 0 keeps a value already set in the environment, which allows a run
    // on a real display.
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::RecordingDesignerServices designer;
    const StoredList stored(1000);
    for (auto _ : state) {
        tp::ImageListPane pane(designer);
        tp::Dictionary properties{{"MultimediaName", "Image"}, {"ImageList", stored.entries}};
        // Reset, defaults, settings, then the list: the text-list benchmark below fills its pane
        // in the same order, so keep the two in step.
        pane.dataSource().resetImagesList();
        pane.dataSource().setDefaultDict(properties);
        pane.dataSource().setGUI(properties, false);
        pane.dataSource().setImagesList(properties.arrayValue("ImageList"));
        pane.show();
        // show only makes the widget visible and queues events; running them here puts the pending
        // layout and paint work inside the timed pass.
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_OpenImageListPane)->Unit(benchmark::kMillisecond);

void BM_OpenTextListPane(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::RecordingDesignerServices designer;
    // The 1 000 entries, Word 0 to Word 999, are built once; the loop only puts the array into a
    // new dictionary for each pane.
    tp::Array texts;
    for (int i = 0; i < 1000; ++i)
        texts.append(tp::Dictionary{{"textName", QStringLiteral("Word %1").arg(i)},
                                    {"TextFont", "Times-Roman 36"},
                                    {"TextColor", "1.;1.;1.;1."}});
    for (auto _ : state) {
        tp::TextListPane pane(designer);
        tp::Dictionary properties{{"MultimediaName", "Text"}, {"TextList", texts}};
        pane.dataSource().resetTextList();
        pane.dataSource().setDefaultDict(properties);
        pane.dataSource().setGUI(properties, false);
        pane.dataSource().setTextList(properties.arrayValue("TextList"), "0.5;0.5;0.5;1.");
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_OpenTextListPane)->Unit(benchmark::kMillisecond);

}  // namespace
