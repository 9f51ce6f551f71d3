#pragma once
// The application's shared progress indicator, the toolbar's "Busy" item: long operations start it
// and stop it. Stopped, it takes its place in the toolbar but shows nothing.

#include <QProgressBar>

namespace tp {

class BusyIndicator : public QProgressBar {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating; }

private:
    bool animating = false;
};

}  // namespace tp
