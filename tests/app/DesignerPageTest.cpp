// The designer panel offscreen: the log's colours and weights, its drawer during a preview, the
// zoom, the detached drawers, the designer's context help and the report tools' button.
#include "app/common/AppVersion.h"
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/designer/PropertySheetWindows_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/sheets/CategorySheetDialog_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/store/ExperimentsStore.h"
#include "data/reports/ReportController.h"
#include "data/reports/ReportPane.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "model/services/AppServices.h"
#include "support/app/DesignerSteps.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>

using namespace tp;

namespace {

// Members are made in the order declared and destroyed in reverse: the temporary home exists
// before the preferences and the controller, and the page, which is built from them, goes first.
// The page is shown at once because a child window or button counts as visible only when its
// parents are shown.
class DesignerPageTest : public ::testing::Test {
protected:
    DesignerPageTest() { page.show(); }

    // The colour and weight of the line that holds the text.
    std::pair<QColor, bool> lookOf(const QString& text) const
    {
        // Looks for the first block whose text is exactly the given one and reads the format of
        // its first fragment alone. When no line matches, the colour is invalid and equals none of
        // the expected ones, so a missing line fails the comparison, even against black.
        const QTextDocument* document = controller.designerLog().document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (block.text() == text) {
                const QTextCharFormat format = block.begin().fragment().charFormat();
                return {format.foreground().color(), format.fontWeight() == QFont::Bold};
            }
        return {};
    }

    tp::test::TemporaryHome home;
    LogCapture log;
    UserDefaults prefs;
    Preferences preferences{prefs};
    tp::test::ScriptedDesignerDialogs dialogs;
    AppController controller{dialogs};
    DesignerPage page{controller, prefs, preferences};
};

}  // namespace

TEST_F(DesignerPageTest, LogLinesKeepTheirColourAndWeightAndReachTheLogUnchanged)
{
    controller.designerLog().LogError(QStringLiteral("an error"));
    // The second argument takes away the bold type only; the line stays red.
    controller.designerLog().LogError(QStringLiteral("a plain error"), false);
    controller.designerLog().LogWarning(QStringLiteral("a warning"));
    // The text looks like format placeholders on purpose: it has to come through unexpanded, both
    // in the designer's log and in the captured one.
    controller.designerLog().LogMessage(QStringLiteral("%d %@"));
    EXPECT_EQ(lookOf(QStringLiteral("an error")), std::make_pair(QColor(Qt::red), true));
    EXPECT_EQ(lookOf(QStringLiteral("a plain error")), std::make_pair(QColor(Qt::red), false));
    EXPECT_EQ(lookOf(QStringLiteral("a warning")), std::make_pair(QColor(Qt::blue), false));
    EXPECT_EQ(lookOf(QStringLiteral("%d %@")), std::make_pair(QColor(Qt::black), false));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("%d %@")));
}

TEST_F(DesignerPageTest, DuringAPreviewAWarningStaysOutAndAnErrorOpensTheLog)
{
    // This switch is what a preview sets. While it is off, a warning is dropped altogether, not
    // just kept from opening the drawer, whereas an error still opens the drawer and checks its
    // button.
    controller.designerLog().setAllowLogMessages(false);
    controller.designerLog().LogWarning(QStringLiteral("preview warning"));
    EXPECT_TRUE(page.logDrawer()->isHidden());
    EXPECT_FALSE(controller.designerLog().plainText().contains(QStringLiteral("preview warning")));
    controller.designerLog().LogError(QStringLiteral("preview error"));
    EXPECT_FALSE(page.logDrawer()->isHidden());
    EXPECT_TRUE(page.logButton()->isChecked());
    controller.designerLog().setAllowLogMessages(true);
}

TEST_F(DesignerPageTest, LogButtonTogglesAndTakesThePlaceOfTheReport)
{
    // Starts with the report open to show that the drawers exclude each other.
    // openLogDrawerAction() is a toggle: the first call hides the report and opens the log, the
    // second closes the log and unchecks its button.
    page.openReportDrawer();
    EXPECT_FALSE(page.reportDrawer()->isHidden());
    page.openLogDrawerAction();
    EXPECT_TRUE(page.reportDrawer()->isHidden());
    EXPECT_FALSE(page.logDrawer()->isHidden());
    page.openLogDrawerAction();
    EXPECT_TRUE(page.logDrawer()->isHidden());
    EXPECT_FALSE(page.logButton()->isChecked());
}

TEST_F(DesignerPageTest, TheLogMakesWayForAPropertySheetAndComesBackAfterIt)
{
    controller.loadExperimentsAtSetUp();
    // Builds a small tree apart from the controller's own: the experiment Study holding one Method
    // group.
    const auto set = SimpleTreeNode::treeFromDictionary(
        tp::test::setOf({tp::test::experimentEntry("Study", "00001", {tp::test::groupEntry("Trials", "Method", {})})}));
    // The list is taken before the children are removed from their parent. Its shared pointers
    // keep the nodes alive until they are inserted under the controller's tree.
    const TreeNode::List nodes = set->children();
    set->removeChildren();
    controller.experimentsStore().insertNodes(controller.treeData(), nodes, 0);
    const TreeNode::List method{nodes.front()->childAtIndex(0)};
    PropertySheets& sheets = controller.propertySheets();
    // Replaces the outline's selection by this one node, so the sheet to open is that of a Method.
    // The list is captured by reference and has to outlive every call of openPropertiesSheet()
    // below.
    sheets.setSelection([&method] { return method; });
    auto* windows = new PropertySheetWindows(controller, page, nullptr, nullptr);
    CategorySheetDialog* sheet = windows->categorySheet(QStringLiteral("Method"));
    ASSERT_TRUE(sheet);

    // Open before the sheet, whichever way the sheet ends: open after it; closed before: closed after.
    const struct {
        // The first case, {true, false}, reads: log open, sheet ended with Cancel, log expected
        // open again. The four cases cover each start with each way of ending.
        bool openBefore;
        bool ok;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.openBefore ? "open" : "closed") + (c.ok ? ", OK" : ", Cancel"));
        // Sets the log explicitly in each round, so no case depends on how the one before it
        // ended.
        if (c.openBefore)
            page.openLogDrawer();
        else
            page.closeLogDrawer();
        ASSERT_TRUE(sheets.openPropertiesSheet());
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(page.logDrawer()->isHidden()) << "the sheet takes the log's place";
        if (c.ok)
            tp::test::buttonTitled(sheet, QStringLiteral("OK"))->click();
        else
            sheet->reject();
        EXPECT_FALSE(sheet->isVisible());
        // The drawer and its button are checked separately, because the button must follow a
        // drawer that the sheet opened or closed, not only its own clicks.
        EXPECT_EQ(page.logDrawer()->isHidden(), !c.openBefore);
        EXPECT_EQ(page.logButton()->isChecked(), c.openBefore);
    }
}

TEST_F(DesignerPageTest, ZoomDoublesAndHalvesTheLog)
{
    // Read before zooming, so the test does not depend on the platform's default font size. Each
    // step is a factor of two: up, up and down gives 1 x 2 x 2 / 2 = 2.
    const double base = page.logTextView()->document()->defaultFont().pointSizeF();
    page.increaseSessionLogSize();
    page.increaseSessionLogSize();
    page.decreaseSessionLogSize();
    EXPECT_DOUBLE_EQ(page.logZoomFactor(), 2.0);
    EXPECT_DOUBLE_EQ(page.logTextView()->document()->defaultFont().pointSizeF(), base * 2);
    EXPECT_EQ(page.logTextView()->lineWrapMode(), QTextEdit::NoWrap);
}

TEST_F(DesignerPageTest, LeavingClosesDrawersUnlessTheyAreDetached)
{
    page.openLogDrawer();
    page.closeAllDrawer();
    EXPECT_TRUE(page.logDrawer()->isHidden());

    // Set after the page was made: the preference is honoured at the next opening of a drawer,
    // with no new page needed. A floating drawer then survives closeAllDrawer(), which hides a
    // docked one.
    prefs.setObject(true, QStringLiteral("DetachDrawers"));
    page.openLogDrawer();
    EXPECT_TRUE(page.logDrawer()->isFloating());
    page.closeAllDrawer();
    EXPECT_FALSE(page.logDrawer()->isHidden());
}

TEST_F(DesignerPageTest, ButtonsOfTheDisplayModeAndTheRun)
{
    EXPECT_FALSE(page.runButton()->isEnabled());
    // The starting mode is read, not assumed, so the test holds whichever mode is the default. The
    // button is checked when runs are windowed, and one click inverts the stored preference.
    const bool windowed = preferences.getPresentationMode();
    EXPECT_EQ(page.presentationModeButton()->isChecked(), windowed);
    page.presentationModeButton()->click();
    EXPECT_EQ(preferences.getPresentationMode(), !windowed);
}

TEST_F(DesignerPageTest, TheDisplayModeButtonNamesTheModeThatIsOn)
{
    QPushButton* mode = page.presentationModeButton();
    // Two rounds see both modes whichever comes first, since the click at the end of each round
    // switches to the other one.
    for (int click = 0; click < 2; ++click) {
        const bool windowed = preferences.getPresentationMode();
        const QString expected = windowed ? "Windowed" : "Full Screen";
        EXPECT_EQ(mode->text(), expected);
        // A windowed run keeps no data: the button says so before anyone runs.
        EXPECT_TRUE(mode->toolTip().contains("save no data")) << mode->toolTip().toStdString();
        // The tool tip must open with the same name as the button's text, for example "Windowed:",
        // so the two cannot drift apart.
        EXPECT_TRUE(mode->toolTip().startsWith(expected + ":")) << mode->toolTip().toStdString();
        QTest::mouseClick(mode, Qt::LeftButton);
    }
}

TEST_F(DesignerPageTest, ContextHelpOpensThePageOfTheSelectedTab)
{
    struct Case {
        int tag;
        const char* tab;
        const char* anchorLine;
    };
    // With tag 2 the anchor comes from the tab's title, while for tag 8 even the title "anything"
    // leads to "morecontrol". An unknown anchor still logs its line, with nothing after the colon.
    const Case cases[] = {
        {2, "Display", "AnchorName: display"},
        {8, "anything", "AnchorName: morecontrol"},
        {1, "Examples", "AnchorName: "},  // a tab with no anchor opens nothing
    };
    for (const Case& c : cases) {
        log.clear();
        page.localhelp(c.tag, QLatin1String(c.tab));
        EXPECT_EQ(log.lines().value(0), QLatin1String(c.anchorLine)) << c.tag;
    }
    // The sheets' pages come with the sheets: until then nothing opens.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("Custom Help")).isEmpty());
    EXPECT_FALSE(page.customHelpWindow()->isVisible());

    log.clear();
    // A page that exists opens the window with the anchor as the fragment of its address. One that
    // does not exist returns false and logs the name of the file looked for.
    EXPECT_TRUE(page.showCustomHelpAnchor(QStringLiteral("wizard"), QStringLiteral("Designer")));
    EXPECT_TRUE(page.customHelpWindow()->isVisible());
    EXPECT_EQ(page.customHelpWebView()->source().fragment(), QStringLiteral("wizard"));
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("Custom Help: 'wizard' in '")));
    EXPECT_FALSE(page.showCustomHelpAnchor(QStringLiteral("x"), QStringLiteral("Nowhere")));
    EXPECT_TRUE(log.contains(QStringLiteral("Can't find Nowhere.html in Help folder!")));
}

namespace {

// The feature switch of the report tools, registered while it lives.
class ReportFeature : public AppServices {
public:
    // The constructor registers the object for the whole program and the destructor clears the
    // registration, whatever it held before. Only one should live at a time, and it must outlive
    // the code that asks it.
    ReportFeature() { setAppServices(this); }
    ~ReportFeature() override { setAppServices(nullptr); }
    bool on = true;
    Value getPrefsForKey(const QString& key) const override
    {
        // Any other key gets an empty Value, as if it had not been set.
        return key == QLatin1String(ReportController::featureSwitchKey) ? Value(on) : Value();
    }
};

}  // namespace

// The report button, left hidden unless the feature is on, opens the report drawer with its pane;
// the designer answers the report tools' questions.
TEST(DesignerReportTools, TheReportButtonFollowsItsFeatureAndOpensTheReportPane)
{
    tp::test::TemporaryHome home;
    LogCapture log;
    UserDefaults prefs;
    Preferences preferences{prefs};
    tp::test::ScriptedDesignerDialogs dialogs;
    AppController controller{dialogs};
    // Declared before the page, which must find the feature on when it sets up its report button.
    ReportFeature feature;
    {
        // The inner block ends the page's life while the controller goes on, which the check right
        // after the block needs.
        DesignerPage page{controller, prefs, preferences};
        page.show();
        ASSERT_TRUE(controller.loadExperimentsAtSetUp());
        EXPECT_FALSE(page.reportToolsButton()->isHidden());
        EXPECT_TRUE(page.reportToolsButton()->isEnabled());
        // The log is opened first so that the click on the report button has a drawer to replace;
        // a second click closes the report again.
        page.openLogDrawer();
        page.reportToolsButton()->click();
        EXPECT_FALSE(page.reportDrawer()->isHidden());
        EXPECT_TRUE(page.logDrawer()->isHidden());
        EXPECT_EQ(page.reportDrawer()->widget(), page.reportPane());
        page.reportToolsButton()->click();
        EXPECT_TRUE(page.reportDrawer()->isHidden());

        EXPECT_EQ(controller.getSelectedEvent(), nullptr);
        controller.experimentsStore().importExperimentsData(
            tp::test::setOf({tp::test::experimentEntry(QStringLiteral("One")), tp::test::experimentEntry(QStringLiteral("Two"))}),
            false);
        // Searches just the second level, the children of the top nodes, since imported
        // experiments land inside one of those and not beside them. Without a match it returns a
        // null pointer.
        const auto named = [&controller](const QString& name) {
            for (const TreeNode::Ptr& top : controller.treeData()->children())
                for (const TreeNode::Ptr& node : top->children())
                    if (simpleNodeData(node)->name() == name)
                        return node;
            return TreeNode::Ptr();
        };
        const TreeNode::Ptr one = named(QStringLiteral("One"));
        const TreeNode::Ptr two = named(QStringLiteral("Two"));
        ASSERT_TRUE(one && two);
        page.outlineView()->selectNodes({one});
        EXPECT_EQ(controller.getSelectedEvent(), one);
        // Two selected nodes give no selected event: the controller answers with a node only while
        // the selection is unambiguous.
        page.outlineView()->selectNodes({one, two});
        EXPECT_EQ(controller.getSelectedEvent(), nullptr);
    }
    EXPECT_EQ(controller.getSelectedEvent(), nullptr) << "the outline is forgotten with its page";
    EXPECT_EQ(controller.getAppFullVersion(), getAppFullVersion());
    EXPECT_TRUE(controller.subKindsOfCategory(QStringLiteral("Visual Stimulus")).contains(QStringLiteral("Advanced")));
    EXPECT_EQ(controller.getCalibrationController(), nullptr);
    // The scripted dialogs give this answer in place of a real save panel, so the call returns the
    // path without any window.
    dialogs.panelAnswers = {QStringLiteral("/tmp/chosen.html")};
    EXPECT_EQ(controller.runSavePanel(home.path(), QStringLiteral("Report.html"), QStringLiteral("html")),
              "/tmp/chosen.html");
    controller.setProgressShown(true);
    EXPECT_EQ(dialogs.progressShown, 1);

    // Switching the feature off is followed by a new page, on which the button has to be both
    // hidden and disabled.
    feature.on = false;
    DesignerPage hidden{controller, prefs, preferences};
    EXPECT_TRUE(hidden.reportToolsButton()->isHidden());
    EXPECT_FALSE(hidden.reportToolsButton()->isEnabled());
}
