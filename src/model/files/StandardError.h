#pragma once
// Where standard error goes while the application runs: a recording session's log, then the
// application log again.

#include <QString>

namespace tp {

// Reopens standard error on the file for appending, creating it when missing. When the file cannot
// be opened, standard error stays where it was and false is returned.
bool appendStandardErrorTo(const QString& path);
// The same on a file emptied first: a log that starts afresh.
bool restartStandardErrorIn(const QString& path);

}  // namespace tp
