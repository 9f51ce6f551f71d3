// The designer panel offscreen: the log's colours and weights, its drawer during a preview, the
// zoom, the detached drawers and the designer's context help.
#include "app/designer/AppController.h"
#include "app/designer/DesignerLog.h"
#include "app/designer/DesignerPage.h"
#include "app/preferences/Preferences.h"
#include "model/files/Log.h"
#include "model/files/UserDefaults.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>

using namespace tp;

namespace {

class DesignerPageTest : public ::testing::Test {
protected:
    DesignerPageTest() { page.show(); }

    // The colour and weight of the line that holds the text.
    std::pair<QColor, bool> lookOf(const QString& text) const
    {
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
    controller.LogError(QStringLiteral("an error"));
    controller.LogError(QStringLiteral("a plain error"), false);
    controller.LogWarning(QStringLiteral("a warning"));
    controller.LogMessage(QStringLiteral("%d %@"));
    EXPECT_EQ(lookOf(QStringLiteral("an error")), std::make_pair(QColor(Qt::red), true));
    EXPECT_EQ(lookOf(QStringLiteral("a plain error")), std::make_pair(QColor(Qt::red), false));
    EXPECT_EQ(lookOf(QStringLiteral("a warning")), std::make_pair(QColor(Qt::blue), false));
    EXPECT_EQ(lookOf(QStringLiteral("%d %@")), std::make_pair(QColor(Qt::black), false));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("%d %@")));
}

TEST_F(DesignerPageTest, DuringAPreviewAWarningStaysOutAndAnErrorOpensTheLog)
{
    controller.setAllowLogMessages(false);
    controller.LogWarning(QStringLiteral("preview warning"));
    EXPECT_TRUE(page.logDrawer()->isHidden());
    EXPECT_FALSE(controller.designerLog().plainText().contains(QStringLiteral("preview warning")));
    controller.LogError(QStringLiteral("preview error"));
    EXPECT_FALSE(page.logDrawer()->isHidden());
    EXPECT_TRUE(page.logButton()->isChecked());
    controller.setAllowLogMessages(true);
}

TEST_F(DesignerPageTest, LogButtonTogglesAndTakesThePlaceOfTheReport)
{
    page.openReportDrawer();
    EXPECT_FALSE(page.reportDrawer()->isHidden());
    page.openLogDrawerAction();
    EXPECT_TRUE(page.reportDrawer()->isHidden());
    EXPECT_FALSE(page.logDrawer()->isHidden());
    page.openLogDrawerAction();
    EXPECT_TRUE(page.logDrawer()->isHidden());
    EXPECT_FALSE(page.logButton()->isChecked());
}

TEST_F(DesignerPageTest, ZoomDoublesAndHalvesTheLog)
{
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

    prefs.setObject(true, QLatin1String(DesignerPage::detachDrawersKey));
    page.openLogDrawer();
    EXPECT_TRUE(page.logDrawer()->isFloating());
    page.closeAllDrawer();
    EXPECT_FALSE(page.logDrawer()->isHidden());
}

TEST_F(DesignerPageTest, ButtonsOfTheDisplayModeAndTheRun)
{
    EXPECT_FALSE(page.runButton()->isEnabled());
    const bool windowed = preferences.getPresentationMode();
    EXPECT_EQ(page.presentationModeButton()->isChecked(), windowed);
    page.presentationModeButton()->click();
    EXPECT_EQ(preferences.getPresentationMode(), !windowed);
}

TEST_F(DesignerPageTest, ContextHelpOpensThePageOfTheSelectedTab)
{
    struct Case {
        int tag;
        const char* tab;
        const char* anchorLine;
    };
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
    EXPECT_TRUE(page.showCustomHelpAnchor(QStringLiteral("wizard"), QStringLiteral("Designer")));
    EXPECT_TRUE(page.customHelpWindow()->isVisible());
    EXPECT_EQ(page.customHelpWebView()->source().fragment(), QStringLiteral("wizard"));
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("Custom Help: 'wizard' in '")));
    EXPECT_FALSE(page.showCustomHelpAnchor(QStringLiteral("x"), QStringLiteral("Nowhere")));
    EXPECT_TRUE(log.contains(QStringLiteral("Can't find Nowhere.html in Help folder!")));
}
