#pragma once
// The application's shared progress indicator, the toolbar's "Busy" item: long operations start it
// and stop it. Stopped, it takes its place in the toolbar, shows an empty bar and costs nothing: it
// schedules no repaint.

#include <QProgressBar>

namespace tp {

class BusyIndicator : public QProgressBar {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating; }

protected:
    bool event(QEvent* event) override;

private:
    bool animating = false;
};

}  // namespace tp
