#include "data/reports/ReportPane.h"

#include "data/reports/ReportController.h"
#include "data/reports/ReportView.h"
#include "data/reports/TemplateFilling_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

ReportPane::ReportPane(ReportController& controller, QWidget* parent)
    : QWidget(parent),
      reportType(new QComboBox(this)),
      reportTemplate(new QComboBox(this)),
      equationFormat(new QComboBox(this)),
      addStimuliPreview(new QCheckBox(QStringLiteral("Stimulus figures"), this)),
      apparatus(new QCheckBox(QStringLiteral("Apparatus"), this)),
      protocol(new QCheckBox(QStringLiteral("Protocol"), this)),
      stimulus(new QCheckBox(QStringLiteral("Stimuli"), this)),
      generate(new QPushButton(QStringLiteral("Generate"), this)),
      edit(new QPushButton(QStringLiteral("Edit"), this)),
      webView(new ReportView(this))
{
    setObjectName(QStringLiteral("reportPane"));
    // What a screen reader calls the report itself.
    webView->setAccessibleName(QStringLiteral("Report text"));
    reportType->addItem(QStringLiteral("Whole experiment"), int(ReportController::WholeExperiment));
    reportType->addItem(QStringLiteral("Selected branch"), int(ReportController::SelectedBranch));
    reportType->addItem(QStringLiteral("Selected event"), int(ReportController::SelectedEvent));
    reportTemplate->addItem(QStringLiteral("Methods section"));
    // Equation images are not offered: they would be fetched from the network.
    equationFormat->addItem(QStringLiteral("No equations"), int(NoEquations));
    equationFormat->addItem(QStringLiteral("Equations as quotes"), int(QuotedEquations));
    equationFormat->addItem(QStringLiteral("Equations as source"), int(EquationSource));
    for (QCheckBox* section : {apparatus, protocol, stimulus})
        section->setChecked(true);
    edit->setCheckable(true);

    auto* choices = new QFormLayout;
    choices->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    choices->addRow(QStringLiteral("Report:"), reportType);
    choices->addRow(QStringLiteral("Template:"), reportTemplate);
    choices->addRow(QStringLiteral("Equations:"), equationFormat);
    auto* sections = new QHBoxLayout;
    for (QCheckBox* section : {apparatus, protocol, stimulus})
        sections->addWidget(section);
    sections->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addStimuliPreview);
    buttons->addStretch();
    buttons->addWidget(edit);
    buttons->addWidget(generate);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(sections);
    layout->addLayout(buttons);
    layout->addWidget(webView, 1);

    controller.setControls({generate, reportType, reportTemplate, equationFormat, edit, addStimuliPreview, webView,
                            apparatus, protocol, stimulus});
    connect(generate, &QPushButton::clicked, &lambdaScope, [&controller] { controller.generateReport(); });
    connect(edit, &QPushButton::toggled, &lambdaScope, [&controller](bool on) { controller.editReport(on); });
    webView->setContextMenuHandler([&controller](QMenu* standard, const QString& element) {
        return controller.contextMenuItemsForElement(standard, element);
    });
}

}  // namespace tp
