/*
 * Drives one sound at a time through playSound, pollMovie and stopSound, which keep the playing
 * flag, the poll timer and the progress in step and then report through stateChanged. Starting a
 * sound stops the previous one first; the timer then polls until the sound ends, and the poll
 * itself calls stopSound.
 */
#include "editors/sounds/SoundListPlayer_p.h"

#include "editors/sounds/SoundEntries_p.h"
#include "model/files/Log.h"
#include "model/values/ValueStrings.h"
#include "presentation/media/SoundFile.h"
#include "presentation/media/SoundPlayer.h"

#include <QTimer>

namespace tp {

SoundListPlayer::SoundListPlayer(QObject* parent) : QObject(parent)
{
    pollTimer = new QTimer(this);
    pollTimer->setInterval(kPollMilliseconds);
    connect(pollTimer, &QTimer::timeout, this, &SoundListPlayer::pollMovie);
}

SoundListPlayer::~SoundListPlayer()
{
    // The sound is stopped directly rather than through stopSound, so that call's callback does
    // not run during destruction.
    if (qtsound)
        qtsound->stop();
}

bool SoundListPlayer::playSound(const Dictionary& entry)
{
    // This also resets the flag, the timer and the progress, so each failure return below leaves
    // the player idle.
    stopSound();
    qtsound.reset();
    const QString path = pathRelativeToBundle(entry.stringValue(QStringLiteral("SoundPath")));
    SoundSamples samples;
    QString error;
    if (!readSoundFile(path, samples, &error)) {
        appLog(QStringLiteral("Warning in playSound: '%1' cannot be played (%2)").arg(path, error));
        return false;
    }
    qtsound = SoundPlayer::open(std::move(samples), &error);
    if (!qtsound) {
        appLog(QStringLiteral("Warning in playSound: '%1' cannot be played (%2)").arg(path, error));
        return false;
    }
    maximum = qtsound->duration();
    progress = 0.0;
    qtsound->setVolume(soundVolumeGain(entry.value(QStringLiteral("SoundVolume"))));
    qtsound->setLooping(entry.stringValue(QStringLiteral("Loop")) == QLatin1String("YES"));
    if (!qtsound->start()) {
        appLog(QStringLiteral("Warning in playSound: the output refused '%1'").arg(path));
        return false;
    }
    pollTimer->start();
    playing = true;
    // Reported last, so the callback already sees playing as true and the new duration.
    changed();
    return true;
}

void SoundListPlayer::stopSound()
{
    if (qtsound)
        qtsound->stop();
    playing = false;
    // Only the progress is cleared; maximum keeps the last sound's duration until the next one is
    // opened.
    progress = 0.0;
    pollTimer->stop();
    changed();
}

void SoundListPlayer::pollMovie()
{
    if (!qtsound) {
        stopSound();
        return;
    }
    progress = qtsound->position();
    // The player ends a sound that does not loop by itself; its position may stop just short of the
    // duration, so its end is read from the player as well as from the time.
    if (!qtsound->isPlaying() || (!qtsound->isLooping() && progress >= maximum)) {
        stopSound();
        return;
    }
    changed();
}

void SoundListPlayer::setVolume(float gain)
{
    if (qtsound)
        qtsound->setVolume(gain);
}

bool SoundListPlayer::isPollTimerActive() const
{
    return pollTimer->isActive();
}

void SoundListPlayer::changed()
{
    if (stateChanged)
        stateChanged();
}

}  // namespace tp
