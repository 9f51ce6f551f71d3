#include "data/reports/MachineFacts.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>

namespace tp {

namespace {

QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel's files are small; a bound keeps a strange one from costing memory.
    return QString::fromUtf8(file.read(1 << 20));
}

// The value of the first "field : value" line of /proc/cpuinfo with that field.
QString cpuInfoField(const QString& cpuInfo, QLatin1String field)
{
    for (QStringView line : QStringView(cpuInfo).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && line.left(colon).trimmed() == field)
            return line.mid(colon + 1).trimmed().toString();
    }
    return {};
}

QString processorSpeed(const QString& cpuInfo)
{
    bool ok = false;
    const double megahertz = cpuInfoField(cpuInfo, QLatin1String("cpu MHz")).toDouble(&ok);
    return ok && megahertz > 0 ? QString::asprintf("%.2f GHz", megahertz / 1000.0) : QString();
}

QString processorType(const QString& cpuInfo)
{
    // x86 names its processor "model name"; other architectures "Processor" or "cpu model".
    for (const char* field : {"model name", "Processor", "cpu model"}) {
        const QString type = cpuInfoField(cpuInfo, QLatin1String(field));
        if (!type.isEmpty())
            return type;
    }
    return {};
}

}  // namespace

MachineFacts readMachineFacts(const QString& root)
{
    const QDir base(root);
    MachineFacts facts;
    for (const char* file : {"sys/class/dmi/id/product_name", "sys/class/dmi/id/board_name"}) {
        facts.machineName = readSmallFile(base.filePath(QLatin1String(file))).trimmed();
        if (!facts.machineName.isEmpty())
            break;
    }
    const QString cpuInfo = readSmallFile(base.filePath(QStringLiteral("proc/cpuinfo")));
    facts.processorSpeed = processorSpeed(cpuInfo);
    facts.processorType = processorType(cpuInfo);
    return facts;
}

QString macType(const MachineFacts& facts)
{
    QStringList parts;
    for (const QString& part : {facts.machineName, facts.processorSpeed, facts.processorType})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u' ');
}

bool information(const QString& root)
{
    const QDir supplies(QDir(root).filePath(QStringLiteral("sys/class/power_supply")));
    if (!supplies.exists()) {
        appLog(QStringLiteral("Could not get system profile"));
        return false;
    }
    QString profile;
    for (const QString& supply : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString properties = readSmallFile(supplies.filePath(supply + QStringLiteral("/uevent")));
        profile += supply + u':' + u' ' + properties.trimmed().split(u'\n').join(QStringLiteral(", ")) + u'\n';
    }
    appLog(QStringLiteral("theInformation: <systemProfile>%1</systemProfile>").arg(profile.toHtmlEscaped()));
    return true;
}

QString tmpDirectory()
{
    const QByteArray pattern =
        QDir(QDir::tempPath()).filePath(QString::fromLatin1(paths::applicationName) + QStringLiteral(".XXXXXX")).toLocal8Bit();
    QByteArray path = pattern;
    if (!::mkdtemp(path.data()))
        return {};
    return QString::fromLocal8Bit(path);
}

}  // namespace tp
