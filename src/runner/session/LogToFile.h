#pragma once
// Writing lines of text to the run's files: the events report written live or at the end of a run.

#include <QString>

class QIODevice;

namespace tp {

// Writes the text as UTF-8 followed by a line feed, flushed to the file at once; false when there is
// no file or the write failed.
bool LogToFile(QIODevice* file, const QString& text);

}  // namespace tp
