/*
 * Edits the settings of a sound in a form whose fields are named after the property keys, and
 * previews, plays or saves that sound. setProperties loads a dictionary into the form and
 * getProperties reads one back, so the form holds the working state. An edit ends in
 * updateStimulusPreview, which reads the form afresh and redraws the graph; playing and saving
 * read it the same way. During playback a timer polls the player to move the progress bar and to
 * notice the end.
 */
#include "editors/sounds/AudioStimulus.h"

#include "data/plot/DataGraphView.h"
#include "editors/base/BoundControl.h"
#include "editors/base/FileChooser.h"
#include "editors/sounds/SoundGraph_p.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/FormRows.h"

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

// A title without an alias is returned unchanged. selectTitle and selectTab both go through here,
// so a stored "Square" selects "Rectangle" in the pop-up and turns to the page of that name.
QString offeredTitle(const QString& stored)
{
    for (const TitleAlias& alias : kAliases)
        if (stored == QLatin1String(alias.stored))
            return QString::fromLatin1(alias.offered);
    return stored;
}

// The pop-ups each show and store the key they are named after.
constexpr const char* kSoundPopUpKeys[] = {"Channels", "Bits", "Sampling", "CarrierType", "EnvelopeType"};
// Kept out of kSoundPopUpKeys because it is shown as radio buttons and loaded by index, so an
// unknown colour is not added as a new choice.
constexpr const char* kNoiseColor = "NoiseColor";
// These two choices affect only how the graph is drawn; getProperties does not store them.
constexpr const char* kPreviewSpace = "previewSpace";
constexpr const char* kPreviewScale = "previewScale";

// The titles are also the stored values. Those of CarrierType and EnvelopeType must equal the page
// names given to typePages, or choosing them would turn to no page.
const PopUpItems kSoundPopUps[] = {
    {"Channels", {"Stereo", "Left", "Right", "Mono"}},
    {"Bits", {"8", "16", "24", "32"}},
    {"Sampling", {"8000", "11025", "22050", "32000", "44100", "48000", "96000"}},
    {"CarrierType", {"Tone", "Noise"}},
    {"EnvelopeType", {"Rectangle", "Gaussian"}},
    {kNoiseColor, {"White", "Pink"}},
    {kPreviewSpace, {"Frequency", "Time"}},
    {kPreviewScale, {"Log", "Linear"}},
};

// A key shown in a field with a stepper beside it; the form's field is named after the key.
struct SoundPair {
    const char* key;
    StepperRange range;
};
// setProperties and getProperties walk this table, so a key missing here is neither loaded nor
// stored. A new key also needs a row made with pairRow and, if its controls are to be reached
// through members, an entry in findControls.
const SoundPair kSoundPairs[] = {
    {"Duration", {0, 600, 0.1}},           {"Volume", {0, 100, 1}},
    {"CarrierSF", {0, 48000, 10}},         {"CarrierPhase", {0, 10, 0.001}},
    {"EnvelopeSigma", {0, 600, 0.01}},     {"EnvelopeDelaySigma", {-600, 600, 0.01}},
    {"EnvelopeDuration", {0, 600, 0.1}},   {"EnvelopeDelayRectangle", {-600, 600, 0.01}},
};

// Turns "Volume" into "VolumeStepper". The constructor, pairRow and findControls share it, so the
// range, the row and the lookup agree on the name.
QString stepperOf(const char* key)
{
    return QLatin1String(key) + QLatin1String("Stepper");
}

// The page of each type, named by it, with its rows in a form.
struct TypePage {
    const char* type;
    // An initializer_list does not own its elements, so a TypePage is meant to be used up within
    // the call it is written in and not stored.
    std::initializer_list<FormRow> rows;
};

QStackedWidget* typePages(FormRows rows, std::initializer_list<TypePage> pages)
{
    auto* tabs = new QStackedWidget;
    for (const TypePage& page : pages) {
        auto* widget = new QWidget;
        // The object name is what selectTab searches for and shownTab returns.
        widget->setObjectName(QLatin1String(page.type));
        auto* form = new QFormLayout(widget);
        form->setContentsMargins(0, 4, 0, 0);
        rows.add(form, page.rows);
        tabs->addWidget(widget);
    }
    return tabs;
}

}  // namespace

AudioStimulus::AudioStimulus(QWidget* parent) : QWidget(parent)
{
    // The choices and the stepper ranges are defined before the rows that refer to them by name
    // are built.
    fillPopUps(form, kSoundPopUps);
    for (const SoundPair& pair : kSoundPairs)
        steppers.define(stepperOf(pair.key), pair.range);
    auto* layout = new QHBoxLayout(this);
    auto* settings = new QVBoxLayout;
    settings->addWidget(buildSoundBox());
    // The pages come before their type box because the pop-up's handler there captures the pointer
    // to them.
    carrierTabView = buildCarrierPages();
    settings->addWidget(buildTypeBox("Carrier", "CarrierType", carrierTabView));
    envelopeTabView = buildEnvelopePages();
    settings->addWidget(buildTypeBox("Envelope", "EnvelopeType", envelopeTabView));
    settings->addStretch(1);
    layout->addLayout(settings);
    layout->addWidget(buildPreviewBox(), 1);
    // Looks controls up by name, so it has to follow the building of the boxes and pages.
    findControls();

    pollTimer = new QTimer(this);
    pollTimer->setInterval(10);
    connect(pollTimer, &QTimer::timeout, this, &AudioStimulus::pollSound);

    // The graph's menu offers the sound, not the plot.
    QMenu* menu = previewGraph->contextMenu();
    menu->clear();
    // Any sender other than the play button makes createSound save instead of play.
    menu->addAction(QStringLiteral("Save As..."), this, [this] { createSound(nullptr); });

    // Held in a replaceable function. The default opens a window-modal box without blocking the
    // caller, and the box deletes itself when closed.
    alertPresenter = [](QWidget* pane, const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save As..."), text, QMessageBox::Ok,
                                    pane->window());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    };
    // Needs the pages, the controls and the graph, since it loads the defaults and draws the
    // preview at once.
    setDefaultGUI();
    form.refuseUndeclaredNames();
}

AudioStimulus::~AudioStimulus()
{
    // Ends playback while the pane's members are still intact.
    sound.stop();
}

// The field of the key and its stepper follow each other as partners; then the graph is redrawn.
FormRow AudioStimulus::pairRow(const char* label, const char* key)
{
    // Typing in the field and clicking the stepper are reported separately, so the same redraw is
    // given to both.
    const auto redrawn = [this] { updateStimulusPreview(); };
    return {.label = label,
            .name = QLatin1String(key),
            .kind = FieldKind::Number,
            .width = 64,
            .stepper = stepperOf(key),
            .changed = redrawn,
            .stepped = redrawn};
}

FormRow AudioStimulus::popUpRow(const char* label, const char* name)
{
    return {.label = label, .name = name, .kind = FieldKind::PopUp, .changed = [this] { updateStimulusPreview(); }};
}

FormRows AudioStimulus::rows()
{
    // A new builder is made for each call, but they share the pane's binder, steppers and
    // partners. This is why setProperties can make a stepper follow its field whichever box the
    // row is in.
    FormRows made(binder, &steppers, &partners);
    made.setStepperSpacing(2);
    return made;
}

QWidget* AudioStimulus::buildSoundBox()
{
    auto* box = new QGroupBox(QStringLiteral("Sound"));
    rows().add(new QFormLayout(box), {popUpRow("Channels:", "Channels"), popUpRow("Bits:", "Bits"),
                                      popUpRow("Sampling (Hz):", "Sampling"), pairRow("Duration (s):", "Duration"),
                                      pairRow("Volume (%):", "Volume")});
    return box;
}

QWidget* AudioStimulus::buildTypeBox(const char* title, const char* type, QStackedWidget* tabs)
{
    auto* box = new QGroupBox(QString::fromLatin1(title));
    auto* layout = new QVBoxLayout(box);
    const QString name = QLatin1String(type);
    FormRows typeRow = rows();
    // findControls looks up the two type pop-ups as MWGradientPopUpButton, so they have to be made
    // as that kind.
    typeRow.useGradientPopUps();
    layout->addWidget(typeRow.make(box, {.name = name, .kind = FieldKind::PopUp, .changed = [this, name, tabs] {
                                             // Turns to the page of the chosen type before the
                                             // graph is redrawn; the page is found by the title of
                                             // the selected item.
                                             selectTab(tabs, form.titleOfSelectedItem(name));
                                             updateStimulusPreview();
                                         }}));
    layout->addWidget(tabs);
    return box;
}

QStackedWidget* AudioStimulus::buildCarrierPages()
{
    const FormRow colour{.label = "Colour:", .kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                             return boundRadioMatrix(binder, QLatin1String(kNoiseColor), parent,
                                                     [this] { updateStimulusPreview(); });
                         }};
    return typePages(rows(), {{"Tone", {pairRow("Frequency (Hz):", "CarrierSF"), pairRow("Phase (s):", "CarrierPhase")}},
                              {"Noise", {colour}}});
}

QStackedWidget* AudioStimulus::buildEnvelopePages()
{
    // Each envelope has a delay key of its own. The fields of the hidden page keep their values
    // and are still stored, so switching the type back and forth loses nothing.
    return typePages(rows(), {{"Rectangle", {pairRow("Duration (s):", "EnvelopeDuration"),
                                             pairRow("Delay (s):", "EnvelopeDelayRectangle")}},
                              {"Gaussian", {pairRow("Sigma (s):", "EnvelopeSigma"),
                                            pairRow("Delay (s):", "EnvelopeDelaySigma")}}});
}

QWidget* AudioStimulus::buildPreviewBox()
{
    auto* box = new QGroupBox(QStringLiteral("Preview"));
    auto* layout = new QVBoxLayout(box);
    previewGraph = new DataGraphView;
    previewGraph->setMinimumSize(240, 180);
    layout->addWidget(previewGraph, 1);
    auto* controls = new QHBoxLayout;
    previewPlayStop = new QPushButton(QStringLiteral("Play"), box);
    // Qt toggles a checkable button before it emits clicked, so createSound sees the new state:
    // checked asks for playing, unchecked for stopping.
    previewPlayStop->setCheckable(true);
    connect(previewPlayStop, &QPushButton::clicked, &lambdaScope, [this] { createSound(previewPlayStop); });
    QWidget* space = rows().make(box, popUpRow(nullptr, kPreviewSpace));
    QWidget* scale = rows().make(box, popUpRow(nullptr, kPreviewScale));
    previewProgress = new QProgressBar(box);
    previewProgress->setRange(0, 100);
    previewProgress->setTextVisible(false);
    controls->addWidget(previewPlayStop);
    controls->addWidget(previewProgress, 1);
    controls->addWidget(space);
    controls->addWidget(scale);
    layout->addLayout(controls);
    return box;
}

// The controls the tests reach, by their names in the form.
void AudioStimulus::findControls()
{
    using S = AudioStimulus;
    // Ties a key to the two members that receive its field and its stepper, through pointers to
    // members, so one loop fills them.
    const struct {
        const char* key;
        QLineEdit* S::*field;
        ValueStepper* S::*stepper;
    } pairs[] = {
        {"Duration", &S::audioDuration, &S::audioDurationStepper},
        {"Volume", &S::audioVolume, &S::audioVolumeStepper},
        {"CarrierSF", &S::carrierSF, &S::carrierSFStepper},
        {"CarrierPhase", &S::carrierPhase, &S::carrierPhaseStepper},
        {"EnvelopeSigma", &S::envelopeSigma, &S::envelopeSigmaStepper},
        {"EnvelopeDelaySigma", &S::envelopeDelaySigma, &S::envelopeDelaySigmaStepper},
        {"EnvelopeDuration", &S::envelopeDuration, &S::envelopeDurationStepper},
        {"EnvelopeDelayRectangle", &S::envelopeDelayRectangle, &S::envelopeDelayRectangleStepper},
    };
    for (const auto& pair : pairs) {
        this->*pair.field = boundControl<QLineEdit>(binder, QLatin1String(pair.key));
        this->*pair.stepper = boundControl<ValueStepper>(binder, stepperOf(pair.key));
    }
    const auto popUp = [this](const char* name) { return boundControl<QComboBox>(binder, QLatin1String(name)); };
    audioChannels = popUp("Channels");
    audioBits = popUp("Bits");
    audioSampling = popUp("Sampling");
    previewSpace = popUp(kPreviewSpace);
    previewScale = popUp(kPreviewScale);
    carrierType = boundControl<MWGradientPopUpButton>(binder, QStringLiteral("CarrierType"));
    envelopeType = boundControl<MWGradientPopUpButton>(binder, QStringLiteral("EnvelopeType"));
    carrierNoiseColor = boundControl<RadioMatrix>(binder, QLatin1String(kNoiseColor));
}

QString AudioStimulus::shownTab(const QStackedWidget* tabs)
{
    const QWidget* page = tabs->currentWidget();
    // Without pages there is no current widget, and the name is empty.
    return page ? page->objectName() : QString();
}

void AudioStimulus::selectTab(QStackedWidget* tabs, const QString& identifier)
{
    // A name that matches no page leaves the shown page as it is.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == offeredTitle(identifier))
            tabs->setCurrentIndex(i);
}

void AudioStimulus::selectTitle(const char* name, const QString& stored)
{
    // A missing or empty value keeps the present selection.
    if (stored.isEmpty())
        return;
    const QString control = QLatin1String(name);
    const QString title = offeredTitle(stored);
    // A stored title that is not on offer is added and then selected. A Sampling of "12000", for
    // example, is thus shown and written back by getProperties instead of being replaced by
    // another choice.
    if (!form.selectItemWithTitle(control, title)) {
        form.addItem(control, title);
        form.selectItemWithTitle(control, title);
    }
}

void AudioStimulus::setDefaultGUI()
{
    // The defaults take the same path as loaded properties. The redraw is asked for here because
    // setProperties does not ask for one itself.
    Dictionary defaults;
    setDefault(defaults);
    setProperties(defaults);
    updateStimulusPreview();
}

void AudioStimulus::setProperties(const Dictionary& properties)
{
    for (const char* key : kSoundPopUpKeys)
        selectTitle(key, properties.stringValue(QLatin1String(key)));
    // The pages are turned here from the stored types, so they follow the pop-ups without
    // depending on the handlers that serve a user's choice.
    selectTab(carrierTabView, properties.stringValue(QStringLiteral("CarrierType")));
    selectTab(envelopeTabView, properties.stringValue(QStringLiteral("EnvelopeType")));
    for (const SoundPair& pair : kSoundPairs) {
        const QString key = QLatin1String(pair.key);
        // A key absent from the dictionary leaves its field and stepper alone, so a partial
        // dictionary changes only what it holds.
        if (!properties.contains(key))
            continue;
        form.setText(key, properties.stringValue(key));
        // Brings the stepper to the value just put in the field; otherwise its next step would
        // start from the old one.
        partners.followField(key);
    }
    // Any other colour leaves the one shown.
    const int colour = int(form.items(QLatin1String(kNoiseColor)).indexOf(properties.stringValue(QLatin1String(kNoiseColor))));
    if (colour >= 0)
        form.selectItemAtIndex(QLatin1String(kNoiseColor), colour);
}

void AudioStimulus::getProperties(Dictionary& properties) const
{
    // Values are stored as the shown titles and texts. An alias is therefore not restored: a
    // loaded "Square" is written back as "Rectangle".
    for (const char* key : kSoundPopUpKeys)
        properties.setValue(QLatin1String(key), form.titleOfSelectedItem(QLatin1String(key)));
    for (const SoundPair& pair : kSoundPairs)
        properties.setValue(QLatin1String(pair.key), form.text(QLatin1String(pair.key)));
    properties.setValue(QLatin1String(kNoiseColor), form.titleOfSelectedItem(QLatin1String(kNoiseColor)));
}

void AudioStimulus::updateStimulusPreview()
{
    Dictionary properties;
    getProperties(properties);
    // The space and scale are passed beside the properties because they belong to the view and not
    // to the sound.
    const AudioStimulusModel::PreviewGraph graph = AudioStimulusModel::preview(
        properties, form.titleOfSelectedItem(QLatin1String(kPreviewSpace)),
        form.titleOfSelectedItem(QLatin1String(kPreviewScale)));
    showSoundGraph(previewGraph->graph(), graph);
    previewGraph->update();
}

void AudioStimulus::createSound(QObject* sender)
{
    Dictionary properties;
    getProperties(properties);
    if (sender == previewPlayStop) {
        // An unchecked button means the click was a request to stop.
        if (!previewPlayStop->isChecked()) {
            soundDidFinishPlaying();
            return;
        }
        // If playing cannot start, the button is reset at once, since the poll timer that would
        // otherwise notice the end has not been started.
        if (!sound.play(properties)) {
            soundDidFinishPlaying();
            return;
        }
        previewProgress->setValue(0);
        pollTimer->start();
        return;
    }
    const QByteArray data = AudioStimulusModel::soundData(properties);
    // No save panel is opened when the settings yield no sound data.
    if (data.isEmpty())
        return;
    // The data is captured by value, so edits made while the panel is open do not change what is
    // saved.
    fileChooser().chooseSaveFileIn(window(), AudioStimulusModel::soundsFolder(), QStringLiteral("aif"),
                                   [this, data](const QString& path) {
                                       // A null path means no file was chosen and becomes return
                                       // code 0, on which saveSoundPanelDidEnd does nothing.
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

// The common way back to rest, for a stop by the user, a failed start and a sound that ran out.
// setChecked does not emit clicked, so resetting the button does not call createSound again.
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
    // Capped at the bar's maximum of 100 and cut to a whole number, so 42.7 shows as 42.
    previewProgress->setValue(static_cast<int>(std::min(100.0, sound.progress())));
}

bool AudioStimulus::isPolling() const
{
    // True from a successful start until soundDidFinishPlaying runs, which can be up to one timer
    // interval after the sound itself ends.
    return pollTimer->isActive();
}

void AudioStimulus::alert(const QString& text)
{
    // With an empty presenter the message is dropped.
    if (alertPresenter)
        alertPresenter(this, text);
}

}  // namespace tp
