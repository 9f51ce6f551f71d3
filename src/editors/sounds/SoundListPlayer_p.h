#pragma once
// The sound pane's player: plays one entry of the list at its volume, looping when the entry says
// so, and follows it with one poll timer every 0.25 s until it ends or is stopped. Idle: play
// enabled, stop disabled, progress 0, no timer running. Playing: stop enabled, play disabled, the
// timer running. The current sound stays after playback for the volume controls. Main thread only.

#include "model/values/PropertyList.h"

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace tp {

class SoundPlayer;

class SoundListPlayer : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollMilliseconds = 250;

    explicit SoundListPlayer(QObject* parent = nullptr);
    ~SoundListPlayer() override;

    // Stops, then opens the entry's sound (resolved "SoundPath") and plays it; false, idle, when it
    // cannot be opened or played.
    bool playSound(const Dictionary& entry);
    // Idle; the current sound stays, stopped.
    void stopSound();
    // Every 0.25 s while playing: the progress follows the sound, which stops once it has ended.
    void pollMovie();
    // The current sound's gain, at once, also while it plays.
    void setVolume(float gain);

    bool isPlaying() const { return playing; }
    bool isPollTimerActive() const;
    double progressValue() const { return progress; }
    double progressMaximum() const { return maximum; }
    const SoundPlayer* currentSound() const { return qtsound.get(); }
    // Whenever the state or the progress changes.
    void setStateChanged(std::function<void()> changed) { stateChanged = std::move(changed); }

private:
    void changed();

    std::unique_ptr<SoundPlayer> qtsound;
    QTimer* pollTimer = nullptr;
    bool playing = false;
    double progress = 0.0;
    double maximum = 0.0;
    std::function<void()> stateChanged;
};

}  // namespace tp
