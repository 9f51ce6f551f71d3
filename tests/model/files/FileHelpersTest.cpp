/*
 * These tests check how files and folders are named, created and handed to the desktop, each
 * inside a temporary home so that paths resolve away from the user's own. Some of them change
 * state of the whole process, such as the desktop's URL handler and environment variables, so the
 * order of changing, calling and restoring matters. Names built from outside text are checked by
 * their exact result and by their size in UTF-8 bytes.
 */
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace tp;
using tp::test::TemporaryHome;

namespace {

// Takes the place of the desktop and records what it is asked to open. Qt calls the slot by its
// name, so the class needs Q_OBJECT, and as it is declared in a source file, the .moc include
// further down.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

TEST(FileHelpers, OpenLogsConsoleHandsTheApplicationLogToTheDesktop)
{
    TemporaryHome home;
    OpenedUrls opened;
    // The slot is given as text: renaming it would still compile, and the URL would no longer
    // arrive.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    EXPECT_TRUE(openLogsConsole());
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(paths::applicationLog())});
}

TEST(FileHelpers, OpenLogsConsoleSaysWhyNothingOpened)
{
    // Qt's offscreen platform opens nothing; here no xdg-open can be found either.
    TemporaryHome home;
    const QByteArray savedPath = qgetenv("PATH");
    // The temporary home holds no programs, so a search of PATH finds no xdg-open.
    qputenv("PATH", QFile::encodeName(home.path()));
    LogCapture log;
    EXPECT_FALSE(openLogsConsole());
    // Restored before the fatal assertion below, which would leave the test at once and keep the
    // changed PATH for later tests.
    qputenv("PATH", savedPath);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(paths::applicationLog())) << log.lines().first().toStdString();
    EXPECT_TRUE(log.lines().first().contains("xdg-open, which hands a file to its viewer, is not installed"))
        << log.lines().first().toStdString();
}

TEST(FileHelpers, PathForCustomDataFileCreatesThePrivateFolderOnce)
{
    TemporaryHome home;
    // The folder must be absent first, or its presence afterwards would prove nothing.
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
    // The icon file does not exist, yet the call reports success with 0 and leaves not even a
    // hidden entry in the folder.
    EXPECT_EQ(SetCustomIconForFileOrFolder(home.file("missing.icns"), folder), 0);
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FileHelpers, SafeFileNameKeepsOuterTextInsideItsFolder)
{
    // Slashes, backslashes and line breaks become underscores anywhere; dots and colons only in
    // the leading run. So "../x" turns into "___x", while "a.b..c" and "a:b" stay as they are. An
    // empty text still yields a usable name.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"Alice", "Alice"},
        {"Jean-Luc D.", "Jean-Luc D."},
        {"../x", "___x"},
        {".hidden", "_hidden"},
        {"a.b..c", "a.b..c"},
        {"/etc/passwd", "_etc_passwd"},
        {"a\\b", "a_b"},
        {"line\nbreak", "line_break"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"\xc3\x89lodie", "\xc3\x89lodie"},
        {":Anna", "_Anna"},
        {"::x", "__x"},
        {".:x", "__x"},
        {"a:b", "a:b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.text)).toStdString(), c.name) << c.text;
}

// A long text is cut at a whole character so that the name, with the other components of a file
// name, fits the file system's bound.
TEST(FileHelpers, SafeFileNameBoundsItsLengthAtWholeCharacters)
{
    // Characters of one, two, four and three UTF-8 bytes, each text longer than the bound. The
    // leading x moves the three-byte characters off multiples of three.
    const QString cases[] = {QString(300, u'a'), QString(300, QChar(0x00e9)),
                             QString::fromUtf8("\xf0\x9d\x91\xa5").repeated(100), u'x' + QString(100, QChar(0x20ac))};
    for (const QString& text : cases) {
        const QString name = safeFileName(text);
        EXPECT_LE(name.toUtf8().size(), kSafeFileNameBytes);
        // A whole character takes at most four bytes, so a cut that keeps as many as fit wastes at
        // most three.
        EXPECT_GT(name.toUtf8().size(), kSafeFileNameBytes - 4);
        EXPECT_TRUE(text.startsWith(name));
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "a character was split";
    }
}

#include "FileHelpersTest.moc"

// A home or data folder given with a trailing slash gives the places below it one slash apart, as
// a report or a message shows them.
TEST(Paths, AFolderGivenWithATrailingSlashDoublesNoSlash)
{
    TemporaryHome home;
    const char* const subjects = "~/Library/Application Support/Tessaphorine/DefaultSubjects.stspx";
    for (const QString& data : {QString(), home.path() + QStringLiteral("/share/")}) {
        qputenv("HOME", (home.path() + u'/').toLocal8Bit());
        // An unset variable exercises the default below HOME, the second round a data folder with
        // its own trailing slash.
        if (data.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        const QString path = paths::resolve(QLatin1String(subjects));
        EXPECT_FALSE(path.contains(QLatin1String("//"))) << path.toStdString();
        EXPECT_TRUE(path.endsWith(QLatin1String("/Tessaphorine/DefaultSubjects.stspx"))) << path.toStdString();
    }
}
