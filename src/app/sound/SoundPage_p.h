#pragma once
// The preferences' "Sound" page: a playback and a record half, each showing its audio-device
// browser (device, data source, stream formats, channel volumes), and the maximum output and input
// volume sliders.

#include "model/services/ConnectionScope.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QSlider;

namespace tp {

class AudioDeviceBrowser;
class SoundPreferences;

class SoundPage : public QWidget {
    Q_OBJECT

public:
    explicit SoundPage(SoundPreferences& sound, QWidget* parent = nullptr);

    QSlider* maxOutputVolume() const { return soundMaxOutputVolume; }
    QSlider* maxInputVolume() const { return soundMaxInputVolume; }
    // Says why the page is empty; hidden while there is an output device.
    QLabel* statusLine() const { return soundStatus; }

private:
    QWidget* makeHalf(AudioDeviceBrowser& browser, const QString& title);
    QSlider* makeMaxSlider(const QString& name, void (SoundPreferences::*set)(float));
    void refresh();

    SoundPreferences& sound;
    QSlider* soundMaxOutputVolume = nullptr;
    QSlider* soundMaxInputVolume = nullptr;
    QLabel* soundStatus = nullptr;
    std::vector<std::function<void()>> refreshers;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
