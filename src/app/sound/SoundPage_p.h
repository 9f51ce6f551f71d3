#pragma once
// The preferences' "Sound" page: a playback and a record half, each showing its audio-device
// browser (device, data source, stream formats, channel volumes), and the maximum output and input
// volume sliders. Its controls are rows of one form, which the page fills from the sound
// preferences and their browsers and whose changes call their actions.

#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

#include <vector>

class QLabel;
class QSlider;
class QVBoxLayout;

namespace tp {

class AudioDeviceBrowser;
class SoundPreferences;

class SoundPage : public QWidget {
    Q_OBJECT

public:
    explicit SoundPage(SoundPreferences& sound, QWidget* parent = nullptr);

    QSlider* maxOutputVolume() const;
    QSlider* maxInputVolume() const;
    // Says why the page is empty; hidden while there is an output device.
    QLabel* statusLine() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A browser's half, its controls' names beginning with the half's prefix.
    struct Half {
        AudioDeviceBrowser* browser;
        QString prefix;
    };

    QWidget* makeHalf(const Half& half, const QString& title);
    void makeLimits(QVBoxLayout* page);
    void showHalf(const Half& half);
    void refresh();

    SoundPreferences& sound;
    std::vector<Half> halves;
    SheetForm form;
    SheetBinder binder{form, nullptr};
};

}  // namespace tp
