#pragma once
// The places the program writes into: its support folder (the experiments, the subject database, the
// settings of the calibrations), the data folder (the sessions' files) and the subject database. One
// that cannot be written is found at start and named to the user with what to mend, before work is
// begun that could not be kept; a lock held by another copy is told apart by StoreLock.
// Made alike by the small program that starts first (the support folder) and by the application (the
// data folder and the database, which the preferences name).

#include <QString>

#include <optional>

class QWidget;

namespace tp {

enum class PlaceKind { SupportFolder, DataFolder, Database };

struct UnwritablePlace {
    PlaceKind kind = PlaceKind::SupportFolder;
    QString path;    // the place as the program names it
    QString toMend;  // the folder or file whose permissions keep the program out: path, or a folder above it
    QString reason;  // what the system said
};

// The place that keeps the program from writing at path, when one does. A folder that does not exist
// yet counts as writable when the nearest folder above it that exists can be written (the program
// makes it when it needs it); a database that does not exist yet is left to its folder. The system is
// asked for the user the program runs as, so its answer holds whatever the permission bits say.
std::optional<UnwritablePlace> findUnwritablePlace(PlaceKind kind, const QString& path);

// The "Error in"/"Warning in" line for the application log, and that line written to it.
QString unwritablePlaceLine(const UnwritablePlace& place);
void logUnwritablePlace(const UnwritablePlace& place);

// The alert that names the place and what to do. The support folder's says that this copy quits.
void alertUnwritablePlace(const UnwritablePlace& place, QWidget* parent = nullptr);

}  // namespace tp
