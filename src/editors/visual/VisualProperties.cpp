#include "editors/visual/VisualProperties.h"

#include "editors/base/DesignerServices.h"
#include "editors/visual/ColorSpaceView_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp {
namespace {

constexpr double kLongestDuration = 3600.0;
constexpr double kDurationStep = 0.1;
constexpr double kStrengthStep = 1.0;

QHBoxLayout* fieldWithStepper(QLineEdit* field, ValueStepper* stepper)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(field, 1);
    row->addWidget(stepper);
    return row;
}

}  // namespace

VisualProperties::VisualProperties(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), designer(designer), logic(designer)
{
    buildControls();
    buildAddonProperties();
    showModel();
}

void VisualProperties::buildControls()
{
    durationField = new QLineEdit(this);
    durationField->setObjectName(QStringLiteral("durationTextField"));
    durationStepper = new ValueStepper(this);
    durationStepper->setObjectName(QStringLiteral("durationStepper"));
    modulationType = new QComboBox(this);
    modulationType->setObjectName(QStringLiteral("modulationType"));
    modulationType->addItems(VisualPropertiesModel::allModulationTypes());
    strengthField = new QLineEdit(this);
    strengthField->setObjectName(QStringLiteral("modulationTextField"));
    strengthStepper = new ValueStepper(this);
    strengthStepper->setObjectName(QStringLiteral("modulationStepper"));
    overflow = new QToolButton(this);
    overflow->setObjectName(QStringLiteral("indicatorOverflow"));
    overflow->setText(QStringLiteral("\u26A0"));
    overflow->setToolTip(tr("The colour exceeds the display's range: lower the strength to the largest that fits"));
    overflow->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
    addonButton = new QPushButton(tr("Resolution..."), this);
    colourView = new ColorSpaceView(logic.colorspaceView(), this);
    positionView = new CoordinateView(logic.coordinateView(), this);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* durationRow = fieldWithStepper(durationField, durationStepper);
    durationRow->addWidget(new QLabel(tr("s"), this));
    form->addRow(tr("Duration:"), durationRow);
    auto* strengthRow = fieldWithStepper(strengthField, strengthStepper);
    strengthRow->addWidget(overflow);
    form->addRow(tr("Modulation:"), modulationType);
    form->addRow(tr("Strength:"), strengthRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(colourView);
    layout->addWidget(positionView);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addonButton);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connectControls();
}

void VisualProperties::connectControls()
{
    using Sender = VisualPropertiesModel::Sender;
    connect(modulationType, &QComboBox::activated, &lambdaScope, [this](int index) {
        logic.chooseModulationType(modulationType->itemText(index));
        showModel();
    });
    // A field's edit is taken once: the preview it redraws reads the properties back, which would
    // take a field still marked as modified again, without end.
    connect(strengthField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        if (!strengthField->isModified())
            return;
        strengthField->setModified(false);
        logic.setStrengthFieldText(strengthField->text());
        parameterEdited(Sender::StrengthField);
    });
    connect(strengthStepper, &QDoubleSpinBox::valueChanged, &lambdaScope, [this](double value) {
        logic.setStrengthStepperValue(value);
        parameterEdited(Sender::StrengthStepper);
    });
    connect(durationField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        if (!durationField->isModified())
            return;
        durationField->setModified(false);
        logic.setDurationFieldText(durationField->text());
        parameterEdited(Sender::DurationField);
    });
    connect(durationStepper, &QDoubleSpinBox::valueChanged, &lambdaScope, [this](double value) {
        logic.setDurationStepperValue(value);
        parameterEdited(Sender::DurationStepper);
    });
    connect(overflow, &QToolButton::clicked, &lambdaScope, [this] {
        logic.fixOverflow();
        showModel();
    });
    connect(addonButton, &QPushButton::clicked, this, &VisualProperties::toggleAttachedProperties);
    connect(colourView, &ColorSpaceView::edited, this, &VisualProperties::showModel);
}

void VisualProperties::buildAddonProperties()
{
    addon = new QWidget(this);
    addon->setObjectName(QStringLiteral("addonProperties"));
    addon->hide();
    csResolutionLabel = new QLabel(addon);
    csResolutionTextField = new QLineEdit(addon);
    bitsResolutionTextField = new QLineEdit(addon);
    for (QLineEdit* field : {csResolutionTextField, bitsResolutionTextField})
        field->setReadOnly(true);
    auto* form = new QFormLayout(addon);
    form->addRow(csResolutionLabel, csResolutionTextField);
    form->addRow(tr("Bits:"), bitsResolutionTextField);
}

void VisualProperties::parameterEdited(VisualPropertiesModel::Sender sender)
{
    logic.updateStimulusParameter(sender);
    showModel();
}

void VisualProperties::toggleAttachedProperties()
{
    designer.toggleAttachedProperties(addonButton, addon);
    logic.attachedPropertiesToggled();
    showModel();
}

void VisualProperties::setViewWithProperties(Dictionary& event, const std::optional<QStringList>& enabledTypes,
                                             StimulusController* controller)
{
    logic.setViewWithProperties(event, enabledTypes, controller);
    showModel();
}

void VisualProperties::getViewProperties(Dictionary& event)
{
    // A field still being typed in counts.
    for (QLineEdit* field : {durationField, strengthField})
        if (field->isModified())
            Q_EMIT field->editingFinished();
    logic.getViewProperties(event);
}

void VisualProperties::setOverflowIndicator(bool shown)
{
    logic.setOverflowIndicator(shown);
    showModel();
}

void VisualProperties::showModel()
{
    {
        const QSignalBlocker blocker(modulationType);
        auto* items = qobject_cast<QStandardItemModel*>(modulationType->model());
        for (int i = 0; i < modulationType->count(); ++i)
            items->item(i)->setEnabled(logic.validateMenuItem(items->item(i)->text()));
        modulationType->setCurrentIndex(modulationType->findText(logic.getContrastLuminanceType()));
    }
    if (durationField->text() != logic.durationFieldText())
        durationField->setText(logic.durationFieldText());
    durationField->setModified(false);
    durationStepper->setStepper(0.0, kLongestDuration, kDurationStep, logic.durationStepperValue());
    if (strengthField->text() != logic.strengthFieldText())
        strengthField->setText(logic.strengthFieldText());
    strengthField->setModified(false);
    strengthField->setPlaceholderText(logic.strengthPlaceholder());
    strengthStepper->setStepper(VisualPropertiesModel::kStrengthMinimum, VisualPropertiesModel::kStrengthMaximum,
                                kStrengthStep, logic.strengthStepperValue());
    strengthField->setEnabled(logic.strengthEnabled());
    strengthStepper->setEnabled(logic.strengthEnabled());
    overflow->setVisible(logic.isOverflowShown());
    overflow->setEnabled(logic.isOverflowShown());
    csResolutionLabel->setText(logic.resolutionLabel());
    csResolutionTextField->setText(logic.resolutionText());
    bitsResolutionTextField->setText(logic.bitsText());
    colourView->showModel();
    positionView->showModel();
}

}  // namespace tp
