#pragma once
// The X server's clipboard for the test's time. The tests that share a server run side by side, and
// a program sets the clipboard only with a time later than the last program's setting: a test that
// copies while another one does finds its copy refused ("Cannot set X11 selection owner"). So the
// tests that copy or paste take turns on their server (a lock file per display), and each, once its
// turn comes, has the server stamp a fresh time on a window of its own before it copies.

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tp::test {

class ClipboardLock {
public:
    ClipboardLock()
    {
        QByteArray display = qgetenv("DISPLAY");
        display.replace(':', '-').replace('/', '-');
        const QByteArray path = QDir::tempPath().toLocal8Bit() + "/tessaphorine-tests-clipboard" + display + ".lock";
        descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            ::flock(descriptor, LOCK_EX);
        // A window shown and titled brings the server's time of its property changes.
        QWindow stamp;
        stamp.resize(1, 1);
        stamp.show();
        (void)QTest::qWaitForWindowExposed(&stamp);
        stamp.setTitle(QStringLiteral("clipboard turn"));
        QTest::qWait(20);
    }
    ~ClipboardLock()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    int descriptor = -1;
};

}  // namespace tp::test
