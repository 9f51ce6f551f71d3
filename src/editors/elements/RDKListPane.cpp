#include "editors/elements/RDKListPane.h"

#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/controls/SmallControls.h"

#include <QComboBox>
#include <QDial>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace tp {

namespace {

// The table's columns: the row key each shows, and its header.
const ElementListPane::Column kRDKColumns[] = {
    {"StimulusName", "Elements Type (0)"}, {"DotsNumber", "Dots"},   {"CoherenceLevel", "Coherence"},
    {"DotSpeed", "Speed"},                 {"MotionType", "Motion"}, {"ZoneShape", "Zone"}};

}  // namespace

RDKListPane::RDKListPane(DesignerServices& designer, QWidget* parent) : ElementListPane(parent), logic(designer)
{
    makeListAndPreview(logic, kRDKColumns, QAbstractItemView::NoEditTriggers)->addWidget(buildControls());
    showLogic();
}

QWidget* RDKListPane::buildControls()
{
    using Sender = RDKListDataSource::Sender;
    using elementpane::edit;
    using elementpane::edits;
    QFormLayout* motion = fields.box(
        this, QStringLiteral("Motion"),
        {{.label = "Type:", .kind = FieldKind::Custom, .custom = [this](QWidget* box) { return buildMotionType(box); }},
         {.label = "Direction:",
          .kind = FieldKind::Custom,
          .custom = [this](QWidget* box) { return buildDirection(box); }}});
    QFormLayout* dots = fields.box(
        this, QStringLiteral("Dots"),
        {fields.number("Number:", "DotsNumber", logic.nbDots, {0, 100000, 1},
                       edits(logic, Sender::DotsNumberField, Sender::DotsNumberStepper)),
         fields.number("Coherence (%):", "CoherenceLevel", logic.coherenceLevel, {0, 100, 1},
                       edits(logic, Sender::CoherenceLevelField, Sender::CoherenceLevelStepper)),
         fields.number("Speed (deg/s):", "DotSpeed", logic.dotSpeed, {0, 1000, 0.1},
                       edits(logic, Sender::DotSpeedField, Sender::DotSpeedStepper))});
    QGroupBox* lifetime =
        elementpane::lifetimeBox(fields, this, logic, {"On-Off Sync", "On-Off Async"}, {"Sync Dyn", "Async Dyn"},
                                 edit(logic, Sender::LifetimeMode), edit(logic, Sender::DynamicMode));
    QFormLayout* zone = fields.box(
        this, QStringLiteral("Zone"),
        {fields.popUp("Shape:", "ZoneShape", logic.zoneShape, {"Square", "Disk"}, edit(logic, Sender::ZoneShape)),
         fields.number("Size (deg):", "ZoneSize", logic.zoneSize, {0, 1000, 0.1},
                       edits(logic, Sender::ZoneSizeField, Sender::ZoneSizeStepper)),
         fields.number("Hole (deg):", "ZoneHoleSize", logic.zoneHoleSize, {0, 1000, 0.1},
                       edits(logic, Sender::ZoneHoleSizeField, Sender::ZoneHoleSizeStepper))});
    coordinates = new CoordinateView(logic.zoneCoordinates, zone->parentWidget());
    zone->addRow(coordinates);
    elementpane::watchPosition(&lambdaScope, coordinates, [this] { showLogic(); });
    return boxColumn({motion->parentWidget(), dots->parentWidget(), lifetime, zone->parentWidget(),
                      elementpane::durationBox(fields, this, logic)});
}

// The motion type follows its pop-up's text, a choice of the user's or one set from code.
QWidget* RDKListPane::buildMotionType(QWidget* parent)
{
    motionType = popUp(parent, {"Uniform", "Radial", "Angular"});
    connect(motionType, &QComboBox::currentTextChanged, &lambdaScope, [this](const QString& title) {
        logic.updateMotionType(title);
        showLogic();
    });
    return motionType;
}

QWidget* RDKListPane::buildDirection(QWidget* parent)
{
    const auto directionEdited = [this](const QString& text) {
        logic.coherentDirection = text;
        logic.updateParameters(RDKListDataSource::Sender::CoherentDirection);
        showLogic();
    };
    direction = numberField(parent);
    directionSlider = new QDial(parent);
    directionSlider->setRange(-180, 180);
    directionSlider->setWrapping(true);
    directionSlider->setFixedSize(36, 36);
    auto* angleRow = new QWidget(parent);
    auto* angleLayout = new QHBoxLayout(angleRow);
    angleLayout->setContentsMargins(0, 0, 0, 0);
    angleLayout->addWidget(direction, 1);
    angleLayout->addWidget(directionSlider);
    connect(direction, &QLineEdit::editingFinished, &lambdaScope, [this, directionEdited] {
        syncOrientationSlider(directionSlider, direction);
        directionEdited(direction->text());
    });
    connect(directionSlider, &QDial::valueChanged, &lambdaScope, [this, directionEdited](int value) {
        if (!showing)
            directionEdited(QString::number(synchedTextFieldOrientation(value)));
    });
    radial = popUp(parent, {"Inward", "Outward"});
    angular = popUp(parent, {"Clockwise", "Anticlockwise"});
    for (QComboBox* directionMenu : {radial, angular})
        connect(directionMenu, &QComboBox::textActivated, &lambdaScope, directionEdited);
    auto* directionRow = new QWidget(parent);
    auto* directionLayout = new QHBoxLayout(directionRow);
    directionLayout->setContentsMargins(0, 0, 0, 0);
    directionLayout->addWidget(angleRow);
    directionLayout->addWidget(radial);
    directionLayout->addWidget(angular);
    return directionRow;
}

void RDKListPane::showDirection()
{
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
}

void RDKListPane::showLogic()
{
    showing = true;
    showListAndControls([](int, const Dictionary& row, int c) {
        return row.stringValue(QString::fromLatin1(kRDKColumns[c].first));
    });
    showDirection();
    coordinates->showModel();
    showing = false;
}

}  // namespace tp
