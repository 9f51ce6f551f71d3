#pragma once
// The sound-list pane's logic: the sound files a sound event presents, each with its volume and
// loop option, the presentation order and the duration, a player for the selected sound, and the
// sounds folder where the pane's panels and the tone generator's save sheet start. A stored list
// loads without opening a sound file. SoundListPane shows these values (and carries the tone
// generator) and hands the user's edits here. Main thread only.

#include "editors/media/MediaListFrame_p.h"
#include "editors/sounds/SoundListPlayer_p.h"

#include <QByteArray>

#include <functional>

namespace tp {

class SoundListDataSource : public MediaListFrame {
public:
    // The "Sounds" folder of the application-support folder, made when missing.
    static QString soundsFolder();

    explicit SoundListDataSource(DesignerServices& designer);

    // ---- The designer's protocol ----
    Array getSoundsList() const { return getList(); }
    void setSoundsList(const Array& list) { setList(list); }
    void addSound(QWidget* window, bool controlHeld);
    void removeSound() { removeSelected(); }
    void setDefaultDict(Dictionary properties) const override;
    void setGUI(Dictionary shown, bool updatePreview) override;
    // "Duration" becomes the shortest sound's duration in seconds (0 for an empty list), and
    // "PresentationMode" the chosen title; nothing else is written.
    void getGUI(Dictionary properties) const override;
    void setDefaultGUI() override;

    // ---- Entries ----
    // The entry of a sound file; nothing (logged) when it is no sound.
    std::optional<Dictionary> makeSoundEntry(const QString& path) const;
    // Files dropped on the table: an entry for each sound, appended in order, the last selected.
    bool acceptFileDrop(const QStringList& paths, int row) override;

    // ---- Player ----
    // Plays the selected entry (the last selected row); nothing without a selection.
    void playSound();
    void stopSound() { player.stopSound(); }
    SoundListPlayer& soundPlayer() { return player; }

    // ---- Volume and loop ----
    enum class VolumeSender { Slider, Field };
    // The slider's value or the field's text becomes every selected entry's "SoundVolume", the
    // selected entry is shown again and the current sound plays at the field's value / 100.
    void updateVolume(VolumeSender sender);
    void updateLoopSetting(bool on);
    QString volumeText = QStringLiteral("50");
    double volumeSlider = 50.0;
    bool volumeSliderEnabled = true;
    bool loopSound = false;
    QString presentationMode = QStringLiteral("Random");

    // ---- The tone generator's save sheet ----
    // With OK (1) writes the file image whole to the chosen name; false with error when it cannot.
    static bool saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& image,
                                     QString* error);

    // Called whenever the values the pane shows have changed.
    void setShown(std::function<void()> shown) { shownChanged = std::move(shown); }

protected:
    Dictionary checkedEntry(const Dictionary& given) override;
    QList<Dictionary> entriesForPath(const QString& path) override;
    void willChangeEntries() override;
    QString addPanelStartFolder() const override;

private:
    void changed() const
    {
        if (shownChanged)
            shownChanged();
    }

    std::function<void()> shownChanged;
    // The field shows the volume; one number is held to 0..100 and the slider follows it, any
    // other text disables the slider.
    void showVolume(const QString& text);

    SoundListPlayer player;
};

}  // namespace tp
