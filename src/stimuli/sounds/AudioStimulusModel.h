#pragma once
// What the synthesised-sound pane of the designer does, without its widgets: the sound's property
// defaults, the properties read into synthesis parameters, the preview graph of the waveform or its
// spectrum, the sound as an AIFF file image, playing it, and saving it where sound lists find it
// (the "Sounds" folder of the application-support folder). The pane shows what this class answers
// and reports a failed save to the user.
//
// The carrier is a tone for "Tone" and "Sinewave Tone" and a noise otherwise; the envelope is
// rectangular for "Rectangle" and "Square" and Gaussian otherwise (the stored defaults and the
// titles offered both name them).

#include "model/values/PropertyList.h"
#include "stimuli/sounds/AiffSound.h"
#include "stimuli/sounds/AudioSynthesis_p.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace tp {

class SoundPlayer;

class AudioStimulusModel {
public:
    // The sound the properties describe: its synthesis parameters, sample count (duration x rate,
    // held to 0..4294967295) and channel layout.
    struct Synthesis {
        AudioParameters parameters;
        unsigned count = 0;
        ChannelLayout layout;
    };

    // The preview's points, axis ranges and titles; no points for a sound of duration 0 or without
    // samples.
    struct PreviewGraph {
        std::vector<float> x, y;
        float xMax = 0.0f;
        float yMin = 0.0f;
        float yMax = 0.0f;
        QString xTitle, yTitle;
        bool hasPoints() const { return !x.empty(); }
    };

    AudioStimulusModel();
    ~AudioStimulusModel();
    AudioStimulusModel(const AudioStimulusModel&) = delete;
    AudioStimulusModel& operator=(const AudioStimulusModel&) = delete;

    // Adds the default of every sound property the dictionary lacks.
    static void setDefault(Dictionary& properties);
    static Synthesis readParameters(const Dictionary& properties);

    // The graph of the sound: its spectrum when space is "Frequency" (falling back on the waveform
    // when no spectrum can be computed), else its waveform; in decibels when scale is "Log".
    static PreviewGraph preview(const Dictionary& properties, const QString& space, const QString& scale);
    static PreviewGraph previewOf(const float* samples, unsigned count, float duration, bool spectrum, bool log);

    // The AIFF file image of the sound; empty (logged) when it cannot be made.
    static QByteArray soundData(const Dictionary& properties);

    // Plays the sound, releasing any earlier one; false (logged) when it cannot be played.
    bool play(const Dictionary& properties);
    void stop();
    bool isPlaying() const;
    // How far playback has come, in percent of the sound's duration.
    double progress() const;
    double soundDuration() const { return duration; }

    // The folder of generated sounds, made when missing; the save sheet starts there.
    static QString soundsFolder();
    // Writes the file image to the chosen file (a leading "~" is the home folder) whole, then puts
    // it in place. False with error set, for the pane to show, when it cannot be written.
    static bool saveSound(const QByteArray& data, const QString& fileName, QString* error);

private:
    std::unique_ptr<SoundPlayer> currentsound;
    double duration = 0.0;
};

}  // namespace tp
