/*
 * Builds the gamma tab and ties its fields to the page model through the form model of a
 * SheetBinder. A user's change reaches the form first; the row's callback then reads it by name,
 * passes it to the page or the model and, where needed, calls the refresh, plot or calibrate
 * function it was given. In the other direction, show writes the model's controls into the form.
 * The names given to the rows are the link between both ways, so they must agree throughout.
 */
#include "calibration/panel/GammaCalibrationTab_p.h"

#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/GammaPageModel.h"
#include "calibration/records/CalibrationPages.h"
#include "data/plot/DataGraphView.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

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

// The plot's check boxes, in the order of the page's controls ("RGB", "R", "G", "B").
constexpr const char* kPlotChecks[] = {"gammaLCheck", "gammaRCheck", "gammaGCheck", "gammaBCheck"};
constexpr const char* kPlotTitles[] = {"L", "R", "G", "B"};

// A disabled gun stays in the list but cannot be chosen, which keeps each item's index equal to
// its gun's number. Nothing happens when the model is of another class or has no such item.
void setGunEnabled(QComboBox* popup, int index, bool enabled)
{
    if (auto* items = qobject_cast<QStandardItemModel*>(popup->model()))
        if (QStandardItem* item = items->item(index))
            item->setEnabled(enabled);
}

// The title comes first in both variants, so index 0 never starts anything. Later indexes shift:
// "Correction Checking" is item 2 when the measurement is offered and item 1 when it is not. An
// action is therefore passed on by its title, not by its index.
QStringList doCalibrationItems(bool gammaMeasurementOffered)
{
    QStringList items{QLatin1String(GammaCalibrationTab::kDoCalibrationTitle)};
    if (gammaMeasurementOffered)
        items << QLatin1String(GammaCalibrationTab::kGammaMeasurement);
    return items + QStringList{QStringLiteral("Correction Checking"), QStringLiteral("Both for current gun"),
                               QStringLiteral("Both for all guns")};
}

}  // namespace

// The callbacks keep references to the binder's form and to the page model, so both must live as
// long as the tab's widgets can report changes. The pop-up items are put into the form before the
// rows that show them are made.
GammaCalibrationTab::GammaCalibrationTab(SheetBinder& binder, GammaTabLogic logic, QWidget* parent)
    : QWidget(parent), binder(binder)
{
    SheetForm& form = binder.formModel();
    // Added in the order of the GammaGun numbers, because show enables the items by that number.
    for (int gun = 0; gun < kGammaGunCount; ++gun)
        form.addItem(QStringLiteral("gunsGammaCal"), GammaPageModel::gunTitle(GammaGun(gun)));
    for (const QString& item : doCalibrationItems(true))
        form.addItem(QStringLiteral("doGammaCal"), item);
    form.selectItemAtIndex(QStringLiteral("doGammaCal"), 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    makeSettings(layout, logic);

    const auto bound = [this](const char* name) {
        auto* label = new QLabel(this);
        // The member is named through this, as the constructor's parameter of the same name hides
        // it and is not captured. The label is bound to a form name, so show sets its text through
        // the form without touching the widget.
        this->binder.label(label, QLatin1String(name));
        return label;
    };
    nbitsGammaCal = bound("nbitsGammaCal");
    nbitsGunsCal = bound("nbitsGunsCal");
    gammaMinMaxLum = bound("gammaMinMaxLum");
    lastGammacalibrationDate = bound("lastGammacalibrationDate");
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

    graphView = new DataGraphView(this);
    graphView->setObjectName(QStringLiteral("graphView"));
    graphView->setMinimumSize(200, 150);
    // The plot is the only part with a stretch factor, so it takes the height left over when the
    // tab grows.
    layout->addWidget(graphView, 1);
    layout->addWidget(makeBottomRow(logic));
}

// Background, square size and reading count are only kept as text in the page and need no refresh.
// Guns and gamma change what else the tab shows, so their callbacks go through the model and then
// refresh.
void GammaCalibrationTab::makeSettings(QVBoxLayout* page, const GammaTabLogic& logic)
{
    auto* settings = new QFormLayout;
    page->addLayout(settings);
    SheetForm& form = binder.formModel();
    GammaPageModel& model = logic.model;
    GammaPage& values = model.page();
    FormRows rows(binder);
    rows.add(
        settings,
        {panel::colourWellRow(binder, "Background:", "backcolorGammaCal",
                              [&form, &values] { values.backgroundColor = form.text(QStringLiteral("backcolorGammaCal")); }),
         {.label = "Square size (pixels):",
          .name = "nbpixelsGammaCal",
          .changed = [&form, &values] { values.squarePixelSize = form.text(QStringLiteral("nbpixelsGammaCal")); }},
         {.label = "Readings:",
          .name = "nbreadingsGammaCal",
          .changed = [&form, &values] { values.nbReadings = form.text(QStringLiteral("nbreadingsGammaCal")); }},
         {.label = "Guns:",
          .name = "gunsGammaCal",
          .kind = FieldKind::PopUp,
          .changed =
              [&form, &values, &model, refresh = logic.refresh] {
                  // The page must hold the new title before changeGammaGun runs, since the model
                  // is not told the gun in any other way.
                  values.guns = form.titleOfSelectedItem(QStringLiteral("gunsGammaCal"));
                  model.changeGammaGun();
                  refresh();
              }},
         {.label = "Gamma:",
          .name = "gammaValue",
          .changed =
              [&form, &model, refresh = logic.refresh] {
                  model.updateGammaValue(form.text(QStringLiteral("gammaValue")));
                  refresh();
              },
          .beside = [rows, stepper = gammaStepperRow(logic)](QWidget* parent) mutable {
              return rows.make(parent, stepper);
          }}});
    // Fetched only now, as the widgets do not exist until the rows have been added; the stepper is
    // made by the row beside the gamma field.
    nbpixelsGammaCal = binder.bound<QLineEdit>("nbpixelsGammaCal");
    nbreadingsGammaCal = binder.bound<QLineEdit>("nbreadingsGammaCal");
    gunsGammaCal = binder.bound<QComboBox>("gunsGammaCal");
    gammaValue = binder.bound<QLineEdit>("gammaValue");
    gammaValueStepper = binder.bound<QDoubleSpinBox>("gammaValueStepper");
}

// Only a typed gamma is stepped; a measured one is the readings'.
FormRow GammaCalibrationTab::gammaStepperRow(const GammaTabLogic& logic)
{
    SheetForm& form = binder.formModel();
    GammaPageModel& model = logic.model;
    // The range keeps the stepper above zero, which a typed gamma needs: its inverse is the
    // exponent of the correction. It limits the stepper alone, not the text field.
    return {.name = "gammaValueStepper",
            .kind = FieldKind::SpinBox,
            .changed =
                [&form, &model, refresh = logic.refresh] {
                    // Asked at each change rather than when the row is built, because the
                    // measurement type can change while the tab exists.
                    if (model.page().measurementType != QLatin1String("Gamma"))
                        return;
                    // The text goes through a number, so a stepper showing "2.20" hands "2.2" to
                    // the same update that the text field uses.
                    model.updateGammaValue(QString::number(form.text(QStringLiteral("gammaValueStepper")).toDouble()));
                    refresh();
                },
            .range = NumberRange{0.1, 10.0},
            .decimals = 2,
            .step = 0.01};
}

// The plot's check boxes, then the pop-up whose items start the measurements.
QWidget* GammaCalibrationTab::makeBottomRow(const GammaTabLogic& logic)
{
    auto* row = new QWidget(this);
    auto* bottom = new QHBoxLayout(row);
    bottom->setContentsMargins(0, 0, 0, 0);
    SheetForm& form = binder.formModel();
    GammaPageModel& model = logic.model;
    FormRows rows(binder);
    // The index is captured by value, so each box keeps its own place in the titles, the names and
    // the plotted flags. A change only redraws the plot.
    for (std::size_t box = 0; box < std::size(kPlotChecks); ++box)
        bottom->addWidget(rows.make(row, {.label = kPlotTitles[box],
                                          .name = kPlotChecks[box],
                                          .kind = FieldKind::Check,
                                          .changed = [&form, &model, box, plot = logic.plot] {
                                              model.controls().plotted[box] =
                                                  form.isChecked(QLatin1String(kPlotChecks[box]));
                                              plot();
                                          }}));
    bottom->addStretch();
    bottom->addWidget(rows.make(row, {.name = "doGammaCal",
                                      .kind = FieldKind::PopUp,
                                      .changed = [&form, calibrate = logic.calibrate] {
                                          const QString name = QStringLiteral("doGammaCal");
                                          // Covers the title and an empty selection. It also ends
                                          // the matter if setting the selection back below reports
                                          // a change of its own.
                                          if (form.indexOfSelectedItem(name) <= 0)
                                              return;
                                          // The title is read before the selection goes back, or
                                          // the action would be lost. The reset comes before the
                                          // call because a run blocks the main thread: the pop-up
                                          // is already at its title, and the same item can be
                                          // chosen again afterwards.
                                          const QString action = form.titleOfSelectedItem(name);
                                          form.selectItemAtIndex(name, 0);
                                          calibrate(action);
                                      }}));
    gammaLCheck = binder.bound<QCheckBox>("gammaLCheck");
    gammaRCheck = binder.bound<QCheckBox>("gammaRCheck");
    gammaGCheck = binder.bound<QCheckBox>("gammaGCheck");
    gammaBCheck = binder.bound<QCheckBox>("gammaBCheck");
    doGammaCal = binder.bound<QComboBox>("doGammaCal");
    return row;
}

// The texts, check boxes and available guns are brought up to date even when the tab is locked;
// only the enabling at the end depends on the lock.
void GammaCalibrationTab::show(const GammaPageControls& controls, bool locked)
{
    SheetForm& form = binder.formModel();
    for (int gun = 0; gun < kGammaGunCount; ++gun)
        setGunEnabled(gunsGammaCal, gun, controls.gunEnabled[size_t(gun)]);
    for (std::size_t box = 0; box < std::size(kPlotChecks); ++box)
        form.setChecked(QLatin1String(kPlotChecks[box]), controls.plotted[box]);
    const QString calibrate = QStringLiteral("doGammaCal");
    const QStringList items = doCalibrationItems(controls.gammaMeasurementOffered);
    // The list is rebuilt only when the offer of the measurement has changed, so an ordinary
    // refresh leaves the items alone.
    if (form.items(calibrate) != items) {
        form.removeAllItems(calibrate);
        for (const QString& item : items)
            form.addItem(calibrate, item);
    }
    // Needed after a rebuild, which removes the selected item along with the rest.
    form.selectItemAtIndex(calibrate, 0);
    // While the user is typing, the field keeps its text; writing the model's value there would
    // replace an unfinished entry.
    if (!gammaValue->hasFocus())
        form.setText(QStringLiteral("gammaValue"), controls.gammaValue);
    form.setText(QStringLiteral("gammaMinMaxLum"), controls.minMaxLuminance);
    form.setText(QStringLiteral("lastGammacalibrationDate"), controls.lastCalibrationDate);
    form.setText(QStringLiteral("nbitsGammaCal"), controls.gammaBits);
    form.setText(QStringLiteral("nbitsGunsCal"), controls.gunBits);
    // When locked, these fields keep the state they have, so a refresh cannot enable them again.
    if (!locked) {
        form.setEnabled(QStringLiteral("gammaValue"), controls.gammaFieldEnabled);
        form.setEnabled(QStringLiteral("gammaValueStepper"), controls.gammaFieldEnabled);
        form.setEnabled(calibrate, controls.doCalibrationEnabled);
    }
}

}  // namespace tp
