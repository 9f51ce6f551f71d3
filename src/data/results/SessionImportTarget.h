#pragma once
// Where a session picked elsewhere (the subjects panel) is added to the result tree.

#include <QString>

namespace tp {

// Codes of an import: the session data file cannot be read as a dictionary, or lacks "Experiment"
// or "Data".
inline constexpr int kSessionFileUnreadable = 1793;
inline constexpr int kSessionFileMalformed = 1794;

class SessionImportTarget {
public:
    virtual ~SessionImportTarget() = default;
    // Imports the session at its base path (folder and "<subject>_<session>", no extension): 0,
    // kSessionFileUnreadable or kSessionFileMalformed.
    virtual int importDataFile(const QString& basePath) = 0;
};

}  // namespace tp
