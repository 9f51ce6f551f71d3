#include "editors/elements/MEFListPane.h"

#include "editors/base/SavePreviewPanel.h"
#include "editors/elements/PreviewView.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace tp {

namespace {

// The table's columns: the row key each shows, and its header.
const std::pair<const char*, const char*> kMEFColumns[] = {{"StimulusName", "Elements Type (0)"},
                                                           {"PercentElements", "%"},
                                                           {"NbElements", "Number"},
                                                           {"Distribution", "Distribution"},
                                                           {"Lifetime", "Lifetime"}};

}  // namespace

MEFListPane::MEFListPane(DesignerServices& designer, QWidget* parent) : QWidget(parent), logic(designer)
{
    table = elementpane::rowTable(this, kMEFColumns, QAbstractItemView::NoEditTriggers);
    connect(table, &QTableWidget::itemSelectionChanged, this, &MEFListPane::selectionChanged);

    preview = new PreviewView(this);
    preview->setMinimumSize(160, 160);
    menu = elementpane::previewMenu(this, preview, [this] { doPreview(); }, [this] { doSaveMovieAs(); });
    scale = elementpane::scaleSlider(this, logic, [this] { showLogic(); });
    savePanel = new SavePreviewPanel(this);
    QHBoxLayout* layout = elementpane::layOutPane(this, table, preview, scale);
    layout->addWidget(buildElementControls());
    layout->addWidget(buildGridControls());
    showLogic();
}

void MEFListPane::edited(MEFListDataSource::Sender sender)
{
    logic.updateParameters(sender);
    showLogic();
}

QWidget* MEFListPane::buildElementControls()
{
    using Sender = MEFListDataSource::Sender;
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    const auto shown = [this] { showLogic(); };

    column->addWidget(buildElements(controls));
    column->addWidget(buildDistribution(controls));

    // Lifetime.
    column->addWidget(elementpane::lifetimeBox(
        &lambdaScope, controls, logic, lifetime,
        {"On-Off Async", "On-Off Sync", "Field Update Async", "Field Update Sync", "Shuffle Async", "Shuffle Sync"},
        {"Async Dyn", "Sync Dyn"},
        elementpane::storeTitle(logic.lifetimeModeTitle, [this] { edited(Sender::LifetimeMode); }),
        elementpane::storeTitle(logic.dynamicModeTitle, [this] { edited(Sender::DynamicMode); }),
        shown));
    column->addStretch(1);
    return controls;
}

QGroupBox* MEFListPane::buildElements(QWidget* parent)
{
    using Sender = MEFListDataSource::Sender;
    const auto shown = [this] { showLogic(); };
    auto* elementsBox = new QGroupBox(QStringLiteral("Elements"), parent);
    auto* elements = new QFormLayout(elementsBox);
    elementpane::addNumberRow(
        &lambdaScope, elements, "Percentage:", percent, percentStepper, 100, 1,
        elementpane::storeInto(
            logic.percentElements,
            [this](bool stepped) { logic.updateParameters(stepped ? Sender::PercentStepper : Sender::PercentField); }),
        shown);
    number = numberField(elementsBox);
    elements->addRow(QStringLiteral("Number:"), number);
    connect(number, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.nbElements.text = number->text();
        edited(Sender::NumberField);
    });
    const auto jitterRow = [&](const char* label, QLineEdit*& field, ValueStepper*& stepper, QComboBox*& type,
                               NumberControl MEFListDataSource::*control, Sender fieldSender,
                               Sender stepperSender, QString MEFListDataSource::*typeTitle, Sender typeSender) {
        elementpane::addNumberRow(
            &lambdaScope, elements, label, field, stepper, 1000, 0.1,
            elementpane::storeInto(logic.*control,
                                   [this, fieldSender, stepperSender](bool stepped) {
                                       logic.updateParameters(stepped ? stepperSender : fieldSender);
                                   }),
            shown);
        type = popUp(elementsBox, {"Uniform", "Gaussian"});
        elements->addRow(QString(), type);
        connect(type, &QComboBox::textActivated, &lambdaScope,
                elementpane::storeTitle(logic.*typeTitle, [this, typeSender] { edited(typeSender); }));
    };
    jitterRow("Position jitter (deg):", spatialJitter, spatialJitterStepper, spatialJitterType,
              &MEFListDataSource::spatialJitter, Sender::SpatialJitterField, Sender::SpatialJitterStepper,
              &MEFListDataSource::spatialJitterType, Sender::SpatialJitterType);
    jitterRow("Orientation jitter (deg):", orientationJitter, orientationJitterStepper, orientationJitterType,
              &MEFListDataSource::orientationJitter, Sender::OrientationJitterField, Sender::OrientationJitterStepper,
              &MEFListDataSource::orientationJitterType, Sender::OrientationJitterType);
    return elementsBox;
}

QGroupBox* MEFListPane::buildDistribution(QWidget* parent)
{
    using Sender = MEFListDataSource::Sender;
    auto* distributionBox = new QGroupBox(QStringLiteral("Distribution"), parent);
    auto* distributionForm = new QFormLayout(distributionBox);
    distribution = popUp(distributionBox, {"Random", "Glass Patterns"});
    connect(distribution, &QComboBox::textActivated, &lambdaScope,
            elementpane::storeTitle(logic.distribution, [this] { edited(Sender::Distribution); }));
    distributionForm->addRow(QStringLiteral("Kind:"), distribution);
    glassStructure = popUp(distributionBox, {"Concentric", "Radial", "Translational"});
    connect(glassStructure, &QComboBox::textActivated, &lambdaScope,
            elementpane::storeTitle(logic.glassStructure, [this] { edited(Sender::GlassStructure); }));
    distributionForm->addRow(QStringLiteral("Glass structure:"), glassStructure);
    rotation = numberField(distributionBox);
    connect(rotation, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.coherentRotation.text = rotation->text();
        edited(Sender::CoherentRotation);
    });
    distributionForm->addRow(QStringLiteral("Rotation (deg):"), rotation);
    return distributionBox;
}

QWidget* MEFListPane::buildGridControls()
{
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    const auto shown = [this] { showLogic(); };

    auto* gridBox = new QGroupBox(QStringLiteral("Grid"), controls);
    auto* grid = new QFormLayout(gridBox);
    gridType = popUp(gridBox, {"Cartesian", "Cartesian Disk", "Polar"});
    connect(gridType, &QComboBox::textActivated, &lambdaScope, [this](const QString& title) {
        logic.gridType = title;
        logic.updateGridParameters();
        showLogic();
    });
    grid->addRow(QStringLiteral("Type:"), gridType);
    // A grid field and its stepper are kept together, then the grid is recounted.
    const auto gridEdit = [this](NumberControl MEFListDataSource::*control, bool whole) {
        return [this, control, whole](const QString& text, std::optional<double> stepped) {
            NumberControl& c = logic.*control;
            if (stepped) {
                c.stepper = *stepped;
                c.text = whole ? QString::number(qRound(*stepped)) : QString::number(*stepped);
            } else {
                c.text = text;
                c.stepper = text.toDouble();
            }
            logic.updateGridParameters();
        };
    };
    elementpane::addNumberRow(&lambdaScope, grid, "Size (deg):", gridSize, gridSizeStepper, 1000, 0.5,
                              gridEdit(&MEFListDataSource::gridSize, false), shown);
    elementpane::addNumberRow(&lambdaScope, grid, "Samples:", gridSamples, gridSamplesStepper, 1000, 1,
                              gridEdit(&MEFListDataSource::gridNbSamples, true), shown);
    elementpane::addNumberRow(&lambdaScope, grid, "Rings:", gridRings, gridRingsStepper, 1000, 1,
                              gridEdit(&MEFListDataSource::gridNbRings, true), shown);
    gridSeed = new QLineEdit(gridBox);
    connect(gridSeed, &QLineEdit::editingFinished, &lambdaScope, [this] { logic.gridSeed = gridSeed->text(); });
    grid->addRow(QStringLiteral("Seed:"), gridSeed);
    coordinates = new CoordinateView(logic.coordinates, gridBox);
    grid->addRow(coordinates);
    elementpane::watchPosition(&lambdaScope, coordinates, shown);
    column->addWidget(gridBox);

    column->addWidget(elementpane::durationBox(&lambdaScope, controls, logic, duration, shown));
    column->addStretch(1);
    return controls;
}

void MEFListPane::showLogic()
{
    elementpane::showRows(table, logic, [this](int r, const Dictionary& row, int c) {
        const QString key = QString::fromLatin1(kMEFColumns[c].first);
        return key == QLatin1String("PercentElements") ? logic.percentCell(r) : row.stringValue(key);
    });

    elementpane::showText(percent, logic.percentElements.text, logic.percentElements.enabled);
    elementpane::showStepper(percentStepper, logic.percentElements.stepper, logic.percentStepperEnabled);
    elementpane::showText(number, logic.nbElements.text, logic.nbElements.enabled);
    elementpane::showText(spatialJitter, logic.spatialJitter.text);
    elementpane::showStepper(spatialJitterStepper, logic.spatialJitter.stepper);
    elementpane::selectTitle(spatialJitterType, logic.spatialJitterType);
    elementpane::showText(orientationJitter, logic.orientationJitter.text);
    elementpane::showStepper(orientationJitterStepper, logic.orientationJitter.stepper);
    elementpane::selectTitle(orientationJitterType, logic.orientationJitterType);
    elementpane::selectTitle(distribution, logic.distribution);
    elementpane::selectTitle(glassStructure, logic.glassStructure);
    elementpane::showText(rotation, logic.coherentRotation.text, logic.coherentRotation.enabled);

    elementpane::showLifetime(lifetime, logic);
    lifetime.mode->setEnabled(logic.lifetimeModeEnabled);

    elementpane::selectTitle(gridType, logic.gridType);
    elementpane::showText(gridSize, logic.gridSize.text, logic.gridSize.enabled);
    elementpane::showStepper(gridSizeStepper, logic.gridSize.stepper, logic.gridSize.enabled);
    elementpane::showText(gridSamples, logic.gridNbSamples.text, logic.gridNbSamples.enabled);
    elementpane::showStepper(gridSamplesStepper, logic.gridNbSamples.stepper, logic.gridNbSamples.enabled);
    elementpane::showText(gridRings, logic.gridNbRings.text, logic.gridNbRings.enabled);
    elementpane::showStepper(gridRingsStepper, logic.gridNbRings.stepper, logic.gridNbRings.enabled);
    elementpane::showText(gridSeed, logic.gridSeed);
    coordinates->showModel();

    elementpane::showTime(duration, logic.duration, logic.frameDuration());
    elementpane::showPreview(preview, logic.previewItems());
}

void MEFListPane::selectionChanged()
{
    logic.tableViewAction(elementpane::selectedRows(table), table->currentRow());
    showLogic();
}

void MEFListPane::doPreview()
{
    elementpane::runPreview(this, logic);
}

void MEFListPane::doSaveMovieAs()
{
    elementpane::saveMovieAs(this, savePanel, logic);
}

}  // namespace tp
