#pragma once
// Facts about the machine that a report states: its model and processor, read from the kernel's
// files (/sys/class/dmi, /proc/cpuinfo) without starting any process; its power supplies
// (/sys/class/power_supply); and a fresh temporary folder. The root folder can be moved for tests.

#include <QString>

namespace tp {

struct MachineFacts {
    QString machineName;     // the product name of the machine, e.g. "OptiPlex 7090"
    QString processorSpeed;  // e.g. "2.90 GHz"
    QString processorType;   // the processor's model name
};

// Reads the facts below root ("/" on a real machine); a fact that cannot be read stays empty.
MachineFacts readMachineFacts(const QString& root = QStringLiteral("/"));

// A plain-text description of the system for a problem report: the kernel (uname(2)), the
// distribution (etc/os-release), the machine's maker and model (sys/class/dmi/id, no serial numbers
// or identifiers), the processor with its count of logical processors (proc/cpuinfo) and the
// memory (proc/meminfo), each read below root; a line that cannot be read is left out.
QString systemDescription(const QString& root = QStringLiteral("/"));

// "machine speed type": the facts that are known, separated by blanks.
QString macType(const MachineFacts& facts);

// Logs the power data of the machine ("theInformation: <systemProfile>...</systemProfile>"), one
// line per supply with its properties; false with "Could not get system profile" when the power
// supplies cannot be listed.
bool information(const QString& root = QStringLiteral("/"));

// Creates a folder with a unique name, "<temporary folder>/Tessaphorine.XXXXXX", and returns its
// path; an empty path when it cannot be created.
QString tmpDirectory();

}  // namespace tp
