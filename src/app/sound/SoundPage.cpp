#include "app/sound/SoundPage_p.h"

#include "app/sound/SoundPreferences_p.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tp {

namespace {

constexpr int sliderSteps = 1000;

void showMenu(QComboBox* box, const AudioDeviceBrowser::Menu& menu)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(menu.items);
    if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
        for (int i = 0; i < int(menu.itemEnabled.size()) && i < box->count(); ++i)
            model->item(i)->setEnabled(menu.itemEnabled[std::size_t(i)]);
    box->setCurrentIndex(menu.selected);
    box->setEnabled(menu.enabled && !menu.items.isEmpty());
}

}  // namespace

SoundPage::SoundPage(SoundPreferences& sound, QWidget* parent) : QWidget(parent), sound(sound)
{
    setObjectName(QStringLiteral("SoundPage"));
    auto* halves = new QHBoxLayout();
    halves->addWidget(makeHalf(sound.playbackDeviceBrowser(), QStringLiteral("Playback")));
    halves->addWidget(makeHalf(sound.recordDeviceBrowser(), QStringLiteral("Record")));
    auto* limits = new QFormLayout();
    soundMaxOutputVolume = makeMaxSlider(QStringLiteral("soundMaxOutputVolume"), &SoundPreferences::setMaxOutputVolume);
    soundMaxInputVolume = makeMaxSlider(QStringLiteral("soundMaxInputVolume"), &SoundPreferences::setMaxInputVolume);
    limits->addRow(QStringLiteral("Maximum output volume"), soundMaxOutputVolume);
    limits->addRow(QStringLiteral("Maximum input volume"), soundMaxInputVolume);
    soundStatus = new QLabel(this);
    soundStatus->setObjectName(QStringLiteral("soundStatus"));
    soundStatus->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(soundStatus);
    layout->addLayout(halves);
    layout->addLayout(limits);
    layout->addStretch();
    connect(&sound, &SoundPreferences::changed, this, &SoundPage::refresh);
    refresh();
}

QSlider* SoundPage::makeMaxSlider(const QString& name, void (SoundPreferences::*set)(float))
{
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(name);
    slider->setRange(0, sliderSteps);
    // The preferences, not this: GCC's vptr check misreads a captured this beside a pointer to member.
    connect(slider, &QSlider::valueChanged, &lambdaScope,
            [&preferences = sound, set](int value) { (preferences.*set)(float(value) / float(sliderSteps)); });
    return slider;
}

QWidget* SoundPage::makeHalf(AudioDeviceBrowser& browser, const QString& title)
{
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    auto* device = new QComboBox(box);
    auto* source = new QComboBox(box);
    auto* logical = new QComboBox(box);
    auto* physical = new QComboBox(box);
    connect(device, &QComboBox::activated, &browser, &AudioDeviceBrowser::doDeviceMenu);
    connect(source, &QComboBox::activated, &browser, &AudioDeviceBrowser::doDeviceSourceMenu);
    connect(logical, &QComboBox::activated, &browser, &AudioDeviceBrowser::doLogicalFormatMenu);
    connect(physical, &QComboBox::activated, &browser, &AudioDeviceBrowser::doPhysicalFormatMenu);
    form->addRow(QStringLiteral("Device"), device);
    form->addRow(QStringLiteral("Source"), source);
    form->addRow(QStringLiteral("Format"), logical);
    form->addRow(QStringLiteral("Hardware format"), physical);
    std::vector<std::pair<QSlider*, QLabel*>> volumes;
    for (int tag = 0; tag < int(browser.volumeControls().size()); ++tag) {
        auto* slider = new QSlider(Qt::Horizontal, box);
        slider->setRange(0, sliderSteps);
        auto* label = new QLabel(box);
        label->setMinimumWidth(64);
        connect(slider, &QSlider::valueChanged, &browser,
                [&browser, tag](int value) { browser.doVolumeSlider(tag, float(value) / float(sliderSteps)); });
        auto* row = new QHBoxLayout();
        row->addWidget(slider);
        row->addWidget(label);
        form->addRow(QStringLiteral("Channel %1").arg(tag + 1), row);
        volumes.emplace_back(slider, label);
    }
    const auto show = [&browser, device, source, logical, physical, volumes] {
        showMenu(device, browser.deviceNameMenu());
        device->setToolTip(browser.deviceNameToolTip());
        showMenu(source, browser.deviceSourceMenu());
        showMenu(logical, browser.formatMenu(0));
        showMenu(physical, browser.formatMenu(1));
        for (std::size_t tag = 0; tag < volumes.size(); ++tag) {
            const AudioDeviceBrowser::VolumeControl& control = browser.volumeControls()[tag];
            const QSignalBlocker block(volumes[tag].first);
            volumes[tag].first->setValue(int(control.value * float(sliderSteps)));
            volumes[tag].first->setEnabled(control.enabled);
            volumes[tag].second->setText(control.label);
            volumes[tag].second->setEnabled(control.labelEnabled);
        }
    };
    connect(&browser, &AudioDeviceBrowser::changed, &lambdaScope, show);
    refreshers.push_back(show);
    return box;
}

void SoundPage::refresh()
{
    for (const auto& show : refreshers)
        show();
    soundStatus->setText(sound.unavailableReason());
    soundStatus->setVisible(!soundStatus->text().isEmpty());
    for (auto [slider, value, enabled] : {std::tuple{soundMaxOutputVolume, sound.maxOutputVolume(), sound.isMaxOutputVolumeEnabled()},
                                          std::tuple{soundMaxInputVolume, sound.maxInputVolume(), sound.isMaxInputVolumeEnabled()}}) {
        const QSignalBlocker block(slider);
        slider->setValue(int(value * float(sliderSteps)));
        slider->setEnabled(enabled);
    }
}

}  // namespace tp
