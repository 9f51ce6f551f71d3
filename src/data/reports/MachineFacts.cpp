/*
 * Reads facts about the machine as text from small files below a root folder and turns them into
 * words for reports and the log. Each reader loads a whole file into a string, and the field
 * helpers then scan it line by line through views, so that string must outlive the scan. Failure
 * travels as an empty string: an unreadable file, a missing field and a blank value look alike,
 * and the functions that join the facts leave them out. The functions share no state, so they can
 * be called in any order, and each call reads the files again.
 */
#include "data/reports/MachineFacts.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>

#include <sys/utsname.h>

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
        // Requiring a colon after the first character skips the blank lines between processors.
        // Trimming removes the padding before the colon, and the whole field must match, so the
        // first processor listed gives the value.
        if (colon > 0 && line.left(colon).trimmed() == field)
            return line.mid(colon + 1).trimmed().toString();
    }
    return {};
}

QString processorSpeed(const QString& cpuInfo)
{
    bool ok = false;
    // A missing field gives an empty string, whose conversion clears ok, so the speed stays empty.
    // A value of 2904.000 becomes "2.90 GHz".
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

// The value of a "KEY=value" line of os-release, without its quotes.
QString osReleaseField(const QString& osRelease, QLatin1String key)
{
    for (QStringView line : QStringView(osRelease).split(u'\n')) {
        // The character after the key must be "=", or the key NAME would also match a line
        // starting NAME_X=. The size test comes first because at() must not read past the line's
        // end.
        if (!line.startsWith(key) || line.size() <= key.size() || line.at(key.size()) != u'=')
            continue;
        QStringView value = line.mid(key.size() + 1).trimmed();
        // Quotes go only as a matching pair; the size test keeps a lone quote from counting as
        // both ends.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.toString();
    }
    return {};
}

int logicalProcessors(const QString& cpuInfo)
{
    int count = 0;
    // The match is case-sensitive, so a "Processor" line that holds the model name is not counted.
    for (QStringView line : QStringView(cpuInfo).split(u'\n'))
        if (line.startsWith(u"processor") && line.contains(u':'))
            ++count;
    return count;
}

}  // namespace

QString systemDescription(const QString& root)
{
    const QDir base(root);
    QStringList lines;
    const auto add = [&lines](const char* label, const QString& value) {
        if (!value.trimmed().isEmpty())
            lines << QStringLiteral("%1: %2").arg(QLatin1String(label), value.trimmed());
    };
    // uname() describes the running kernel whatever the root, so it is asked only for the real
    // root; a test folder gets no kernel line.
    utsname kernel{};
    if (root == QLatin1String("/") && uname(&kernel) == 0)
        add("Kernel", QStringLiteral("%1 %2 %3 (%4)")
                          .arg(QString::fromLocal8Bit(kernel.sysname), QString::fromLocal8Bit(kernel.release),
                               QString::fromLocal8Bit(kernel.version), QString::fromLocal8Bit(kernel.machine)));
    const QString osRelease = readSmallFile(base.filePath(QStringLiteral("etc/os-release")));
    add("System", osReleaseField(osRelease, QLatin1String("PRETTY_NAME")));
    add("Maker", readSmallFile(base.filePath(QStringLiteral("sys/class/dmi/id/sys_vendor"))));
    const MachineFacts facts = readMachineFacts(root);
    add("Model", facts.machineName);
    const QString cpuInfo = readSmallFile(base.filePath(QStringLiteral("proc/cpuinfo")));
    add("Processor", facts.processorType);
    add("Speed", facts.processorSpeed);
    if (const int processors = logicalProcessors(cpuInfo); processors > 0)
        add("Logical processors", QString::number(processors));
    // The text outlives the views into it: a temporary in the loop's head would be gone before the
    // first line is read.
    const QString memInfo = readSmallFile(base.filePath(QStringLiteral("proc/meminfo")));
    // The 9 is the length of "MemTotal:", so "MemTotal:  16384 kB" yields "16384 kB".
    for (QStringView line : QStringView(memInfo).split(u'\n'))
        if (line.startsWith(u"MemTotal:"))
            add("Memory", line.mid(9).trimmed().toString());
    return lines.join(u'\n') + (lines.isEmpty() ? QString() : QStringLiteral("\n"));
}

MachineFacts readMachineFacts(const QString& root)
{
    const QDir base(root);
    MachineFacts facts;
    // The board's name stands in only when the product name is missing or blank.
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
    // Sorting by name keeps the order stable. A folder without supplies logs an empty profile and
    // still returns true.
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
    // mkdtemp() overwrites the X's in place, so it needs a writable buffer; data() detaches this
    // copy from the pattern. The folder is left for the caller to remove.
    QByteArray path = pattern;
    if (!::mkdtemp(path.data()))
        return {};
    return QString::fromLocal8Bit(path);
}

}  // namespace tp
