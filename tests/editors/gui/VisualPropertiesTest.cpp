/*
 * Drives the pane for a stimulus's contrast or luminance and its colour the way a user does, with
 * calibration data supplied by a fixture. An event is completed with defaults, handed to the pane
 * with the permitted modulation types and a controller, and then edited through the pane's own
 * widgets. The tests follow an edit from a colour component to the luminance field, the event read
 * back and the controller's preview, and check that a colour space is refused when calibration is
 * missing.
 */
#include "editors/visual/ColorSpaceView_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "editors/visual/StimulusController_p.h"
#include "editors/visual/VisualProperties.h"
#include "model/files/Log.h"
#include "widgets/controls/ValueStepper.h"

#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

namespace tp {
namespace {

// Counts preview requests in place of drawing, so a test can tell that an edit reached the
// controller.
class RecordingController : public StimulusController {
public:
    void updateStimulusPreview() override { ++previews; }
    int previews = 0;
};

Dictionary greyLuminanceEvent()
{
    return Dictionary{{"ContrastLuminanceType", "Luminance"},
                      {"Luminance", "50"},
                      {"LuminanceColorSpace", Dictionary{{"Name", "RGB"}, {"Val1", "0.5"}, {"Val2", "0.5"}, {"Val3", "0.5"}}},
                      {"Duration", "1.5"}};
}

// Members are destroyed in reverse order, so the pane goes first, while the controller, designer
// and calibration it works with still exist. Keep it declared last.
class VisualPropertiesTest : public ::testing::Test {
protected:
    test::FixtureCalibration calibration;
    LogCapture log;
    test::RecordingDesignerServices designer;
    RecordingController controller;
    VisualProperties pane{designer};
};

TEST_F(VisualPropertiesTest, TheUserEntersALuminanceInxyY)
{
    Dictionary event = greyLuminanceEvent();
    pane.model().setDefaultProperties(event);
    pane.setViewWithProperties(event, QStringList{"Contrast", "Luminance"}, &controller);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_TRUE(designer.calls.contains("setEventDuration(1.5)"));
    EXPECT_EQ(pane.modulationTypePopUp()->currentText(), "Luminance");

    QComboBox* spaces = pane.colorspaceView()->colorSpacePopUp();
    const int xyY = spaces->findText("xyY");
    spaces->setCurrentIndex(xyY);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the signal
    // is sent by hand to stand for the click. Changing the space leaves the luminance at 50, now
    // written with three decimals.
    Q_EMIT spaces->activated(xyY);
    EXPECT_EQ(pane.modulationTextField()->text(), "50.000");

    // Component 2 is the third field, the Y of xyY; the check of the object name makes sure that
    // the typing below goes there.
    QLineEdit* luminance = pane.colorspaceView()->componentField(xyY, 2);
    ASSERT_EQ(luminance->objectName(), "xyY_Y");
    // Selecting everything first makes the typed text replace the old value instead of being
    // inserted into it.
    luminance->selectAll();
    QTest::keyClicks(luminance, "0.3");
    // Xvfb has no window manager to give the pane focus, so the edit ends with Return, which ends
    // it as leaving the field does.
    QTest::keyClick(luminance, Qt::Key_Return);

    // The luminance field follows the edited component: a Y of 0.3 reads as 30.000, a hundred
    // times as much.
    EXPECT_EQ(pane.modulationTextField()->text(), "30.000");
    // Reads the pane into a deep copy, so the nested colour dictionary of the original event isn't
    // changed along with it.
    Dictionary written = event.deepMutableCopy();
    pane.getViewProperties(written);
    const Dictionary colour = written.dictionaryValue("LuminanceColorSpace");
    EXPECT_EQ(colour.stringValue("Name"), "xyY");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(colour.stringValue(QString("Val%1").arg(k + 1)), pane.colorspaceView()->componentField(xyY, k)->text());
    // The component keeps the text as typed, "0.3", while the luminance below is stored in its
    // formatted form, "30.000".
    EXPECT_EQ(colour.stringValue("Val3"), "0.3");
    EXPECT_EQ(written.stringValue("Luminance"), "30.000");
    EXPECT_GT(controller.previews, 0);
}

TEST_F(VisualPropertiesTest, ASwitchWithoutCalibrationStaysAndShowsTheMark)
{
    // Takes effect over the fixture's calibration without being passed to the pane, and lasts
    // until the end of this test.
    test::FixtureCalibration uncalibrated(test::FixtureCalibration::None);
    Dictionary event = greyLuminanceEvent();
    pane.model().setDefaultProperties(event);
    pane.setViewWithProperties(event, QStringList{"Contrast", "Luminance"}, &controller);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QComboBox* spaces = pane.colorspaceView()->colorSpacePopUp();
    EXPECT_FALSE(pane.colorspaceView()->calibrationMissingMark()->isVisible());

    const int xyz = spaces->findText("XYZ");
    spaces->setCurrentIndex(xyz);
    Q_EMIT spaces->activated(xyz);
    // The refused switch puts the combo box back on RGB, although its index had already been moved
    // to XYZ, and the mark that was hidden before appears.
    EXPECT_EQ(spaces->currentText(), "RGB");
    EXPECT_TRUE(pane.colorspaceView()->calibrationMissingMark()->isVisible());

    // Luminance allows no LMS: its item cannot be chosen.
    const auto* items = qobject_cast<QStandardItemModel*>(spaces->model());
    EXPECT_FALSE(items->item(spaces->findText("LMS"))->isEnabled());
    EXPECT_TRUE(items->item(spaces->findText("xyY"))->isEnabled());
}

// The pane at its default size and at a small one, drawn for a look by eye; every control keeps a
// usable size.
TEST_F(VisualPropertiesTest, RendersAtDefaultAndSmallSizes)
{
    Dictionary event = greyLuminanceEvent();
    pane.model().setDefaultProperties(event);
    // No list of modulation types is given here, unlike in the tests above.
    pane.setViewWithProperties(event, std::nullopt, &controller);
    pane.setOverflowIndicator(true);
    // Both sizes are worked out before the loop begins, so resizing for the first picture doesn't
    // affect the second.
    for (const QSize size : {pane.sizeHint(), pane.minimumSizeHint()}) {
        test::keepPictureAt(pane, QStringLiteral("VisualProperties"), size);
        EXPECT_GE(pane.modulationTextField()->width(), 40);
        EXPECT_GE(pane.colorspaceView()->componentField(0, 0)->width(), 40);
    }
}

}  // namespace
}  // namespace tp
