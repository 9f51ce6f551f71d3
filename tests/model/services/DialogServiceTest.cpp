/*
 * Checks who answers when the program asks the user something. With no service registered,
 * dialogService() still returns a usable one that logs alerts and leaves panels unanswered. A
 * ScriptedDialogs takes over for as long as it lives, and the fallback returns after it.
 */
#include "model/files/Log.h"
#include "model/services/DialogService.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace tp;

TEST(DialogService, WithNobodyToAskAnAlertIsLoggedAndAnsweredWithItsDefault)
{
    LogCapture log;
    DialogService& headless = dialogService();
    // The answer is a button's index, so 0 stands for "Yes", the first in the list.
    EXPECT_EQ(headless.runAlert("Title", "Message", {"Yes", "Cancel"}), 0);
    EXPECT_TRUE(log.contains("Alert: Title Message [Yes/Cancel]"));
    EXPECT_TRUE(headless.runOpenPanel("/tmp", "txt").isEmpty());
    EXPECT_TRUE(headless.runSavePanel("/tmp", "a.txt", "txt").isEmpty());
    EXPECT_TRUE(headless.runFolderPanel("/tmp", "Choose folder").isEmpty());
}

TEST(DialogService, ARegisteredServiceAnswersUntilItGoes)
{
    {
        // The inner block ends the script's life before the second alert is run, which therefore
        // has to reach the log instead.
        test::ScriptedDialogs script;
        script.alertAnswers = {1};
        EXPECT_EQ(&dialogService(), &script);
        EXPECT_EQ(dialogService().runAlert("Title", "Message", {"Yes", "Cancel"}), 1);
        ASSERT_EQ(script.alerts.size(), 1u);
    }
    LogCapture log;
    dialogService().runAlert("After", "", {"OK"});
    EXPECT_TRUE(log.contains("Alert: After"));
}

// A service that answers open panels for one file only.
class OneFileDialogs : public DialogService {
public:
    QString answer;
    int runAlert(const QString&, const QString&, const QStringList&) override { return 0; }
    QString runOpenPanel(const QString&, const QString&) override { return answer; }
    QString runSavePanel(const QString&, const QString&, const QString&) override { return {}; }
    QString runFolderPanel(const QString&, const QString&) override { return {}; }
};

TEST(DialogService, APanelForSeveralFilesIsByDefaultThePanelForOne)
{
    OneFileDialogs dialogs;
    dialogs.answer = "/tmp/a.txt";
    // The default wraps the single panel's answer in a list; an empty answer has to become an
    // empty list, not a list holding one empty string.
    EXPECT_EQ(dialogs.runOpenPanelForFiles("/tmp", "txt"), QStringList{"/tmp/a.txt"});
    dialogs.answer.clear();
    EXPECT_TRUE(dialogs.runOpenPanelForFiles("/tmp", "txt").isEmpty()) << "a cancel chooses nothing";
    EXPECT_TRUE(dialogService().runOpenPanelForFiles("/tmp", "txt").isEmpty());
}
