/*
 * Looks into the state of the machine through /proc, /sys and uname, and offers small process and
 * file helpers. checkBitsSharpRequirements combines the graphics checks and reaches the user only
 * through the alert and log callbacks it is given. The calls that would need higher rights return
 * a fixed failure without running anything, so callers must handle refusal.
 */
#include "platform/diagnostics/RunDiagnostics_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/utsname.h>

namespace tp {

namespace {

constexpr const char* tlockAlternative =
    "Alternatively Tessaphorine can check and try to fix the T-Lock mechanism through an iterative algorithm that "
    "takes several minutes to run and needs to be performed only once. You can perform this diagnostics at any time "
    "by selecting this option in the command menu available below.";

// A file that cannot be opened reads as empty, so comparisons on it simply fail.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

}  // namespace

bool FreezeApp(qint64 pid, const QString& option)
{
    int signalNumber = 0;
    if (option == QLatin1String("-stop"))
        signalNumber = SIGSTOP;
    else if (option == QLatin1String("-cont"))
        signalNumber = SIGCONT;
    // An unknown option leaves the signal at 0. Identifiers of 0 or below would make kill address
    // whole groups, and 1 is the init process.
    if (!signalNumber || pid <= 1)
        return false;
    return ::kill(pid_t(pid), signalNumber) == 0;
}

int kernelBitsVersion()
{
    utsname name{};
    if (::uname(&name) != 0)
        return 32;
    const QString machine = QString::fromLatin1(name.machine);
    // Names such as "x86_64" and "aarch64" contain the digits, while "s390x" is 64-bit without
    // them. "i686" gives 32, as does a failed uname.
    return machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x") ? 64 : 32;
}

bool isNVIDIAGFX()
{
    if (QFileInfo::exists(QStringLiteral("/proc/driver/nvidia/version")))
        return true;
    // A display controller (PCI class 0x03) of vendor 0x10de.
    const QDir devices(QStringLiteral("/sys/bus/pci/devices"));
    for (const QString& device : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = devices.filePath(device);
        // Both conditions must hold for the same device, because the vendor's cards also show up
        // with an audio function of another class.
        if (readSmallFile(folder + QStringLiteral("/vendor")).trimmed() == "0x10de"
            && readSmallFile(folder + QStringLiteral("/class")).trimmed().startsWith("0x03"))
            return true;
    }
    return false;
}

std::map<QString, bool> getDisplayDither()
{
    return {};
}

bool isDitherDisabled()
{
    for (const auto& [property, on] : getDisplayDither())
        if (on)
            return true;
    return false;
}

// Returns 1 when the alert answers 0 and 0 otherwise. The diagnostics button stands first in both
// button lists, so their order must match what the callers do with the 1.
int checkBitsSharpRequirements(const DiagnosticsAlert& alert, const DiagnosticsLog& log)
{
    const QString diagnostics = QStringLiteral("Perform T-Lock Diagnostics");
    const QString ok = QStringLiteral("OK");
    if (isNVIDIAGFX()) {
        if (isDitherDisabled()) {
            log(QStringLiteral("No need to install NVinject (Temporal Dithering already Off)"));
            return 0;
        }
        // The driver fix is not installed from here: only the diagnostics are offered.
        const int answer = alert(
            QStringLiteral("Installation of the %1-bit NVinject is recommended!").arg(kernelBitsVersion()),
            QStringLiteral("This would allow you to fully take advantage of the Bits# features based on T-Lock "
                           "mechanism. ")
                + QLatin1String(tlockAlternative),
            {diagnostics, ok});
        return answer == 0 ? 1 : 0;
    }
    log(QStringLiteral("Your graphic card may not be fully compliant with the Bits# (NVIDIA recommended)"));
    const int answer = alert(QStringLiteral("Your setup may not be fully compliant with the Bits#!"),
                             QStringLiteral("A NVIDIA Graphic Card is recommended to take advantage of the Bits# "
                                            "T-Lock mechanism. ")
                                 + QLatin1String(tlockAlternative),
                             {diagnostics, ok});
    return answer == 0 ? 1 : 0;
}

bool isAppleUSBCDCDriverLoaded()
{
    // The folder exists while the module is loaded, and also when the driver is built into the
    // kernel with entries of its own there.
    return QFileInfo::exists(QStringLiteral("/sys/module/cdc_acm"));
}

bool installNVinject(int)
{
    return false;
}

bool AuthorizeSudoCommand(const QString&, const QStringList&, const QString&, const QString&)
{
    return false;
}

int cocoasudo(const QString&, const QStringList&, const QString&, const QString&)
{
    return 1;
}

AuthorizingFileManager& AuthorizingFileManager::defaultManager()
{
    // The single instance is created on the first call and shared by all callers.
    static AuthorizingFileManager manager;
    return manager;
}

QStringList AuthorizingFileManager::directoryContentsAtPath(const QString& path) const
{
    // Hidden and System are needed to include dot files, broken links and special files.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString AuthorizingFileManager::fileAttributesAtPath(const QString& path, bool traverseLink) const
{
    const QFileInfo info(path);
    // The link test comes before the existence test because exists() follows links, and a dangling
    // link would otherwise look missing.
    if (!traverseLink && info.isSymLink())
        return QStringLiteral("NSFileTypeSymbolicLink");
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("NSFileTypeDirectory");
    // Whatever exists and is not a folder counts as regular, device files and sockets included.
    return QStringLiteral("NSFileTypeRegular");
}

bool AuthorizingFileManager::removeFileAtPath(const QString& path) const
{
    const QFileInfo info(path);
    // isDir() follows links, so without the link test a link to a folder would have the target's
    // contents deleted. Such a link is removed by itself below.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

}  // namespace tp
