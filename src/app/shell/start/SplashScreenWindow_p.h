#pragma once
// The splash window: a borderless, transparent window centred on the main screen with the release
// name and the version, shown at start-up and hidden by its own one-second timer.

#include <QWidget>

class QLabel;

namespace tp {

class ASplashScreenWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int shownMilliseconds = 1000;

    explicit ASplashScreenWindow(const QSize& size);

    // Fills the release name and "Version %1\n(build %2)".
    void awakeFromNib();
    void closeSplashScreen() { hide(); }

    QString versionText() const;
    QString devstageText() const;

private:
    QLabel* version;
    QLabel* devstage;
};

}  // namespace tp
