/*
 * Holds the calibration records in memory and exchanges them with one property list file. Lookups
 * and edits touch only the list; save writes it, and saveChanges does so only when the list
 * differs from what was last loaded or saved. That comparison uses written, the serialised list,
 * which is null until a load or save succeeds. keepUnreadableFile blocks both ways of saving after
 * an unreadable file could not be renamed, and the next load clears it.
 */
#include "calibration/records/CalibrationList_p.h"

#include "calibration/records/CalibrationRecord.h"
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tp {

QString CalibrationList::defaultPath()
{
    return pathForCustomDataFile(QLatin1String(fileName));
}

CalibrationList::CalibrationList(QString path) : file(std::move(path)) {}

bool CalibrationList::load()
{
    // Everything is reset before the early returns, so a failed load leaves an empty list and no
    // trace of a previously loaded file.
    list = Array();
    written.clear();
    keepUnreadableFile = false;
    if (!QFileInfo::exists(file)) {
        // A new account has no calibrations yet: nothing is wrong, and the first save makes the file.
        appLog(QStringLiteral("No calibration file yet at '%1': starting with no calibrations").arg(file));
        return false;
    }
    QString error;
    const std::optional<Value> read = plist::readFile(file, &error);
    if (!read || !read->isArray()) {
        appLog(QStringLiteral("Cannot read calibration file entitled '%1'").arg(file));
        // Reading may also have failed because the file vanished after the first check, and then
        // there is nothing to rename.
        if (QFileInfo::exists(file))
            setAside();
        return false;
    }
    qsizetype index = 0;
    for (const Value& entry : read->toArray()) {
        if (entry.isDictionary())
            list.append(entry);
        else
            appLog(QStringLiteral("Warning in CalibrationList::load: entry %1 of '%2' is not a calibration and is skipped")
                       .arg(index)
                       .arg(file));
        // Skipped entries are counted too, so the logged number is the position in the file,
        // starting at 0.
        ++index;
    }
    // Taken from the filtered list and not from the file's bytes, so skipped entries or different
    // formatting do not count as a change. The file stays as it is until a record changes or save
    // is called directly.
    written = plist::toData(list);
    return true;
}

// The unreadable file keeps its content under a dated name beside it, so the next save, which
// creates the file anew, does not erase the lab's calibrations.
void CalibrationList::setAside()
{
    const QFileInfo info(file);
    // "lab.plist" becomes "lab unreadable", the local date and time, and ".plist". The time is
    // written with dots because colons are not allowed in file names on every platform.
    const QString aside = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(" unreadable ")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")) + u'.'
                          + info.suffix();
    // QFile::rename does not overwrite, so an existing file of that name also leads to the refusal
    // below.
    if (QFile::rename(file, aside)) {
        appLog(QStringLiteral("The unreadable calibration file '%1' is kept as '%2'").arg(file, aside));
        return;
    }
    keepUnreadableFile = true;
    logError(QStringLiteral("CalibrationList::load"),
             QStringLiteral("the unreadable calibration file '%1' could not be kept as '%2': it will not be replaced")
                 .arg(file, aside));
}

bool CalibrationList::save() const
{
    if (keepUnreadableFile) {
        logError(QStringLiteral("CalibrationList::save"),
                 QStringLiteral("'%1' is an unreadable calibration file that could not be set aside; the calibrations were not saved")
                     .arg(file));
        return false;
    }
    const QByteArray data = plist::toData(list);
    QString error;
    if (plist::writeFileAtomically(file, data, &error)) {
        // Updated only after a successful write, so after a failure saveChanges still sees a
        // difference and tries again.
        written = data;
        return true;
    }
    logError(QStringLiteral("CalibrationList::save"),
             QStringLiteral("cannot write the calibration file '%1': %2").arg(file, error));
    return false;
}

bool CalibrationList::saveChanges() const
{
    // The file that could not be set aside is refused once, by save, at the next full save.
    if (keepUnreadableFile)
        return false;
    // Without a successful load or save there is nothing to compare with, so even an empty list is
    // written.
    if (!written.isNull() && plist::toData(list) == written)
        return true;
    return save();
}

std::optional<Dictionary> CalibrationList::retrieve(const QString& name, int display,
                                                    const QString& resolution) const
{
    // A null name would compare equal to an empty one and could pick a record without a name.
    if (name.isNull())
        return std::nullopt;
    // The first match wins if several records share name, display and resolution.
    for (const Value& entry : list) {
        const Dictionary record = entry.toDictionary();
        if (recordMatches(record, display, resolution)
            && record.value(QLatin1String(calibration::kName)).toString() == name)
            return record;
    }
    return std::nullopt;
}

QStringList CalibrationList::names(int display, const QString& resolution) const
{
    QStringList found;
    for (const Value& entry : list) {
        const Dictionary record = entry.toDictionary();
        if (recordMatches(record, display, resolution))
            found.append(record.value(QLatin1String(calibration::kName)).toString());
    }
    return found;
}

// Neither looks for duplicates nor writes the file; the record reaches the disk with the next
// save.
void CalibrationList::append(const Dictionary& record)
{
    list.append(record);
}

bool CalibrationList::remove(const Dictionary& record)
{
    // The very record is looked for, not its name, since append lets several records carry the
    // same one.
    const qsizetype index = list.indexOfIdentical(record);
    if (index < 0)
        return false;
    list.removeAt(index);
    return true;
}

}  // namespace tp
