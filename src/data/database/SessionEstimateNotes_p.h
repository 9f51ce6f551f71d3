#pragma once
// What a session's data file says of its estimates that a reader of the subjects panel must know:
// the note of each fit that the run kept with a mark (answers at chance, an estimate outside the
// levels tested) or did not make, as the data file stores it; and each staircase's or adjustment's
// estimate that the run did not reach or set, as the analysis window says it, or why it has none.
// Read from the file alone, an imported session's estimates are told as a recorded one's.

#include "model/values/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace tp {

// The notes of the estimates among the data file's results ("Data"), "<method>: <note>" one a line,
// in the order of the results ("Staircase: Contrast threshold not reached, after 0 of 4 reversals,
// stopped by the user."); empty when every estimate stands or there is none.
QString estimateNotesOfSessionFile(const Dictionary& sessionFile);

// The same for the data file at a path, read again only when the file changed; empty for a file
// that is missing, too large or cannot be read.
class SessionEstimateNotes {
public:
    QString notesOf(const QString& dataFilePath);

private:
    struct Read {
        QDateTime modified;
        qint64 size = 0;
        QString notes;
    };
    QHash<QString, Read> files;
};

}  // namespace tp
