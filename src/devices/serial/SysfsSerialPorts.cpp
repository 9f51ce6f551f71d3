#include "devices/serial/SysfsSerialPorts_p.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include <dirent.h>

namespace tp {

namespace {

// The terminal kinds that are serial ports; a built-in port also needs a UART.
struct TerminalKind {
    const char* baseName;
    bool needsUart;
};

constexpr std::array<TerminalKind, 3> kSerialKinds{{
    {"ttyACM", false},
    {"ttyS", true},
    {"ttyUSB", false},
}};

constexpr qint64 kAttributeLimit = 4096;

struct TerminalName {
    QString name;
    QString baseName;
    unsigned long number;
    bool needsUart;
};

// The kind and number of a terminal name such as "ttyUSB3"; false for other terminals.
bool parseTerminalName(const QString& name, TerminalName& parsed)
{
    for (const TerminalKind& kind : kSerialKinds) {
        const QLatin1String base(kind.baseName);
        if (!name.startsWith(base) || name.size() == base.size())
            continue;
        const QStringView digits = QStringView(name).mid(base.size());
        if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        bool ok = false;
        const unsigned long number = digits.toULong(&ok);
        if (!ok)
            continue;
        parsed = TerminalName{name, QString(base), number, kind.needsUart};
        return true;
    }
    return false;
}

QString readAttribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(kAttributeLimit)).trimmed();
}

}  // namespace

SysfsSerialPorts::SysfsSerialPorts(QString sysfsRoot, QString deviceFolder)
    : sysfsRoot(std::move(sysfsRoot)), deviceFolder(std::move(deviceFolder))
{
}

bool SysfsSerialPorts::listPorts(std::vector<SerialPortDescription>& ports) const
{
    DIR* folder = ::opendir(QFile::encodeName(sysfsRoot + QStringLiteral("/class/tty")).constData());
    if (!folder)
        return false;
    std::vector<TerminalName> terminals;
    while (const dirent* entry = ::readdir(folder)) {
        TerminalName parsed;
        if (parseTerminalName(QFile::decodeName(entry->d_name), parsed))
            terminals.push_back(std::move(parsed));
    }
    ::closedir(folder);

    std::sort(terminals.begin(), terminals.end(), [](const TerminalName& a, const TerminalName& b) {
        return std::tie(a.baseName, a.number) < std::tie(b.baseName, b.number);
    });
    for (const TerminalName& terminal : terminals)
        if (!terminal.needsUart || hasUart(terminal.name))
            ports.push_back(describe(terminal.name, terminal.baseName));
    return true;
}

bool SysfsSerialPorts::hasUart(const QString& name) const
{
    return readAttribute(sysfsRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/type")).toInt() != 0;
}

SerialPortDescription SysfsSerialPorts::describe(const QString& name, const QString& baseName) const
{
    SerialPortDescription port{deviceFolder + QLatin1Char('/') + name, name, baseName, name,
                               QStringLiteral("Unknown Vendor")};
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    QString folder = QFileInfo(sysfsRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/device"))
                         .canonicalFilePath();
    // Up from the port's device to the USB device it belongs to, never above the sysfs root.
    while (!root.isEmpty() && folder.startsWith(root + QLatin1Char('/'))) {
        if (QFileInfo::exists(folder + QStringLiteral("/idVendor"))) {
            const QString product = readAttribute(folder + QStringLiteral("/product"));
            const QString vendor = readAttribute(folder + QStringLiteral("/manufacturer"));
            if (!product.isEmpty())
                port.productName = product;
            if (!vendor.isEmpty())
                port.vendorName = vendor;
            break;
        }
        folder = QFileInfo(folder).path();
    }
    return port;
}

}  // namespace tp
