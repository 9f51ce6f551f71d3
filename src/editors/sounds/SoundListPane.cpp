#include "editors/sounds/SoundListPane.h"

#include "editors/media/MediaListRows_p.h"
#include "editors/media/MediaListTable.h"
#include "editors/sounds/ToneGeneratorBox.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/controls/ValueStepper.h"

#include <QCheckBox>
#include <QComboBox>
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

    source.setShown([this] { showDataSource(); });
    source.soundPlayer().setStateChanged([this] { showPlayer(); });
    connect(addButton, &QPushButton::clicked, &lambdaScope, [this] {
        source.addSound(window(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(removeButton, &QPushButton::clicked, &lambdaScope, [this] { source.removeSound(); });
    connect(playButton, &QPushButton::clicked, &lambdaScope, [this] { source.playSound(); });
    connect(stopButton, &QPushButton::clicked, &lambdaScope, [this] { source.stopSound(); });
    connect(volumeSlider, &QSlider::valueChanged, &lambdaScope, [this](int value) {
        if (showing)
            return;
        source.volumeSlider = value;
        source.updateVolume(SoundListDataSource::VolumeSender::Slider);
    });
    connect(volumeTextField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        source.volumeText = volumeTextField->text();
        source.updateVolume(SoundListDataSource::VolumeSender::Field);
    });
    connect(loopSound, &QCheckBox::clicked, &lambdaScope, [this](bool on) { source.updateLoopSetting(on); });
    source.setDefaultGUI();
    showPlayer();
    generator->awake();
}

SoundListPane::~SoundListPane()
{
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
    auto* form = new QFormLayout(box);
    auto* volume = new QHBoxLayout;
    volumeSlider = new QSlider(Qt::Horizontal);
    volumeSlider->setRange(0, 100);
    volumeTextField = new QLineEdit;
    volumeTextField->setMaximumWidth(56);
    volume->addWidget(volumeSlider, 1);
    volume->addWidget(volumeTextField);
    form->addRow(QStringLiteral("Volume (%):"), volume);
    loopSound = new QCheckBox(QStringLiteral("Loop"));
    form->addRow(QString(), loopSound);
    orderAndDuration = addOrderAndDuration(form, &lambdaScope, source.presentationMode);
    return box;
}

void SoundListPane::showDataSource()
{
    showing = true;
    volumeTextField->setText(source.volumeText);
    syncLinearSlider(volumeSlider, volumeTextField, 0.0, 100.0);
    loopSound->setChecked(source.loopSound);
    showOrderAndDuration(orderAndDuration, source);
    showing = false;
}

void SoundListPane::showPlayer()
{
    const SoundListPlayer& player = source.soundPlayer();
    playButton->setEnabled(!player.isPlaying());
    stopButton->setEnabled(player.isPlaying());
    // A range of 0..0 would show a busy bar: an idle player shows an empty one.
    progressIndicator->setRange(0, std::max(1, int(std::lround(player.progressMaximum() * 1000.0))));
    progressIndicator->setValue(int(std::lround(player.progressValue() * 1000.0)));
}

void SoundListPane::createTone(QObject* sender)
{
    generator->createTone(sender);
}

void SoundListPane::updateGraph(QObject* sender)
{
    generator->updateGraph(sender);
}

}  // namespace tp
