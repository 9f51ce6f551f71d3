#include "editors/elements/RDKListPane.h"

#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/elements/ElementPaneControls.h"
#include "editors/elements/PreviewView.h"
#include "editors/visual/CoordinateView.h"
#include "editors/visual/ValueStepper.h"
#include "widgets/ControlSync.h"

#include <QComboBox>
#include <QDial>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <utility>

namespace tp {

using namespace elementpane;

namespace {

// The table's columns: the row key each shows, and its header.
const std::pair<const char*, const char*> kColumns[] = {
    {"StimulusName", "Elements Type (0)"}, {"DotsNumber", "Dots"},   {"CoherenceLevel", "Coherence"},
    {"DotSpeed", "Speed"},                 {"MotionType", "Motion"}, {"ZoneShape", "Zone"}};

}  // namespace

RDKListPane::RDKListPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), logic(designer)
{
    table = new QTableWidget(0, int(std::size(kColumns)), this);
    for (int c = 0; c < table->columnCount(); ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromLatin1(kColumns[c].second)));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(90);
    table->setMinimumWidth(300);
    connect(table, &QTableWidget::itemSelectionChanged, this, &RDKListPane::selectionChanged);

    preview = new PreviewView(this);
    preview->setMinimumSize(160, 160);
    menu = previewMenu(this, preview, [this] { doPreview(); }, [this] { doSaveMovieAs(); });
    scale = new QSlider(Qt::Horizontal, this);
    scale->setRange(1, 60);
    scale->setValue(int(logic.scalingFactor));
    connect(scale, &QSlider::valueChanged, this, [this](int value) {
        logic.updateScalingFactor(float(value));
        showLogic();
    });
    savePanel = new SavePreviewPanel(this);

    auto* left = new QVBoxLayout;
    left->addWidget(table, 1);
    left->addWidget(preview, 2);
    left->addWidget(scale);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buildControls());
    showLogic();
}

QWidget* RDKListPane::buildControls()
{
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);

    // Motion.
    auto* motionBox = new QGroupBox(QStringLiteral("Motion"), controls);
    auto* motion = new QFormLayout(motionBox);
    motionType = new QComboBox(motionBox);
    motionType->addItems({"Uniform", "Radial", "Angular"});
    connect(motionType, &QComboBox::currentTextChanged, this, [this](const QString& title) {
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
    connect(direction, &QLineEdit::editingFinished, this, [this] {
        syncOrientationSlider(directionSlider, direction);
        logic.coherentDirection = direction->text();
        logic.updateCoherentDirection();
        showLogic();
    });
    connect(directionSlider, &QDial::valueChanged, this, [this](int value) {
        if (showing)
            return;
        logic.coherentDirection = QString::number(synchedTextFieldOrientation(value));
        logic.updateCoherentDirection();
        showLogic();
    });
    radial = new QComboBox(motionBox);
    radial->addItems({"Inward", "Outward"});
    angular = new QComboBox(motionBox);
    angular->addItems({"Clockwise", "Anticlockwise"});
    for (QComboBox* popUp : {radial, angular})
        connect(popUp, &QComboBox::textActivated, this, [this](const QString& title) {
            logic.coherentDirection = title;
            logic.updateCoherentDirection();
            showLogic();
        });
    auto* directionRow = new QWidget(motionBox);
    auto* directionLayout = new QHBoxLayout(directionRow);
    directionLayout->setContentsMargins(0, 0, 0, 0);
    directionLayout->addWidget(angleRow);
    directionLayout->addWidget(radial);
    directionLayout->addWidget(angular);
    motion->addRow(QStringLiteral("Direction:"), directionRow);
    column->addWidget(motionBox);

    // Dots.
    auto* dotsBox = new QGroupBox(QStringLiteral("Dots"), controls);
    auto* dots = new QFormLayout(dotsBox);
    const auto numberRow = [&](QFormLayout* form, const char* label, QLineEdit*& field, ValueStepper*& stepper,
                               double maximum, double increment, auto action) {
        field = numberField(form->parentWidget());
        stepper = new ValueStepper(form->parentWidget());
        stepper->setStepper(0.0, maximum, increment, 0.0);
        form->addRow(QString::fromLatin1(label), withStepper(field, stepper, form->parentWidget()));
        QLineEdit* f = field;
        connect(field, &QLineEdit::editingFinished, this, [this, f, action] {
            action(f->text(), std::nullopt);
            showLogic();
        });
        ValueStepper* s = stepper;
        connect(stepper, &ValueStepper::valueChanged, this, [this, s, action] {
            action(QString(), s->value());
            showLogic();
        });
    };
    using Sender = RDKListDataSource::NumberSender;
    const auto numberAction = [this](RDKListDataSource::NumberControl RDKListDataSource::*control,
                                     void (RDKListDataSource::*update)(Sender)) {
        return [this, control, update](const QString& text, std::optional<double> stepped) {
            if (stepped)
                (logic.*control).stepper = *stepped;
            else
                (logic.*control).text = text;
            (logic.*update)(stepped ? Sender::Stepper : Sender::Field);
        };
    };
    numberRow(dots, "Number:", nbDots, nbDotsStepper, 100000, 1,
              numberAction(&RDKListDataSource::nbDots, &RDKListDataSource::updateDotsNumber));
    numberRow(dots, "Coherence (%):", coherence, coherenceStepper, 100, 1,
              numberAction(&RDKListDataSource::coherenceLevel, &RDKListDataSource::updateCoherenceLevel));
    numberRow(dots, "Speed (deg/s):", speed, speedStepper, 1000, 0.1,
              numberAction(&RDKListDataSource::dotSpeed, &RDKListDataSource::updateDotSpeed));
    column->addWidget(dotsBox);

    // Lifetime.
    auto* lifeBox = new QGroupBox(QStringLiteral("Lifetime"), controls);
    auto* life = new QFormLayout(lifeBox);
    const auto timeAction = [this](TimeControls ElementListFrame::*time, bool lifetime, bool frames) {
        return [this, time, lifetime, frames](const QString& text, std::optional<double> stepped) {
            TimeControls& controls = logic.*time;
            TimeSender sender;
            if (frames) {
                if (stepped)
                    controls.framesStepper = long(*stepped);
                else
                    controls.framesText = text;
                sender = stepped ? TimeSender::FramesStepper : TimeSender::FramesField;
            } else {
                if (stepped)
                    controls.secsStepper = *stepped;
                else
                    controls.secsText = text;
                sender = stepped ? TimeSender::SecsStepper : TimeSender::SecsField;
            }
            if (lifetime)
                logic.updateLifetime(sender);
            else
                logic.updateDuration(sender);
        };
    };
    numberRow(life, "Seconds:", lifetimeSecs, lifetimeSecsStepper, 100000, 1.0 / 60.0,
              timeAction(&ElementListFrame::lifetime, true, false));
    numberRow(life, "Frames:", lifetimeFrames, lifetimeFramesStepper, INT_MAX, 1,
              timeAction(&ElementListFrame::lifetime, true, true));
    lifetimeMode = new QComboBox(lifeBox);
    lifetimeMode->addItems({"On-Off Sync", "On-Off Async"});
    connect(lifetimeMode, &QComboBox::textActivated, this, [this](const QString& title) {
        logic.updateLifetimeMode(title);
        showLogic();
    });
    dynamicMode = new QComboBox(lifeBox);
    dynamicMode->addItems({"Sync Dyn", "Async Dyn"});
    connect(dynamicMode, &QComboBox::textActivated, this, [this](const QString& title) {
        logic.updateDynamicMode(title);
        showLogic();
    });
    life->addRow(QStringLiteral("Lifetime mode:"), lifetimeMode);
    life->addRow(QStringLiteral("Dynamic mode:"), dynamicMode);
    column->addWidget(lifeBox);

    // Zone.
    auto* zoneBox = new QGroupBox(QStringLiteral("Zone"), controls);
    auto* zone = new QFormLayout(zoneBox);
    zoneShape = new QComboBox(zoneBox);
    zoneShape->addItems({"Square", "Disk"});
    connect(zoneShape, &QComboBox::textActivated, this, [this](const QString& title) {
        logic.updateZoneShape(title);
        showLogic();
    });
    zone->addRow(QStringLiteral("Shape:"), zoneShape);
    numberRow(zone, "Size (deg):", zoneSize, zoneSizeStepper, 1000, 0.1,
              numberAction(&RDKListDataSource::zoneSize, &RDKListDataSource::updateZoneSize));
    numberRow(zone, "Hole (deg):", zoneHole, zoneHoleStepper, 1000, 0.1,
              numberAction(&RDKListDataSource::zoneHoleSize, &RDKListDataSource::updateZoneHoleSize));
    coordinates = new CoordinateView(logic.zoneCoordinates, zoneBox);
    zone->addRow(coordinates);
    column->addWidget(zoneBox);

    // Duration.
    auto* durationBox = new QGroupBox(QStringLiteral("Duration"), controls);
    auto* durationForm = new QFormLayout(durationBox);
    numberRow(durationForm, "Seconds:", durationSecs, durationSecsStepper, 100000, 1.0 / 60.0,
              timeAction(&ElementListFrame::duration, false, false));
    numberRow(durationForm, "Frames:", durationFrames, durationFramesStepper, INT_MAX, 1,
              timeAction(&ElementListFrame::duration, false, true));
    column->addWidget(durationBox);
    column->addStretch(1);
    return controls;
}

void RDKListPane::showLogic()
{
    showing = true;
    const Array& rows = logic.rows();
    {
        const QSignalBlocker block(table);
        table->setRowCount(int(rows.count()));
        for (int r = 0; r < int(rows.count()); ++r) {
            const Dictionary row = rows.at(r).toDictionary();
            for (int c = 0; c < table->columnCount(); ++c) {
                const QString text = row.stringValue(QString::fromLatin1(kColumns[c].first));
                QTableWidgetItem* item = table->item(r, c);
                if (!item)
                    table->setItem(r, c, item = new QTableWidgetItem);
                item->setText(text);
            }
        }
        table->horizontalHeaderItem(0)->setText(logic.itemsNumberTitle());
        table->resizeColumnsToContents();
        table->clearSelection();
        for (int r : logic.selectedRows())
            table->selectionModel()->select(table->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    selectTitle(motionType, logic.motionType);
    const RDKListDataSource::DirectionControls& shown = logic.directionControls;
    showText(direction, logic.coherentDirection, shown.angleEnabled);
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
    selectTitle(radial, logic.coherentDirection);
    angular->setVisible(shown.angularShown);
    angular->setEnabled(shown.angularEnabled);
    selectTitle(angular, logic.coherentDirection);

    showText(nbDots, logic.nbDots.text);
    showStepper(nbDotsStepper, logic.nbDots.stepper);
    showText(coherence, logic.coherenceLevel.text);
    showStepper(coherenceStepper, logic.coherenceLevel.stepper);
    showText(speed, logic.dotSpeed.text);
    showStepper(speedStepper, logic.dotSpeed.stepper);

    const TimeControls& life = logic.lifetime;
    showText(lifetimeSecs, life.secsText, life.secsEnabled);
    showStepper(lifetimeSecsStepper, life.secsStepper, life.secsStepperEnabled);
    lifetimeSecsStepper->setSingleStep(logic.frameDuration());
    showText(lifetimeFrames, life.framesText, life.framesEnabled);
    showStepper(lifetimeFramesStepper, double(life.framesStepper), life.framesStepperEnabled);
    selectTitle(lifetimeMode, logic.lifetimeModeTitle);
    selectTitle(dynamicMode, logic.dynamicModeTitle);

    selectTitle(zoneShape, logic.zoneShape);
    showText(zoneSize, logic.zoneSize.text);
    showStepper(zoneSizeStepper, logic.zoneSize.stepper);
    showText(zoneHole, logic.zoneHoleSize.text);
    showStepper(zoneHoleStepper, logic.zoneHoleSize.stepper);
    coordinates->showModel();

    const TimeControls& time = logic.duration;
    showText(durationSecs, time.secsText, time.secsEnabled);
    showStepper(durationSecsStepper, time.secsStepper, time.secsStepperEnabled);
    durationSecsStepper->setSingleStep(logic.frameDuration());
    showText(durationFrames, time.framesText, time.framesEnabled);
    showStepper(durationFramesStepper, double(time.framesStepper), time.framesStepperEnabled);

    showPreview(preview, logic.previewItems());
    showing = false;
}

void RDKListPane::selectionChanged()
{
    std::vector<int> selected;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        selected.push_back(index.row());
    const int clicked = table->currentRow();
    logic.tableViewAction(std::move(selected), clicked);
    showLogic();
}

void RDKListPane::doPreview()
{
    commitTyping(this);
    logic.doPreview();
}

void RDKListPane::doSaveMovieAs()
{
    commitTyping(this);
    savePanel->setMovieMode();
    beginSheet(savePanel, window(), [this](int code) {
        savePanel->hide();
        logic.savepreviewSheetDidEnd(savePanel->choices(), code);
    });
}

}  // namespace tp
