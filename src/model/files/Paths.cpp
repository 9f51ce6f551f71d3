/*
 * Builds paths from the environment anew at each call, so a changed HOME or XDG variable takes
 * effect at once. xdg() yields a base folder from its variable or from below home(), and the named
 * locations append the program's part to it. resolve() chooses one of these functions by the
 * prefix of a path and joins the remainder to its result.
 */
#include "model/files/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace tp::paths {

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString xdg(const char* variable, const char* fallbackBelowHome)
{
    // A folder given with a trailing slash ("/home/ana/") must not double the slash of every path.
    const QString value = qEnvironmentVariable(variable);
    // A relative value counts as unset, as the XDG base directory specification asks; otherwise
    // the result would depend on the working directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // With HOME=/home/ana and XDG_STATE_HOME unset, the log's base becomes /home/ana/.local/state.
    return home() + u'/' + QLatin1String(fallbackBelowHome);
}

QString& machineWideRoot()
{
    // Returned by reference, so the test setter and machineWideStore() share this one string.
    static QString root;
    return root;
}

}  // namespace

QString home()
{
    const QString value = qEnvironmentVariable("HOME");
    return value.isEmpty() ? QDir::homePath() : QDir::cleanPath(value);
}

QString applicationLog()
{
    return xdg("XDG_STATE_HOME", ".local/state") + "/Tessaphorine/Tessaphorine.log";
}

QString applicationSupport()
{
    return withSlash(xdg("XDG_DATA_HOME", ".local/share") + "/Tessaphorine");
}

QString machineStore()
{
    static const QString systemFolder = QStringLiteral("/var/lib/Tessaphorine/");
    const QFileInfo info(systemFolder);
    // Tested at each call with the process's real user id; the folder is not created here, so a
    // missing one leads to the user's own folder.
    if (info.isDir() && ::access(QFile::encodeName(systemFolder).constData(), W_OK) == 0)
        return systemFolder;
    return applicationSupport();
}

QString machineWideStore()
{
    const QString& root = machineWideRoot();
    return withSlash((root.isEmpty() ? QStringLiteral("/var/lib") : root) + "/Tessaphorine");
}

void setMachineWideRootForTests(const QString& folder)
{
    machineWideRoot() = folder;
}

QString userDefaultsFile()
{
    return xdg("XDG_CONFIG_HOME", ".config") + u'/' + QLatin1String(bundleIdentifier) + ".plist";
}

QString desktop()
{
    // The desktop folder follows HOME even when user-dirs names another one, so tests stay inside
    // their temporary home.
    const QString configured = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!configured.isEmpty() && configured.startsWith(home()))
        return configured;
    return home() + "/Desktop";
}

QString defaultDataFolder()
{
    return withSlash(desktop() + "/MyExperiments");
}

QString resources()
{
    const QString override = qEnvironmentVariable("TESSAPHORINE_RESOURCES");
    if (!override.isEmpty())
        return override;
    // applicationDirPath() needs the application object; before it exists the lookup goes straight
    // to the compiled-in folder.
    if (QCoreApplication::instance()) {
        const QString installed =
            QCoreApplication::applicationDirPath() + "/../share/tessaphorine";
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(TP_SOURCE_RESOURCES);
}

QString resource(const QString& relative)
{
    return QDir::cleanPath(resources() + u'/' + relative);
}

QString resolve(const QString& systemPath)
{
    struct Mapping {
        const char* prefix;
        QString (*place)();
    };
    // The first matching prefix wins, so longer ones must stand before shorter ones: with "~/" on
    // top, no "~/Library" entry would be reached. The table holds functions rather than paths,
    // because it is built once while the environment may change later.
    static const Mapping mappings[] = {
        {"~/Library/Logs/Tessaphorine.log", &applicationLog},
        {"~/Library/Application Support/Tessaphorine/", &applicationSupport},
        {"~/Library/Application Support/Tessaphorine", &applicationSupport},
        {"/Library/Application Support/Tessaphorine/", &machineStore},
        {"/Library/Application Support/Tessaphorine", &machineStore},
        {"~/Library/Preferences/com.morrowfield.Tessaphorine.plist", &userDefaultsFile},
        {"~/Desktop/", [] { return withSlash(desktop()); }},
        {"~/Desktop", &desktop},
        {"~/", [] { return withSlash(home()); }},
        {"~", &home},
    };
    for (const Mapping& mapping : mappings) {
        const QLatin1String prefix(mapping.prefix);
        if (systemPath.startsWith(prefix)) {
            // "~/Desktop/a.txt" leaves "a.txt", which is joined to the desktop folder and its
            // slash.
            QString rest = systemPath.mid(prefix.size());
            QString base = mapping.place();
            if (rest.isEmpty())
                return base;
            if (!base.endsWith(u'/') && !rest.startsWith(u'/'))
                base += u'/';
            return base + rest;
        }
    }
    return systemPath;
}

}  // namespace tp::paths
