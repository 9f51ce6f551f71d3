// The calibration panel's "Gamma" page: its controls filled from GammaPageModel, the user's
// changes sent to it, the plot drawn from the data sets it makes, and the measurements started
// through GammaCalibrationProcedure.
#include "calibration/colorimeters/ColorimeterChoice_p.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/GammaCalibrationProcedure_p.h"
#include "calibration/panel/GammaCalibrationTab_p.h"
#include "calibration/panel/GammaPageModel.h"
#include "calibration/panel/GammaRunOnExperiment_p.h"
#include "calibration/panel/PanelDrawer_p.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/records/GammaRecord.h"
#include "data/plot/DataGraphView.h"
#include "data/plot/PlotNames.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "widgets/forms/SheetForm.h"

#include <QPushButton>

namespace tp {

// The runs are made before the procedure, which is given a reference to them, and gammaModel must
// already exist. The callbacks capture the panel, so the runs must not outlive it.
void CalibrationPanel::makeGammaProcedure()
{
    gammaRuns = std::make_unique<GammaRunOnExperiment>(
        manager, GammaRunOnExperiment::PanelSide{
                     [this](const QString& type) { updateGammaDeviceDrawer(type); },
                     [this] { initCalibrationDeviceOption(); }, [this] { selfCalibrate(); },
                     [this](const Dictionary&) {
                         // The dictionary passed in is ignored: the plot and the completion are
                         // both taken from the manager's current record, so that record must be up
                         // to date when this is called.
                         plotGammaCalibration();
                         updateCompletionLevel(manager.getCurrentCalibration());
                     }});
    gammaProcedure = std::make_unique<GammaCalibrationProcedure>(manager, *gammaModel, *gammaRuns);
}

GammaPageModel& CalibrationPanel::gammaPage()
{
    return *gammaModel;
}

GammaCalibrationTab& CalibrationPanel::gammaPageTab() const
{
    return *gammaTab;
}

// Runs a measurement action from the page and then refreshes the whole panel, not just this page,
// as the run may have changed the current record.
void CalibrationPanel::gammaCalibrate(const QString& action)
{
    // Taking the focus ends the editing of a field still being typed in, so that its text can
    // reach the page before the run starts.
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
    // syncChromaticMode is not given the title, so the page must hold the new mode first. The
    // Bits# table comes after it, because whether one is written depends on the calibration's
    // chromatic mode.
    manager.pages().gamma.chromaticMode = title;
    gammaModel->syncChromaticMode();
    manager.saveBitsSharpLUT();
    refreshGamma();
}

// Stores the type before the model reacts to it, then starts the matching device, which may ask
// for a zero-calibration, and refreshes the page last so that it shows the outcome.
void CalibrationPanel::changeGammaMeasurementType(const QString& title)
{
    manager.pages().gamma.measurementType = title;
    gammaModel->changeGammaGun();
    updateGammaDeviceDrawer(title);
    refreshGamma();
}

// The gamma counterpart of updateColorDeviceDrawer: the same title mapping and the same drawer, so
// the drawer shows whichever device was started last, for either page.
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
    // Off while the driver starts and its question may be open, so that the button cannot begin a
    // measurement in between.
    form->setEnabled(QStringLiteral("doGammaCal"), false);
    initCalibrationDeviceInfo(driver->init());
    form->setEnabled(QStringLiteral("doGammaCal"), true);
    selectScreenType();
}

void CalibrationPanel::showGammaRecord(const std::optional<Dictionary>& record)
{
    // Without a record, or with one that has no gamma dictionary, the page keeps the values it
    // has.
    if (record && record->value(QLatin1String(calibration::kGamma)).isDictionary())
        gammaModel->updateGammaCalibrationGUI(record->dictionaryValue(QLatin1String(calibration::kGamma)));
}

// Draws the plot anew from the current record each time. Both axes run from 0 to 1, as intensity
// and luminance are normalized.
void CalibrationPanel::plotGammaCalibration()
{
    DataGraphView& view = *gammaTab->graphView;
    // Data sets are added one by one below, so without this reset the earlier curves would remain
    // under the new ones.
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
        // Without reading sets an empty XY plot is shown in place of the former curves.
        view.setCurrentPlotTo(QStringLiteral("XY"));
    }
    view.update();
}

// Copies the page's values to the controls, never the other way, so a change must be stored in the
// page before this is called or the control falls back to the old value.
void CalibrationPanel::refreshGamma()
{
    const GammaPage& values = manager.pages().gamma;
    form->selectItemWithTitle(QStringLiteral("measurementypeGammaCal"), values.measurementType);
    // An empty mode shows the application's default without storing it, so the page itself stays
    // empty.
    form->selectItemWithTitle(QStringLiteral("gammaChromaticMode"), values.chromaticMode.isEmpty()
                                                                        ? appServices().getDefaultChromaticMode()
                                                                        : values.chromaticMode);
    form->setText(QStringLiteral("backcolorGammaCal"), values.backgroundColor);
    form->setText(QStringLiteral("nbpixelsGammaCal"), values.squarePixelSize);
    form->setText(QStringLiteral("nbreadingsGammaCal"), values.nbReadings);
    form->selectItemWithTitle(QStringLiteral("gunsGammaCal"), values.guns);
    // Up to ten significant digits without trailing zeros: 2.5 reads "2.5".
    form->setText(QStringLiteral("gammaValueStepper"), QString::number(values.gammaValue, 'g', 10));
    gammaTab->show(gammaModel->controls(), manager.isLocked());
    plotGammaCalibration();
}

}  // namespace tp
