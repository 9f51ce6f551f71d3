#include "editors/elements/SSSListPane.h"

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

#include <cstring>
#include <utility>

namespace tp {

namespace {

// The table's columns: the identifier (a row key, or the overlap's), and its header.
const std::pair<const char*, const char*> kColumns[] = {{"StimulusName", "Elements Type (0)"},
                                                        {"NbElements", "Number"},
                                                        {"Distribution", "Distribution"},
                                                        {"Lifetime", "Lifetime"},
                                                        {"OverlapName", "Overlap (deg)"}};

}  // namespace

int SSSListPane::columnOf(const char* identifier)
{
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        if (std::strcmp(kColumns[c].first, identifier) == 0)
            return c;
    return -1;
}

SSSListPane::SSSListPane(DesignerServices& designer, QWidget* parent) : QWidget(parent), logic(designer)
{
    table = elementpane::rowTable(this, kColumns, QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(table, &QTableWidget::itemSelectionChanged, this, &SSSListPane::selectionChanged);
    connect(table, &QTableWidget::itemChanged, this, &SSSListPane::cellEdited);

    preview = new PreviewView(this);
    preview->setMinimumSize(160, 160);
    menu = elementpane::previewMenu(this, preview, [this] { doPreview(); }, [this] { doSaveMovieAs(); });
    scale = elementpane::scaleSlider(this, logic, [this] { showLogic(); });
    savePanel = new SavePreviewPanel(this);
    QHBoxLayout* layout = elementpane::layOutPane(this, table, preview, scale);
    layout->addWidget(buildControls());
    showLogic();
}

void SSSListPane::edited(SSSListDataSource::Sender sender)
{
    logic.updateParameters(sender);
    showLogic();
}

QWidget* SSSListPane::buildControls()
{
    using Sender = SSSListDataSource::Sender;
    auto* controls = new QWidget(this);
    auto* columns = new QHBoxLayout(controls);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* first = new QVBoxLayout;
    auto* second = new QVBoxLayout;
    columns->addLayout(first);
    columns->addLayout(second);
    const auto shown = [this] { showLogic(); };

    first->addWidget(buildElements(controls));

    // Lifetime.
    first->addWidget(elementpane::lifetimeBox(
        &lambdaScope, controls, logic, lifetime,
        {"On-Off Async", "On-Off Sync", "Field Update Async", "Field Update Sync"},
        {"Async Dyn", "Sync Dyn"},
        elementpane::storeTitle(logic.lifetimeModeTitle, [this] { edited(Sender::LifetimeMode); }),
        elementpane::storeTitle(logic.dynamicModeTitle, [this] { edited(Sender::DynamicMode); }),
        shown));
    first->addStretch(1);

    const auto [shapeBox, centreBox] = buildShapeAndCentre(controls);
    second->addWidget(shapeBox);
    second->addWidget(centreBox);
    second->addWidget(elementpane::durationBox(&lambdaScope, controls, logic, duration, shown));
    second->addStretch(1);
    return controls;
}

void SSSListPane::editsTitle(QComboBox* menu, QString SSSListDataSource::*title, SSSListDataSource::Sender sender)
{
    connect(menu, &QComboBox::textActivated, &lambdaScope,
            elementpane::storeTitle(logic.*title, [this, sender] { edited(sender); }));
}

QGroupBox* SSSListPane::buildElements(QWidget* parent)
{
    using Sender = SSSListDataSource::Sender;
    const auto shown = [this] { showLogic(); };
    auto* elementsBox = new QGroupBox(QStringLiteral("Elements"), parent);
    auto* elements = new QFormLayout(elementsBox);
    const auto numberEdit = [this](NumberControl SSSListDataSource::*control, Sender fieldSender,
                                   Sender stepperSender) {
        return elementpane::storeInto(logic.*control, [this, fieldSender, stepperSender](bool stepped) {
            logic.updateParameters(stepped ? stepperSender : fieldSender);
        });
    };
    elementpane::addNumberRow(&lambdaScope, elements, "Number:", number, numberStepper, 1000000, 1,
                              numberEdit(&SSSListDataSource::nbElements, Sender::NumberField, Sender::NumberStepper),
                              shown);
    elementpane::addNumberRow(
        &lambdaScope, elements, "Position jitter (deg):", spatialJitter, spatialJitterStepper, 1000, 0.1,
        numberEdit(&SSSListDataSource::spatialJitter, Sender::SpatialJitterField, Sender::SpatialJitterStepper), shown);
    spatialJitterType = popUp(elementsBox, {"Uniform", "Gaussian"});
    elements->addRow(QString(), spatialJitterType);
    elementpane::addNumberRow(&lambdaScope, elements, "Orientation jitter (deg):", orientationJitter,
                              orientationJitterStepper, 1000, 1,
                              numberEdit(&SSSListDataSource::orientationJitter, Sender::OrientationJitterField,
                                         Sender::OrientationJitterStepper),
                              shown);
    orientationJitterType = popUp(elementsBox, {"Uniform", "Gaussian"});
    elements->addRow(QString(), orientationJitterType);
    editsTitle(spatialJitterType, &SSSListDataSource::spatialJitterType, Sender::SpatialJitterType);
    editsTitle(orientationJitterType, &SSSListDataSource::orientationJitterType, Sender::OrientationJitterType);
    rotation = numberField(elementsBox);
    rotation->setToolTip(QStringLiteral("Degrees; {x}, {y}, {r}, {theta}, {k} and {i} read each element's place"));
    connect(rotation, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.coherentRotation = rotation->text();
        edited(Sender::CoherentRotation);
    });
    elements->addRow(QStringLiteral("Rotation (deg):"), rotation);
    return elementsBox;
}

std::pair<QGroupBox*, QGroupBox*> SSSListPane::buildShapeAndCentre(QWidget* parent)
{
    using Sender = SSSListDataSource::Sender;
    const auto shown = [this] { showLogic(); };
    auto* shapeBox = new QGroupBox(QStringLiteral("Shape"), parent);
    auto* shapeForm = new QFormLayout(shapeBox);
    distribution = popUp(shapeBox, {"Analytical", "Analytical with mixing"});
    editsTitle(distribution, &SSSListDataSource::distribution, Sender::Distribution);
    shapeForm->addRow(QStringLiteral("Distribution:"), distribution);
    shape = new CoordinateView(logic.distributionCoordinates, shapeBox);
    shape->setToolTip(QStringLiteral("The place of element {i} about the centre"));
    shapeForm->addRow(shape);
    auto* centreBox = new QGroupBox(QStringLiteral("Centre"), parent);
    auto* centreForm = new QFormLayout(centreBox);
    centre = new CoordinateView(logic.coordinates, centreBox);
    centreForm->addRow(centre);
    elementpane::watchPosition(&lambdaScope, shape, shown);
    elementpane::watchPosition(&lambdaScope, centre, shown);
    return {shapeBox, centreBox};
}

void SSSListPane::showLogic()
{
    elementpane::showRows(
        table, logic,
        [this](int r, const Dictionary&, int c) {
            return logic.objectValue(QString::fromLatin1(kColumns[c].first), r).toString();
        },
        [](int c) {
            Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            if (SSSListDataSource::isEditableColumn(QString::fromLatin1(kColumns[c].first)))
                flags |= Qt::ItemIsEditable;
            return flags;
        });

    elementpane::showText(number, logic.nbElements.text, logic.nbElements.enabled);
    elementpane::showStepper(numberStepper, logic.nbElements.stepper, logic.nbElementsStepperEnabled);
    elementpane::showText(spatialJitter, logic.spatialJitter.text);
    elementpane::showStepper(spatialJitterStepper, logic.spatialJitter.stepper);
    elementpane::selectTitle(spatialJitterType, logic.spatialJitterType);
    elementpane::showText(orientationJitter, logic.orientationJitter.text);
    elementpane::showStepper(orientationJitterStepper, logic.orientationJitter.stepper);
    elementpane::selectTitle(orientationJitterType, logic.orientationJitterType);
    elementpane::showText(rotation, logic.coherentRotation);
    elementpane::selectTitle(distribution, logic.distribution);
    shape->showModel();
    centre->showModel();

    elementpane::showLifetime(lifetime, logic);
    lifetime.mode->setEnabled(logic.lifetimeModeEnabled);
    elementpane::showTime(duration, logic.duration, logic.frameDuration());
    elementpane::showPreview(preview, logic.previewItems());
}

void SSSListPane::cellEdited(QTableWidgetItem* item)
{
    const int column = item->column();
    if (column < 0 || column >= int(std::size(kColumns)))
        return;
    const QString identifier = QString::fromLatin1(kColumns[column].first);
    if (!SSSListDataSource::isEditableColumn(identifier))
        return;
    logic.setObjectValue(item->text(), identifier, item->row());
    showLogic();
}

void SSSListPane::selectionChanged()
{
    logic.tableViewAction(elementpane::selectedRows(table), table->currentRow());
    showLogic();
}

void SSSListPane::doPreview()
{
    elementpane::runPreview(this, logic);
}

void SSSListPane::doSaveMovieAs()
{
    elementpane::saveMovieAs(this, savePanel, logic);
}

}  // namespace tp
