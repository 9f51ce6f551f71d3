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
#include <QStringList>

#include <algorithm>

namespace tp {
namespace {

QString projectRoot()
{
    return QDir::cleanPath(QStringLiteral(TP_TEST_DATA "/../.."));
}

QString sourceRoot()
{
    return projectRoot() + QStringLiteral("/src/presentation");
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// Folder name to level, from the line of the CMakeLists.txt that chains the levels with "->".
QMap<QString, int> folderLevels()
{
    QMap<QString, int> levels;
    for (const QString& line : linesOf(sourceRoot() + QStringLiteral("/CMakeLists.txt"))) {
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

struct Include {
    QString file;  // relative to src/presentation
    int line;
    QString folder;  // the included header's folder
};

// Every include of a presentation header, by the folder of the including file.
QMap<QString, QList<Include>> includesByFolder()
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#include "presentation/([^/"]+)/)"));
    QMap<QString, QList<Include>> result;
    const QDir root(sourceRoot());
    QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (!relative.contains(u'/'))
            continue;
        const QString folder = relative.section(u'/', 0, 0);
        const QStringList lines = linesOf(path);
        QList<Include>& includes = result[folder];
        for (int i = 0; i < lines.size(); ++i)
            if (const QRegularExpressionMatch match = include.match(lines[i]); match.hasMatch())
                includes.append({relative, i + 1, match.captured(1)});
    }
    return result;
}

TEST(PresentationFolders, EveryFolderHasALevel)
{
    const QMap<QString, int> levels = folderLevels();
    ASSERT_FALSE(levels.isEmpty()) << "no line of levels in " << sourceRoot().toStdString() << "/CMakeLists.txt";
    const QStringList folders = QDir(sourceRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders)
        EXPECT_TRUE(levels.contains(folder)) << folder.toStdString();
}

TEST(PresentationFolders, IncludeOnlyFoldersBelowThem)
{
    const QMap<QString, int> levels = folderLevels();
    ASSERT_FALSE(levels.isEmpty());
    const QMap<QString, QList<Include>> byFolder = includesByFolder();
    ASSERT_FALSE(byFolder.isEmpty());
    for (auto it = byFolder.begin(); it != byFolder.end(); ++it) {
        const int own = levels.value(it.key(), -1);
        for (const Include& include : it.value()) {
            if (include.folder == it.key())
                continue;
            EXPECT_LT(levels.value(include.folder, levels.size()), own)
                << include.file.toStdString() << ":" << include.line << " includes a header of "
                << include.folder.toStdString();
        }
    }
}

TEST(PresentationFolders, PrivateHeadersStayInTheEngine)
{
    static const QRegularExpression privateInclude(QStringLiteral(R"(^\s*#include "presentation/[^"]*_p\.h")"));
    const QStringList inside = {QStringLiteral("src/presentation/"), QStringLiteral("tests/presentation/"),
                                QStringLiteral("tests/support/presentation/")};
    const QDir root(projectRoot());
    int scanned = 0;
    for (const QString& top : {QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("bench")}) {
        QDirIterator it(root.filePath(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = root.relativeFilePath(it.next());
            const auto holds = [&](const QString& folder) { return relative.startsWith(folder); };
            if (std::any_of(inside.begin(), inside.end(), holds))
                continue;
            ++scanned;
            const QStringList lines = linesOf(root.filePath(relative));
            for (int i = 0; i < lines.size(); ++i)
                EXPECT_FALSE(privateInclude.match(lines[i]).hasMatch())
                    << relative.toStdString() << ":" << i + 1 << " includes a private header of the engine";
        }
    }
    EXPECT_GT(scanned, 0);
}

}  // namespace
}  // namespace tp
