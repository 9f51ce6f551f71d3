/*
 * Builds a splash window that is centred and starts its own hide timer as it is constructed, while
 * its two labels stay empty until awakeFromNib fills them. The timer only hides the window, so
 * deleting it remains with whoever made it.
 */
#include "app/shell/start/SplashScreenWindow_p.h"

#include "app/common/AppVersion.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tp {

ASplashScreenWindow::ASplashScreenWindow(const QSize& size)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint),
      version(new QLabel(this)),
      devstage(new QLabel(this))
{
    // Filled with the window colour: without a compositor a see-through window shows as a black
    // box under the text.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The screen's own origin is added because a primary screen need not start at 0: at x 1920
        // and 1000 wide, a splash 400 wide goes to 1920 + 500 - 200 = 2220.
        move(area.x() + area.width() / 2 - size.width() / 2,
             area.y() + area.height() / 2 - size.height() / 2);
    }
    auto* layout = new QVBoxLayout(this);
    QFont large = devstage->font();
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    devstage->setFont(large);
    layout->addStretch();
    layout->addWidget(devstage, 0, Qt::AlignCenter);
    layout->addWidget(version, 0, Qt::AlignCenter);
    layout->addStretch();
    // Counts from construction, not from show(), and needs a running event loop to fire.
    QTimer::singleShot(shownMilliseconds, this, &ASplashScreenWindow::closeSplashScreen);
}

void ASplashScreenWindow::awakeFromNib()
{
    devstage->setText(OfficialReleaseName());
    version->setText(QStringLiteral("Version %1\n(build %2)").arg(getAppVersion(), getAppBuildVersion()));
}

QString ASplashScreenWindow::versionText() const
{
    return version->text();
}

QString ASplashScreenWindow::devstageText() const
{
    return devstage->text();
}

}  // namespace tp
