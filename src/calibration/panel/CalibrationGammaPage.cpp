// The calibration panel's "Gamma" page: its controls filled from GammaPageModel, the user's
// changes sent to it, the plot drawn from the data sets it makes, and the measurements started
// through GammaCalibrationProcedure.
#include "calibration/colorimeters/ColorimeterChoice_p.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/GammaCalibrationProcedure_p.h"
#include "calibration/panel/GammaCalibrationTab_p.h"
#include "calibration/panel/GammaPageModel.h"
#include "calibration/panel/GammaRunOnExperiment_p.h"
#include "calibration/panel/PanelDrawer_p.h"
#include "calibration/records/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/records/GammaRecord.h"
#include "data/plot/DataGraphView.h"
#include "data/plot/PlotNames.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "widgets/controls/ColourWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace tp {

void CalibrationPanel::connectGammaPage()
{
    gammaRuns = std::make_unique<GammaRunOnExperiment>(
        manager, GammaRunOnExperiment::PanelSide{
                     [this](const QString& type) { updateGammaDeviceDrawer(type); },
                     [this] { initCalibrationDeviceOption(); }, [this] { selfCalibrate(); },
                     [this](const Dictionary&) {
                         plotGammaCalibration();
                         updateCompletionLevel(manager.getCurrentCalibration());
                     }});
    gammaProcedure = std::make_unique<GammaCalibrationProcedure>(manager, *gammaModel, *gammaRuns);

    GammaCalibrationTab& tab = *gammaTab;
    GammaPage& values = manager.pages().gamma;
    connect(tab.backcolorGammaCal, &ColourWell::colourChanged, &lambdaScope,
            [&values, &tab] { values.backgroundColor = setStringfromColor(tab.backcolorGammaCal->colour()); });
    connect(tab.nbpixelsGammaCal, &QLineEdit::editingFinished, &lambdaScope,
            [&values, &tab] { values.squarePixelSize = tab.nbpixelsGammaCal->text(); });
    connect(tab.nbreadingsGammaCal, &QLineEdit::editingFinished, &lambdaScope,
            [&values, &tab] { values.nbReadings = tab.nbreadingsGammaCal->text(); });
    connect(tab.gunsGammaCal, &QComboBox::textActivated, &lambdaScope, [this, &values](const QString& title) {
        values.guns = title;
        gammaModel->changeGammaGun();
        refreshGamma();
    });
    connect(tab.gammaValue, &QLineEdit::editingFinished, &lambdaScope, [this, &tab] {
        gammaModel->updateGammaValue(tab.gammaValue->text());
        refreshGamma();
    });
    connect(tab.gammaValueStepper, &QDoubleSpinBox::valueChanged, &lambdaScope, [this, &values, &tab](double value) {
        if (refreshing || values.measurementType != QLatin1String("Gamma"))
            return;
        gammaModel->updateGammaValue(QString::number(value));
        refreshGamma();
    });
    for (int box = 0; box < 4; ++box) {
        QCheckBox* check = std::array<QCheckBox*, 4>{tab.gammaLCheck, tab.gammaRCheck, tab.gammaGCheck, tab.gammaBCheck}[size_t(box)];
        connect(check, &QCheckBox::toggled, &lambdaScope, [this, box](bool on) {
            if (refreshing)
                return;
            gammaModel->controls().plotted[size_t(box)] = on;
            plotGammaCalibration();
        });
    }
    connect(tab.doGammaCal, &QComboBox::activated, &lambdaScope, [this, &tab](int index) {
        if (index <= 0)
            return;
        const QString action = tab.doGammaCal->itemText(index);
        tab.doGammaCal->setCurrentIndex(0);
        gammaCalibrate(action);
    });
}

GammaPageModel& CalibrationPanel::gammaPage()
{
    return *gammaModel;
}

GammaCalibrationTab& CalibrationPanel::gammaPageTab() const
{
    return *gammaTab;
}

void CalibrationPanel::gammaCalibrate(const QString& action)
{
    setFocus();
    gammaProcedure->gammaCalibrate(action);
    refresh();
}

void CalibrationPanel::checkBitStealing()
{
    gammaModel->checkBitStealing();
    refreshGamma();
}

void CalibrationPanel::changeGammaChromaticMode(const QString& title)
{
    manager.pages().gamma.chromaticMode = title;
    gammaModel->syncChromaticMode();
    manager.saveBitsSharpLUT();
    refreshGamma();
}

void CalibrationPanel::changeGammaMeasurementType(const QString& title)
{
    manager.pages().gamma.measurementType = title;
    gammaModel->changeGammaGun();
    updateGammaDeviceDrawer(title);
    refreshGamma();
}

void CalibrationPanel::updateGammaDeviceDrawer(const QString& measurementType)
{
    if (!isVisible())
        return;
    const QString deviceName = panel::deviceNameOfTitle(measurementType);
    Colorimeter* driver = deviceName.isEmpty() ? nullptr : colorimeterNamed(deviceName);
    if (!driver) {
        if (!measurementType.isEmpty())
            appLog(QStringLiteral("Unsupported Photometer Device: %1").arg(measurementType));
        calibrationdeviceDrawer->close();
        discloseButton->setChecked(true);
        return;
    }
    gammaTab->doGammaCal->setEnabled(false);
    initCalibrationDeviceInfo(driver->init());
    gammaTab->doGammaCal->setEnabled(true);
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    const QString type = record ? record->stringValue(QLatin1String(calibration::kType)) : QString();
    if (!type.isEmpty())
        panel::selectTitle(EyeOneScreenType, type);
    if (EyeOneScreenType->currentText().isEmpty() && EyeOneScreenType->count() > 0)
        EyeOneScreenType->setCurrentIndex(0);
}

void CalibrationPanel::showGammaRecord(const std::optional<Dictionary>& record)
{
    if (record && record->value(QLatin1String(calibration::kGamma)).isDictionary())
        gammaModel->updateGammaCalibrationGUI(record->dictionaryValue(QLatin1String(calibration::kGamma)));
}

void CalibrationPanel::plotGammaCalibration()
{
    DataGraphView& view = *gammaTab->graphView;
    view.resetData();
    view.setAxesAndLabelsWithXTitle(QStringLiteral("Gun Normalized Intensity"), QStringLiteral("Normalized Luminance"), 0.0,
                                    1.0, 0.0, 1.0, 3, 3, 0, 0);
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    const Dictionary gammaRecord = record ? record->dictionaryValue(QLatin1String(calibration::kGamma)) : Dictionary();
    if (gammaRecord.value(QLatin1String(gamma::kReadingSets)).isDictionary()) {
        const Array sets = gammaModel->plotGammaCalibration(gammaRecord.dictionaryValue(QLatin1String(gamma::kReadingSets)));
        for (qsizetype i = 0; i < sets.count(); ++i)
            view.addData(sets.at(i).toDictionary());
    } else {
        view.setCurrentPlotTo(QStringLiteral("XY"));
    }
    view.update();
}

void CalibrationPanel::refreshGamma()
{
    const GammaPage& values = manager.pages().gamma;
    panel::selectTitle(measurementypeGammaCal, values.measurementType);
    panel::selectTitle(gammaChromaticMode,
                values.chromaticMode.isEmpty() ? appServices().getDefaultChromaticMode() : values.chromaticMode);
    GammaCalibrationTab& tab = *gammaTab;
    const bool wasRefreshing = refreshing;
    refreshing = true;
    tab.backcolorGammaCal->setColour(getRGBAfromString(values.backgroundColor));
    panel::setText(tab.nbpixelsGammaCal, values.squarePixelSize);
    panel::setText(tab.nbreadingsGammaCal, values.nbReadings);
    panel::selectTitle(tab.gunsGammaCal, values.guns);
    {
        const QSignalBlocker blocker(tab.gammaValueStepper);
        tab.gammaValueStepper->setValue(values.gammaValue);
    }
    tab.show(gammaModel->controls(), manager.isLocked());
    refreshing = wasRefreshing;
    plotGammaCalibration();
}

}  // namespace tp
