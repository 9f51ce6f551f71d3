#pragma once
// The tone and noise generator of the sound pane, without its widgets: a sine tone or a white or
// pink noise at a rate, duration and frequency, its spectrum for the generator's graph, the sound as
// an AIFF file image on one or two channels, played from memory or saved where sound lists find it.
// Every action regenerates the whole sound from the controls' values; only the pink generator's
// seed carries over, so successive noises differ. Main thread only.

#include "stimuli/sounds/AudioStimulusModel.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tp {

class SoundPlayer;

// Fills count samples: a sine of frequency cycles per sample (type other than 'N'), or noise
// ('N'): white (colour 0), uniform in [-1, 1], or pink (colour 1) from a fresh 12-row generator.
void generateSound(float* samples, int count, char type, float frequency, int colour);

// What the generator's controls hold: the titles of the type, channel and unit pop-ups, the rate
// (the sampling title's leading digits), the duration in seconds, the frequency in Hz and the noise
// column (0 white, 1 pink).
struct ToneSettings {
    QString type = QStringLiteral("Sinewave Tone");
    QString channels = QStringLiteral("Mono");
    unsigned rate = 44100;
    double duration = 1.0;
    double frequency = 440.0;
    int noiseColour = 0;
    QString graphUnit = QStringLiteral("Log");

    // The integer of a title's leading digits ("44100 Hz" gives 44100), 0 without digits.
    static unsigned rateFromTitle(const QString& title);
    // 'N' for "Noise", 'S' (a sine) for any other type.
    char typeCode() const { return type == QLatin1String("Noise") ? 'N' : 'S'; }
    // rate x duration, held to 0..4294967295 and truncated.
    unsigned frameCount() const;
};

class ToneGenerator {
public:
    ToneGenerator();
    ~ToneGenerator();
    ToneGenerator(const ToneGenerator&) = delete;
    ToneGenerator& operator=(const ToneGenerator&) = delete;

    // The spectrum of the sound: one point per bin of the lower quarter of the transform, up to
    // about half the rate, in decibels for the unit "Log"; no points for a duration of 0, or when
    // the sound is too large to analyse (logged).
    static AudioStimulusModel::PreviewGraph updateGraph(const ToneSettings& settings);
    // The sound as an AIFF file image (54 bytes of header, then 32-bit frames); empty (logged) when
    // it would be larger than the format's 32-bit sizes allow or cannot be allocated. The size is
    // checked before anything is allocated.
    static QByteArray createTone(const ToneSettings& settings);

    // Plays the file image from memory, replacing the sound played before; false (logged) when it
    // cannot be read or played.
    bool play(const QByteArray& image);
    void stop();
    bool isPlaying() const;
    // Whether the last play started a sound (it may have ended since).
    bool hasSound() const { return sound != nullptr; }

    // Writes a file image to the chosen file (a leading "~" is the home folder) whole, replacing
    // a file of that name; false with error set when it cannot.
    static bool saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& image,
                                     QString* error);

private:
    std::unique_ptr<SoundPlayer> sound;
};

}  // namespace tp
