#pragma once
// What a session's data file says of its estimates that a reader of the subjects panel must know:
// the note of each fit that the run kept with a mark (answers at chance, an estimate outside the
// levels tested) or did not make, as the data file stores it.

#include "model/values/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace tp {

// The notes of the fits among the data file's results ("Data"), "<method>: <note>" one a line, in
// the order of the results; empty when every fit is sound or there is none.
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
