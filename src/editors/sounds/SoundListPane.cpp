/*
 * Builds the pane's widgets and ties them to the data source in both directions. User edits run
 * from a control through the form into the source; the source calls back through setShown, and
 * showDataSource copies its values into the form. The player has a path of its own: each state
 * change runs showPlayer, which sets the buttons and the progress bar. The callbacks are installed
 * after the widgets they touch exist, and the destructor removes them before those widgets go.
 */
#include "editors/sounds/SoundListPane.h"

#include "editors/base/BoundControl.h"
#include "editors/media/MediaListRows_p.h"
#include "editors/media/MediaListTable.h"
#include "editors/sounds/ToneGeneratorBox.h"
#include "model/parameters/ParameterFormat.h"
#include "model/values/PropertyList.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// These names are the keys that tie each row to its control: the rows declare them, the form reads
// and writes by them, and boundControl finds the widgets with them.
constexpr const char* kSoundVolumeSlider = "volumeSlider";
constexpr const char* kSoundVolumeField = "volumeTextField";
constexpr const char* kSoundLoop = "loopSound";

}  // namespace

SoundListPane::SoundListPane(DesignerServices& designer, QWidget* parent) : QWidget(parent), source(designer)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* listSide = new QVBoxLayout;
    tableView = new MediaListTable(source, {{QStringLiteral("SoundName"), QStringLiteral("Sound List (0)")},
                                            {QStringLiteral("SoundInfo"), QStringLiteral("Duration")}});
    source.setTableView(tableView);
    // The duration's text is long: its column takes the room the names leave.
    tableView->setMinimumSize(320, 120);
    tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    tableView->setColumnWidth(0, 120);
    tableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    listSide->addWidget(tableView, 1);
    listSide->addLayout(addAndRemoveButtons(addButton, removeButton));
    top->addLayout(listSide, 1);
    auto* settingsSide = new QVBoxLayout;
    settingsSide->addWidget(buildPlayer());
    settingsSide->addWidget(buildSettings());
    settingsSide->addStretch(1);
    top->addLayout(settingsSide);
    layout->addLayout(top, 1);
    auto* generatorBox = new QGroupBox(QStringLiteral("Tone Generator"));
    auto* generatorLayout = new QVBoxLayout(generatorBox);
    generator = new ToneGeneratorBox;
    generatorLayout->addWidget(generator);
    layout->addWidget(generatorBox);

    // Both callbacks use controls built above, so they are installed only now: showDataSource
    // writes to the form's rows, and showPlayer dereferences the buttons and the progress bar.
    source.setShown([this] { showDataSource(); });
    source.soundPlayer().setStateChanged([this] { showPlayer(); });
    connect(addButton, &QPushButton::clicked, &lambdaScope, [this] {
        source.addSound(window(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(removeButton, &QPushButton::clicked, &lambdaScope, [this] { source.removeSound(); });
    connect(playButton, &QPushButton::clicked, &lambdaScope, [this] { source.playSound(); });
    connect(stopButton, &QPushButton::clicked, &lambdaScope, [this] { source.stopSound(); });
    source.setDefaultGUI();
    // The player calls back only from its play, stop and poll steps, so its starting state is
    // shown by hand: Play enabled, Stop disabled, an empty bar.
    showPlayer();
    generator->awake();
    form.refuseUndeclaredNames();
}

SoundListPane::~SoundListPane()
{
    // Clearing the callbacks first keeps a late change in the source or the player from reaching
    // showDataSource or showPlayer while the controls are being deleted.
    source.soundPlayer().setStateChanged({});
    source.setShown({});
    // The table refers to the data source, which goes before the pane's children.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QWidget* SoundListPane::buildPlayer()
{
    auto* box = new QGroupBox(QStringLiteral("Player"));
    auto* layout = new QVBoxLayout(box);
    auto* buttons = new QHBoxLayout;
    playButton = new QPushButton(QStringLiteral("Play"));
    stopButton = new QPushButton(QStringLiteral("Stop"));
    buttons->addWidget(playButton);
    buttons->addWidget(stopButton);
    layout->addLayout(buttons);
    progressIndicator = new QProgressBar;
    progressIndicator->setTextVisible(false);
    layout->addWidget(progressIndicator);
    return box;
}

QWidget* SoundListPane::buildSettings()
{
    auto* box = new QGroupBox(QStringLiteral("Settings"));
    auto* settings = new QFormLayout(box);
    FormRows rows(binder, &steppers);
    rows.add(settings,
             {{.label = "Volume (%):",
               .name = kSoundVolumeSlider,
               .kind = FieldKind::Slider,
               .changed =
                   [this] {
                       // The source's field is set before updateVolume runs, and the sender value
                       // tells it which of the two controls holds the new volume.
                       source.volumeSlider = form.text(QLatin1String(kSoundVolumeSlider)).toInt();
                       source.updateVolume(SoundListDataSource::VolumeSender::Slider);
                   },
               .range = NumberRange{0, 100},
               .beside =
                   [this, rows](QWidget* parent) mutable {
                       // The lambda works on its own copy of rows, so it does not depend on the
                       // local builder still existing when it runs.
                       return rows.make(parent, {.name = kSoundVolumeField, .changed = [this] {
                                                     // The text is handed over unparsed, so an expression
                                                     // or a variable reaches the source as typed.
                                                     source.volumeText = form.text(QLatin1String(kSoundVolumeField));
                                                     source.updateVolume(SoundListDataSource::VolumeSender::Field);
                                                 }});
                   }},
              {.label = "Loop",
               .name = kSoundLoop,
               .kind = FieldKind::Check,
               .changed = [this] { source.updateLoopSetting(form.isChecked(QLatin1String(kSoundLoop))); },
               .indented = true}});
    addOrderAndDuration(rows, settings, binder, steppers, source.presentationMode);
    // The widgets can be looked up only now that the rows above have been added.
    volumeSlider = boundControl<QSlider>(binder, QLatin1String(kSoundVolumeSlider));
    volumeTextField = boundControl<QLineEdit>(binder, QLatin1String(kSoundVolumeField));
    volumeTextField->setMaximumWidth(56);
    loopSound = boundControl<QCheckBox>(binder, QLatin1String(kSoundLoop));
    return box;
}

void SoundListPane::showDataSource()
{
    showVolume();
    form.setChecked(QLatin1String(kSoundLoop), source.loopSound);
    showOrderAndDuration(form, steppers, source);
}

// A volume of one number moves the slider, both held within 0-100; an expression or a variable
// disables it.
void SoundListPane::showVolume()
{
    const QString& text = source.volumeText;
    const bool oneNumber = whatIsParameter(text) == SingleNumber;
    if (oneNumber) {
        // A text of 72.6 shows 72.6 in the field and 73 on the slider, which takes whole numbers;
        // 150 shows 100 in both.
        const double volume = std::clamp(doubleValueOf(text), 0.0, 100.0);
        form.setText(QLatin1String(kSoundVolumeField), QString::number(volume, 'g', 10));
        form.setText(QLatin1String(kSoundVolumeSlider), QString::number(std::lround(volume)));
    } else {
        // The slider's own text is not set in this branch; the slider is only disabled below.
        form.setText(QLatin1String(kSoundVolumeField), text);
    }
    form.setEnabled(QLatin1String(kSoundVolumeSlider), oneNumber);
}

void SoundListPane::showPlayer()
{
    const SoundListPlayer& player = source.soundPlayer();
    playButton->setEnabled(!player.isPlaying());
    stopButton->setEnabled(player.isPlaying());
    // A range of 0..0 would show a busy bar: an idle player shows an empty one.
    progressIndicator->setRange(0, std::max(1, int(std::lround(player.progressMaximum() * 1000.0))));
    // Both values are scaled to thousandths because the bar counts in whole numbers: 1 of 2.5
    // gives 1000 of 2500. The range is set first, since QProgressBar ignores a value outside its
    // current range.
    progressIndicator->setValue(int(std::lround(player.progressValue() * 1000.0)));
}

// The sender matters: the box acts only when it is its own Play or Save button.
void SoundListPane::createTone(QObject* sender)
{
    generator->createTone(sender);
}

void SoundListPane::updateGraph(QObject* sender)
{
    generator->updateGraph(sender);
}

}  // namespace tp
