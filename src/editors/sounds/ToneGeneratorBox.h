#pragma once
// The tone generator's controls on the sound pane: the type (sine tone or noise) with its tab, the
// channels, rate, duration and frequency (each field with its stepper), the noise colour, the graph
// of the sound's spectrum with its unit, and the play and save buttons. Every change redraws the
// spectrum (updateGraph); play and save make the sound (createTone), played from memory or saved
// through the chooser, starting in the sounds folder. The logic is ToneGenerator's; the controls are
// rows of the box's form, which holds the settings they show. Main thread only.

#include "editors/sounds/ToneGenerator.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QByteArray>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tp {

class DataGraphView;
struct FormRow;
class FormRows;
class MWGradientPopUpButton;
class RadioMatrix;
class ValueStepper;

class ToneGeneratorBox : public QWidget {
    Q_OBJECT

public:
    using AlertPresenter = std::function<void(QWidget* box, const QString& text)>;

    explicit ToneGeneratorBox(QWidget* parent = nullptr);
    ~ToneGeneratorBox() override;

    // The first state: "Sinewave Tone" and its tab, 440 Hz and the first spectrum.
    void awake();
    // The settings the controls hold now.
    ToneSettings settings() const;
    // The action of play and save: plays the sound (from generatorPlay) or asks where to save it
    // (from generatorSave); any other sender does nothing.
    void createTone(QObject* sender);
    // The action of every other control: the type (from generatorType) shows its tab, then the graph
    // shows the spectrum of the sound the controls describe. A field and its stepper have followed
    // each other on the form before.
    void updateGraph(QObject* sender);
    // With OK (1) writes the file image to the chosen name; a failure is shown to the user.
    void saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& image);

    void setAlertPresenter(AlertPresenter presenter) { alertPresenter = std::move(presenter); }
    const ToneGenerator& generator() const { return tones; }

    // ---- Controls, for the tests ----
    MWGradientPopUpButton* generatorType = nullptr;
    QStackedWidget* generatorTypeTab = nullptr;
    QComboBox* generatorChannels = nullptr;
    QComboBox* generatorSampling = nullptr;
    QLineEdit* generatorDuration = nullptr;
    ValueStepper* generatorDurationStepper = nullptr;
    QLineEdit* generatorFrequency = nullptr;
    ValueStepper* generatorFrequencyStepper = nullptr;
    RadioMatrix* generatorNoise = nullptr;
    QPushButton* generatorPlay = nullptr;
    QPushButton* generatorSave = nullptr;
    DataGraphView* generatorGraph = nullptr;
    QComboBox* generatorGraphUnit = nullptr;

private:
    QStackedWidget* makeTypeTab();
    std::function<void()> graphFrom(QObject* sender);
    FormRows fieldRows();
    FormRow popUpRow(const char* label, const char* name);
    FormRow pairRow(const char* label, const char* field, const char* stepper, StepperRange range, double value);
    void showTypeTab();

    ToneGenerator tones;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    FieldPartners partners{form, steppers};
    AlertPresenter alertPresenter;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
