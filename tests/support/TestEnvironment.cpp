/*
 * Gives a test a home folder of its own by pointing the process's environment variables and the
 * machine-wide root into a temporary folder, and undoes both on destruction. The free functions
 * read the test data and any file a test wants to inspect. Temporary homes may nest, provided the
 * inner one ends first.
 */
#include "support/TestEnvironment.h"

#include "model/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace tp::test {

namespace {
// The constructor saves each name listed here and the destructor restores it, so a variable newly
// changed there belongs in this list too.
const char* const variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                  "XDG_CACHE_HOME", "XDG_DESKTOP_DIR"};
// The machine-wide root of the innermost temporary home, given back to the outer one at its end.
QString machineWideRoot;
}  // namespace

TemporaryHome::TemporaryHome()
{
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        // An unset variable is kept as nullopt, apart from one set to an empty text, so that the
        // destructor can unset it again.
        saved[name] = value ? std::optional<QByteArray>(value) : std::nullopt;
    }
    const QByteArray root = QFile::encodeName(dir.path());
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/.local/state").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/.cache").constData(), 1);
    unsetenv("XDG_DESKTOP_DIR");
    // The machine-wide store lies in the temporary home too; the test makes its folder when it
    // needs one, as an administrator would.
    savedMachineWideRoot = machineWideRoot;
    machineWideRoot = file(QStringLiteral("var/lib"));
    paths::setMachineWideRootForTests(machineWideRoot);
}

TemporaryHome::~TemporaryHome()
{
    machineWideRoot = savedMachineWideRoot;
    paths::setMachineWideRootForTests(machineWideRoot);
    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name.constData(), value->constData(), 1);
        else
            unsetenv(name.constData());
    }
}

QString TemporaryHome::file(const QString& relative) const
{
    return dir.path() + u'/' + relative;
}

// Creates the parent folders first, since opening a file for writing does not; an existing file is
// overwritten.
QString TemporaryHome::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return path;
}

QString testDataPath(const QString& relative)
{
    return QStringLiteral(TP_TEST_DATA) + u'/' + relative;
}

QByteArray testData(const QString& relative)
{
    QFile in(testDataPath(relative));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The marker text lets a comparison tell a file that cannot be opened from an empty one, which
// testData() does not distinguish.
QByteArray readFile(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

}  // namespace tp::test
