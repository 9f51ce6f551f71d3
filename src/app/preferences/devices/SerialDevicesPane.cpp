/*
 * Turns the serial table's panel state into widgets and the user's actions into calls on the
 * table. Every setting change and test click follows one path: the handler updates the table, then
 * showPanel reads the state back and redraws the settings, the page of the port's type and the
 * buttons. Reloads of the table view and the table's onPanelChange callback also end in showPanel.
 * The pop-ups are made from one list of rows, and a choice is passed on by its title, not its
 * index.
 */
#include "app/preferences/devices/SerialDevicesPane_p.h"

#include "app/preferences/devices/DeviceImages_p.h"
#include "app/preferences/devices/DeviceTableView_p.h"
#include "editors/devices/CedrusView.h"
#include "editors/devices/DevicePropertiesBox.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tp {

namespace {

// The pop-ups of the line settings, type and use: their control, label, name and choices.
struct SettingPopUp {
    // Tells the table which setting changed, and tells shownSetting which string of the state to
    // show.
    SerialSettingControl control;
    const char* label;
    // The row's key in the form, by which its value is read, selected and enabled.
    const char* name;
    const char* choices;  // separated by '|'
};

// The order here is the order of the rows on screen. A choice is both sent and selected by its
// title, so its spelling has to agree with the strings the table keeps in its state.
constexpr SettingPopUp kSettingPopUps[] = {
    {SerialSettingControl::DeviceType, "Type:", "devicesType", "Remote PC|Cedrus"},
    {SerialSettingControl::DeviceUse, "Use:", "devicesUse", "Trigger Out|Trigger In|Button Box"},
    {SerialSettingControl::Speed, "Speed:", "speedSettings", "1200|2400|4800|9600|19200|38400|57600|115200"},
    {SerialSettingControl::DataBits, "Data bits:", "databitsSettings", "5|6|7|8"},
    {SerialSettingControl::StopBits, "Stop bits:", "stopbitsSettings", "1|2"},
    {SerialSettingControl::Parity, "Parity:", "paritySettings", "None|Even|Odd"},
    {SerialSettingControl::Handshaking, "Handshaking:", "handshakingSettings", "None|XON-XOFF|CTS & DTR|CTS|DTR"},
};

// A key held shows lit.
const QString kLitKeyStyle = QStringLiteral("QPushButton:checked { background-color: #f2c230; color: black; }");

// The command editor's place in the "Remote PC" page.
constexpr QPoint kRemotePCPropertiesOrigin(13, 6);

// Gives the title that a pop-up has to select. Local echo is a check box with a flag of its own in
// the state, so it has no title and yields an empty string.
QString shownSetting(SerialSettingControl control, const SerialPanelState& state)
{
    switch (control) {
    case SerialSettingControl::Speed: return state.speed;
    case SerialSettingControl::DataBits: return state.dataBits;
    case SerialSettingControl::StopBits: return state.stopBits;
    case SerialSettingControl::Parity: return state.parity;
    case SerialSettingControl::Handshaking: return state.handshaking;
    case SerialSettingControl::DeviceType: return state.deviceType;
    case SerialSettingControl::DeviceUse: return state.deviceUse;
    case SerialSettingControl::LocalEcho: break;
    }
    return {};
}

}  // namespace

SerialDevicesPane::SerialDevicesPane(SerialDevicesDataSource& table, QWidget* parent)
    : QWidget(parent), table(table)
{
    setObjectName(QStringLiteral("SerialDevicesPane"));
    tableView = new DeviceTableView(
        table,
        {{QStringLiteral("DeviceDefault"), QStringLiteral("Default"), DataSourceColumn::Kind::Check, true},
         {QStringLiteral("DeviceProduct"), QStringLiteral("Device")},
         {QStringLiteral("DevicePort"), QStringLiteral("Port")}},
        this);
    scan = new QPushButton(QStringLiteral("Scan Devices"), this);
    scan->setObjectName(QStringLiteral("scanDevicesList"));
    testButton = new QPushButton(this);
    testButton->setObjectName(QStringLiteral("testDeviceButton"));
    testButton->setCheckable(true);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closePanelButton"));

    // Both page makers run before the first showPanel, which uses the widgets they create: the
    // send button, the pad's picture and label, and the key cells.
    pageBox = new QGroupBox(this);
    pages = new QStackedWidget(pageBox);
    pages->setObjectName(QStringLiteral("devicesTabView"));
    pages->addWidget(makeRemotePCPage());
    pages->addWidget(makeCedrusPage());
    auto* pageLayout = new QVBoxLayout(pageBox);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->addWidget(pages);

    auto* top = new QHBoxLayout();
    auto* tableColumn = new QVBoxLayout();
    tableColumn->addWidget(tableView, 1);
    tableColumn->addWidget(scan, 0, Qt::AlignLeft);
    top->addLayout(tableColumn, 1);
    top->addWidget(makeSettings());
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(testButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(pageBox, 1);
    layout->addLayout(buttons);

    connect(tableView, &DeviceTableView::reloaded, this, &SerialDevicesPane::showPanel);
    // In the constructor the plain name table is the parameter, which the lambda does not capture;
    // this->table names the member, which stays valid after the constructor returns.
    connect(scan, &QPushButton::clicked, &lambdaScope, [this] { this->table.scanDevicesList(); });
    // The argument is the toggle's new check: true asks for a test to start, false for it to stop.
    // The redraw then sets the button to what the state says.
    connect(testButton, &QPushButton::clicked, &lambdaScope, [this](bool on) {
        this->table.testSerialDevice(on);
        showPanel();
    });
    connect(closeButton, &QPushButton::clicked, this, &SerialDevicesPane::closeRequested);
    // The callback holds a bare pointer to this pane, so the destructor has to clear it. It is set
    // once all the widgets that showPanel touches exist.
    table.onPanelChange = [this] { showPanel(); };
    showPanel();
    form.refuseUndeclaredNames();
}

SerialDevicesPane::~SerialDevicesPane()
{
    // Cleared before the test is ended, so that a panel change raised by ending it, or at any
    // later time, does not call into a pane that is going away.
    table.onPanelChange = nullptr;
    table.endDeviceTest();
}

// Makes a form row for each entry of kSettingPopUps and one for the local echo. The handlers only
// pass the new value to the table and redraw; they keep nothing themselves.
QWidget* SerialDevicesPane::makeSettings()
{
    auto* box = new QGroupBox(QStringLiteral("Settings"), this);
    auto* rowsLayout = new QFormLayout(box);
    FormRows rows(binder);
    for (const SettingPopUp& setting : kSettingPopUps) {
        const QString name = QLatin1String(setting.name);
        // The list is split at the bars: "5|6|7|8" gives four items, added in that order.
        for (const QString& choice : QString::fromLatin1(setting.choices).split(u'|'))
            form.addItem(name, choice);
        form.selectItemAtIndex(name, 0);
        // The lambda copies name and control, since it runs long after the loop's locals are gone.
        rows.add(rowsLayout, {{.label = setting.label,
                               .name = name,
                               .kind = FieldKind::PopUp,
                               .changed = [this, name, control = setting.control] {
                                   table.updateSerialSettings(control, form.titleOfSelectedItem(name));
                                   // A new type needs a second step after the setting itself is
                                   // stored, so updateSerialType comes after updateSerialSettings
                                   // and before the redraw, which then shows the page of the new
                                   // type.
                                   if (control == SerialSettingControl::DeviceType)
                                       table.updateSerialType();
                                   showPanel();
                               }}});
        // Kept by control, so that settingsPopUp can find the widget without knowing the form's
        // names.
        popUps[setting.control] = binder.bound<QComboBox>(name);
    }
    rows.add(rowsLayout, {{.label = "Local echo",
                           .name = "localechoSettings",
                           .kind = FieldKind::Check,
                           .changed =
                               [this] {
                                   // Goes through the same call as the pop-ups, but with the check
                                   // as a flag in place of a title.
                                   table.updateSerialSettings(SerialSettingControl::LocalEcho,
                                                              form.isChecked(QStringLiteral("localechoSettings")));
                                   showPanel();
                               },
                           .indented = true}});
    localEcho = binder.bound<QCheckBox>(QStringLiteral("localechoSettings"));
    return box;
}

// The box stays empty here; showPage puts the command editor into it once the state asks for that.
QWidget* SerialDevicesPane::makeRemotePCPage()
{
    auto* page = new QWidget(this);
    // showPage compares this name with the state's shownPage, so the two have to be spelled alike.
    page->setObjectName(QStringLiteral("Remote PC"));
    remotePCBox = new DevicePropertiesBox(page);
    sendButton = new QPushButton(QStringLiteral("Send"), page);
    sendButton->setObjectName(QStringLiteral("sendDeviceButton"));
    // Sending goes straight to the shared controller, not through the table, and no redraw follows
    // from here.
    connect(sendButton, &QPushButton::clicked, &lambdaScope, [this] { table.sharedController().testDeviceSendData(); });
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(remotePCBox, 1);
    layout->addWidget(sendButton, 0, Qt::AlignRight);
    return page;
}

QWidget* SerialDevicesPane::makeCedrusPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Cedrus"));
    padPicture = new CedrusView(page);
    padLabel = new QLabel(page);
    padLabel->setObjectName(QStringLiteral("cedrusDeviceLabel"));
    keyMatrix = new QWidget(page);
    keyMatrix->setObjectName(QStringLiteral("cedrusDeviceButtons"));
    // Set on the parent, the style reaches all the key buttons inside it.
    keyMatrix->setStyleSheet(kLitKeyStyle);
    auto* grid = new QGridLayout(keyMatrix);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t cell = 0; cell < keyCells.size(); ++cell) {
        auto* key = new QPushButton(keyMatrix);
        key->setCheckable(true);
        // The cells show the keys the pad reports; the user does not press them.
        key->setAttribute(Qt::WA_TransparentForMouseEvents);
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumWidth(64);
        keyCells[cell] = key;
        // Filled row by row, four to a row: cell 5 goes to row 1, column 1. IOLabBoxPage fills its
        // grid by columns instead.
        grid->addWidget(key, int(cell) / 4, int(cell) % 4);
    }
    auto* side = new QVBoxLayout();
    side->addWidget(padLabel);
    side->addWidget(keyMatrix);
    side->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(padPicture, 1);
    layout->addLayout(side);
    return page;
}

// Null for a control without a pop-up, such as LocalEcho. The lookup uses find, as operator[]
// would insert an entry and cannot be used on a const map.
QComboBox* SerialDevicesPane::settingsPopUp(SerialSettingControl control) const
{
    const auto found = popUps.find(control);
    return found == popUps.end() ? nullptr : found->second;
}

// Safe to call as often as needed for the test button: setChecked does not emit clicked, so the
// redraw does not start or stop a test.
void SerialDevicesPane::showPanel()
{
    const SerialPanelState& state = table.panel();
    showSettings();
    showPage();
    testButton->setEnabled(state.testButtonEnabled);
    testButton->setChecked(state.testButtonOn);
    testButton->setText(state.testButtonTitle);
    closeButton->setEnabled(state.closeButtonEnabled);
    sendButton->setEnabled(state.sendButtonEnabled);
}

void SerialDevicesPane::showSettings()
{
    const SerialPanelState& state = table.panel();
    for (const SettingPopUp& setting : kSettingPopUps) {
        const QString name = QLatin1String(setting.name);
        form.selectItemWithTitle(name, shownSetting(setting.control, state));
        // One flag of the state locks or frees all the line settings together, the local echo
        // included.
        form.setEnabled(name, state.settingsEnabled);
    }
    form.setChecked(QStringLiteral("localechoSettings"), state.localEcho);
    form.setEnabled(QStringLiteral("localechoSettings"), state.settingsEnabled);
}

void SerialDevicesPane::showPage()
{
    const SerialPanelState& state = table.panel();
    // The page is found by object name; a name that fits no page leaves the current one in front.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->objectName() == state.shownPage)
            pages->setCurrentWidget(pages->widget(i));
    pageBox->setTitle(state.shownPage);
    // showPanel runs after every action, so the check for a content view keeps the editor from
    // being placed again each time. It stays in the box from then on.
    if (state.remotePCPropertiesPlaced && !remotePCBox->contentView())
        remotePCBox->setContentView(table.sharedController().getPropertiesView(), kRemotePCPropertiesOrigin);

    padLabel->setText(state.cedrusLabel);
    // The picture is loaded only when its name changes. Redraws that merely light or clear a key
    // keep the one already shown.
    if (state.cedrusImage != shownPicture) {
        shownPicture = state.cedrusImage;
        padPicture->setPicture(deviceImage(shownPicture));
    }
    keyMatrix->setVisible(state.keyMatrixVisible);
    // Cell i of the state goes to button i, so the state has to hold at least as many cells as the
    // pane has buttons.
    for (std::size_t cell = 0; cell < keyCells.size(); ++cell) {
        const SerialPanelState::KeyCell& key = state.keyCells[cell];
        keyCells[cell]->setText(key.title);
        keyCells[cell]->setEnabled(key.enabled);
        keyCells[cell]->setChecked(key.lit);
    }
}

// The destructor ends the test as well, so a pane that is hidden and then destroyed calls
// endDeviceTest twice; that call has to bear having no test to end.
void SerialDevicesPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window minimised keeps its test; a pane closed by any way ends it.
    if (!event->spontaneous())
        table.endDeviceTest();
}

}  // namespace tp
