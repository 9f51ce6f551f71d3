#include "calibration/panel/CalibrationPanel.h"

#include "calibration/colorimeters/ColorimeterChoice_p.h"
#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/panel/PanelDrawer_p.h"
#include "calibration/records/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/DialogService.h"
#include "widgets/controls/ControlSync.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The colorimeter drawer of the calibration panel: the device started for the colour page, its
// description, options and self-calibration.

namespace tp {

namespace {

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

constexpr const char* kMeasurementModes[] = {"Emission", "Ambient Light", "Ambient Light Scan", "Reflectance",
                                             "Reflectance Scan"};

}  // namespace

namespace panel {

QString deviceNameOfTitle(const QString& title)
{
    if (title == QLatin1String("Eye-One") || title == QLatin1String("i1 Display 2") || title == QLatin1String("i1 Pro"))
        return QStringLiteral("Eye-One Display");
    if (title == QLatin1String("Spyder 2") || title == QLatin1String("Spyder 3") || title == QLatin1String("Spyder 4")
        || title == QLatin1String("ColorCal 2"))
        return title;
    return {};
}

bool isKnownDevice(const QString& name)
{
    for (const ScreenTypes& row : kScreenTypes)
        if (name == QLatin1String(row.device))
            return true;
    return false;
}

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
    auto* form = new QFormLayout;
    const auto field = [drawer, form](const char* name, const char* title) {
        auto* label = new QLabel(drawer);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        form->addRow(QLatin1String(title), label);
        return label;
    };
    calibrationdeviceName = field("calibrationdeviceName", "Device:");
    calibrationdeviceManufacturer = field("calibrationdeviceManufacturer", "Maker:");
    calibrationdeviceType = field("calibrationdeviceType", "Type:");
    calibrationdeviceStatus = field("calibrationdeviceStatus", "Status:");
    calibrationdeviceURL = field("calibrationdeviceURL", "Web:");
    calibrationdeviceInfo = field("calibrationdeviceInfo", "Info:");
    layout->addLayout(form);
    calibrationdeviceBox = new QGroupBox(QStringLiteral("Options"), drawer);
    calibrationdeviceBox->setObjectName(QStringLiteral("calibrationdeviceBox"));
    auto* options = new QFormLayout(calibrationdeviceBox);
    EyeOneScreenType = new QComboBox(calibrationdeviceBox);
    EyeOneScreenType->setObjectName(QStringLiteral("EyeOneScreenType"));
    EyeOneMeasurementMode = new QComboBox(calibrationdeviceBox);
    EyeOneMeasurementMode->setObjectName(QStringLiteral("EyeOneMeasurementMode"));
    for (const char* mode : kMeasurementModes)
        EyeOneMeasurementMode->addItem(QLatin1String(mode));
    options->addRow(QStringLiteral("Screen:"), EyeOneScreenType);
    options->addRow(QStringLiteral("Mode:"), EyeOneMeasurementMode);
    layout->addWidget(calibrationdeviceBox);
    selfCalibrationButton = new QPushButton(QStringLiteral("Self-Calibrate"), drawer);
    selfCalibrationButton->setObjectName(QStringLiteral("selfCalibrationButton"));
    selfCalibrationButton->setEnabled(false);
    layout->addWidget(selfCalibrationButton);
    layout->addStretch();
    connect(EyeOneScreenType, &QComboBox::textActivated, this, &CalibrationPanel::setDisplayType);
    connect(selfCalibrationButton, &QPushButton::clicked, this, &CalibrationPanel::selfCalibrate);
    return drawer;
}

// ---- The device drawer ----
void CalibrationPanel::initCalibrationDeviceInfo(const Dictionary& info)
{
    selfCalibrationButton->setEnabled(false);
    const QString name = info.stringValue(QStringLiteral("DeviceName"));
    calibrationdeviceName->setText(name);
    calibrationdeviceManufacturer->setText(info.stringValue(QStringLiteral("DeviceManufacturer")));
    calibrationdeviceType->setText(info.stringValue(QStringLiteral("DeviceType")));
    const QString url = info.stringValue(QStringLiteral("DeviceURL"));
    setHyperlinkWithTextField(url, url, calibrationdeviceURL, Qt::AlignLeft);
    calibrationdeviceInfo->setText(info.stringValue(QStringLiteral("DeviceInfo")));
    calibrationdeviceImage->setPixmap(
        QPixmap(paths::resource(QStringLiteral("images/calibration/") + info.stringValue(QStringLiteral("DeviceImage")))));
    const bool connected = info.boolValue(QStringLiteral("DeviceStatus"));
    calibrationdeviceStatus->setText(connected ? QStringLiteral("connection Ok") : QStringLiteral("device not connected"));
    calibrationdeviceBox->setVisible(connected);
    calibrationdeviceDrawer->open();
    discloseButton->setChecked(false);
    manager.setCalibrationDeviceInfo(info);
    if (!connected)
        return;
    QStringList types;
    for (const ScreenTypes& row : kScreenTypes)
        if (name == QLatin1String(row.device))
            types = row.types();
    panel::fillPopUp(EyeOneScreenType, types, QString());
    Colorimeter* driver = colorimeterNamed(name);
    if (!panel::needsZeroCalibration(name) || !driver || !driver->needsCalibrate(1))
        return;
    selfCalibrationButton->setEnabled(driver->needsCalibrate(0) && !manager.isLocked());
    const int answer = dialogService().runAlert(
        QStringLiteral("A zero-calibration is required for this device when plugged in"),
        QStringLiteral("We recommend to perform this zero-calibration now. You may also do it at a later time by "
                       "clicking on the 'Self-Calibrate' button."),
        {QStringLiteral("Zero-Calibrate Now"), QStringLiteral("Later")});
    if (answer == 0)
        selfCalibrate();
}

void CalibrationPanel::initCalibrationDeviceOption()
{
    std::optional<Dictionary> info = manager.getCalibrationDeviceInfo();
    if (!info || !panel::isKnownDevice(info->stringValue(QStringLiteral("DeviceName"))))
        return;
    info->setValue(QStringLiteral("DeviceOptions"),
                   Dictionary{{"ScreenType", EyeOneScreenType->currentText()},
                              {"MeasurementMode", EyeOneMeasurementMode->currentText()}});
}

void CalibrationPanel::updateColorDeviceDrawer()
{
    if (!isVisible())
        return;
    const QString title = colorModel.page().chromaticitySource;
    const QString deviceName = panel::deviceNameOfTitle(title);
    Colorimeter* driver = deviceName.isEmpty() ? nullptr : colorimeterNamed(deviceName);
    if (!driver) {
        if (!title.isEmpty())
            appLog(QStringLiteral("Unsupported Colorimeter Device: %1").arg(title));
        calibrationdeviceDrawer->close();
        discloseButton->setChecked(true);
        return;
    }
    QPushButton* calibrate = colorTabView->doColorCal;
    if (!manager.isLocked())
        calibrate->setEnabled(false);
    initCalibrationDeviceInfo(driver->init());
    if (!manager.isLocked())
        calibrate->setEnabled(true);
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    const QString type = record ? record->stringValue(QLatin1String(calibration::kType)) : QString();
    if (!type.isEmpty())
        panel::selectTitle(EyeOneScreenType, type);
    if (EyeOneScreenType->currentText().isEmpty() && EyeOneScreenType->count() > 0)
        EyeOneScreenType->setCurrentIndex(0);
}

void CalibrationPanel::setDisplayType()
{
    if (std::optional<Dictionary> record = manager.getCurrentCalibration())
        record->setValue(QLatin1String(calibration::kType), EyeOneScreenType->currentText());
}

void CalibrationPanel::selfCalibrate()
{
    if (manager.selfCalibrate())
        selfCalibrationButton->setEnabled(false);
}

}  // namespace tp
