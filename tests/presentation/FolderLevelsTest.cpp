// The folders of src/presentation form the levels written in its CMakeLists.txt: a file includes
// headers of its own folder and of the folders below it, never of one above it nor of another
// folder of its own level. Its private headers (named *_p.h) are included only by the engine itself
// and by its tests.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tp {
namespace {

QString projectRoot()
{
    return QDir::cleanPath(QStringLiteral(TP_TEST_DATA "/../.."));
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The quoted includes of every header and source file below the folder, by path from the project.
QMap<QString, QStringList> quotedIncludes(const QString& folder)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#include "([^"]+)")re"));
    QMap<QString, QStringList> result;
    const QDir root(projectRoot());
    QDirIterator it(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QStringList& includes = result[root.relativeFilePath(path)];
        for (const QString& line : linesOf(path))
            if (const QRegularExpressionMatch match = include.match(line); match.hasMatch())
                includes.append(match.captured(1));
    }
    return result;
}

// Folder name to level, from the line of the CMakeLists.txt that chains the levels with "->".
QMap<QString, int> folderLevels()
{
    QMap<QString, int> levels;
    for (const QString& line : linesOf(projectRoot() + QStringLiteral("/src/presentation/CMakeLists.txt"))) {
        if (!line.startsWith(u'#') || !line.contains(QStringLiteral("->")))
            continue;
        const QStringList groups = line.mid(1).split(QStringLiteral("->"));
        for (int level = 0; level < groups.size(); ++level)
            for (const QString& folder : groups[level].split(u','))
                levels.insert(folder.trimmed(), level);
        break;
    }
    return levels;
}

// The folder of a path "presentation/<folder>/...", or of "src/presentation/<folder>/..."; empty
// for a file at the top of src/presentation or outside it.
QString presentationFolder(QString path)
{
    if (path.startsWith(QStringLiteral("src/")))
        path = path.mid(4);
    const QStringList parts = path.split(u'/');
    return parts.size() > 2 && parts[0] == QStringLiteral("presentation") ? parts[1] : QString();
}

// What opens the engine's private state, as included: its *_p.h headers, and the headers of the
// presentation tests' support that include one, directly or through another.
QSet<QString> privateHeaders()
{
    QSet<QString> opening;
    for (const QString& path : quotedIncludes(QStringLiteral("src/presentation")).keys())
        if (path.endsWith(QStringLiteral("_p.h")))
            opening.insert(path.mid(QStringLiteral("src/").size()));
    const QMap<QString, QStringList> support = quotedIncludes(QStringLiteral("tests/support/presentation"));
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = support.begin(); it != support.end(); ++it) {
            const QString asIncluded = it.key().mid(QStringLiteral("tests/").size());
            const auto opens = [&](const QString& include) { return opening.contains(include); };
            if (!opening.contains(asIncluded) && std::any_of(it.value().begin(), it.value().end(), opens)) {
                opening.insert(asIncluded);
                grew = true;
            }
        }
    }
    return opening;
}

TEST(PresentationFolders, EveryFolderHasALevel)
{
    const QMap<QString, int> levels = folderLevels();
    ASSERT_FALSE(levels.isEmpty()) << "no line of levels in src/presentation/CMakeLists.txt";
    const QStringList folders =
        QDir(projectRoot() + QStringLiteral("/src/presentation")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& folder : folders)
        EXPECT_TRUE(levels.contains(folder)) << folder.toStdString();
}

TEST(PresentationFolders, IncludeOnlyFoldersBelowThem)
{
    const QMap<QString, int> levels = folderLevels();
    ASSERT_FALSE(levels.isEmpty());
    const QMap<QString, QStringList> files = quotedIncludes(QStringLiteral("src/presentation"));
    ASSERT_FALSE(files.isEmpty());
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString own = presentationFolder(it.key());
        if (own.isEmpty())
            continue;
        for (const QString& include : it.value()) {
            const QString folder = presentationFolder(include);
            if (folder.isEmpty() || folder == own)
                continue;
            EXPECT_LT(levels.value(folder, levels.size()), levels.value(own, -1))
                << it.key().toStdString() << " includes " << include.toStdString();
        }
    }
}

TEST(PresentationFolders, PrivateHeadersStayInTheEngineAndItsTests)
{
    const QSet<QString> opening = privateHeaders();
    ASSERT_TRUE(opening.contains(QStringLiteral("presentation/gl/PresentationState_p.h")));
    const QStringList inside = {QStringLiteral("src/presentation/"), QStringLiteral("tests/presentation/"),
                                QStringLiteral("tests/support/presentation/")};
    int scanned = 0;
    for (const QString& top : {QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("bench")}) {
        const QMap<QString, QStringList> files = quotedIncludes(top);
        for (auto it = files.begin(); it != files.end(); ++it) {
            const auto holds = [&](const QString& folder) { return it.key().startsWith(folder); };
            if (std::any_of(inside.begin(), inside.end(), holds))
                continue;
            ++scanned;
            for (const QString& include : it.value())
                EXPECT_FALSE(opening.contains(include))
                    << it.key().toStdString() << " includes " << include.toStdString()
                    << ", which opens the private state of the presentation engine";
        }
    }
    EXPECT_GT(scanned, 0);
}

}  // namespace
}  // namespace tp
