// The experiment sheet's Display tab as the experimenter uses it: an experiment made on a laptop's
// screen opened on another shows that screen's mode, calibration and size; a viewing distance typed
// and confirmed by tabbing through the fields after it is stored as typed.
#include "app/designer/AppController.h"
#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/sheets/PropertySheets.h"
#include "app/store/ExperimentsStore.h"
#include "model/files/Log.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "widgets/forms/SheetBinder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tp;
using namespace tp::test;

namespace {

// Holds one experiment and a stand-alone sheet for it. The workstation is a fake whose mode,
// calibration and screen size are fixed here, so the expected sizes and angles do not depend on
// the machine running the test.
class ExperimentDisplayTabTest : public ::testing::Test {
protected:
    ExperimentDisplayTabTest()
    {
        designer.loadExperimentsAtSetUp();
        designer.setDisplayEnvironment(&workstation);
        const auto set = SimpleTreeNode::treeFromDictionary(setOf({experimentEntry("Laptop Study", "00001", {})}));
        // The list is taken before the set is emptied, and the experiment leaves the set before it
        // is inserted in the designer's tree.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        designer.propertySheets().setSelection([this] { return TreeNode::List{experiment()}; });
        workstation.addCalibration("Default", 0, kMode1024, false);
        // In millimetres, and different on both sides from the 347 by 195 the test stores in the
        // experiment, so the sheet's fields show which screen they were filled from.
        workstation.screen = QSizeF(400, 300);
        // Made last, once the designer has its workstation, tree and selection. Being declared
        // after the designer, it is also destroyed before it.
        made = std::make_unique<ExperimentSheetWidget>(designer, nullptr);
    }

    TreeNode::Ptr experiment() const { return designer.treeData()->childAtIndex(0); }
    Dictionary properties() const { return simpleNodeData(experiment())->properties(); }

    // The sheet shown on its Display tab.
    void openOnDisplayTab()
    {
        // The property sheets take up the selected experiment first; the refresh then fills the
        // fields before the sheet is shown.
        ASSERT_TRUE(designer.propertySheets().openPropertiesSheet());
        sheet().refresh();
        sheet().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet()));
        QTabWidget& tabs = *sheet().tabView();
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabText(i) == QLatin1String("Display"))
                tabs.setCurrentIndex(i);
        QApplication::processEvents();
    }
    QLineEdit* field(const char* name) const { return sheet().binder().bound<QLineEdit>(QLatin1String(name)); }

    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    std::unique_ptr<ExperimentSheetWidget> made;
    // This can be const and still hand out a sheet that may be changed, because the constness of a
    // unique_ptr does not extend to what it points to. The const field() relies on it.
    ExperimentSheetWidget& sheet() const { return *made; }
};

}  // namespace

TEST_F(ExperimentDisplayTabTest, MadeOnALaptopAndConfirmedHereItTakesThisScreenAndTheDistanceTyped)
{
    Dictionary stored = properties();
    // The dictionary is never put back on the node: the entries reach the experiment through the
    // contents the copy shares with it. They must be in place before the sheet opens, so that it
    // meets a complete description of the other screen.
    stored.addEntries(Dictionary{{"DisplayIndex", "0"},
                                 {"ResolutionIndex", "0"},
                                 {"DisplayWidth", "1366"},
                                 {"DisplayHeight", "768"},
                                 {"DisplayBitsPerPixel", "32"},
                                 {"DisplayFrameRate", "60"},
                                 {"CalibrationName", "Default"},
                                 {"DisplayWidthMM", "347"},
                                 {"DisplayHeightMM", "195"},
                                 {"DisplayViewingDistance", "600"},
                                 {"FOVWidthDeg", "32.256214"},
                                 {"FOVHeightDeg", "18.459770"}});
    openOnDisplayTab();
    EXPECT_EQ(sheet().binder().bound<QComboBox>(QLatin1String(displaytab::resolutions))->currentText(), kMode1024);
    EXPECT_EQ(sheet().binder().bound<QComboBox>(QLatin1String(displaytab::calibrationName))->currentText(), "Default");
    EXPECT_EQ(field(displaytab::widthMM)->text(), "400");
    EXPECT_EQ(field(displaytab::heightMM)->text(), "300");
    // The angle is worked out for the new width at the stored distance: 2 x atan(200 / 600) =
    // 36.87 degrees. The stored 32.256214 belonged to a width of 347.
    EXPECT_EQ(field(displaytab::widthFOV)->text(), "36.87");
    // Starts as false so that a missing button fails the check just as a disabled one does.
    bool resetOffered = false;
    for (const QPushButton* button : sheet().findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Use Display Preferences"))
            resetOffered = button->isEnabled();
    EXPECT_TRUE(resetOffered);
    // The calibration has no gamma measured: the luminance is "???", its tip says why.
    const auto* luminance = sheet().binder().bound<QLabel>(QLatin1String(displaytab::backgroundLuminance));
    EXPECT_EQ(luminance->text(), "???");
    EXPECT_TRUE(luminance->toolTip().contains("holds no gamma")) << luminance->toolTip().toStdString();
    keepPicturesAtOwnAndSmallest(sheet(), QStringLiteral("experiment-display-tab-new-screen"));

    // 630 typed, then the Tab key through the angles and the frequency: each is confirmed as shown.
    QLineEdit* distance = field(displaytab::viewingDistance);
    // Key presses below go to the application's focus widget, which is null unless one of its
    // windows is active, so the window is awaited first.
    sheet().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet()));
    distance->setFocus();
    // Selecting everything makes the typed digits replace the old distance instead of being added
    // to it.
    distance->selectAll();
    QTest::keyClicks(distance, QStringLiteral("630"));
    // The focus widget is asked for again at each step because every Tab moves it on.
    for (int next = 0; next < 4; ++next)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(field(displaytab::widthFOV)->text(), "35.23");
    designer.propertySheets().theSheetOK();

    const Dictionary kept = properties();
    EXPECT_EQ(kept.stringValue("DisplayWidth"), "1024");
    EXPECT_EQ(kept.stringValue("CalibrationName"), "Default");
    // The angle fields passed on the way show rounded values. Had 35.23 degrees been turned back
    // into a distance, 200 / tan(17.615 degrees) would give about 629.9 instead of the 630 typed.
    EXPECT_EQ(kept.stringValue("DisplayViewingDistance"), "630.000000");
    EXPECT_EQ(kept.stringValue("DisplayWidthMM"), "400.000000");
    // 2 x atan(200 / 630) is 35.2252 degrees. The tolerance is tight enough to reject the 35.23
    // shown in the field, so the stored angle must have kept its full precision.
    EXPECT_NEAR(kept.floatValue("FOVWidthDeg"), 35.2252f, 0.0001f);
}
