#pragma once
// The pane of the synthesised-sound event: its channels, bits and rate, duration and volume, the
// carrier (a tone of a frequency and phase, or a white or pink noise) and the envelope (a rectangle
// of a duration, or a Gaussian of a sigma, each with its delay), with a graph of the sound's
// spectrum or waveform, a play/stop toggle with its progress, and "Save As..." in the graph's
// context menu. Its controls are rows of one form, which holds what they show; a field and its
// stepper follow each other. What the sound is, how it sounds and where it is saved is
// AudioStimulusModel's; the pane shows and calls it. Main thread only.

#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"
#include "stimuli/sounds/AudioStimulusModel.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace tp {

class DataGraphView;
struct FormRow;
class FormRows;
class MWGradientPopUpButton;
class RadioMatrix;
class ValueStepper;

class AudioStimulus : public QWidget {
    Q_OBJECT

public:
    // Tells the user that something failed; the default is a window-modal warning.
    using AlertPresenter = std::function<void(QWidget* pane, const QString& text)>;

    explicit AudioStimulus(QWidget* parent = nullptr);
    ~AudioStimulus() override;

    // ---- The designer's order ----
    // Every control to its default, then the preview.
    void setDefaultGUI();
    // Adds the default of every missing key.
    static void setDefault(Dictionary& properties) { AudioStimulusModel::setDefault(properties); }
    void setProperties(const Dictionary& properties);
    void getProperties(Dictionary& properties) const;

    // ---- The controls' actions ----
    // The graph of the sound the controls show.
    void updateStimulusPreview();
    // From the play/stop toggle: plays or stops the sound; from anything else ("Save As..."): the
    // save sheet in the sounds folder.
    void createSound(QObject* sender);
    // With OK (1) writes the file image to the chosen name; a failure is shown to the user.
    void saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& data);
    // The toggle off, the progress at 0, the poll stopped.
    void soundDidFinishPlaying();
    // Every 10 ms while playing: the progress follows the sound, which ends at its end.
    void pollSound();

    void setAlertPresenter(AlertPresenter presenter) { alertPresenter = std::move(presenter); }

    // ---- Controls, for the tests ----
    QComboBox* audioBits = nullptr;
    QComboBox* audioChannels = nullptr;
    QComboBox* audioSampling = nullptr;
    QLineEdit* audioDuration = nullptr;
    ValueStepper* audioDurationStepper = nullptr;
    QLineEdit* audioVolume = nullptr;
    ValueStepper* audioVolumeStepper = nullptr;
    MWGradientPopUpButton* carrierType = nullptr;
    QStackedWidget* carrierTabView = nullptr;
    QLineEdit* carrierSF = nullptr;
    ValueStepper* carrierSFStepper = nullptr;
    QLineEdit* carrierPhase = nullptr;
    ValueStepper* carrierPhaseStepper = nullptr;
    RadioMatrix* carrierNoiseColor = nullptr;
    MWGradientPopUpButton* envelopeType = nullptr;
    QStackedWidget* envelopeTabView = nullptr;
    QLineEdit* envelopeSigma = nullptr;
    ValueStepper* envelopeSigmaStepper = nullptr;
    QLineEdit* envelopeDelaySigma = nullptr;
    ValueStepper* envelopeDelaySigmaStepper = nullptr;
    QLineEdit* envelopeDuration = nullptr;
    ValueStepper* envelopeDurationStepper = nullptr;
    QLineEdit* envelopeDelayRectangle = nullptr;
    ValueStepper* envelopeDelayRectangleStepper = nullptr;
    QPushButton* previewPlayStop = nullptr;
    DataGraphView* previewGraph = nullptr;
    QComboBox* previewSpace = nullptr;
    QComboBox* previewScale = nullptr;
    QProgressBar* previewProgress = nullptr;

    // The identifier of the tab a tab view shows.
    static QString shownTab(const QStackedWidget* tabs);
    const AudioStimulusModel& model() const { return sound; }
    bool isPolling() const;

private:
    QWidget* buildSoundBox();
    // A box of a type pop-up over the pages of its types (the tabs).
    QWidget* buildTypeBox(const char* title, const char* type, QStackedWidget* tabs);
    QStackedWidget* buildCarrierPages();
    QStackedWidget* buildEnvelopePages();
    QWidget* buildPreviewBox();
    void findControls();
    // The form's rows for the field of a key with its stepper, and for a pop-up redrawing the graph.
    FormRow pairRow(const char* label, const char* key);
    FormRow popUpRow(const char* label, const char* name);
    FormRows rows();
    void selectTab(QStackedWidget* tabs, const QString& identifier);
    // Selects the stored title in the pop-up, or the title it stands for; adds it when missing.
    void selectTitle(const char* name, const QString& stored);
    void alert(const QString& text);

    AudioStimulusModel sound;
    SheetForm form;
    SheetSteppers steppers{form};
    FieldPartners partners{form, steppers};
    SheetBinder binder{form, nullptr};
    QTimer* pollTimer = nullptr;
    AlertPresenter alertPresenter;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
