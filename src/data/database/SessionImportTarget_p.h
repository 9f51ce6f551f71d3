#pragma once
// Where the subjects panel imports a session: the analysis window's results outline and the
// session comparison table each answer it.

#include <QString>

namespace tp {

class SessionImportTarget {
public:
    // importDataFile's answers beside 0 (imported).
    static constexpr int fileUnreadable = 1793;  // no file, or not a property list
    static constexpr int fileMalformed = 1794;   // no "Experiment" or "Data"

    virtual ~SessionImportTarget() = default;

    // Imports the session whose base path (no extension) is given; 0 when imported.
    virtual int importDataFile(const QString& basePath) = 0;
};

}  // namespace tp
