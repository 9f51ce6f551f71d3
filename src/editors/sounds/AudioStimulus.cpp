#include "editors/sounds/AudioStimulus.h"

#include "data/plot/DataGraphView.h"
#include "editors/base/FileChooser.h"
#include "editors/sounds/SoundGraph_p.h"
#include "editors/stimuli/controls/PairedControls_p.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "model/files/Log.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

// Stored titles that name the same choice as an offered one.
struct TitleAlias {
    const char* stored;
    const char* offered;
};
constexpr TitleAlias kAliases[] = {{"Sinewave Tone", "Tone"}, {"Square", "Rectangle"}};

QString offeredTitle(const QString& stored)
{
    for (const TitleAlias& alias : kAliases)
        if (stored == QLatin1String(alias.stored))
            return QString::fromLatin1(alias.offered);
    return stored;
}

// Selects the item of that title (or of the title it stands for); a stored title the pop-up lacks
// is added, so that storing the pane again keeps it.
void selectTitle(QComboBox* popup, const QString& stored)
{
    if (stored.isEmpty())
        return;
    const QString title = offeredTitle(stored);
    int index = popup->findText(title);
    if (index < 0) {
        popup->addItem(title);
        index = popup->count() - 1;
    }
    popup->setCurrentIndex(index);
}

// A field with its stepper on one row.
QWidget* fieldRow(QLineEdit*& field, ValueStepper*& stepper, double minimum, double maximum, double increment,
                  const QString& unit = QString())
{
    field = numberField(nullptr, 64);
    stepper = tp::stepper(nullptr, minimum, maximum, increment, 3, minimum);
    return withStepper(field, stepper, nullptr, unit);
}

QWidget* tabPage(const QString& identifier, QFormLayout*& form)
{
    auto* page = new QWidget;
    page->setObjectName(identifier);
    form = new QFormLayout(page);
    form->setContentsMargins(0, 4, 0, 0);
    return page;
}

}  // namespace

AudioStimulus::AudioStimulus(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* settings = new QVBoxLayout;
    settings->addWidget(buildSoundBox());
    settings->addWidget(buildCarrierBox());
    settings->addWidget(buildEnvelopeBox());
    settings->addStretch(1);
    layout->addLayout(settings);
    layout->addWidget(buildPreviewBox(), 1);

    pollTimer = new QTimer(this);
    pollTimer->setInterval(10);
    connect(pollTimer, &QTimer::timeout, this, &AudioStimulus::pollSound);

    // The graph's menu offers the sound, not the plot.
    QMenu* menu = previewGraph->contextMenu();
    menu->clear();
    menu->addAction(QStringLiteral("Save As..."), this, [this] { createSound(nullptr); });

    alertPresenter = [](QWidget* pane, const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save As..."), text, QMessageBox::Ok,
                                    pane->window());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    };
    connectControls();
    setDefaultGUI();
}

AudioStimulus::~AudioStimulus()
{
    sound.stop();
}

QWidget* AudioStimulus::buildSoundBox()
{
    auto* box = new QGroupBox(QStringLiteral("Sound"));
    auto* form = new QFormLayout(box);
    audioChannels = popUp(nullptr, {QStringLiteral("Stereo"), QStringLiteral("Left"), QStringLiteral("Right"),
                           QStringLiteral("Mono")});
    audioBits = popUp(nullptr, {QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32")});
    audioSampling = popUp(nullptr, {QStringLiteral("8000"), QStringLiteral("11025"), QStringLiteral("22050"),
                           QStringLiteral("32000"), QStringLiteral("44100"), QStringLiteral("48000"),
                           QStringLiteral("96000")});
    form->addRow(QStringLiteral("Channels:"), audioChannels);
    form->addRow(QStringLiteral("Bits:"), audioBits);
    form->addRow(QStringLiteral("Sampling (Hz):"), audioSampling);
    form->addRow(QStringLiteral("Duration (s):"), fieldRow(audioDuration, audioDurationStepper, 0, 600, 0.1));
    form->addRow(QStringLiteral("Volume (%):"), fieldRow(audioVolume, audioVolumeStepper, 0, 100, 1));
    return box;
}

QWidget* AudioStimulus::buildCarrierBox()
{
    auto* box = new QGroupBox(QStringLiteral("Carrier"));
    auto* layout = new QVBoxLayout(box);
    carrierType = new MWGradientPopUpButton;
    carrierType->addItems({QStringLiteral("Tone"), QStringLiteral("Noise")});
    layout->addWidget(carrierType);
    carrierTabView = new QStackedWidget;
    QFormLayout* form = nullptr;
    QWidget* tone = tabPage(QStringLiteral("Tone"), form);
    form->addRow(QStringLiteral("Frequency (Hz):"), fieldRow(carrierSF, carrierSFStepper, 0, 48000, 10));
    form->addRow(QStringLiteral("Phase (s):"), fieldRow(carrierPhase, carrierPhaseStepper, 0, 10, 0.001));
    QWidget* noise = tabPage(QStringLiteral("Noise"), form);
    carrierNoiseColor = new RadioMatrix({QStringLiteral("White"), QStringLiteral("Pink")});
    form->addRow(QStringLiteral("Colour:"), carrierNoiseColor);
    carrierTabView->addWidget(tone);
    carrierTabView->addWidget(noise);
    layout->addWidget(carrierTabView);
    return box;
}

QWidget* AudioStimulus::buildEnvelopeBox()
{
    auto* box = new QGroupBox(QStringLiteral("Envelope"));
    auto* layout = new QVBoxLayout(box);
    envelopeType = new MWGradientPopUpButton;
    envelopeType->addItems({QStringLiteral("Rectangle"), QStringLiteral("Gaussian")});
    layout->addWidget(envelopeType);
    envelopeTabView = new QStackedWidget;
    QFormLayout* form = nullptr;
    QWidget* rectangle = tabPage(QStringLiteral("Rectangle"), form);
    form->addRow(QStringLiteral("Duration (s):"), fieldRow(envelopeDuration, envelopeDurationStepper, 0, 600, 0.1));
    form->addRow(QStringLiteral("Delay (s):"),
                 fieldRow(envelopeDelayRectangle, envelopeDelayRectangleStepper, -600, 600, 0.01));
    QWidget* gaussian = tabPage(QStringLiteral("Gaussian"), form);
    form->addRow(QStringLiteral("Sigma (s):"), fieldRow(envelopeSigma, envelopeSigmaStepper, 0, 600, 0.01));
    form->addRow(QStringLiteral("Delay (s):"), fieldRow(envelopeDelaySigma, envelopeDelaySigmaStepper, -600, 600, 0.01));
    envelopeTabView->addWidget(rectangle);
    envelopeTabView->addWidget(gaussian);
    layout->addWidget(envelopeTabView);
    return box;
}

QWidget* AudioStimulus::buildPreviewBox()
{
    auto* box = new QGroupBox(QStringLiteral("Preview"));
    auto* layout = new QVBoxLayout(box);
    previewGraph = new DataGraphView;
    previewGraph->setMinimumSize(240, 180);
    layout->addWidget(previewGraph, 1);
    auto* controls = new QHBoxLayout;
    previewPlayStop = new QPushButton(QStringLiteral("Play"));
    previewPlayStop->setCheckable(true);
    previewSpace = popUp(nullptr, {QStringLiteral("Frequency"), QStringLiteral("Time")});
    previewScale = popUp(nullptr, {QStringLiteral("Log"), QStringLiteral("Linear")});
    previewProgress = new QProgressBar;
    previewProgress->setRange(0, 100);
    previewProgress->setTextVisible(false);
    controls->addWidget(previewPlayStop);
    controls->addWidget(previewProgress, 1);
    controls->addWidget(previewSpace);
    controls->addWidget(previewScale);
    layout->addLayout(controls);
    return box;
}

void AudioStimulus::connectControls()
{
    for (const Pair& pair : pairs()) {
        connect(pair.field, &QLineEdit::editingFinished, &lambdaScope,
                [this, f = pair.field] { updateStimulusParameter(f); });
        connect(pair.stepper, &ValueStepper::valueChanged, &lambdaScope,
                [this, s = pair.stepper] { updateStimulusParameter(s); });
    }
    for (QComboBox* popup : {static_cast<QComboBox*>(carrierType), static_cast<QComboBox*>(envelopeType)})
        connect(popup, &QComboBox::activated, &lambdaScope, [this, popup] { updateStimulusParameter(popup); });
    connect(carrierNoiseColor, &RadioMatrix::rowChosen, &lambdaScope,
            [this] { updateStimulusParameter(carrierNoiseColor); });
    for (QComboBox* popup : {audioChannels, audioBits, audioSampling, previewSpace, previewScale})
        connect(popup, &QComboBox::activated, &lambdaScope, [this] { updateStimulusPreview(); });
    connect(previewPlayStop, &QPushButton::clicked, &lambdaScope, [this] { createSound(previewPlayStop); });
}

std::vector<AudioStimulus::Pair> AudioStimulus::pairs() const
{
    return {{audioDuration, audioDurationStepper, "Duration"},
            {audioVolume, audioVolumeStepper, "Volume"},
            {carrierSF, carrierSFStepper, "CarrierSF"},
            {carrierPhase, carrierPhaseStepper, "CarrierPhase"},
            {envelopeSigma, envelopeSigmaStepper, "EnvelopeSigma"},
            {envelopeDelaySigma, envelopeDelaySigmaStepper, "EnvelopeDelaySigma"},
            {envelopeDuration, envelopeDurationStepper, "EnvelopeDuration"},
            {envelopeDelayRectangle, envelopeDelayRectangleStepper, "EnvelopeDelayRectangle"}};
}

QString AudioStimulus::shownTab(const QStackedWidget* tabs)
{
    const QWidget* page = tabs->currentWidget();
    return page ? page->objectName() : QString();
}

void AudioStimulus::selectTab(QStackedWidget* tabs, const QString& identifier)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == offeredTitle(identifier))
            tabs->setCurrentIndex(i);
}

void AudioStimulus::setDefaultGUI()
{
    Dictionary defaults;
    setDefault(defaults);
    setProperties(defaults);
    updateStimulusParameter(nullptr);
}

void AudioStimulus::setProperties(const Dictionary& properties)
{
    showing = true;
    selectTitle(audioChannels, properties.stringValue(QStringLiteral("Channels")));
    selectTitle(audioBits, properties.stringValue(QStringLiteral("Bits")));
    selectTitle(audioSampling, properties.stringValue(QStringLiteral("Sampling")));
    selectTitle(carrierType, properties.stringValue(QStringLiteral("CarrierType")));
    selectTitle(envelopeType, properties.stringValue(QStringLiteral("EnvelopeType")));
    selectTab(carrierTabView, properties.stringValue(QStringLiteral("CarrierType")));
    selectTab(envelopeTabView, properties.stringValue(QStringLiteral("EnvelopeType")));
    for (const Pair& pair : pairs()) {
        if (!properties.contains(QLatin1String(pair.key)))
            continue;
        pair.field->setText(properties.stringValue(QLatin1String(pair.key)));
        stepperFollowsField(pair.stepper, pair.field);
    }
    const QString colour = properties.stringValue(QStringLiteral("NoiseColor"));
    if (colour == QLatin1String("White"))
        carrierNoiseColor->selectRow(0);
    else if (colour == QLatin1String("Pink"))
        carrierNoiseColor->selectRow(1);
    showing = false;
}

void AudioStimulus::getProperties(Dictionary& properties) const
{
    properties.setValue(QStringLiteral("Channels"), audioChannels->currentText());
    properties.setValue(QStringLiteral("Bits"), audioBits->currentText());
    properties.setValue(QStringLiteral("Sampling"), audioSampling->currentText());
    properties.setValue(QStringLiteral("CarrierType"), carrierType->currentText());
    properties.setValue(QStringLiteral("EnvelopeType"), envelopeType->currentText());
    for (const Pair& pair : pairs())
        properties.setValue(QLatin1String(pair.key), pair.field->text());
    const int column = carrierNoiseColor->selectedRow();
    if (column == 0 || column == 1)
        properties.setValue(QStringLiteral("NoiseColor"), carrierNoiseColor->titleOfRow(column));
    else
        appLog(QStringLiteral("Error in Selected NoiseColor in AudioStimulus getProperties: %1 does not exist!")
                   .arg(column));
}

void AudioStimulus::updateStimulusParameter(QObject* sender)
{
    if (showing)
        return;
    bool known = sender == nullptr || sender == carrierNoiseColor;
    for (const Pair& pair : pairs()) {
        showing = true;
        if (sender == pair.field) {
            stepperFollowsField(pair.stepper, pair.field);
            known = true;
        } else if (sender == pair.stepper) {
            fieldFollowsStepper(pair.field, pair.stepper);
            known = true;
        }
        showing = false;
    }
    if (sender == carrierType) {
        selectTab(carrierTabView, carrierType->currentText());
        known = true;
    } else if (sender == envelopeType) {
        selectTab(envelopeTabView, envelopeType->currentText());
        known = true;
    }
    if (!known)
        appLog(QStringLiteral("Error: unknown action for updateStimulusParameter"));
    updateStimulusPreview();
}

void AudioStimulus::updateStimulusPreview()
{
    Dictionary properties;
    getProperties(properties);
    const AudioStimulusModel::PreviewGraph graph =
        AudioStimulusModel::preview(properties, previewSpace->currentText(), previewScale->currentText());
    showSoundGraph(previewGraph->graph(), graph);
    previewGraph->update();
}

void AudioStimulus::createSound(QObject* sender)
{
    Dictionary properties;
    getProperties(properties);
    if (sender == previewPlayStop) {
        if (!previewPlayStop->isChecked()) {
            soundDidFinishPlaying();
            return;
        }
        if (!sound.play(properties)) {
            soundDidFinishPlaying();
            return;
        }
        previewProgress->setValue(0);
        pollTimer->start();
        return;
    }
    const QByteArray data = AudioStimulusModel::soundData(properties);
    if (data.isEmpty())
        return;
    fileChooser().chooseSaveFileIn(window(), AudioStimulusModel::soundsFolder(), QStringLiteral("aif"),
                                   [this, data](const QString& path) {
                                       saveSoundPanelDidEnd(path, path.isNull() ? 0 : 1, data);
                                   });
}

void AudioStimulus::saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& data)
{
    if (returnCode != 1)
        return;
    QString error;
    if (!AudioStimulusModel::saveSound(data, fileName, &error))
        alert(error);
}

void AudioStimulus::soundDidFinishPlaying()
{
    sound.stop();
    pollTimer->stop();
    previewPlayStop->setChecked(false);
    previewProgress->setValue(0);
}

void AudioStimulus::pollSound()
{
    if (!sound.isPlaying()) {
        soundDidFinishPlaying();
        return;
    }
    previewProgress->setValue(static_cast<int>(std::min(100.0, sound.progress())));
}

bool AudioStimulus::isPolling() const
{
    return pollTimer->isActive();
}

void AudioStimulus::alert(const QString& text)
{
    if (alertPresenter)
        alertPresenter(this, text);
}

}  // namespace tp
