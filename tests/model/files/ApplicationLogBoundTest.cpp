#include "model/files/Log.h"
#include "model/files/LogBoundWatch_p.h"
#include "model/files/StandardError.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace tp {
namespace {

constexpr qint64 kBound = 4096;
constexpr const char* kMovedNote = "Warning in appLog: the log reached its bound";

// Waits up to five seconds (or the milliseconds given) for what another thread does.
bool eventually(const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms / 5; ++i) {
        if (done())
            return true;
        ::usleep(5000);
    }
    return done();
}

// Standard error on a log of the test's, with a small bound, and back where it was afterwards.
class ApplicationLogBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::fflush(stderr);
        savedStandardError = ::dup(STDERR_FILENO);
        ASSERT_GE(savedStandardError, 0);
    }
    void TearDown() override
    {
        std::fflush(stderr);
        ::dup2(savedStandardError, STDERR_FILENO);
        ::close(savedStandardError);
    }

    static QString numbered(int n) { return QStringLiteral("line %1 ").arg(n, 5, 10, QLatin1Char('0')).leftJustified(99, '.'); }
    static qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

    test::TemporaryHome home;
    const QString path = home.file(QStringLiteral("state/Tessaphorine.log"));
    int savedStandardError = -1;
};

// Every line is kept in the order written: the log starts where the earlier file ends, after the
// note that says where the earlier lines went.
TEST_F(ApplicationLogBound, ALineThatReachesTheBoundMovesTheLogAsideAndTheLogGoesOn)
{
    home.writeFile(QStringLiteral("state/Tessaphorine.log"), "the previous run's last line\n");
    home.writeFile(QStringLiteral("state/Tessaphorine.log.0"), "the previous run's earlier lines\n");
    ASSERT_TRUE(redirectStandardErrorTo(path, kBound));
    EXPECT_FALSE(QFileInfo::exists(earlierLogPath(path)));

    constexpr int kLines = 100;  // 100 bytes each: the bound is reached twice
    for (int n = 0; n < kLines; ++n) {
        appLog(numbered(n));
        ASSERT_LE(sizeOf(path), kBound + 100) << n;
    }
    std::fflush(stderr);
    EXPECT_EQ(test::readFile(previousLogPath(path)), "the previous run's last line\n");

    const QStringList earlier = QString::fromUtf8(test::readFile(earlierLogPath(path))).split('\n', Qt::SkipEmptyParts);
    QStringList current = QString::fromUtf8(test::readFile(path)).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.takeFirst(),
              QStringLiteral("Warning in appLog: the log reached its bound of %1 bytes; its earlier lines are in '%2'")
                  .arg(kBound)
                  .arg(earlierLogPath(path)));
    // The earlier file holds the lines of one whole log before the last move, after its own note.
    ASSERT_GT(earlier.size(), 1);
    EXPECT_TRUE(earlier.first().startsWith("Warning in appLog: the log reached its bound"));
    const QStringList kept = earlier.mid(1) + current;
    const int first = kLines - int(kept.size());
    for (int i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept.at(i), numbered(first + i)) << i;
    EXPECT_LT(first, kLines - kBound / 100);
}

// What a library writes to standard error itself moves the log at its bound, with no line of ours
// after it; every byte is kept, in the earlier file or the fresh one.
TEST_F(ApplicationLogBound, BytesWrittenPastTheBoundMoveTheLogWithoutALineOfOurs)
{
    ASSERT_TRUE(redirectStandardErrorTo(path, kBound));
    appLog(QStringLiteral("our line"));
    const QByteArray foreign(int(kBound), 'f');
    ASSERT_EQ(::write(STDERR_FILENO, foreign.constData(), size_t(foreign.size())), foreign.size());
    ASSERT_TRUE(eventually([&] { return test::readFile(path).startsWith(kMovedNote); })) << sizeOf(path);
    EXPECT_EQ(test::readFile(earlierLogPath(path)), "our line\n" + foreign);

    appLog(QStringLiteral("the next line"));
    std::fflush(stderr);
    EXPECT_TRUE(test::readFile(path).endsWith("\nthe next line\n"));
}

// A folder that cannot be watched (the user's inotify watches used up by other programs) wakes the
// watch with no write: it looks often, so that bytes past the bound are moved well before the rare
// look it takes while watched, and the log says why. Watched again, it sleeps again.
TEST_F(ApplicationLogBound, BytesPastTheBoundAreMovedSoonWhenTheFolderCannotBeWatched)
{
    struct RestoredWatchCall {
        ~RestoredWatchCall() { setLogFolderWatchCall(nullptr); }
    } restored;
    setLogFolderWatchCall([](int, const char*, std::uint32_t) {
        errno = ENOSPC;
        return -1;
    });
    ASSERT_TRUE(redirectStandardErrorTo(path, kBound));
    EXPECT_FALSE(isLogFolderWatched());
    std::fflush(stderr);
    EXPECT_TRUE(test::readFile(path).startsWith("Warning in appLog: the log's folder '" +
                                                QFile::encodeName(QFileInfo(path).absolutePath()) +
                                                "' cannot be watched (No space left on device)"))
        << test::readFile(path).toStdString();

    const QByteArray foreign(int(kBound), 'f');
    ASSERT_EQ(::write(STDERR_FILENO, foreign.constData(), size_t(foreign.size())), foreign.size());
    // Well within the look a watched folder takes in case an event was lost.
    EXPECT_TRUE(eventually([&] { return test::readFile(path).startsWith(kMovedNote); }, kLogBoundFallbackMs / 2))
        << sizeOf(path);

    setLogFolderWatchCall(nullptr);
    ASSERT_TRUE(redirectStandardErrorTo(path, kBound));
    EXPECT_TRUE(isLogFolderWatched());
}

// A library that writes a megabyte in small pieces (a chatty driver) while the program writes
// nothing: the log is moved as often as it reaches the bound, and what is written last is kept.
TEST_F(ApplicationLogBound, ManySmallWritesOfALibraryKeepTheLogNearItsBound)
{
    ASSERT_TRUE(redirectStandardErrorTo(path, kBound));
    constexpr int kPiece = 256;
    constexpr int kPieces = 4096;
    for (int n = 0; n < kPieces; ++n) {
        const QByteArray piece = QByteArray::number(n).leftJustified(kPiece - 1, '.') + '\n';
        ASSERT_EQ(::write(STDERR_FILENO, piece.constData(), size_t(piece.size())), piece.size());
    }
    // The file is read once the watch is done with it: moved aside, it is missing for a moment.
    ASSERT_TRUE(eventually([&] { return test::readFile(path).startsWith(kMovedNote) && sizeOf(path) < kBound; }))
        << sizeOf(path);
    const QByteArray last = QByteArray::number(kPieces - 1).leftJustified(kPiece - 1, '.') + '\n';
    const QByteArray current = test::readFile(path);
    EXPECT_TRUE(current.endsWith(last) || test::readFile(earlierLogPath(path)).endsWith(last));
}

// A session's log is the user's data, whatever its size; the application log, reopened after the
// run, is bounded again.
TEST_F(ApplicationLogBound, ASessionLogHasNoBound)
{
    ASSERT_TRUE(redirectStandardErrorTo(path, kBound));
    const QString sessionLog = home.writeFile(QStringLiteral("data/session.ltspx"), QByteArray());
    ASSERT_TRUE(restartStandardErrorIn(sessionLog));
    for (int n = 0; n < 100; ++n)
        appLog(numbered(n));
    std::fflush(stderr);
    EXPECT_EQ(sizeOf(sessionLog), 100 * 100);
    EXPECT_FALSE(QFileInfo::exists(earlierLogPath(sessionLog)));
    EXPECT_FALSE(QFileInfo::exists(earlierLogPath(path)));

    ASSERT_TRUE(appendStandardErrorTo(path));
    for (int n = 0; n < 100; ++n)
        appLog(numbered(n));
    std::fflush(stderr);
    EXPECT_TRUE(QFileInfo::exists(earlierLogPath(path)));
    EXPECT_LE(sizeOf(path), kBound + 100);
}

}  // namespace
}  // namespace tp
