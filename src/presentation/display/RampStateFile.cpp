/*
 * Stores saved gamma ramps in one small binary file and, on a later start, uses it to put the
 * original ramps back. Writer and reader mirror each other field by field: a magic number, a
 * version and a count, then for each display its output name, its identity and three ramps. A
 * change to one side needs the same change to the other and a new version number. Restoring reads
 * the file, matches each entry to a listed display, compares the ramp that display holds now, and
 * removes the file whatever the outcome.
 */
#include "presentation/display/RampStateFile.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "presentation/display/DirectDisplay.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace tp {
namespace {

constexpr quint32 kMagic = 0x54505241;  // "TPRA"
constexpr quint32 kVersion = 1;
constexpr int kLargestRamp = 1 << 16;

void writeGuns(QDataStream& out, const GammaRamp& ramp)
{
    // One length is written for all three guns, and readGuns takes that many entries for each, so
    // the guns must be equally long.
    out << quint32(ramp.size());
    for (const auto* gun : {&ramp.red, &ramp.green, &ramp.blue})
        for (const std::uint16_t entry : *gun)
            out << quint16(entry);
}

bool readGuns(QDataStream& in, GammaRamp& ramp)
{
    quint32 size = 0;
    in >> size;
    // The length is checked before any resize, so a damaged file cannot ask for a huge allocation.
    // Up to 65536 entries a gun are accepted.
    if (in.status() != QDataStream::Ok || size > quint32(kLargestRamp))
        return false;
    for (auto* gun : {&ramp.red, &ramp.green, &ramp.blue}) {
        gun->resize(size);
        for (std::uint16_t& entry : *gun) {
            quint16 value = 0;
            in >> value;
            entry = value;
        }
    }
    // A stream keeps its first error and later reads yield 0, so one check after the loops covers
    // every entry.
    return in.status() == QDataStream::Ok;
}

}  // namespace

QString rampStateFilePath()
{
    return QFileInfo(paths::applicationLog()).absolutePath() + QStringLiteral("/DisplayRamps.state");
}

bool writeRampStateFile(const std::vector<SavedRamp>& ramps)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << kMagic << kVersion << quint32(ramps.size());
        for (const SavedRamp& saved : ramps) {
            out << saved.output << saved.identity;
            writeGuns(out, saved.original);
            writeGuns(out, saved.loaded);
            writeGuns(out, saved.previous);
        }
    }
    // Written beside the file and renamed over it: a process killed meanwhile leaves the old file
    // or the new one, never half of one. The name written first is the process's own, so two
    // programs saving at once never rename each other's file away. Not synced to disk: the file
    // outlives the process, not the machine, and its write precedes every change of a ramp.
    const QString path = rampStateFilePath();
    const QString written = path + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(written);
    // Without a buffer, a full disk shows in the count that write returns rather than at a later
    // flush.
    const bool whole = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
                       && file.write(bytes) == bytes.size();
    file.close();
    // std::rename replaces an existing file in one step on POSIX systems, whereas QFile::rename
    // refuses when the target exists.
    if (!whole || std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0) {
        logError(QStringLiteral("writeRampStateFile"), QStringLiteral("%1: %2").arg(path, file.errorString()));
        QFile::remove(written);
        return false;
    }
    return true;
}

std::vector<SavedRamp> readRampStateFile()
{
    std::vector<SavedRamp> ramps;
    QFile file(rampStateFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return ramps;
    QDataStream in(&file);
    quint32 magic = 0, version = 0, count = 0;
    in >> magic >> version >> count;
    // An empty or very short file leaves these values at 0 and is turned away here too.
    if (magic != kMagic || version != kVersion) {
        logWarning(QStringLiteral("readRampStateFile"), QStringLiteral("%1 is not a ramp file").arg(file.fileName()));
        return ramps;
    }
    for (quint32 k = 0; k < count && in.status() == QDataStream::Ok; ++k) {
        SavedRamp saved;
        in >> saved.output >> saved.identity;
        // An entry cut short is dropped whole, while the entries read before it are kept.
        if (!readGuns(in, saved.original) || !readGuns(in, saved.loaded) || !readGuns(in, saved.previous))
            break;
        ramps.push_back(std::move(saved));
    }
    return ramps;
}

void removeRampStateFile()
{
    QFile::remove(rampStateFilePath());
}

int restoreRampsLeftByAnEndedProcess(DirectDisplay& displays)
{
    const std::vector<SavedRamp> ramps = readRampStateFile();
    // No entries can also mean a file that was refused, so it is removed here as well; removing a
    // missing file does no harm.
    if (ramps.empty()) {
        removeRampStateFile();
        return 0;
    }
    displays.Init();
    int restored = 0;
    for (const SavedRamp& saved : ramps) {
        bool done = false;
        for (unsigned index = 0; index < displays.count && !done; ++index) {
            const DisplayID id = displays.ids[index];
            if (displays.outputNameOf(int(index)) != saved.output || displays.identityOf(int(index)) != saved.identity)
                continue;
            GammaRamp current;
            if (!displays.backend().gammaRamp(id, current))
                break;
            // The file is written before a ramp is changed, so a process that ended between the
            // two steps left the display holding previous, not loaded. Either one shows that the
            // ramp is still that process's own. A break here leaves done false, and the entry is
            // logged as left alone.
            if (!(current == saved.loaded) && !(current == saved.previous))
                break;
            done = displays.backend().setGammaRamp(id, saved.original);
        }
        if (done) {
            ++restored;
            appLog(QStringLiteral("Gamma ramp of %1 put back as it was before an ended run").arg(saved.output));
        } else {
            appLog(QStringLiteral("Gamma ramp of %1 left alone: the display is not there or its ramp was changed "
                                  "since")
                       .arg(saved.output.isEmpty() ? QStringLiteral("(unnamed)") : saved.output));
        }
    }
    // Entries that were left alone go too, so the next start does not try them again.
    removeRampStateFile();
    return restored;
}

}  // namespace tp
