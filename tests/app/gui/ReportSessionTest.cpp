// The report tools in the real application: with the feature on and a store holding an
// experiment, a stimulus deep in the tree is selected, the whole experiment is reported with the
// calibration of its display, edited in the view and saved.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "data/reports/ReportController.h"
#include "data/reports/ReportPane.h"
#include "data/reports/ReportView.h"
#include "model/files/FileHelpers.h"
#include "model/settings/UserDefaults.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ApplicationRun.h"
#include "support/data/ReportFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDockWidget>
#include <QPushButton>
#include <QTextCursor>

using namespace tp;

// Runs the real application once over a temporary home and checks a report from the selected
// stimulus to the saved file. Preferences and an experiments file are written first, because the
// application reads them when it starts. The callback then drives the designer page: it opens the
// report drawer, selects the node, generates, edits and saves. What it sees is copied into
// variables outside the callback, and the checks on the text and the saved HTML follow once the
// application has ended.
TEST(ReportSession, AWholeExperimentIsReportedFromADeepStimulusEditedAndSaved)
{
    test::TemporaryHome home;
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QLatin1String(App::versionKey));
        prefs.setObject(true, QLatin1String(ReportController::featureSwitchKey));
        prefs.synchronize();
    }
    ASSERT_TRUE(plist::writeFile(pathForCustomDataFile(QStringLiteral("DefaultExperiments.etspx")),
                                 Dictionary{{"Entries", Array{test::experimentTreeEntry()}}, {"Group", "OVRoot"}}));
    const QString saved = home.file("Desktop/report.html");
    QDir().mkpath(home.file("Desktop"));

    QString shown;
    bool buttonShown = false;
    bool drawerOpened = false;
    const int status = test::runApplication([&](App& app) {
        // The designer is given only the address of this local object, so the pointer must be set
        // back to null before the callback returns and the calibrations are destroyed.
        test::ReportCalibrations calibrations;
        calibrations.calibrations[QStringLiteral("Lab")] = test::labCalibration();
        AppController& designer = *app.getAppController();
        designer.setCalibrationController(&calibrations);
        app.mainToolBar().showDesignerPanel();
        DesignerPage& page = *app.designerPage();
        buttonShown = page.reportToolsButton()->isVisible();
        page.reportToolsButton()->click();
        drawerOpened = page.reportDrawer()->isVisible();

        TreeNode::Ptr target;
        // The search goes through the top-level nodes in order and keeps the first match; once
        // target is set, the remaining trees are skipped.
        for (const TreeNode::Ptr& top : designer.treeData()->children())
            if (!target)
                target = test::findNode(top, QStringLiteral("Target grating"));
        EXPECT_TRUE(target);
        page.outlineView()->selectNodes({target});
        ReportPane& pane = *page.reportPane();
        // The entry is found by the report type stored as its data, so the choice does not depend
        // on the order or wording of the menu.
        pane.reportTypePopUp()->setCurrentIndex(pane.reportTypePopUp()->findData(int(ReportController::WholeExperiment)));
        pane.generateButton()->click();

        pane.editButton()->click();
        QTextCursor cursor(pane.view()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("Relu et approuvé ✓"));
        shown = pane.view()->toPlainText();
        // The save panel's completion is called directly with a result of 1 and the path, so no
        // file dialog has to be answered.
        page.reportController().saveHTMLFilePanelDidEnd(1, saved);

        designer.setCalibrationController(nullptr);
        app.terminate();
    });
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(buttonShown);
    EXPECT_TRUE(drawerOpened);
    for (const char* part : {"Contrast detection\n", "Apparatus", "the display Lab screen at 1024 × 768 pixels",
                             "with a mean luminance of 50.5 cd/m²", "measured with a Luminance meter",
                             "colorimetric data", "Target grating was a Sinusoidal grating", "This description was written by",
                             "Relu et approuvé ✓"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << "\n" << shown.toStdString();
    EXPECT_FALSE(shown.contains("Instructions"));
    EXPECT_FALSE(shown.contains("Press a key"));

    const QByteArray bytes = test::readFile(saved);
    const QString html = QString::fromUtf8(bytes);
    EXPECT_TRUE(bytes.contains(QStringLiteral("Relu et approuvé ✓").toUtf8()));
    EXPECT_TRUE(html.contains("Lab screen"));
    // Loading the saved HTML into a fresh view must give back the same plain text, the typed line
    // included, so neither saving nor reading may drop or add a character.
    ReportView reread;
    reread.setHtml(html);
    EXPECT_EQ(reread.toPlainText(), shown);
}
