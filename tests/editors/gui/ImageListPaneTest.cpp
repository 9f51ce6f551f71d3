// The image-list pane as a user works it: pictures added through the chooser, the second shown and
// converted in the preview, and the conversion palette shown and hidden.

#include "editors/composed/PreviewPictureView_p.h"
#include "editors/media/ImageListPane.h"
#include "editors/media/MediaListTable.h"
#include "editors/media/ScalingControlsView_p.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/editors/ScriptedFileChooser.h"
#include "support/Pictures.h"
#include "support/UserEdits.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tp {
namespace {

// Writes a 16 x 8 PNG with a darker left half and a lighter right half, and returns its path. A
// failed save is reported, but the path is still returned.
QString picture(const QTemporaryDir& folder, const QString& name, int dark, int light)
{
    QImage image(16, 8, QImage::Format_RGB888);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const int level = x < 8 ? dark : light;
            // Green is half of red and blue, by integer division, so the picture isn't grey to
            // begin with: level 100 gives (100, 50, 100). Equal red and green in the preview
            // therefore show that the conversion ran.
            image.setPixelColor(x, y, QColor(level, level / 2, level));
        }
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

TEST(ImageListPane, TwoPicturesAddedTheSecondShownConvertedToMichelsonFiftyPercent)
{
    // Declared first and so destroyed last: the picture files stay on disk for as long as the pane
    // exists.
    QTemporaryDir folder;
    test::RecordingDesignerServices designer;
    test::ScriptedFileChooser chooser;
    ImageListPane pane(designer);
    pane.dataSource().setDefaultGUI();
    pane.showLogic();
    // The answer must be queued before the click that asks for it. One answer holds both paths, as
    // when two files are picked in a single dialog.
    chooser.openAnswers.push_back({picture(folder, "a.png", 40, 80), picture(folder, "b.png", 100, 150)});
    QTest::mouseClick(pane.addButton(), Qt::LeftButton);
    ASSERT_EQ(pane.dataSource().numberOfRows(), 2);
    EXPECT_EQ(pane.tableView()->selectionModel()->selectedRows().first().row(), 1);
    ASSERT_NE(pane.previewView()->picture(), nullptr);
    // The left half of a.png has red 40 and that of b.png red 100, so this pixel tells which of
    // the two is previewed.
    EXPECT_EQ(qRed(pane.previewView()->picture()->pixel(0, 0)), 100);

    pane.conversionPopUp()->setCurrentText("Grey");
    // Setting the text from code doesn't emit activated, which Qt keeps for a choice by the user,
    // so the signal is sent by hand. The same holds for the contrast pop-up below.
    Q_EMIT pane.conversionPopUp()->activated(1);
    EXPECT_TRUE(pane.contrastPopUp()->isEnabled());
    pane.contrastPopUp()->setCurrentText("Michelson");
    Q_EMIT pane.contrastPopUp()->activated(2);
    EXPECT_TRUE(pane.contrastField()->isEnabled());
    pane.contrastField()->setText("50");
    // setText doesn't emit editingFinished either; without this signal the typed contrast would
    // not be announced to the pane.
    Q_EMIT pane.contrastField()->editingFinished();

    // The grey levels (100 + 50 + 100) / 3 and (150 + 75 + 150) / 3 brought to a Michelson contrast of 50 %.
    const QImage* shown = pane.previewView()->picture();
    ASSERT_NE(shown, nullptr);
    const double dark = qRed(shown->pixel(0, 0));
    const double light = qRed(shown->pixel(15, 0));
    // Before normalisation the grey levels are about 83.3 and 125, a contrast of 41.7 / 208.3 =
    // 0.2. A picture that was only turned grey would therefore fail here.
    EXPECT_NEAR((light - dark) / (light + dark), 0.5, 0.01);
    EXPECT_EQ(qRed(shown->pixel(0, 0)), qGreen(shown->pixel(0, 0)));
    EXPECT_EQ(pane.sizeLabel()->text(), QStringLiteral("16 x 8"));

    Dictionary properties;
    pane.dataSource().getGUI(properties);
    EXPECT_TRUE(properties.boolValue("GreyConversion"));
    EXPECT_EQ(properties.stringValue("ContrastNormalization"), QStringLiteral("Michelson"));
    // The contrast is kept as the typed text, in percent, not as the fraction 0.5 measured in the
    // pixels.
    EXPECT_EQ(properties.stringValue("Contrast"), QStringLiteral("50"));

    test::keepPicture(pane, "image-list-default");
    pane.resize(420, 300);
    test::keepPicture(pane, "image-list-small");
    // The same call shows and hides the palette, so this first one relies on the palette being
    // hidden at the start.
    pane.toggleConversionPalette();
    EXPECT_TRUE(pane.conversionPalette()->isVisible());
    test::keepPicture(*pane.conversionPalette(), "image-conversion-palette");
    pane.toggleConversionPalette();
    EXPECT_FALSE(pane.conversionPalette()->isVisible());
}

TEST(ImageListPane, TheDurationAndItsStepperFollowEachOtherAndTheUnitColumnSetsTheScaling)
{
    test::RecordingDesignerServices designer;
    ImageListPane pane(designer);
    pane.dataSource().setDefaultGUI();
    pane.showLogic();
    // Looked up by object name, so the name set in the pane has to stay in step with this string.
    auto* stepper = pane.findChild<ValueStepper*>(QStringLiteral("frameDurationStepper"));
    ASSERT_NE(stepper, nullptr);

    test::typeInto(pane.durationField(), "2.5 s");
    // The stepper takes only the number from the text, while the data source keeps the text as
    // typed, with its unit.
    EXPECT_DOUBLE_EQ(stepper->value(), 2.5);
    EXPECT_EQ(pane.dataSource().durationText, "2.5 s");
    // In the other direction the stepper's value replaces the whole text: the field and the data
    // source both read "3.5", without the earlier " s".
    stepper->setValue(3.5);
    EXPECT_EQ(pane.durationField()->text(), "3.5");
    EXPECT_EQ(pane.dataSource().durationText, "3.5");

    RadioMatrix* units = pane.scalingControls()->unitMatrix();
    // Picks the row that isn't selected, 1 for 0 and 0 for 1, so the click is a real change
    // whatever the default is. This needs unitRow to be 0 or 1.
    const int other = 1 - pane.dataSource().scaling.unitRow;
    units->button(other)->click();
    EXPECT_EQ(pane.dataSource().scaling.unitRow, other);
    EXPECT_EQ(units->selectedRow(), other);
}

}  // namespace
}  // namespace tp
