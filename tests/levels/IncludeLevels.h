#pragma once
// The layers of the program read off its includes.
//
// Every #include "<subsystem>/..." of a .h, .cpp or .c file under src/ names a subsystem of the
// including file's own level or a lower one. One of its own level is allowed only where the including
// subsystem's target lists the other among the LINKS of its tp_subsystem call
// (src/<subsystem>/CMakeLists.txt): that is where a subsystem says it builds on another.
//
// A subsystem that orders its folders says so in a comment line of its CMake file that chains them
// with "->" ("# gl -> clock -> display, payloads -> loop"; folders of one place are separated by
// commas). Then every folder of the subsystem has a place, and a file includes headers of its own
// folder and of folders placed before it, never of one placed after it or beside it. The files at
// the subsystem's top, in no folder, stand above every folder: no folder includes them.
//
// A private header (in a folder named internal/, or named *_p.h) belongs to its subsystem: only the
// subsystem's own files under src/, its tests under tests/<subsystem>/ and their helpers under
// tests/support/<subsystem>/ may include it. Every other file of src/, tests/ and bench/ may not,
// nor a helper of the subsystem's tests that includes one (directly or through another helper).

#include <QString>
#include <QStringList>

#include <map>
#include <span>
#include <vector>

namespace tp::test {

struct SubsystemLevel {
    const char* subsystem;
    int level;
};

// The folders checked. The tests and the benchmarks are read for private headers only; an empty
// path leaves that folder out.
struct ProjectFolders {
    QString sources;
    QString tests;
    QString bench;
};

// An include that breaks a rule, or a subsystem the rules cannot be read for. The file is named
// from the folder checked ("src/devices/usb/USBDevices.cpp").
struct IncludeFault {
    QString file;
    int line = 0;
    QString reason;

    QString text() const;
};

struct IncludeCheck {
    std::vector<IncludeFault> faults;
    int sourceFiles = 0;
    int otherFiles = 0;
    // The subsystems of the table that each subsystem's target links, as read from its CMake file.
    std::map<QString, QStringList> links;
    // The subsystems that order their folders, and each one's order: the folders of each place,
    // lowest first.
    QStringList orderedSubsystems;
    std::map<QString, std::vector<QStringList>> folderOrders;

    // One fault a line, for a test's failure message.
    QString report() const;
};

IncludeCheck checkIncludeLevels(std::span<const SubsystemLevel> levels, const ProjectFolders& folders);

}  // namespace tp::test
