#include "editors/sounds/ToneGeneratorBox.h"

#include "data/plot/DataGraphView.h"
#include "editors/base/FileChooser.h"
#include "editors/sounds/SoundGraph_p.h"
#include "editors/stimuli/PairedControls_p.h"
#include "editors/stimuli/RadioMatrix.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tp {

namespace {

QWidget* pairRow(QLineEdit*& field, ValueStepper*& stepper, double minimum, double maximum, double increment,
                 double value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    field = new QLineEdit(stepperText(value));
    field->setMinimumWidth(64);
    stepper = new ValueStepper;
    stepper->setStepper(minimum, maximum, increment, value);
    layout->addWidget(field, 1);
    layout->addWidget(stepper);
    return row;
}

}  // namespace

ToneGeneratorBox::ToneGeneratorBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* controls = new QVBoxLayout;
    generatorType = new MWGradientPopUpButton;
    generatorType->addItems({QStringLiteral("Sinewave Tone"), QStringLiteral("Noise")});
    controls->addWidget(generatorType);

    auto* form = new QFormLayout;
    generatorChannels = new QComboBox;
    generatorChannels->addItems({QStringLiteral("Mono"), QStringLiteral("Stereo"), QStringLiteral("Left"),
                                 QStringLiteral("Right")});
    generatorSampling = new QComboBox;
    generatorSampling->addItems({QStringLiteral("22050 Hz"), QStringLiteral("44100 Hz"), QStringLiteral("48000 Hz"),
                                 QStringLiteral("96000 Hz")});
    generatorSampling->setCurrentIndex(1);
    form->addRow(QStringLiteral("Channels:"), generatorChannels);
    form->addRow(QStringLiteral("Sampling:"), generatorSampling);
    form->addRow(QStringLiteral("Duration (s):"),
                 pairRow(generatorDuration, generatorDurationStepper, 0, 60, 0.1, 1.0));
    controls->addLayout(form);

    generatorTypeTab = new QStackedWidget;
    auto* tone = new QWidget;
    tone->setObjectName(QStringLiteral("Sinewave Tone"));
    auto* toneForm = new QFormLayout(tone);
    toneForm->setContentsMargins(0, 0, 0, 0);
    toneForm->addRow(QStringLiteral("Frequency (Hz):"),
                     pairRow(generatorFrequency, generatorFrequencyStepper, 0, 48000, 10, 440.0));
    auto* noise = new QWidget;
    noise->setObjectName(QStringLiteral("Noise"));
    auto* noiseForm = new QFormLayout(noise);
    noiseForm->setContentsMargins(0, 0, 0, 0);
    generatorNoise = new RadioMatrix({QStringLiteral("White"), QStringLiteral("Pink")});
    generatorNoise->selectRow(0);
    noiseForm->addRow(QStringLiteral("Colour:"), generatorNoise);
    generatorTypeTab->addWidget(tone);
    generatorTypeTab->addWidget(noise);
    controls->addWidget(generatorTypeTab);

    auto* buttons = new QHBoxLayout;
    generatorPlay = new QPushButton(QStringLiteral("Play"));
    generatorSave = new QPushButton(QStringLiteral("Save..."));
    buttons->addWidget(generatorPlay);
    buttons->addWidget(generatorSave);
    controls->addLayout(buttons);
    controls->addStretch(1);
    layout->addLayout(controls);

    auto* graphSide = new QVBoxLayout;
    generatorGraph = new DataGraphView;
    generatorGraph->setMinimumSize(220, 150);
    generatorGraphUnit = new QComboBox;
    generatorGraphUnit->addItems({QStringLiteral("Log"), QStringLiteral("Linear")});
    graphSide->addWidget(generatorGraph, 1);
    graphSide->addWidget(generatorGraphUnit, 0, Qt::AlignRight);
    layout->addLayout(graphSide, 1);

    alertPresenter = [](QWidget* box, const QString& text) {
        auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save..."), text, QMessageBox::Ok,
                                      box->window());
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
    };
    connectControls();
}

ToneGeneratorBox::~ToneGeneratorBox() = default;

void ToneGeneratorBox::connectControls()
{
    const auto graphFrom = [this](QObject* sender) { return [this, sender] { updateGraph(sender); }; };
    connect(generatorDuration, &QLineEdit::editingFinished, &lambdaScope, graphFrom(generatorDuration));
    connect(generatorFrequency, &QLineEdit::editingFinished, &lambdaScope, graphFrom(generatorFrequency));
    connect(generatorDurationStepper, &ValueStepper::valueChanged, &lambdaScope, graphFrom(generatorDurationStepper));
    connect(generatorFrequencyStepper, &ValueStepper::valueChanged, &lambdaScope, graphFrom(generatorFrequencyStepper));
    for (QComboBox* popup : {static_cast<QComboBox*>(generatorType), generatorChannels, generatorSampling,
                             generatorGraphUnit})
        connect(popup, &QComboBox::activated, &lambdaScope, graphFrom(popup));
    connect(generatorNoise, &RadioMatrix::rowChosen, &lambdaScope, graphFrom(generatorNoise));
    connect(generatorPlay, &QPushButton::clicked, &lambdaScope, [this] { createTone(generatorPlay); });
    connect(generatorSave, &QPushButton::clicked, &lambdaScope, [this] { createTone(generatorSave); });
}

void ToneGeneratorBox::awake()
{
    generatorType->setCurrentIndex(generatorType->findText(QStringLiteral("Sinewave Tone")));
    showTypeTab();
    generatorFrequency->setText(QStringLiteral("440"));
    updateGraph(generatorFrequency);
}

void ToneGeneratorBox::showTypeTab()
{
    for (int i = 0; i < generatorTypeTab->count(); ++i)
        if (generatorTypeTab->widget(i)->objectName() == generatorType->currentText())
            generatorTypeTab->setCurrentIndex(i);
}

ToneSettings ToneGeneratorBox::settings() const
{
    ToneSettings s;
    s.type = generatorType->currentText();
    s.channels = generatorChannels->currentText();
    s.rate = ToneSettings::rateFromTitle(generatorSampling->currentText());
    s.duration = generatorDuration->text().toDouble();
    s.frequency = generatorFrequency->text().toDouble();
    s.noiseColour = generatorNoise->selectedRow() == 1 ? 1 : 0;
    s.graphUnit = generatorGraphUnit->currentText();
    return s;
}

void ToneGeneratorBox::createTone(QObject* sender)
{
    if (sender != generatorPlay && sender != generatorSave)
        return;
    const QByteArray image = ToneGenerator::createTone(settings());
    if (image.isEmpty())
        return;
    if (sender == generatorPlay) {
        tones.play(image);
        return;
    }
    fileChooser().chooseSaveFileIn(window(), AudioStimulusModel::soundsFolder(), QStringLiteral("aif"),
                                   [this, image](const QString& path) {
                                       saveSoundPanelDidEnd(path, path.isNull() ? 0 : 1, image);
                                   });
}

void ToneGeneratorBox::saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& image)
{
    QString error;
    if (!ToneGenerator::saveSoundPanelDidEnd(fileName, returnCode, image, &error) && alertPresenter)
        alertPresenter(this, error);
}

void ToneGeneratorBox::updateGraph(QObject* sender)
{
    if (following)
        return;
    following = true;
    if (sender == generatorDuration)
        stepperFollowsField(generatorDurationStepper, generatorDuration);
    else if (sender == generatorDurationStepper)
        fieldFollowsStepper(generatorDuration, generatorDurationStepper);
    else if (sender == generatorFrequency)
        stepperFollowsField(generatorFrequencyStepper, generatorFrequency);
    else if (sender == generatorFrequencyStepper)
        fieldFollowsStepper(generatorFrequency, generatorFrequencyStepper);
    else if (sender == generatorType)
        showTypeTab();
    following = false;
    showSoundGraph(generatorGraph->graph(), ToneGenerator::updateGraph(settings()));
    generatorGraph->update();
}

}  // namespace tp
