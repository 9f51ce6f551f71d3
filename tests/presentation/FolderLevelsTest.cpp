// The folders of src/presentation form the levels written in its CMakeLists.txt: a file includes
// headers of its own folder and of the folders below it, never of one above it nor of another
// folder of its own level.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace tp {
namespace {

QString sourceRoot()
{
    return QDir::cleanPath(QStringLiteral(TP_TEST_DATA "/../../src/presentation"));
}

// Folder name to level, from the line of the CMakeLists.txt that chains the levels with "->".
QMap<QString, int> folderLevels()
{
    QMap<QString, int> levels;
    QFile file(sourceRoot() + QStringLiteral("/CMakeLists.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return levels;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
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
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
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

}  // namespace
}  // namespace tp
