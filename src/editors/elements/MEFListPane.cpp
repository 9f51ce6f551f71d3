#include "editors/elements/MEFListPane.h"

#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tp {

namespace {

// The table's columns: the row key each shows, and its header.
const ElementListPane::Column kMEFColumns[] = {{"StimulusName", "Elements Type (0)"},
                                               {"PercentElements", "%"},
                                               {"NbElements", "Number"},
                                               {"Distribution", "Distribution"},
                                               {"Lifetime", "Lifetime"}};

}  // namespace

MEFListPane::MEFListPane(DesignerServices& designer, QWidget* parent) : ElementListPane(parent), logic(designer)
{
    QHBoxLayout* layout = makeListAndPreview(logic, kMEFColumns, QAbstractItemView::NoEditTriggers);
    layout->addWidget(buildElementControls());
    layout->addWidget(buildGridControls());
    showLogic();
    fields.form.refuseUndeclaredNames();
}

QWidget* MEFListPane::buildElementControls()
{
    using Sender = MEFListDataSource::Sender;
    using elementpane::edit;
    using elementpane::edits;
    const QStringList jitterTypes{"Uniform", "Gaussian"};
    QFormLayout* elements = fields.box(
        this, QStringLiteral("Elements"),
        {fields.number("Percentage:", "PercentElements", logic.percentElements, {0, 100, 1},
                       edits(logic, Sender::PercentField, Sender::PercentStepper), &logic.percentStepperEnabled),
         fields.field("Number:", "NbElements", logic.nbElements, edit(logic, Sender::NumberField)),
         fields.number("Position jitter (deg):", "SpatialJitter", logic.spatialJitter, {0, 1000, 0.1},
                       edits(logic, Sender::SpatialJitterField, Sender::SpatialJitterStepper)),
         fields.popUp(nullptr, "SpatialJitterType", logic.spatialJitterType, jitterTypes,
                      edit(logic, Sender::SpatialJitterType)),
         fields.number("Orientation jitter (deg):", "OrientationJitter", logic.orientationJitter, {0, 1000, 0.1},
                       edits(logic, Sender::OrientationJitterField, Sender::OrientationJitterStepper)),
         fields.popUp(nullptr, "OrientationJitterType", logic.orientationJitterType, jitterTypes,
                      edit(logic, Sender::OrientationJitterType))});
    QFormLayout* distribution = fields.box(
        this, QStringLiteral("Distribution"),
        {fields.popUp("Kind:", "Distribution", logic.distribution, {"Random", "Glass Patterns"},
                      edit(logic, Sender::Distribution)),
         fields.popUp("Glass structure:", "GlassStructure", logic.glassStructure,
                      {"Concentric", "Radial", "Translational"}, edit(logic, Sender::GlassStructure)),
         fields.field("Rotation (deg):", "CoherentRotation", logic.coherentRotation,
                      edit(logic, Sender::CoherentRotation))});
    return boxColumn({elements->parentWidget(), distribution->parentWidget(),
                      elementpane::lifetimeBox(fields, this, logic,
                                               {"On-Off Async", "On-Off Sync", "Field Update Async",
                                                "Field Update Sync", "Shuffle Async", "Shuffle Sync"},
                                               {"Async Dyn", "Sync Dyn"}, edit(logic, Sender::LifetimeMode),
                                               edit(logic, Sender::DynamicMode))});
}

FormRow MEFListPane::gridRow(const char* label, const char* name, NumberControl& control, double increment,
                             bool whole)
{
    return fields.number(label, name, control, {0, 1000, increment}, [this, &control, whole](bool stepped) {
        if (stepped)
            control.text = whole ? QString::number(qRound(control.stepper)) : QString::number(control.stepper);
        else
            control.stepper = control.text.toDouble();
        logic.updateGridParameters();
    });
}

QWidget* MEFListPane::buildGridControls()
{
    QFormLayout* grid = fields.box(
        this, QStringLiteral("Grid"),
        {fields.popUp("Type:", "GridType", logic.gridType, {"Cartesian", "Cartesian Disk", "Polar"},
                      [this] { logic.updateGridParameters(); }),
         gridRow("Size (deg):", "GridSize", logic.gridSize, 0.5, false),
         gridRow("Samples:", "GridNbSamples", logic.gridNbSamples, 1, true),
         gridRow("Rings:", "GridNbRings", logic.gridNbRings, 1, true),
         fields.text("Seed:", "GridSeed", logic.gridSeed)});
    coordinates = new CoordinateView(logic.coordinates, grid->parentWidget());
    grid->addRow(coordinates);
    elementpane::watchPosition(&lambdaScope, coordinates, [this] { showLogic(); });
    return boxColumn({grid->parentWidget(), elementpane::durationBox(fields, this, logic)});
}

ValueStepper* MEFListPane::percentElementsStepper() const
{
    return control<ValueStepper>("PercentElementsStepper");
}

void MEFListPane::showLogic()
{
    showListAndControls([this](int r, const Dictionary& row, int c) {
        const QString key = QString::fromLatin1(kMEFColumns[c].first);
        return key == QLatin1String("PercentElements") ? logic.percentCell(r) : row.stringValue(key);
    });
    coordinates->showModel();
}

}  // namespace tp
