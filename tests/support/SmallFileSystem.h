#pragma once
// A small file system of its own (a tmpfs of a few kilobytes) mounted on a temporary folder, for a
// test that needs writes to fail as on a full disk: "No space left on device" from the first write
// or from a chosen moment on. Mounting needs the privilege to mount (CI runs as root); where the
// machine refuses it, available() is false and the test skips. Unmounted when it goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tp::test {

class SmallFileSystem {
public:
    explicit SmallFileSystem(int kilobytes = 64)
    {
        if (!folder.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        mounted = ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted)
            refusal = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (mounted)
            ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool available() const { return mounted; }
    // Why the mount was refused, for the skip's message.
    const QString& whyNot() const { return refusal; }
    QString path() const { return folder.path(); }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Takes every free byte with one file of its own; the writes of anything else fail from now on.
    void fill()
    {
        const int descriptor = ::open(QFile::encodeName(file(fillerName)).constData(),
                                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return;
        const QByteArray block(4096, 'x');
        while (::write(descriptor, block.constData(), std::size_t(block.size())) > 0) {
        }
        // The last bytes a page left.
        while (::write(descriptor, block.constData(), 1) > 0) {
        }
        ::close(descriptor);
    }
    // Gives the room back.
    void empty() { QFile::remove(file(fillerName)); }

private:
    static constexpr const char* fillerName = ".filler";
    QTemporaryDir folder;
    bool mounted = false;
    QString refusal;
};

}  // namespace tp::test
