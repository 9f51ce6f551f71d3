// The experiment sheet in the real application under the X server (whose display modes the sheet
// offers) in a temporary home: opened from the
// outline, the author and the calibration changed, confirmed; after a restart the store holds the
// values, and the edited row kept its selection. Each tab of the sheet is also drawn to a picture for
// a look by eye, at the sheet's own size and at its smallest.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "calibration/manager/CalibrationController.h"
#include "model/settings/UserDefaults.h"
#include "model/numerics/ViewingGeometry.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DesignerSteps.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace tp;

namespace {

using test::typeName;

}  // namespace

// Two runs of the application share one home: the first makes an experiment, edits it on the sheet
// and presses OK, the second does nothing but read the tree back. What the lambdas learn leaves
// them through captured locals, since the widgets and nodes belong to a run that has ended by the
// time most of the checks are made.
TEST(ExperimentSheetSession, TheAuthorAndCalibrationChosenOnTheSheetReadBackAfterARestart)
{
    // Declared outside both runs, so that the second one finds the store the first one wrote.
    test::TemporaryHome home;
    test::completeFirstStart();
    QString calibration;
    bool selectionKept = false;
    bool geometryShown = false;
    // Starts as the opposite of geometryShown. If an ASSERT leaves the first run early, the two
    // stay unequal and the comparison below fails instead of passing on untouched defaults.
    bool calibrationHasGeometry = true;
    const int first = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        DesignerPage& page = *app.designerPage();
        OutlineEditor& editor = *page.outlineEditor();
        OutlineView& view = *page.outlineView();
        // With nothing selected the new group goes to the top level, which is where the second run
        // looks for it.
        view.clearSelection();
        editor.addGroup();
        editor.selectCategorySubtype(QStringLiteral("Experiment"), QString());
        typeName(view, QStringLiteral("Study"));
        // The node itself is kept, not its name, so the comparison after OK shows that the very
        // same row is still selected.
        const TreeNode::Ptr study = editor.getSelectedEvent();
        ASSERT_TRUE(study);

        page.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
        auto* sheet = page.findChild<ExperimentSheetWidget*>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->isVisible());
        test::keepTabPictures(*sheet, *sheet->tabView(), QStringLiteral("experiment"));

        auto* author = sheet->findChild<QLineEdit*>(QStringLiteral("experimentAuthorName"));
        ASSERT_TRUE(author);
        // Keys are sent rather than the text set, because QLineEdit emits textEdited for typing
        // but not for setText.
        author->setFocus();
        QTest::keyClicks(author, QStringLiteral("A. Observer"));

        sheet->tabView()->setCurrentIndex(1);
        auto* calibrations = sheet->findChild<QComboBox*>(QLatin1String(displaytab::calibrationName));
        ASSERT_TRUE(calibrations);
        // A new home may offer no calibration yet. The reset button is then clicked to get one,
        // and the check that follows makes sure it did.
        if (calibrations->count() == 0)
            sheet->findChild<QPushButton*>(QStringLiteral("experimentCalibrationReset"))->click();
        EXPECT_GT(calibrations->count(), 0);
        // setCurrentIndex does nothing when row 0 is already current, and it does not emit
        // activated, which Qt keeps for a user's choice. The signal is therefore emitted by hand,
        // after the index is set, so that its receivers see the new row.
        calibrations->setCurrentIndex(0);
        Q_EMIT calibrations->activated(0);
        calibration = calibrations->currentText();
        // The Nyquist field stands for the geometry fields here. It is read after the choice is
        // made and while the sheet is still open.
        geometryShown = sheet->findChild<QLineEdit*>(QLatin1String(displaytab::nyquist))->isEnabled();
        const auto* displays = sheet->findChild<QComboBox*>(QLatin1String(displaytab::displays));
        const auto* modes = sheet->findChild<QComboBox*>(QLatin1String(displaytab::resolutions));
        // The record is looked up by the same name, display and mode that the sheet is showing, so
        // that both sides of the later comparison speak of one calibration.
        const std::optional<Dictionary> record = app.getCalibrationController()->RetrieveCalibration(
            calibration, displays->currentIndex(), modes->currentText());
        // A missing record counts as having no geometry: the test on record comes first and keeps
        // the empty optional from being dereferenced.
        calibrationHasGeometry =
            record && pixelSizeFromGeometryCalibration(record->dictionaryValue("GeometryCalibration")).has_value();

        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("OK"))
                button->click();
        EXPECT_FALSE(sheet->isVisible());
        // Read after the sheet has closed, so that a selection lost while OK stores the values
        // would be noticed.
        selectionKept = editor.getSelectedEvent() == study;
        app.terminate();
    });
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(selectionKept);
    // Either answer passes as long as the two agree, because the calibration found on a machine
    // may or may not carry a geometry.
    EXPECT_EQ(geometryShown, calibrationHasGeometry) << "the geometry fields follow the chosen calibration";

    Dictionary stored;
    const int second = test::runApplication([&](App& app) {
        // The deep copy lets the properties outlive the second application's tree. If no top-level
        // node is called Study, stored stays empty and the checks on its values fail.
        for (const TreeNode::Ptr& node : app.getAppController()->treeData()->children())
            if (simpleNodeData(node)->name() == QLatin1String("Study"))
                stored = simpleNodeData(node)->properties().deepMutableCopy();
        app.terminate();
    });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(stored.stringValue("AuthorName"), "A. Observer");
    EXPECT_EQ(stored.stringValue("CalibrationName"), calibration);
    // The value depends on when the test runs, so its type is checked and not the date itself.
    EXPECT_TRUE(stored.value("ExpLastModified").isDate());
    // The title was not typed on the sheet; it has to match the name given in the outline.
    EXPECT_EQ(stored.stringValue("ExpTitle"), "Study");
}

// The lock protects the experiment's properties on its own sheet as on the others: while locked,
// every section can still be looked at but none of its controls takes an edit; unlocked (no
// password set), they take edits again.
TEST(ExperimentSheetSession, ALockedSheetShowsItsSectionsButTakesNoEdit)
{
    test::StartedHome home;
    const int status = test::runApplication([](App& app) {
        // The pointer owns nothing: its deleter calls terminate when the lambda is left, also by a
        // failed ASSERT, which returns from the lambda alone.
        const std::unique_ptr<App, void (*)(App*)> ending(&app, [](App* running) { running->terminate(); });
        app.mainToolBar().showDesignerPanel();
        DesignerPage& page = *app.designerPage();
        OutlineView& view = *page.outlineView();
        view.clearSelection();
        page.outlineEditor()->addGroup();
        page.outlineEditor()->selectCategorySubtype(QStringLiteral("Experiment"), QString());
        typeName(view, QStringLiteral("Locked"));
        page.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
        auto* sheet = page.findChild<ExperimentSheetWidget*>();
        ASSERT_NE(sheet, nullptr);
        auto* lock = sheet->findChild<QPushButton*>(QStringLiteral("lockingExperimentButton"));
        auto* author = sheet->findChild<QLineEdit*>(QStringLiteral("experimentAuthorName"));
        ASSERT_NE(lock, nullptr);
        ASSERT_NE(author, nullptr);
        QTabWidget* tabs = sheet->tabView();
        // Shows that the field took edits before the lock, so that its disabled state further down
        // is the lock's doing.
        ASSERT_TRUE(author->isEnabled());

        lock->click();
        EXPECT_EQ(lock->text(), "Unlock");
        // The pages are disabled, not the tab widget, so switching goes on working. Qt disables a
        // page's children along with it, which is why one check for each page covers its controls.
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            EXPECT_EQ(tabs->currentIndex(), i) << "a locked sheet's sections can still be looked at";
            EXPECT_FALSE(tabs->widget(i)->isEnabled()) << tabs->tabText(i).toStdString();
        }
        EXPECT_FALSE(author->isEnabled());

        lock->click();
        EXPECT_EQ(lock->text(), "Lock");
        // The first click locked and this second one unlocks, so the button works as a toggle and
        // its title names what the next click will do.
        EXPECT_TRUE(author->isEnabled());
        EXPECT_TRUE(tabs->widget(1)->isEnabled());
        sheet->reject();
    });
    EXPECT_EQ(status, 0);
}
