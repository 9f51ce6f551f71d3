// The report pane offscreen: the feature switch of the report button, generating into the view,
// editing, the context menu and saving what the view shows.
#include "data/reports/ReportController.h"
#include "data/reports/ReportPane.h"
#include "data/reports/ReportView.h"
#include "data/reports/TemplateFilling_p.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"
#include "support/UserEdits.h"
#include "support/data/ReportFixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>

using namespace tp;

namespace {

// Answers the one key that controls the report button and gives an empty Value for others. The
// value is a public member so that a test can change the preference between two calls on the same
// object.
class FeatureSwitch : public AppServices {
public:
    Value value;
    Value getPrefsForKey(const QString& key) const override
    {
        return key == QLatin1String(ReportController::featureSwitchKey) ? value : Value();
    }
};

// Members are built in the order of their declaration, and that order is needed: the controller is
// constructed with the designer and the pane with the controller. Destruction runs the other way
// round, so the pane goes first.
class ReportPaneTest : public ::testing::Test {
protected:
    // The body runs after the members exist, so the selection is in place before a test generates
    // anything. The pane gets its preferred size here because most of the tests do not show it.
    ReportPaneTest()
    {
        tree = SimpleTreeNode::treeFromDictionary(test::experimentTreeEntry());
        designer.selected = test::findNode(tree, "Target grating");
        pane.resize(pane.sizeHint());
    }

    // Works through the widgets as a user would: it picks the scope by its visible text, found
    // from the item's data, and presses the button. A failed ASSERT leaves only this helper, not
    // the test that called it, so the test goes on with a report that was not generated.
    void generate(ReportController::ReportType type)
    {
        QComboBox* scope = pane.reportTypePopUp();
        ASSERT_TRUE(test::chooseItem(scope, scope->itemText(scope->findData(int(type)))));
        pane.generateButton()->click();
    }

    test::TemporaryHome home;
    LogCapture log;
    test::FakeReportDesigner designer;
    ReportController controller{designer, std::make_unique<test::FakeReportEnvironment>()};
    ReportPane pane{controller};
    TreeNode::Ptr tree;
};

}  // namespace

TEST_F(ReportPaneTest, TheReportButtonFollowsTheFeatureSwitch)
{
    FeatureSwitch services;
    // The services object is a local of the test and is registered by address, so it must be taken
    // out again before the test returns.
    setAppServices(&services);
    QPushButton button;
    controller.setReportToolsButton(&button);
    // An unset preference, real booleans and the texts "NO" and "YES" are tried. The values that
    // mean off come first, so the same button has to change from hidden to shown on the way.
    for (const Value& value : {Value(), Value(false), Value("NO"), Value(true), Value("YES")}) {
        services.value = value;
        // Calling this again for each value shows that the preference is read at every call and
        // not remembered from the first.
        controller.awakeFromNib();
        const bool on = value.toBool();
        EXPECT_EQ(!button.isHidden(), on) << describe(value).toStdString();
        EXPECT_EQ(button.isEnabled(), on) << describe(value).toStdString();
    }
    setAppServices(nullptr);
}

TEST_F(ReportPaneTest, GeneratingShowsTheReportWhileTheProgressIndicatorTurns)
{
    generate(ReportController::SelectedEvent);
    // Counting both calls shows that the indicator was started once and also stopped once after
    // the report was written.
    EXPECT_EQ(designer.progressShown, 1);
    EXPECT_EQ(designer.progressHidden, 1);
    EXPECT_TRUE(pane.view()->isReadOnly());
    EXPECT_TRUE(pane.view()->toPlainText().startsWith("Stimuli\nTarget grating was a Sinusoidal grating"))
        << pane.view()->toPlainText().toStdString();
    // Before previews are asked for, the number ends at -1. With the preview box ticked the second
    // report ends at 1, which matches the "(Figure 1)" in its text.
    EXPECT_EQ(controller.figureNumber(), -1);

    pane.stimuliPreviewCheckBox()->setChecked(true);
    EXPECT_TRUE(test::chooseItem(pane.equationFormatPopUp(), QStringLiteral("Equations as quotes")));
    generate(ReportController::SelectedEvent);
    EXPECT_EQ(controller.figureNumber(), 1);
    EXPECT_EQ(controller.equationFormat(), int(QuotedEquations));
    EXPECT_TRUE(pane.view()->toPlainText().contains("(Figure 1)"));

    // Without a selected event even the whole experiment yields nothing, and the view is emptied:
    // the report generated before must not stay visible.
    designer.selected = nullptr;
    generate(ReportController::WholeExperiment);
    EXPECT_TRUE(pane.view()->document()->isEmpty());
}

TEST_F(ReportPaneTest, EditingLocksTheOtherControlsAndOpensTheView)
{
    const QList<QWidget*> locked{pane.generateButton(), pane.reportTypePopUp(), pane.equationFormatPopUp(),
                                 pane.stimuliPreviewCheckBox()};
    // The same button opens and closes editing. While it is on, the controls that would replace or
    // change the report are disabled; the second click must give all four back.
    pane.editButton()->click();
    EXPECT_FALSE(pane.view()->isReadOnly());
    for (QWidget* control : locked)
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    pane.editButton()->click();
    EXPECT_TRUE(pane.view()->isReadOnly());
    for (QWidget* control : locked)
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
}

TEST_F(ReportPaneTest, TheContextMenuOffersNoNavigationAndEndsWithSaveAsHTML)
{
    generate(ReportController::WholeExperiment);
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(pane.view()->contextMenuAt(QPoint(10, 10)));
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    // The position counts, not just the presence: the saving entry has to come after whatever else
    // the menu offers.
    EXPECT_EQ(menu->actions().last()->text(), "Save as HTML");
    EXPECT_TRUE(menu->actions().last()->shortcut().isEmpty());
    for (QAction* item : menu->actions())
        for (const char* navigation : {"Back", "Forward", "Reload", "Stop", "Open", "Download"})
            EXPECT_FALSE(item->text().contains(QLatin1String(navigation))) << item->text().toStdString();
    EXPECT_FALSE(log.contains("Clicked Element")) << "opening a menu is nothing to log";

    const QString path = home.file("from-menu.html");
    designer.savePanelAnswers = {path};
    // Triggering the entry goes through the save panel like any other save, so the path queued
    // above decides where the file is written.
    menu->actions().last()->trigger();
    EXPECT_TRUE(test::readFile(path).contains("Contrast detection"));

    EXPECT_EQ(controller.contextMenuItemsForElement(new QMenu), nullptr);
}

TEST_F(ReportPaneTest, TheSavedFileHoldsWhatTheViewShowsWithItsEditsInUtf8)
{
    generate(ReportController::WholeExperiment);
    pane.editButton()->click();
    // The cursor edits the document itself, which stands in for typing in the view.
    QTextCursor cursor(pane.view()->document());
    cursor.movePosition(QTextCursor::End);
    // The curly apostrophe and the check mark do not exist in Latin-1, so a file written in that
    // encoding could not contain the expected bytes.
    cursor.insertText(QStringLiteral("Revu par l’équipe ✓"));
    const QString path = home.file("report.html");
    // Generating has already logged a line; clearing the log here leaves only what saving adds.
    log.clear();
    // The first argument is the panel's answer: 1 means that a path was chosen, 0, as used further
    // down, that the panel was cancelled.
    controller.saveHTMLFilePanelDidEnd(1, path);
    const QByteArray bytes = test::readFile(path);
    EXPECT_TRUE(bytes.contains(QStringLiteral("Revu par l’équipe ✓").toUtf8()));
    EXPECT_EQ(QString::fromUtf8(bytes), controller.HTMLSourceFromWebView(pane.view()));
    // A save that worked says where the report went, and names no error.
    EXPECT_TRUE(log.contains(QStringLiteral("Report saved as '%1'").arg(path)));
    EXPECT_FALSE(log.contains("error = "));
    EXPECT_FALSE(log.contains("(null)"));

    controller.saveHTMLFilePanelDidEnd(0, home.file("cancelled.html"));
    // The helper returns "<missing>" for a file that does not exist, so this shows that cancelling
    // wrote nothing, not even an empty file.
    EXPECT_EQ(test::readFile(home.file("cancelled.html")), "<missing>");
    EXPECT_TRUE(designer.alerts.isEmpty());
}

// Writing a whole report and saving it leaves two sentences in the application log, one for each
// step: no event's properties, no list of what a template left unused, no file looked for.
TEST_F(ReportPaneTest, WritingAndSavingAReportLogsOneSentenceEach)
{
    // Whatever the set-up logged is removed first, because the number of lines is compared
    // exactly.
    log.clear();
    generate(ReportController::WholeExperiment);
    const QString path = home.file("report.html");
    designer.savePanelAnswers = {path};
    controller.saveASHTML();
    const QStringList lines = log.lines();
    // This has to be an ASSERT: the checks below index the first two lines.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("Report written: ") && lines[0].endsWith(" events described")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Report saved as '%1'").arg(path));
    for (const char* noise : {"(null)", "Properties", "Looking for", "{", "FitParams"})
        EXPECT_FALSE(log.contains(noise)) << noise;
}

TEST_F(ReportPaneTest, AFailedSaveIsShownAndAnEmptyReportIsNotSaved)
{
    const QString empty = home.file("empty.html");
    // No report was generated, so the view is empty. Although the panel's answer is 1, the call
    // only logs and creates no file.
    controller.saveHTMLFilePanelDidEnd(1, empty);
    EXPECT_TRUE(log.contains("Empty htmlStr!!!"));
    EXPECT_EQ(test::readFile(empty), "<missing>");

    generate(ReportController::WholeExperiment);
    // The folder does not exist, so the file cannot be opened for writing.
    controller.saveHTMLFilePanelDidEnd(1, home.file("no such folder/report.html"));
    // Exactly one alert also shows that the empty report above raised none.
    ASSERT_EQ(designer.alerts.size(), 1);
    EXPECT_TRUE(designer.alerts.first().startsWith("The report could not be saved: Error in saveASHTML: "));
    EXPECT_TRUE(designer.alerts.first().contains("no such folder/report.html"));
    EXPECT_TRUE(log.contains("error = "));
}

// Also drawn for a look by eye.
TEST_F(ReportPaneTest, ThePaneKeepsItsControlsInsideAtItsDefaultAndASmallSize)
{
    // The second size is the tight one, where a layout that does not adapt would push controls
    // outside or squeeze them.
    for (const QSize size : {pane.sizeHint(), QSize(300, 260)}) {
        pane.show();
        test::keepPictureAt(pane, QStringLiteral("ReportPane"), size);
        for (QWidget* control : std::initializer_list<QWidget*>{pane.generateButton(), pane.editButton(),
                                                              pane.reportTypePopUp(), pane.stimuliPreviewCheckBox()}) {
            // A control may sit inside an inner widget, so its corner is translated to the pane's
            // coordinates before it is compared with the pane's rectangle.
            const QRect area(control->mapTo(&pane, QPoint(0, 0)), control->size());
            EXPECT_TRUE(pane.rect().contains(area)) << control->metaObject()->className() << " at " << size.width();
            // Being inside the pane is not enough: a control narrower than its minimum hint would
            // cut off its own label.
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << control->metaObject()->className();
        }
    }
}
