/*
 * Checks text appended to Qt views, the opening of the application log and the private data
 * folder. The text test compares the widgets' contents and character formats with the captured
 * log. The file tests create a TemporaryHome before they ask for a path, and the log test replaces
 * the desktop's file handler with a recording object.
 */
#include "model/ColouredText.h"
#include "model/FileHelpers.h"
#include "model/Log.h"
#include "model/Paths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

using namespace tp;
using tp::test::TemporaryHome;

namespace {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

QTextCharFormat formatAt(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    // QTextCursor::charFormat() describes the character before the cursor, so position 0 is read
    // with the cursor at 1.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

}  // namespace

TEST(ColouredText, AppendsColouredTextAndLogsItUnchanged)
{
    QTextEdit rich;
    QPlainTextEdit plain;
    LogCapture log;
    // The percent sequences must reach view and log literally instead of acting as format
    // specifiers. Of the two rich text calls, the one with true flags comes out bold and logged,
    // the other neither.
    appendTextToTexViewAndLog(&rich, "Error in 100% of %@ cases\n", Qt::red, true, true);
    appendTextToTexViewAndLog(&rich, "quiet", Qt::blue, false, false);
    appendTextToTexView(&plain, "plain %d", Qt::black, false);

    EXPECT_EQ(log.lines(), QStringList({"Error in 100% of %@ cases", "plain %d"}));
    EXPECT_EQ(rich.toPlainText(), "Error in 100% of %@ cases\nquiet");
    EXPECT_EQ(plain.toPlainText(), "plain %d");

    const QTextCharFormat error = formatAt(rich.document(), 0);
    EXPECT_EQ(error.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(error.fontWeight(), QFont::Bold);
    const int quietStart = rich.toPlainText().indexOf("quiet");
    const QTextCharFormat quiet = formatAt(rich.document(), quietStart);
    EXPECT_EQ(quiet.foreground().color(), QColor(Qt::blue));
    EXPECT_NE(quiet.fontWeight(), QFont::Bold);
}

TEST(FileHelpers, OpenLogsConsoleHandsTheApplicationLogToTheDesktop)
{
    TemporaryHome home;
    OpenedUrls opened;
    // Qt calls the handler by its slot name. The registration is process-wide, so it is removed
    // before the recorder goes out of scope.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    EXPECT_TRUE(openLogsConsole());
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(paths::applicationLog())});
}

TEST(FileHelpers, PathForCustomDataFileCreatesThePrivateFolderOnce)
{
    TemporaryHome home;
    // If the folder existed already, the isDir() check below would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(paths::applicationSupport()));
    const QString path = pathForCustomDataFile("DefaultCalibrations.ctspx");
    EXPECT_EQ(path, paths::applicationSupport() + "DefaultCalibrations.ctspx");
    EXPECT_TRUE(QFileInfo(paths::applicationSupport()).isDir());
    EXPECT_EQ(pathForCustomDataFile("DefaultCalibrations.ctspx"), path);
}

TEST(FileHelpers, CustomIconsSucceedWithoutTouchingTheTarget)
{
    TemporaryHome home;
    const QString folder = home.file("Exp_A");
    QDir().mkpath(folder);
    EXPECT_EQ(SetCustomIconForFileOrFolder(home.file("missing.icns"), folder), 0);
    // Hidden entries are listed too, so an icon stored under a hidden name would be noticed.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

#include "FileHelpersTest.moc"
