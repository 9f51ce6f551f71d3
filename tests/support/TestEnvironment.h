#pragma once
// A temporary home for one test: HOME, the XDG folders and the machine-wide store (below var/lib/)
// point into a fresh folder that is removed afterwards, so no test touches the real user's or the
// system's files.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace tp::test {

class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return dir.path(); }
    // A path inside the temporary home.
    QString file(const QString& relative) const;
    // Writes a file inside the temporary home, creating its folders.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir dir;
    QString savedMachineWideRoot;
    std::map<QByteArray, std::optional<QByteArray>> saved;
};

// Reads a file of tests/fixtures.
QByteArray testData(const QString& relative);
QString testDataPath(const QString& relative);

// The bytes of any file, or "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace tp::test
