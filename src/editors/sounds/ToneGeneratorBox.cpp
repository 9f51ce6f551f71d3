/*
 * Lays out the tone controls beside a spectrum graph and keeps the two in step. A changed control
 * runs updateGraph, which reads the values from the form through settings and recomputes the whole
 * spectrum with ToneGenerator. Play and Save both enter createTone, which builds the image afresh
 * and then either plays it or hands it to a file chooser. Because settings reads the form rather
 * than the widgets, the pop-up titles held there carry meaning for ToneGenerator. After
 * construction, awake chooses the sine page and draws the graph.
 */
#include "editors/sounds/ToneGeneratorBox.h"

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

constexpr const char* kToneType = "generatorType";
constexpr const char* kToneChannels = "generatorChannels";
constexpr const char* kToneSampling = "generatorSampling";
constexpr const char* kToneDuration = "generatorDuration";
constexpr const char* kToneDurationStepper = "generatorDurationStepper";
constexpr const char* kToneFrequency = "generatorFrequency";
constexpr const char* kToneFrequencyStepper = "generatorFrequencyStepper";
constexpr const char* kToneNoise = "generatorNoise";
constexpr const char* kToneGraphUnit = "generatorGraphUnit";

// These titles are data as well as labels: "Noise" is compared in typeCode, both type titles match
// the page names in makeTypeTab, the sampling titles are parsed for their leading digits, and Pink
// counts as noise colour 1 by its place in the list. A changed title or order has to be carried
// through to those places.
const PopUpItems kToneItems[] = {
    {kToneType, {"Sinewave Tone", "Noise"}},
    {kToneChannels, {"Mono", "Stereo", "Left", "Right"}},
    {kToneSampling, {"22050 Hz", "44100 Hz", "48000 Hz", "96000 Hz"}},
    {kToneNoise, {"White", "Pink"}},
    {kToneGraphUnit, {"Log", "Linear"}},
};

}  // namespace

ToneGeneratorBox::ToneGeneratorBox(QWidget* parent) : QWidget(parent)
{
    fillPopUps(form, kToneItems);
    // Index 1 is "44100 Hz", the same rate ToneSettings starts with; the items have to be filled
    // in first.
    form.selectItemAtIndex(QLatin1String(kToneSampling), 1);
    auto* layout = new QHBoxLayout(this);
    auto* controls = new QVBoxLayout;
    layout->addLayout(controls);
    FormRows rows = fieldRows();
    FormRows typeRow = fieldRows();
    // A second builder is used so that the gradient style applies to the type pop-up and not to
    // the controls made with rows.
    typeRow.useGradientPopUps();
    generatorType = static_cast<MWGradientPopUpButton*>(typeRow.make(
        this, {.name = kToneType, .kind = FieldKind::PopUp, .changed = [this] { updateGraph(generatorType); }}));
    controls->addWidget(generatorType);

    auto* settingsRows = new QFormLayout;
    controls->addLayout(settingsRows);
    rows.add(settingsRows, {popUpRow("Channels:", kToneChannels), popUpRow("Sampling:", kToneSampling),
                            pairRow("Duration (s):", kToneDuration, kToneDurationStepper, {0, 60, 0.1}, 1.0)});
    generatorChannels = boundControl<QComboBox>(binder, QLatin1String(kToneChannels));
    generatorSampling = boundControl<QComboBox>(binder, QLatin1String(kToneSampling));
    generatorDuration = boundControl<QLineEdit>(binder, QLatin1String(kToneDuration));
    generatorDurationStepper = boundControl<ValueStepper>(binder, QLatin1String(kToneDurationStepper));
    controls->addWidget(makeTypeTab());

    auto* buttons = new QHBoxLayout;
    generatorPlay = new QPushButton(QStringLiteral("Play"), this);
    generatorSave = new QPushButton(QStringLiteral("Save..."), this);
    buttons->addWidget(generatorPlay);
    buttons->addWidget(generatorSave);
    controls->addLayout(buttons);
    controls->addStretch(1);

    auto* graphSide = new QVBoxLayout;
    // Made without a parent, as the graph always was: one made inside the box draws its axes a few
    // pixels apart.
    generatorGraph = new DataGraphView;
    generatorGraph->setMinimumSize(220, 150);
    generatorGraphUnit = qobject_cast<QComboBox*>(rows.make(this, popUpRow(nullptr, kToneGraphUnit)));
    graphSide->addWidget(generatorGraph, 1);
    graphSide->addWidget(generatorGraphUnit, 0, Qt::AlignRight);
    layout->addLayout(graphSide, 1);

    alertPresenter = [](QWidget* box, const QString& text) {
        auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save..."), text, QMessageBox::Ok,
                                      box->window());
        // open() returns at once, so the alert lives on the heap and deletes itself when closed.
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
    };
    // Each button passes itself as the sender, which is how createTone tells playing from saving.
    connect(generatorPlay, &QPushButton::clicked, &lambdaScope, [this] { createTone(generatorPlay); });
    connect(generatorSave, &QPushButton::clicked, &lambdaScope, [this] { createTone(generatorSave); });
    form.refuseUndeclaredNames();
}

// The pages of the two types: the sine tone's frequency and the noise's colour.
QStackedWidget* ToneGeneratorBox::makeTypeTab()
{
    generatorTypeTab = new QStackedWidget(this);
    FormRows rows = fieldRows();
    auto* tone = new QWidget(generatorTypeTab);
    // A page's object name equals the title of its type in the pop-up; showTypeTab finds the page
    // by that match.
    tone->setObjectName(QStringLiteral("Sinewave Tone"));
    auto* toneRows = new QFormLayout(tone);
    toneRows->setContentsMargins(0, 0, 0, 0);
    rows.add(toneRows, {pairRow("Frequency (Hz):", kToneFrequency, kToneFrequencyStepper, {0, 48000, 10}, 440.0)});
    generatorFrequency = boundControl<QLineEdit>(binder, QLatin1String(kToneFrequency));
    generatorFrequencyStepper = boundControl<ValueStepper>(binder, QLatin1String(kToneFrequencyStepper));
    auto* noise = new QWidget(generatorTypeTab);
    noise->setObjectName(QStringLiteral("Noise"));
    auto* noiseRows = new QFormLayout(noise);
    noiseRows->setContentsMargins(0, 0, 0, 0);
    rows.add(noiseRows, {{.label = "Colour:", .kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                              // boundRadioMatrix stores the chosen row in the form before this
                              // callback runs, so the redraw uses the new colour.
                              generatorNoise = boundRadioMatrix(binder, QLatin1String(kToneNoise), parent,
                                                                [this] { updateGraph(generatorNoise); });
                              return generatorNoise;
                          }}});
    generatorTypeTab->addWidget(tone);
    generatorTypeTab->addWidget(noise);
    return generatorTypeTab;
}

std::function<void()> ToneGeneratorBox::graphFrom(QObject* sender)
{
    return [this, sender] { updateGraph(sender); };
}

// A pop-up whose choice redraws the spectrum.
FormRow ToneGeneratorBox::popUpRow(const char* label, const char* name)
{
    // The control is looked up when the choice changes, because it does not exist yet while its
    // row is being described. The lambda keeps only the name pointer, so the name has to outlive
    // the box, as the constants above do.
    return {.label = label, .name = name, .kind = FieldKind::PopUp, .changed = [this, name] {
                updateGraph(boundControl<QComboBox>(binder, QLatin1String(name)));
            }};
}

// The builder of the box's rows: a field's stepper, close beside it, is its partner.
FormRows ToneGeneratorBox::fieldRows()
{
    FormRows rows(binder, &steppers, &partners);
    rows.setStepperSpacing(2);
    return rows;
}

// A field with its stepper: each follows the other, then the spectrum is redrawn.
FormRow ToneGeneratorBox::pairRow(const char* label, const char* field, const char* stepper, StepperRange range,
                                  double value)
{
    // The range is defined before the value is set, and the field and its stepper start from the
    // same number, which textOf turns into the field's text.
    steppers.define(QLatin1String(stepper), range);
    steppers.setValue(QLatin1String(stepper), value);
    form.setText(QLatin1String(field), SheetSteppers::textOf(value));
    return {.label = label,
            .name = field,
            .width = 64,
            .stepper = stepper,
            .changed = [this, field] { updateGraph(boundControl<QLineEdit>(binder, QLatin1String(field))); },
            .stepped = [this, stepper] { updateGraph(boundControl<ValueStepper>(binder, QLatin1String(stepper))); }};
}

ToneGeneratorBox::~ToneGeneratorBox() = default;

void ToneGeneratorBox::awake()
{
    form.selectItemWithTitle(QLatin1String(kToneType), QStringLiteral("Sinewave Tone"));
    // Called directly, because the updateGraph call below has the frequency field as its sender
    // and so does not switch pages.
    showTypeTab();
    form.setText(QLatin1String(kToneFrequency), QStringLiteral("440"));
    updateGraph(generatorFrequency);
}

void ToneGeneratorBox::showTypeTab()
{
    const QString type = form.titleOfSelectedItem(QLatin1String(kToneType));
    // A title that matches no page leaves the current one showing.
    for (int i = 0; i < generatorTypeTab->count(); ++i)
        if (generatorTypeTab->widget(i)->objectName() == type)
            generatorTypeTab->setCurrentIndex(i);
}

ToneSettings ToneGeneratorBox::settings() const
{
    ToneSettings s;
    s.type = form.titleOfSelectedItem(QLatin1String(kToneType));
    s.channels = form.titleOfSelectedItem(QLatin1String(kToneChannels));
    s.rate = ToneSettings::rateFromTitle(form.titleOfSelectedItem(QLatin1String(kToneSampling)));
    // Text that is not a number becomes 0 here: a duration of 0 yields an empty graph, and a
    // frequency of 0 a sine that is silent throughout.
    s.duration = form.text(QLatin1String(kToneDuration)).toDouble();
    s.frequency = form.text(QLatin1String(kToneFrequency)).toDouble();
    // Any row but the second counts as white, and so does having no selection.
    s.noiseColour = form.indexOfSelectedItem(QLatin1String(kToneNoise)) == 1 ? 1 : 0;
    s.graphUnit = form.titleOfSelectedItem(QLatin1String(kToneGraphUnit));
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
    // The image is captured by value, so the file gets the tone as it was at the click even if the
    // controls change while the chooser is open.
    fileChooser().chooseSaveFileIn(window(), AudioStimulusModel::soundsFolder(), QStringLiteral("aif"),
                                   [this, image](const QString& path) {
                                       // A null path becomes code 0, which ToneGenerator treats as
                                       // nothing to save, without an error.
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
    // The page is switched only for the type pop-up; the spectrum is recomputed whatever the
    // sender.
    if (sender == generatorType)
        showTypeTab();
    showSoundGraph(generatorGraph->graph(), ToneGenerator::updateGraph(settings()));
    generatorGraph->update();
}

}  // namespace tp
