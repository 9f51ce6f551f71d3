/*
 * Gathers sound files from a fixed set of folders. The scan keeps plain files whose suffix is a
 * known sound type. The path list is filled by that scan on first use, and the name list is built
 * from the path list, so asking for names first also fixes the paths. Sounds added later appear
 * only in a fresh scan.
 */
#include "model/values/SoundExtensions.h"

#include "model/files/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tp {

namespace {

QStringList soundFolders()
{
    return {
        paths::resource(QStringLiteral("MEDIA/Sounds")),
        paths::resolve(QStringLiteral("~/Library/Application Support/Tessaphorine/Sounds")),
        paths::resolve(QStringLiteral("~/Library/Sounds")),
        paths::resolve(QStringLiteral("/Library/Sounds")),
        paths::resolve(QStringLiteral("/System/Library/Sounds")),
    };
}

}  // namespace

bool isSoundFile(const QString& path)
{
    // Only what follows the last dot counts: "bell.old.WAV" matches wav, and a name without a dot
    // matches nothing.
    const QString extension = QFileInfo(path).suffix();
    return std::any_of(soundFileTypes.begin(), soundFileTypes.end(), [&](const char* type) {
        return extension.compare(QLatin1String(type), Qt::CaseInsensitive) == 0;
    });
}

QStringList findAvailableSoundsPaths()
{
    QStringList found;
    for (const QString& folder : soundFolders()) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            if (isSoundFile(name))
                found.append(dir.filePath(name));
    }
    return found;
}

const QStringList& availableSoundsPaths()
{
    static const QStringList paths = findAvailableSoundsPaths();
    return paths;
}

const QStringList& availableSounds()
{
    static const QStringList names = [] {
        QStringList list;
        for (const QString& path : availableSoundsPaths())
            list.append(QFileInfo(path).completeBaseName());
        // Sorting drops the folder order, so an index here does not lead to the same sound in
        // availableSoundsPaths().
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}

}  // namespace tp
