/*
 * Compares the pictures the stimulus editors show and save with pictures computed directly by the
 * preview functions, and checks the warnings and notes shown beside them. A typical test loads an
 * event into an editor, takes the shown preview as an image, and compares it pixel by pixel or
 * within a small tolerance. Loading an event draws the preview; after a later change through
 * setProperties or the designer's start values, the tests call updateStimulusPreview before
 * looking again. Saved pictures go through a file in the fixture's folder and are read back, so
 * writing is covered too.
 */
#include "editors/stimuli/CheckerboardStimulus.h"
#include "editors/stimuli/CustomStimulus.h"
#include "editors/stimuli/GratingStimulus.h"
#include "model/colour/PreviewImages.h"
#include "model/imaging/ImageSpectrum.h"
#include "stimuli/previews/CheckerPreview.h"
#include "stimuli/previews/GratingPreview.h"
#include "editors/stimuli/ShapeStimulus.h"
#include "support/Pictures.h"

#include "support/editors/StimulusEditorFixture.h"

#include <QSlider>
#include <QTabBar>

#include <cstdlib>

namespace tp {
namespace {

class StimulusPreviewsTest : public test::StimulusEditorTest {
protected:
    // Passed as the last colour to createChromaticPreview, in the same 0 to 1 floats as rgb1 and
    // rgb2.
    static constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

    // The picture the model makes of an element image, as the editors show it.
    static QImage picture(const ElementBuffer& image, long kind, const float* rgb1, const float* rgb2, int size)
    {
        // The second colour is handed over for kinds 3 and 4 and is null otherwise. The conversion
        // matters because QImage's comparison also looks at the pixel format, so equal pixels in
        // different formats could compare as different.
        return createChromaticPreview(image.data(), int(kind), rgb1, kind == 3 || kind == 4 ? rgb2 : nullptr, kGrey,
                                      size, size, QString())
            .convertToFormat(QImage::Format_RGBA8888);
    }

    // Largest difference of a channel between two pixels.
    static int difference(QRgb a, QRgb b)
    {
        // Alpha is left out: two pixels that differ in opacity alone count as equal.
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }

    // Largest difference of a channel between any pixel of the picture and its centre.
    static int contrastOf(const QImage& picture)
    {
        // For a 128 by 128 picture the centre is pixel (64, 64). A picture of one uniform colour
        // gives 0, so a result above a threshold shows that something was drawn.
        const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
        int largest = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                largest = std::max(largest, difference(picture.pixel(x, y), centre));
        return largest;
    }

    static Dictionary sinusoidalGrating()
    {
        return fullContrast({{"CarrierType", "Sinusoidal"}, {"CarrierSF", "1.5"}, {"CarrierOrientation", "30"}});
    }
};

TEST_F(StimulusPreviewsTest, AtSliderZeroTheGratingIsComputedAt101AndTheCheckerboardAt1)
{
    GratingStimulus grating(designer, test::oneScreen);
    Dictionary event = sinusoidalGrating();
    grating.loadEvent(event);
    Dictionary properties;
    grating.getProperties(properties);
    long flags = 0, kind = 0;
    float rgb1[4], rgb2[4];
    // The call fills flags, both colours and kind besides returning the elements, so it has to run
    // before picture() reads them. The magnification of 1.01 belongs to the grating at slider
    // zero; the checkerboard below is computed at exactly 1.
    const ElementBuffer atNudge = createGratingStimulusPreview(128, 1.01f, properties, &flags, rgb1, rgb2, &kind);
    EXPECT_EQ(shownPreview(grating.previewImageView()), picture(atNudge, kind, rgb1, rgb2, 128));

    CheckerboardStimulus checker(designer, test::oneScreen);
    Dictionary board = fullContrast({{"NbRowRings", "6"}});
    checker.loadEvent(board);
    checker.getProperties(properties);
    const ElementBuffer atOne = createCheckerStimulusPreview(128, 1.0f, properties, &flags, rgb1, rgb2, &kind);
    EXPECT_EQ(shownPreview(checker.previewImageView()), picture(atOne, kind, rgb1, rgb2, 128));
}

TEST_F(StimulusPreviewsTest, ACarrierTooFineForTheScreenShowsTheNyquistWarning)
{
    GratingStimulus grating(designer, test::oneScreen);
    Dictionary event = fullContrast({{"CarrierSF", "60"}});
    grating.loadEvent(event);
    // Visibility is asked relative to the editor, so the answer doesn't depend on the editor
    // itself being on screen, as isVisible() would.
    EXPECT_TRUE(grating.nyquistWarning()->isVisibleTo(&grating));
    event.setValue("CarrierSF", "1");
    // Unlike loadEvent above, setting the properties is followed here by an explicit preview
    // update, and the warning is read after it.
    grating.setProperties(event);
    grating.updateStimulusPreview(nullptr);
    EXPECT_FALSE(grating.nyquistWarning()->isVisibleTo(&grating));
}

TEST_F(StimulusPreviewsTest, ASavedPictureShowsTheFieldOfThePreviewLargerOrItsCentreSmaller)
{
    GratingStimulus grating(designer, test::oneScreen);
    Dictionary event = sinusoidalGrating();
    grating.loadEvent(event);
    // Moves the magnification off slider zero before the reference preview is taken; both saved
    // pictures are compared with this one preview.
    grating.previewScale()->setValue(1);
    const QImage preview = shownPreview(grating.previewImageView());

    grating.createStimulusPreview(256, folder.filePath("large.tiff"));
    const QImage large = QImage(folder.filePath("large.tiff")).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(large.size(), QSize(256, 256));
    // Pictures are written top row first over a grid centred from the bottom: row y of the preview
    // and row 2y + 1 of the large picture lie at the same height.
    int worst = 0;
    // Every third pixel is sampled in both directions, 43 by 43 in all. Preview pixel (63, 63),
    // for example, is compared with (126, 127) of the large picture, and the last sample, (126,
    // 126), with (252, 253), still inside its 256 pixels.
    for (int y = 0; y < 127; y += 3)
        for (int x = 0; x < 128; x += 3)
            worst = std::max(worst, difference(large.pixel(2 * x, 2 * y + 1), preview.pixel(x, y)));
    // Two levels out of 255 are allowed for rounding, since the two pictures are computed on
    // different grids.
    EXPECT_LE(worst, 2);

    // Under the preview's size the magnification stays the preview's.
    grating.createStimulusPreview(64, folder.filePath("small.tiff"));
    const QImage small = QImage(folder.filePath("small.tiff")).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(small.size(), QSize(64, 64));
    worst = 0;
    // The small picture is the middle of the preview: (128 - 64) / 2 = 32 pixels are cut from each
    // side, so its corners (0, 0) and (63, 63) match preview pixels (32, 32) and (95, 95).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            worst = std::max(worst, difference(small.pixel(x, y), preview.pixel(x + 32, y + 32)));
    EXPECT_LE(worst, 2);
}

TEST_F(StimulusPreviewsTest, AnImageFileParameterOfAContrastStimulusShowsCaution)
{
    CustomStimulus custom(designer, test::oneScreen);
    // The "size" parameter alone raises no caution, as the next test asserts for a similar list;
    // the "img" entry is what this list adds.
    Dictionary event = fullContrast(
        {{"Expression", "z = img"},
         {"ParamsList", Array{Dictionary{{"varName", "size"}, {"valueName", "1."}, {"unitName", "Spatial (deg)"}},
                              Dictionary{{"varName", "img"}, {"valueName", "/none.png"}, {"unitName", "Image File"}}}}});
    custom.loadEvent(event);
    EXPECT_TRUE(custom.showsCaution());
    EXPECT_FALSE(custom.parameters().isImageFileEnabled());
}

TEST_F(StimulusPreviewsTest, InPhaseModeTheViewShowsTheSpectrumAndTheSavedFileThePicture)
{
    CustomStimulus custom(designer, test::oneScreen);
    Dictionary event = fullContrast(
        {{"Expression", "z = sin(x * 0.4) * cos(y * 0.2)"},
         {"ParamsList", Array{Dictionary{{"varName", "size"}, {"valueName", "2"}, {"unitName", "Spatial (deg)"}}}}});
    custom.loadEvent(event);
    ASSERT_FALSE(custom.showsCaution());
    // Taken before the mode changes, as the reference for the saved file: afterwards the view
    // holds the spectrum and no longer this picture.
    const QImage image = shownPreview(custom.previewImageView());

    custom.previewModeControl()->setCurrentIndex(2);
    ASSERT_EQ(custom.selectedPreviewMode(), "Phase");
    EXPECT_FALSE(custom.previewScale()->isEnabled());
    custom.createStimulusPreview(128, folder.filePath("phase.tiff"));
    const QImage saved = QImage(folder.filePath("phase.tiff")).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(saved, image);
    const QImage shown = custom.previewImageView()->pixmap().toImage();
    // The expected spectrum is computed from the file just read back, which ties the view and the
    // saved picture to the same pixels. Both sides are converted to one format before the
    // comparison, and the last check rules out that the view simply kept the picture.
    const QImage spectrum = FFTPreview(saved, SpectrumMode::Phase, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGBA8888), spectrum.convertToFormat(QImage::Format_RGBA8888));
    EXPECT_NE(shown.convertToFormat(QImage::Format_RGBA8888), image);
}

// A contrast written as a variable is known only when the experiment runs: the preview draws the
// stimulus at the value the experiment starts it with (else the sheet's default strength) and says so
// under the picture, where a contrast of 0 would have left a blank grey square.
TEST_F(StimulusPreviewsTest, AStrengthSetAtRunTimeIsDrawnAtItsStartAndNamedUnderThePicture)
{
    // The start is keyed by the variable's bare name, while the event writes it in brackets as
    // "[Contrast]". The value "20." appears in the note as "20", and the second text ends the
    // sentence.
    designer.starts[QStringLiteral("Contrast")] = VariableStart{QStringLiteral("20."), QStringLiteral("where 'Staircase' starts")};
    GratingStimulus grating(designer, test::oneScreen);
    Dictionary event = sinusoidalGrating();
    event.setValue("Contrast", "[Contrast]");
    grating.loadEvent(event);
    const QLabel* note = grating.runTimeNoteView();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(&grating));
    EXPECT_EQ(note->text(), "Contrast is set at run time: shown at 20, where 'Staircase' starts.");
    const QImage shown = shownPreview(grating.previewImageView());
    test::keepPicture(grating, QStringLiteral("grating-contrast-set-at-run-time"));

    // A second editor with a constant contrast of 20 gives the reference: the picture must be
    // identical, and the note must stay hidden because no variable is involved.
    GratingStimulus atTwenty(designer, test::oneScreen);
    Dictionary twenty = sinusoidalGrating();
    twenty.setValue("Contrast", "20");
    atTwenty.loadEvent(twenty);
    EXPECT_EQ(shown, shownPreview(atTwenty.previewImageView()));
    EXPECT_FALSE(atTwenty.runTimeNoteView()->isVisibleTo(&atTwenty));
    // The start value serves the drawing alone. Were it written back into the event, saving would
    // replace the variable by a constant.
    Dictionary stored;
    grating.getProperties(stored);
    EXPECT_EQ(stored.stringValue("Contrast"), "[Contrast]") << "the event keeps its variable";

    // An experiment that does not say: the sheet's default strength, still a grating.
    designer.starts.clear();
    // Clearing the designer's starts doesn't touch the editor, so the preview is updated by hand.
    // The note pointer fetched earlier is read again, which relies on the editor reusing the same
    // label.
    grating.updateStimulusPreview(nullptr);
    EXPECT_EQ(note->text(), "Contrast is set at run time: shown at 50, the sheet's default strength.");
    EXPECT_GT(contrastOf(shownPreview(grating.previewImageView())), 40);

    // A drawn stimulus says the same under its picture.
    ShapeStimulus shape(designer);
    Dictionary polygon = fullContrast({{"ShapeType", "Regular Polygon"}, {"NbSides", "5"}, {"Radius", "1"}});
    // Replaces the contrast in the event by a variable without a known start, so the default of 50
    // applies; the note names it "c", without the brackets.
    polygon.setValue("Contrast", "[c]");
    shape.loadEvent(polygon);
    ASSERT_TRUE(shape.runTimeNoteView());
    EXPECT_EQ(shape.runTimeNoteView()->text(), "c is set at run time: shown at 50, the sheet's default strength.");
    EXPECT_GT(contrastOf(shownPreview(shape.previewImageView())), 40);
    test::keepPicture(shape, QStringLiteral("shape-contrast-set-at-run-time"));
}

}  // namespace
}  // namespace tp
