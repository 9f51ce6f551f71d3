/*
 * Builds a form of pop-ups, sliders and labels over two audio-device browsers and the sound
 * preferences, and keeps it equal to what they hold. Control names tie the parts together:
 * makeHalf and makeLimits declare rows under names that showHalf and refresh build again to fill
 * them. A user's choice goes from the row's callback to a browser or to the preferences, and their
 * changed signals bring the result back as a refill. The rows must therefore exist before the
 * first refresh.
 */
#include "app/sound/SoundPage_p.h"

#include "app/sound/SoundPreferences_p.h"
#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace tp {

namespace {

// Sliders hold whole numbers while volumes run from 0 to 1, so this factor is applied in both
// directions: volume 0.25 is shown at position 250, and position 250 is handed back as 250 / 1000
// = 0.25.
constexpr int sliderSteps = 1000;
constexpr const char* kStatus = "soundStatus";
constexpr const char* kMaxOutput = "soundMaxOutputVolume";
constexpr const char* kMaxInput = "soundMaxInputVolume";

using Menu = AudioDeviceBrowser::Menu;

// A browser's pop-ups: the row's label, its name after the half's prefix, the menu it shows, the
// action its choice calls, and whether it lists formats.
struct MenuRow {
    const char* label;
    const char* name;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    const Menu& (*menu)(const AudioDeviceBrowser&);
    // Takes the index of the chosen item and is called on the browser of the half that the row
    // stands in.
    void (AudioDeviceBrowser::*action)(int);
    bool formats = false;
};
// makeHalf creates the pop-ups from this table and showHalf fills them from it, so a new row needs
// no other code. The device row must stay first: showHalf puts the device's tool tip on
// menuRows[0].
const MenuRow menuRows[] = {
    {"Device", "Device", [](const AudioDeviceBrowser& b) -> const Menu& { return b.deviceNameMenu(); },
     &AudioDeviceBrowser::doDeviceMenu},
    {"Source", "Source", [](const AudioDeviceBrowser& b) -> const Menu& { return b.deviceSourceMenu(); },
     &AudioDeviceBrowser::doDeviceSourceMenu},
    {"Format", "Format", [](const AudioDeviceBrowser& b) -> const Menu& { return b.formatMenu(0); },
     &AudioDeviceBrowser::doLogicalFormatMenu, true},
    {"Hardware format", "HardwareFormat", [](const AudioDeviceBrowser& b) -> const Menu& { return b.formatMenu(1); },
     &AudioDeviceBrowser::doPhysicalFormatMenu, true},
};

// The format pop-ups fill only when the page is first seen, after the window took its size: from the
// start they are as wide as a long format's text needs.
int formatWidth(const QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    // The sample is measured as text only and is never put into the box, so the pop-up can still
    // be empty here.
    const QString longest = AudioStreamDescription{192000.0, 128, 32, false}.text();
    const QSize text(box.fontMetrics().horizontalAdvance(longest), box.fontMetrics().height());
    // The style adds its own frame and arrow to the bare text size, so the width suits whichever
    // style is in use.
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &box).width();
}

QString volumeName(const QString& prefix, int tag)
{
    // Tags count from 0, so prefix "playback" and tag 1 give "playbackVolume1". The rows are
    // declared and filled through this same function, which keeps the two spellings equal.
    return prefix + QStringLiteral("Volume%1").arg(tag);
}

QString levelName(const QString& prefix, int tag)
{
    return prefix + QStringLiteral("Level%1").arg(tag);
}

// The menu's items, replaced only when the browser lists others, each greyed when it cannot be
// chosen; the pop-up is off when the menu is or has no item.
void showMenu(SheetForm& form, const QString& name, const Menu& menu)
{
    // This runs at every change of the browser, so an unchanged list is left in place and only its
    // marks, selection and enabling are set again.
    if (form.items(name) != menu.items) {
        form.removeAllItems(name);
        for (const QString& item : menu.items)
            form.addItem(name, item);
    }
    // Availability can change while the titles stay the same, so the marks are set even when the
    // items were kept. Both sizes bound the loop: with fewer flags than items, the remaining items
    // get no mark here.
    for (int i = 0; i < int(menu.itemEnabled.size()) && i < menu.items.size(); ++i)
        form.setMark(name, i, menu.itemEnabled[std::size_t(i)] ? ItemMark::Plain : ItemMark::Unavailable);
    // The index goes in after the items it refers to; it is -1 in a menu that has no selection.
    form.selectItemAtIndex(name, menu.selected);
    form.setEnabled(name, menu.enabled && !menu.items.isEmpty());
}

QString sliderText(float volume)
{
    // The conversion cuts off the fraction: 0.5 gives "500", and 0.9996 gives "999".
    return QString::number(int(volume * float(sliderSteps)));
}

}  // namespace

SoundPage::SoundPage(SoundPreferences& sound, QWidget* parent) : QWidget(parent), sound(sound)
{
    setObjectName(QStringLiteral("SoundPage"));
    auto* layout = new QVBoxLayout(this);
    auto* status = new QLabel(this);
    status->setWordWrap(true);
    binder.label(status, QLatin1String(kStatus));
    layout->addWidget(status);
    // The halves are filled before makeHalf is called, which takes its browser and name prefix
    // from them.
    halves = {{&sound.playbackDeviceBrowser(), QStringLiteral("playback")},
              {&sound.recordDeviceBrowser(), QStringLiteral("record")}};
    auto* halfRow = new QHBoxLayout();
    layout->addLayout(halfRow);
    halfRow->addWidget(makeHalf(halves[0], QStringLiteral("Playback")));
    halfRow->addWidget(makeHalf(halves[1], QStringLiteral("Record")));
    makeLimits(layout);
    layout->addStretch();
    // A change in the preferences refills the whole page, whereas a browser's own signal,
    // connected in makeHalf, refills just its half.
    connect(&sound, &SoundPreferences::changed, this, &SoundPage::refresh);
    refresh();
    // This comes last, once the status line, both halves and the limit sliders have declared their
    // names.
    form.refuseUndeclaredNames();
}

QSlider* SoundPage::maxOutputVolume() const
{
    return binder.bound<QSlider>(QLatin1String(kMaxOutput));
}

QSlider* SoundPage::maxInputVolume() const
{
    return binder.bound<QSlider>(QLatin1String(kMaxInput));
}

QLabel* SoundPage::statusLine() const
{
    return binder.bound<QLabel>(QLatin1String(kStatus));
}

// Qt calls this at every show, so the browsers get the call again each time the page comes back
// into view.
void SoundPage::showEvent(QShowEvent* event)
{
    // The page is made at start with the preferences window; the devices' formats are asked for
    // when it is first seen.
    for (const Half& half : halves)
        half.browser->probeFormats();
    QWidget::showEvent(event);
}

void SoundPage::makeLimits(QVBoxLayout* page)
{
    auto* limits = new QFormLayout();
    // Adding the form layout to the page's layout hands over its ownership.
    page->addLayout(limits);
    // The preferences, not this: GCC's vptr check misreads a captured this beside a pointer to member.
    const auto limitRow = [&preferences = sound, &values = form](const char* label, const char* name,
                                                                 void (SoundPreferences::*set)(float)) {
        // The callback runs long after this function has returned. It can keep the bare name
        // pointer because the names passed in are constants of this file. Position 500 reaches the
        // setter as 0.5.
        return FormRow{.label = label,
                       .name = name,
                       .kind = FieldKind::Slider,
                       .changed = [&preferences, &values, name, set] {
                           (preferences.*set)(values.text(QLatin1String(name)).toFloat() / float(sliderSteps));
                       },
                       .range = NumberRange{0, sliderSteps}};
    };
    FormRows(binder).add(limits, {limitRow("Maximum output volume", kMaxOutput, &SoundPreferences::setMaxOutputVolume),
                                  limitRow("Maximum input volume", kMaxInput, &SoundPreferences::setMaxInputVolume)});
}

// Declares one half's rows and returns its group box for the caller to place. The number of
// sliders is settled here, from the browser's volume controls at this moment; showHalf walks the
// same list and expects a row for each entry.
QWidget* SoundPage::makeHalf(const Half& half, const QString& title)
{
    auto* box = new QGroupBox(title, this);
    auto* layout = new QFormLayout(box);
    FormRows rows(binder);
    AudioDeviceBrowser& browser = *half.browser;
    for (const MenuRow& row : menuRows) {
        const QString name = half.prefix + QLatin1String(row.name);
        // The name and the action are copied into the callback, since both loop variables are gone
        // when the user makes a choice.
        rows.add(layout, {{.label = row.label,
                           .name = name,
                           .kind = FieldKind::PopUp,
                           .changed = [&browser, &values = form, name, action = row.action] {
                               (browser.*action)(values.indexOfSelectedItem(name));
                           }}});
        // The inner box is the pop-up just added and hides the group box of the same name. The
        // condition is row.formats alone, so the other pop-ups keep their natural width.
        if (auto* box = binder.bound<QComboBox>(name); row.formats)
            box->setMinimumWidth(formatWidth(*box));
    }
    for (int tag = 0; tag < int(browser.volumeControls().size()); ++tag) {
        // The row takes a bare character pointer, so the bytes need a named owner that lives until
        // add has returned. Tag 0 is labelled "Channel 1".
        const QByteArray label = QStringLiteral("Channel %1").arg(tag + 1).toUtf8();
        const QString level = levelName(half.prefix, tag);
        rows.add(layout, {{.label = label.constData(),
                           .name = volumeName(half.prefix, tag),
                           .kind = FieldKind::Slider,
                           .changed = [this, &browser, tag, name = volumeName(half.prefix, tag)] {
                               // The form gives the slider's position as text; "250" becomes
                               // volume 0.25 for the browser.
                               browser.doVolumeSlider(tag, form.text(name).toFloat() / float(sliderSteps));
                           },
                           .range = NumberRange{0, sliderSteps},
                           .beside = [this, level](QWidget* parent) {
                               auto* shown = new QLabel(parent);
                               shown->setMinimumWidth(64);
                               // Registering the label under the level name is what lets showHalf
                               // set its text and enabling through the form.
                               binder.label(shown, level);
                               return shown;
                           }}});
    }
    // The half is captured by value, so the callback does not depend on the caller's reference.
    // With the page as context object, Qt drops the connection when the page is destroyed.
    connect(&browser, &AudioDeviceBrowser::changed, this, [this, half] { showHalf(half); });
    return box;
}

void SoundPage::showHalf(const Half& half)
{
    const AudioDeviceBrowser& browser = *half.browser;
    for (const MenuRow& row : menuRows)
        showMenu(form, half.prefix + QLatin1String(row.name), row.menu(browser));
    binder.bound<QComboBox>(half.prefix + QLatin1String(menuRows[0].name))
        ->setToolTip(browser.deviceNameToolTip());
    for (int tag = 0; tag < int(browser.volumeControls().size()); ++tag) {
        const AudioDeviceBrowser::VolumeControl& control = browser.volumeControls()[std::size_t(tag)];
        // The slider is set through its text, so the volume is first turned into a position
        // between 0 and sliderSteps.
        form.setText(volumeName(half.prefix, tag), sliderText(control.value));
        form.setEnabled(volumeName(half.prefix, tag), control.enabled);
        form.setText(levelName(half.prefix, tag), control.label);
        // The label has its own flag and can be greyed independently of its slider.
        form.setEnabled(levelName(half.prefix, tag), control.labelEnabled);
    }
}

void SoundPage::refresh()
{
    for (const Half& half : halves)
        showHalf(half);
    const QString reason = sound.unavailableReason();
    form.setText(QLatin1String(kStatus), reason);
    // An empty reason means there is nothing to report, and the line then gives up its space in
    // the layout.
    form.setVisible(QLatin1String(kStatus), !reason.isEmpty());
    form.setText(QLatin1String(kMaxOutput), sliderText(sound.maxOutputVolume()));
    // The limit sliders work only while the preferences hold a device of that direction.
    form.setEnabled(QLatin1String(kMaxOutput), sound.isMaxOutputVolumeEnabled());
    form.setText(QLatin1String(kMaxInput), sliderText(sound.maxInputVolume()));
    form.setEnabled(QLatin1String(kMaxInput), sound.isMaxInputVolumeEnabled());
}

}  // namespace tp
