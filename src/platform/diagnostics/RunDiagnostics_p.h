#pragma once
// Diagnostics around a run, with the host's own means: sending stop and continue to a process,
// the kernel's width, the graphics vendor, the display's temporal dithering and the serial driver
// that a colorimeter may need unloaded, and the checks before the Bits# T-Lock diagnostics. Nothing
// here runs with raised rights: the functions that would ask for an administrator's password run
// nothing and answer failure, and no driver fix is installed.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace tp {

// Sends "-stop" (SIGSTOP) or "-cont" (SIGCONT) to the process; false for another option or when the
// signal could not be sent.
bool FreezeApp(qint64 pid, const QString& option);

// 64 on a 64-bit kernel, else 32.
int kernelBitsVersion();
// Whether the display adapter is NVIDIA's.
bool isNVIDIAGFX();
// The display's dithering properties: none can be read on this system, so the map is empty.
std::map<QString, bool> getDisplayDither();
bool isDitherDisabled();

// The question of checkBitsSharpRequirements: title, message and buttons; the pressed button's index.
using DiagnosticsAlert = std::function<int(const QString&, const QString&, const QStringList&)>;
using DiagnosticsLog = std::function<void(const QString&)>;
// 1 when the experimenter asks for the T-Lock diagnostics, else 0.
int checkBitsSharpRequirements(const DiagnosticsAlert& alert, const DiagnosticsLog& log);

// Whether the kernel's USB serial (CDC ACM) driver is loaded.
bool isAppleUSBCDCDriverLoaded();

// Run nothing and answer failure: no driver fix is installed and no command runs with raised rights.
bool installNVinject(int kernelBits);
bool AuthorizeSudoCommand(const QString& tool, const QStringList& arguments, const QString& image,
                          const QString& prompt);
int cocoasudo(const QString& tool, const QStringList& arguments, const QString& icon, const QString& prompt);

// The file manager of folders this user may not read or delete: it asks the file system as the
// user, and where that is refused it answers the refusal (no tool with raised rights is started).
class AuthorizingFileManager {
public:
    static AuthorizingFileManager& defaultManager();

    // The names in the folder; empty when it cannot be listed.
    QStringList directoryContentsAtPath(const QString& path) const;
    // The file's type ("NSFileTypeDirectory", "NSFileTypeRegular", "NSFileTypeSymbolicLink"); empty
    // when it cannot be read.
    QString fileAttributesAtPath(const QString& path, bool traverseLink) const;
    bool removeFileAtPath(const QString& path) const;
};

}  // namespace tp
