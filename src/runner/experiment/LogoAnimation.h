#pragma once
// The waiting-screen animation of a run's window: a turning cube showing the logo, advanced by a
// timer and by the runner's waits. It draws into the display's stimulus window, whichever that is
// at each step, and puts back every OpenGL state it changed when it stops.

#include <memory>

class QTimer;

namespace tp {

class ExperimentDisplay;

class LogoAnimation {
public:
    explicit LogoAnimation(ExperimentDisplay& display);
    ~LogoAnimation();
    LogoAnimation(const LogoAnimation&) = delete;
    LogoAnimation& operator=(const LogoAnimation&) = delete;

    // Loads the logo and starts the timer; nothing without a window or when already running.
    void start();
    // One step: the cube drawn, turned and shown.
    void update();
    void stop();
    bool isRunning() const { return texture != 0; }

private:
    ExperimentDisplay& display;
    std::unique_ptr<QTimer> timer;
    unsigned texture = 0;
    float angles[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace tp
