#include "calibration/panel/GammaCalibrationTab_p.h"

#include "calibration/panel/GammaPageModel.h"
#include "data/plot/DataGraphView.h"
#include "widgets/controls/ColourWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tp {

namespace {

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void setItemEnabled(QComboBox* popup, int index, bool enabled)
{
    if (auto* items = qobject_cast<QStandardItemModel*>(popup->model()))
        if (QStandardItem* item = items->item(index))
            item->setEnabled(enabled);
}

}  // namespace

GammaCalibrationTab::GammaCalibrationTab(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* settings = new QFormLayout;
    backcolorGammaCal = named(new ColourWell(this), "backcolorGammaCal");
    nbpixelsGammaCal = named(new QLineEdit(this), "nbpixelsGammaCal");
    nbreadingsGammaCal = named(new QLineEdit(this), "nbreadingsGammaCal");
    gunsGammaCal = named(new QComboBox(this), "gunsGammaCal");
    for (int gun = 0; gun < kGammaGunCount; ++gun)
        gunsGammaCal->addItem(GammaPageModel::gunTitle(GammaGun(gun)));
    settings->addRow(QStringLiteral("Background:"), backcolorGammaCal);
    settings->addRow(QStringLiteral("Square size (pixels):"), nbpixelsGammaCal);
    settings->addRow(QStringLiteral("Readings:"), nbreadingsGammaCal);
    settings->addRow(QStringLiteral("Guns:"), gunsGammaCal);

    gammaValue = named(new QLineEdit(this), "gammaValue");
    gammaValueStepper = named(new QDoubleSpinBox(this), "gammaValueStepper");
    gammaValueStepper->setRange(0.1, 10.0);
    gammaValueStepper->setSingleStep(0.01);
    gammaValueStepper->setDecimals(2);
    auto* gammaRow = new QHBoxLayout;
    gammaRow->addWidget(gammaValue, 1);
    gammaRow->addWidget(gammaValueStepper);
    settings->addRow(QStringLiteral("Gamma:"), gammaRow);
    layout->addLayout(settings);

    nbitsGammaCal = named(new QLabel(this), "nbitsGammaCal");
    nbitsGunsCal = named(new QLabel(this), "nbitsGunsCal");
    gammaMinMaxLum = named(new QLabel(this), "gammaMinMaxLum");
    lastGammacalibrationDate = named(new QLabel(this), "lastGammacalibrationDate");
    lastGammacalibrationDate->setToolTip(
        QStringLiteral("Days since the chosen gun was measured / since its correction was checked; "
                       "? when not done yet. Until every gun is measured and checked, the calibration counts as "
                       "expired."));
    auto* bits = new QHBoxLayout;
    bits->addWidget(nbitsGammaCal);
    bits->addStretch();
    bits->addWidget(nbitsGunsCal);
    layout->addLayout(bits);
    auto* ages = new QHBoxLayout;
    ages->addWidget(gammaMinMaxLum);
    ages->addStretch();
    ages->addWidget(lastGammacalibrationDate);
    layout->addLayout(ages);

    graphView = named(new DataGraphView(this), "graphView");
    graphView->setMinimumSize(200, 150);
    layout->addWidget(graphView, 1);

    auto* bottom = new QHBoxLayout;
    gammaLCheck = named(new QCheckBox(QStringLiteral("L"), this), "gammaLCheck");
    gammaRCheck = named(new QCheckBox(QStringLiteral("R"), this), "gammaRCheck");
    gammaGCheck = named(new QCheckBox(QStringLiteral("G"), this), "gammaGCheck");
    gammaBCheck = named(new QCheckBox(QStringLiteral("B"), this), "gammaBCheck");
    for (QCheckBox* box : {gammaLCheck, gammaRCheck, gammaGCheck, gammaBCheck})
        bottom->addWidget(box);
    bottom->addStretch();
    doGammaCal = named(new QComboBox(this), "doGammaCal");
    for (const char* item : {kDoCalibrationTitle, kGammaMeasurement, "Correction Checking", "Both for current gun",
                             "Both for all guns"})
        doGammaCal->addItem(QLatin1String(item));
    bottom->addWidget(doGammaCal);
    layout->addLayout(bottom);
}

void GammaCalibrationTab::show(const GammaPageControls& controls, bool locked)
{
    for (int gun = 0; gun < kGammaGunCount; ++gun)
        setItemEnabled(gunsGammaCal, gun, controls.gunEnabled[size_t(gun)]);
    QCheckBox* const boxes[4] = {gammaLCheck, gammaRCheck, gammaGCheck, gammaBCheck};
    for (int box = 0; box < 4; ++box)
        boxes[box]->setChecked(controls.plotted[size_t(box)]);
    const int measurementItem = doGammaCal->findText(QLatin1String(kGammaMeasurement));
    if (controls.gammaMeasurementOffered && measurementItem < 0)
        doGammaCal->insertItem(1, QLatin1String(kGammaMeasurement));
    else if (!controls.gammaMeasurementOffered && measurementItem >= 0)
        doGammaCal->removeItem(measurementItem);
    doGammaCal->setCurrentIndex(0);
    if (!gammaValue->hasFocus())
        gammaValue->setText(controls.gammaValue);
    gammaMinMaxLum->setText(controls.minMaxLuminance);
    lastGammacalibrationDate->setText(controls.lastCalibrationDate);
    nbitsGammaCal->setText(controls.gammaBits);
    nbitsGunsCal->setText(controls.gunBits);
    if (!locked) {
        gammaValue->setEnabled(controls.gammaFieldEnabled);
        gammaValueStepper->setEnabled(controls.gammaFieldEnabled);
        doGammaCal->setEnabled(controls.doCalibrationEnabled);
    }
}

}  // namespace tp
