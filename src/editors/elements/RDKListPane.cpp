#include "editors/elements/RDKListPane.h"

#include "editors/base/SavePreviewPanel.h"
#include "editors/elements/PreviewView.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QDial>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace tp {

namespace {

// The table's columns: the row key each shows, and its header.
const std::pair<const char*, const char*> kRDKColumns[] = {
    {"StimulusName", "Elements Type (0)"}, {"DotsNumber", "Dots"},   {"CoherenceLevel", "Coherence"},
    {"DotSpeed", "Speed"},                 {"MotionType", "Motion"}, {"ZoneShape", "Zone"}};

}  // namespace

RDKListPane::RDKListPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), logic(designer)
{
    table = elementpane::rowTable(this, kRDKColumns, QAbstractItemView::NoEditTriggers);
    connect(table, &QTableWidget::itemSelectionChanged, this, &RDKListPane::selectionChanged);

    preview = new PreviewView(this);
    preview->setMinimumSize(160, 160);
    menu = elementpane::previewMenu(this, preview, [this] { doPreview(); }, [this] { doSaveMovieAs(); });
    scale = elementpane::scaleSlider(this, logic, [this] { showLogic(); });
    savePanel = new SavePreviewPanel(this);
    QHBoxLayout* layout = elementpane::layOutPane(this, table, preview, scale);
    layout->addWidget(buildControls());
    showLogic();
}

QWidget* RDKListPane::buildControls()
{
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    const auto shown = [this] { showLogic(); };
    column->addWidget(buildMotion(controls));
    column->addWidget(buildDots(controls));
    // Lifetime.
    column->addWidget(elementpane::lifetimeBox(
        &lambdaScope, controls, logic, lifetime, {"On-Off Sync", "On-Off Async"}, {"Sync Dyn", "Async Dyn"},
        elementpane::storeTitle(logic.lifetimeModeTitle, [this] { edited(RDKListDataSource::Sender::LifetimeMode); }),
        elementpane::storeTitle(logic.dynamicModeTitle, [this] { edited(RDKListDataSource::Sender::DynamicMode); }),
        shown));

    column->addWidget(buildZone(controls));
    column->addWidget(elementpane::durationBox(&lambdaScope, controls, logic, duration, shown));
    column->addStretch(1);
    return controls;
}


elementpane::NumberEdit RDKListPane::numberAction(NumberControl& control, RDKListDataSource::Sender typed,
                                                 RDKListDataSource::Sender stepped)
{
    return elementpane::storeInto(control, [this, typed, stepped](bool step) {
        logic.updateParameters(step ? stepped : typed);
    });
}

void RDKListPane::edited(RDKListDataSource::Sender sender)
{
    logic.updateParameters(sender);
    showLogic();
}

QGroupBox* RDKListPane::buildMotion(QWidget* parent)
{
    auto* motionBox = new QGroupBox(QStringLiteral("Motion"), parent);
    auto* motion = new QFormLayout(motionBox);
    motionType = popUp(motionBox, {"Uniform", "Radial", "Angular"});
    connect(motionType, &QComboBox::currentTextChanged, &lambdaScope, [this](const QString& title) {
        logic.updateMotionType(title);
        showLogic();
    });
    motion->addRow(QStringLiteral("Type:"), motionType);
    direction = numberField(motionBox);
    directionSlider = new QDial(motionBox);
    directionSlider->setRange(-180, 180);
    directionSlider->setWrapping(true);
    directionSlider->setFixedSize(36, 36);
    auto* angleRow = new QWidget(motionBox);
    auto* angleLayout = new QHBoxLayout(angleRow);
    angleLayout->setContentsMargins(0, 0, 0, 0);
    angleLayout->addWidget(direction, 1);
    angleLayout->addWidget(directionSlider);
    connect(direction, &QLineEdit::editingFinished, &lambdaScope, [this] {
        syncOrientationSlider(directionSlider, direction);
        logic.coherentDirection = direction->text();
        logic.updateParameters(RDKListDataSource::Sender::CoherentDirection);
        showLogic();
    });
    connect(directionSlider, &QDial::valueChanged, &lambdaScope, [this](int value) {
        if (showing)
            return;
        logic.coherentDirection = QString::number(synchedTextFieldOrientation(value));
        logic.updateParameters(RDKListDataSource::Sender::CoherentDirection);
        showLogic();
    });
    radial = popUp(motionBox, {"Inward", "Outward"});
    angular = popUp(motionBox, {"Clockwise", "Anticlockwise"});
    for (QComboBox* directionMenu : {radial, angular})
        connect(directionMenu, &QComboBox::textActivated, &lambdaScope, [this](const QString& title) {
            logic.coherentDirection = title;
            logic.updateParameters(RDKListDataSource::Sender::CoherentDirection);
            showLogic();
        });
    auto* directionRow = new QWidget(motionBox);
    auto* directionLayout = new QHBoxLayout(directionRow);
    directionLayout->setContentsMargins(0, 0, 0, 0);
    directionLayout->addWidget(angleRow);
    directionLayout->addWidget(radial);
    directionLayout->addWidget(angular);
    motion->addRow(QStringLiteral("Direction:"), directionRow);
    return motionBox;
}

QGroupBox* RDKListPane::buildDots(QWidget* parent)
{
    using Sender = RDKListDataSource::Sender;
    const auto shown = [this] { showLogic(); };
    auto* dotsBox = new QGroupBox(QStringLiteral("Dots"), parent);
    auto* dots = new QFormLayout(dotsBox);
    elementpane::addNumberRow(&lambdaScope, dots, "Number:", nbDots, nbDotsStepper, 100000, 1,
                              numberAction(logic.nbDots, Sender::DotsNumberField, Sender::DotsNumberStepper), shown);
    elementpane::addNumberRow(&lambdaScope, dots, "Coherence (%):", coherence, coherenceStepper, 100, 1,
                              numberAction(logic.coherenceLevel, Sender::CoherenceLevelField, Sender::CoherenceLevelStepper), shown);
    elementpane::addNumberRow(&lambdaScope, dots, "Speed (deg/s):", speed, speedStepper, 1000, 0.1,
                              numberAction(logic.dotSpeed, Sender::DotSpeedField, Sender::DotSpeedStepper), shown);
    return dotsBox;
}

QGroupBox* RDKListPane::buildZone(QWidget* parent)
{
    using Sender = RDKListDataSource::Sender;
    const auto shown = [this] { showLogic(); };
    auto* zoneBox = new QGroupBox(QStringLiteral("Zone"), parent);
    auto* zone = new QFormLayout(zoneBox);
    zoneShape = popUp(zoneBox, {"Square", "Disk"});
    connect(zoneShape, &QComboBox::textActivated, &lambdaScope, [this](const QString& title) {
        logic.updateZoneShape(title);
        showLogic();
    });
    zone->addRow(QStringLiteral("Shape:"), zoneShape);
    elementpane::addNumberRow(&lambdaScope, zone, "Size (deg):", zoneSize, zoneSizeStepper, 1000, 0.1,
                              numberAction(logic.zoneSize, Sender::ZoneSizeField, Sender::ZoneSizeStepper), shown);
    elementpane::addNumberRow(&lambdaScope, zone, "Hole (deg):", zoneHole, zoneHoleStepper, 1000, 0.1,
                              numberAction(logic.zoneHoleSize, Sender::ZoneHoleSizeField, Sender::ZoneHoleSizeStepper), shown);
    coordinates = new CoordinateView(logic.zoneCoordinates, zoneBox);
    zone->addRow(coordinates);
    return zoneBox;
}

void RDKListPane::showLogic()
{
    showing = true;
    elementpane::showRows(table, logic, [](int, const Dictionary& row, int c) {
        return row.stringValue(QString::fromLatin1(kRDKColumns[c].first));
    });

    elementpane::selectTitle(motionType, logic.motionType);
    const RDKListDataSource::DirectionControls& shown = logic.directionControls;
    elementpane::showText(direction, logic.coherentDirection, shown.angleEnabled);
    direction->setVisible(shown.angleShown);
    directionSlider->setVisible(shown.angleShown);
    {
        // The dial follows the field without rewriting it: the field shows the row's text.
        const QSignalBlocker block(directionSlider);
        const bool number = isOneNumber(logic.coherentDirection);
        if (number)
            directionSlider->setValue(int(std::lround(synchedSliderOrientation(logic.coherentDirection.toDouble()))));
        directionSlider->setEnabled(number && shown.angleEnabled);
    }
    radial->setVisible(shown.radialShown);
    radial->setEnabled(shown.radialEnabled);
    elementpane::selectTitle(radial, logic.coherentDirection);
    angular->setVisible(shown.angularShown);
    angular->setEnabled(shown.angularEnabled);
    elementpane::selectTitle(angular, logic.coherentDirection);

    elementpane::showText(nbDots, logic.nbDots.text);
    elementpane::showStepper(nbDotsStepper, logic.nbDots.stepper);
    elementpane::showText(coherence, logic.coherenceLevel.text);
    elementpane::showStepper(coherenceStepper, logic.coherenceLevel.stepper);
    elementpane::showText(speed, logic.dotSpeed.text);
    elementpane::showStepper(speedStepper, logic.dotSpeed.stepper);

    elementpane::showLifetime(lifetime, logic);

    elementpane::selectTitle(zoneShape, logic.zoneShape);
    elementpane::showText(zoneSize, logic.zoneSize.text);
    elementpane::showStepper(zoneSizeStepper, logic.zoneSize.stepper);
    elementpane::showText(zoneHole, logic.zoneHoleSize.text);
    elementpane::showStepper(zoneHoleStepper, logic.zoneHoleSize.stepper);
    coordinates->showModel();

    elementpane::showTime(duration, logic.duration, logic.frameDuration());
    elementpane::showPreview(preview, logic.previewItems());
    showing = false;
}

void RDKListPane::selectionChanged()
{
    logic.tableViewAction(elementpane::selectedRows(table), table->currentRow());
    showLogic();
}

void RDKListPane::doPreview()
{
    elementpane::runPreview(this, logic);
}

void RDKListPane::doSaveMovieAs()
{
    elementpane::saveMovieAs(this, savePanel, logic);
}

}  // namespace tp
