/*
 * Starts the colorimeter that the colour page names and shows in a drawer what its driver reports.
 * updateColorDeviceDrawer turns the chooser's title into a device name, finds the driver, calls
 * its init() and passes the resulting dictionary to initCalibrationDeviceInfo, which fills the
 * drawer, hands the dictionary to the manager and may offer a zero-calibration. The screen type is
 * selected only after that, since the fill renews the chooser's items. buildDeviceDrawer has to
 * run first, as the other methods write to the widgets it makes. The gamma page uses the same
 * drawer through initCalibrationDeviceInfo.
 */
#include "calibration/panel/CalibrationPanel.h"

#include "calibration/colorimeters/ColorimeterChoice_p.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/panel/PanelDrawer_p.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/DialogService.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/forms/SheetForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The colorimeter drawer of the calibration panel: the device started for the colour page, its
// description, options and self-calibration.

namespace tp {

namespace {

// Holds a function instead of the list itself, because a QStringList could not be part of a
// constexpr table.
struct ScreenTypes {
    const char* device;
    QStringList (*types)();
};
QStringList twoScreenTypes()
{
    return {QStringLiteral("CRT"), QStringLiteral("LCD (TFT)")};
}
QStringList spyderScreenTypes()
{
    return {QStringLiteral("CRT"),           QStringLiteral("LCD (TFT)"),
            QStringLiteral("CCFL LCD"),      QStringLiteral("Wide-Gamut CCFL LCD"),
            QStringLiteral("White LED LCD"), QStringLiteral("Wide-Gamut RGB LED LCD"),
            QStringLiteral("CCFL2 LCD")};
}
QStringList crtOnly()
{
    return {QStringLiteral("CRT")};
}
// The devices the drawer knows, with the screen types each offers.
constexpr ScreenTypes kScreenTypes[] = {
    {"Eye-One Display", &twoScreenTypes}, {"Eye-One Pro", &twoScreenTypes}, {"Eye-One Display 2", &twoScreenTypes},
    {"Spyder 2", &twoScreenTypes},        {"Spyder 3", &spyderScreenTypes}, {"Spyder 4", &spyderScreenTypes},
    {"ColorCal 2", &crtOnly},
};

// These are the same for each device, so the chooser is filled once when the drawer is built; the
// screen types are filled again for each connected device.
constexpr const char* kMeasurementModes[] = {"Emission", "Ambient Light", "Ambient Light Scan", "Reflectance",
                                             "Reflectance Scan"};

}  // namespace

namespace panel {

// Three chooser titles lead to one device name: "i1 Pro", for example, gives "Eye-One Display". An
// unknown or empty title gives an empty name, which makes the callers close the drawer.
QString deviceNameOfTitle(const QString& title)
{
    if (title == QLatin1String("Eye-One") || title == QLatin1String("i1 Display 2") || title == QLatin1String("i1 Pro"))
        return QStringLiteral("Eye-One Display");
    if (title == QLatin1String("Spyder 2") || title == QLatin1String("Spyder 3") || title == QLatin1String("Spyder 4")
        || title == QLatin1String("ColorCal 2"))
        return title;
    return {};
}

// Takes device names, not chooser titles: "Eye-One Display" is known, "Eye-One" is not.
bool isKnownDevice(const QString& name)
{
    for (const ScreenTypes& row : kScreenTypes)
        if (name == QLatin1String(row.device))
            return true;
    return false;
}

// Names the same two devices that the manager's selfCalibrate handles; a device added here needs
// support there too.
bool needsZeroCalibration(const QString& name)
{
    return name == QLatin1String("Spyder 4") || name == QLatin1String("ColorCal 2");
}

}  // namespace panel

QWidget* CalibrationPanel::buildDeviceDrawer()
{
    auto* drawer = new QWidget(this);
    drawer->setObjectName(QStringLiteral("calibrationdeviceDrawer"));
    drawer->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(drawer);
    calibrationdeviceImage = new QLabel(drawer);
    calibrationdeviceImage->setFixedSize(96, 96);
    calibrationdeviceImage->setScaledContents(true);
    layout->addWidget(calibrationdeviceImage, 0, Qt::AlignHCenter);
    auto* description = new QFormLayout;
    layout->addLayout(description);
    FormRows rows(*binder);
    rows.add(description, {panel::labelRow(*binder, "Device:", "calibrationdeviceName", true),
                           panel::labelRow(*binder, "Maker:", "calibrationdeviceManufacturer", true),
                           panel::labelRow(*binder, "Type:", "calibrationdeviceType", true),
                           panel::labelRow(*binder, "Status:", "calibrationdeviceStatus", true),
                           // The link is shown as the desktop opens it, not as the form's text.
                           {.label = "Web:", .kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                                // The label is kept in a member because initCalibrationDeviceInfo
                                // writes the link straight into it, past the form.
                                calibrationdeviceURL = new QLabel(parent);
                                calibrationdeviceURL->setObjectName(QStringLiteral("calibrationdeviceURL"));
                                calibrationdeviceURL->setWordWrap(true);
                                return calibrationdeviceURL;
                            }},
                           panel::labelRow(*binder, "Info:", "calibrationdeviceInfo", true)});
    calibrationdeviceBox = new QGroupBox(QStringLiteral("Options"), drawer);
    calibrationdeviceBox->setObjectName(QStringLiteral("calibrationdeviceBox"));
    for (const char* mode : kMeasurementModes)
        form->addItem(QStringLiteral("EyeOneMeasurementMode"), QLatin1String(mode));
    form->selectItemAtIndex(QStringLiteral("EyeOneMeasurementMode"), 0);
    // Only the screen chooser reports its changes; the mode is read from the form when
    // initCalibrationDeviceOption needs it.
    rows.add(new QFormLayout(calibrationdeviceBox),
             {{.label = "Screen:", .name = "EyeOneScreenType", .kind = FieldKind::PopUp, .changed = [this] { setDisplayType(); }},
              {.label = "Mode:", .name = "EyeOneMeasurementMode", .kind = FieldKind::PopUp}});
    layout->addWidget(calibrationdeviceBox);
    selfCalibrationButton = new QPushButton(QStringLiteral("Self-Calibrate"), drawer);
    selfCalibrationButton->setObjectName(QStringLiteral("selfCalibrationButton"));
    selfCalibrationButton->setEnabled(false);
    layout->addWidget(selfCalibrationButton);
    layout->addStretch();
    connect(selfCalibrationButton, &QPushButton::clicked, this, &CalibrationPanel::selfCalibrate);
    return drawer;
}

// ---- The device drawer ----
void CalibrationPanel::initCalibrationDeviceInfo(const Dictionary& info)
{
    // Off first, so that the early returns below, for a device that is not connected or needs no
    // zero-calibration, leave the button disabled.
    selfCalibrationButton->setEnabled(false);
    const QString name = info.stringValue(QStringLiteral("DeviceName"));
    form->setText(QStringLiteral("calibrationdeviceName"), name);
    form->setText(QStringLiteral("calibrationdeviceManufacturer"), info.stringValue(QStringLiteral("DeviceManufacturer")));
    form->setText(QStringLiteral("calibrationdeviceType"), info.stringValue(QStringLiteral("DeviceType")));
    const QString url = info.stringValue(QStringLiteral("DeviceURL"));
    setHyperlinkWithTextField(url, url, calibrationdeviceURL, Qt::AlignLeft);
    form->setText(QStringLiteral("calibrationdeviceInfo"), info.stringValue(QStringLiteral("DeviceInfo")));
    calibrationdeviceImage->setPixmap(
        QPixmap(paths::resource(QStringLiteral("images/calibration/") + info.stringValue(QStringLiteral("DeviceImage")))));
    const bool connected = info.boolValue(QStringLiteral("DeviceStatus"));
    form->setText(QStringLiteral("calibrationdeviceStatus"),
                  connected ? QStringLiteral("connection Ok") : QStringLiteral("device not connected"));
    calibrationdeviceBox->setVisible(connected);
    calibrationdeviceDrawer->open();
    // The button is unchecked while the drawer is open and checked when it is closed, so the two
    // must change together.
    discloseButton->setChecked(false);
    // Done before the return for an unconnected device, so the manager then holds that device's
    // information and not the previous one's. It must also come before selfCalibrate, which works
    // from this information.
    manager.setCalibrationDeviceInfo(info);
    if (!connected)
        return;
    QStringList types;
    // The name is the one the driver reported, which need not be the one asked for. A name missing
    // from the table leaves the list empty.
    for (const ScreenTypes& row : kScreenTypes)
        if (name == QLatin1String(row.device))
            types = row.types();
    panel::fillPopUp(*form, QStringLiteral("EyeOneScreenType"), types, QString());
    Colorimeter* driver = colorimeterNamed(name);
    // The driver is looked up again by its reported name and may not be found, hence the null
    // check before it is asked.
    if (!panel::needsZeroCalibration(name) || !driver || !driver->needsCalibrate(1))
        return;
    // The button is set before the question, so that a user who answers "Later" on an unlocked
    // panel finds it ready if the driver still needs calibrating.
    selfCalibrationButton->setEnabled(driver->needsCalibrate(0) && !manager.isLocked());
    const int answer = dialogService().runAlert(
        QStringLiteral("A zero-calibration is required for this device when plugged in"),
        QStringLiteral("We recommend to perform this zero-calibration now. You may also do it at a later time by "
                       "clicking on the 'Self-Calibrate' button."),
        {QStringLiteral("Zero-Calibrate Now"), QStringLiteral("Later")});
    // Answer 0 is the first button, "Zero-Calibrate Now"; any other answer leaves the device as it
    // is.
    if (answer == 0)
        selfCalibrate();
}

void CalibrationPanel::initCalibrationDeviceOption()
{
    std::optional<Dictionary> info = manager.getCalibrationDeviceInfo();
    // Nothing is done before a device's information has reached the manager, or when its name is
    // not in the screen type table.
    if (!info || !panel::isKnownDevice(info->stringValue(QStringLiteral("DeviceName"))))
        return;
    info->setValue(QStringLiteral("DeviceOptions"),
                   Dictionary{{"ScreenType", form->titleOfSelectedItem(QStringLiteral("EyeOneScreenType"))},
                              {"MeasurementMode", form->titleOfSelectedItem(QStringLiteral("EyeOneMeasurementMode"))}});
}

void CalibrationPanel::updateColorDeviceDrawer()
{
    // A hidden panel starts no device and leaves the drawer as it was.
    if (!isVisible())
        return;
    const QString title = colorModel.page().chromaticitySource;
    const QString deviceName = panel::deviceNameOfTitle(title);
    Colorimeter* driver = deviceName.isEmpty() ? nullptr : colorimeterNamed(deviceName);
    if (!driver) {
        // An empty title only means that no device is chosen, so it closes the drawer without a
        // log line.
        if (!title.isEmpty())
            appLog(QStringLiteral("Unsupported Colorimeter Device: %1").arg(title));
        calibrationdeviceDrawer->close();
        discloseButton->setChecked(true);
        return;
    }
    QPushButton* calibrate = colorTabView->doColorCal;
    // The colour button is off while the driver starts and the zero-calibration question may be
    // open, so it cannot begin a run in between. On a locked panel its state is left alone, both
    // here and afterwards.
    if (!manager.isLocked())
        calibrate->setEnabled(false);
    initCalibrationDeviceInfo(driver->init());
    if (!manager.isLocked())
        calibrate->setEnabled(true);
    // Has to follow initCalibrationDeviceInfo, which has just put the device's own screen types in
    // the chooser.
    selectScreenType();
}

// Prefers the screen type stored in the current record and falls back to the device's first one,
// so that a chooser with items does not stay without a selection.
void CalibrationPanel::selectScreenType()
{
    const QString screenType = QStringLiteral("EyeOneScreenType");
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    const QString type = record ? record->stringValue(QLatin1String(calibration::kType)) : QString();
    if (!type.isEmpty())
        form->selectItemWithTitle(screenType, type);
    // If a record's "LCD (TFT)" leaves nothing selected for a ColorCal 2, which offers only "CRT",
    // index 0 selects "CRT". An empty chooser is left alone.
    if (form->titleOfSelectedItem(screenType).isEmpty() && !form->items(screenType).isEmpty())
        form->selectItemAtIndex(screenType, 0);
}

void CalibrationPanel::setDisplayType()
{
    if (std::optional<Dictionary> record = manager.getCurrentCalibration())
        record->setValue(QLatin1String(calibration::kType), form->titleOfSelectedItem(QStringLiteral("EyeOneScreenType")));
}

void CalibrationPanel::selfCalibrate()
{
    // The button goes off only after a successful calibration, so a failed one can be tried again.
    if (manager.selfCalibrate())
        selfCalibrationButton->setEnabled(false);
}

}  // namespace tp
