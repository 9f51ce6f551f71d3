/*
 * Builds the drawer's controls on the controller's form and hands the user's actions to the
 * controller. Rows are bound to the form by field name, and the pop-up and check box accessors
 * find their widgets again by the same names, so the rows have to be made first. The button and
 * menu handlers hold the controller by reference, so it must outlive their use.
 */
#include "data/reports/ReportPane.h"

#include "data/reports/ReportController.h"
#include "data/reports/ReportView.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

ReportPane::ReportPane(ReportController& controller, QWidget* parent)
    : QWidget(parent), binder(controller.form(), nullptr)
{
    setObjectName(QStringLiteral("reportPane"));
    FormRows rows(binder);
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QFormLayout;
    choices->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(choices);
    rows.add(choices, {{.label = "Report:", .name = "reportType", .kind = FieldKind::PopUp},
                       {.label = "Template:", .name = "reportTemplate", .kind = FieldKind::PopUp},
                       {.label = "Equations:", .name = "equationFormat", .kind = FieldKind::PopUp}});
    // Only items already in the pop-ups get a tag here, looked up by the pop-up's object name and
    // the item's position. The template pop-up is left without tags.
    for (QComboBox* popUp : {reportTypePopUp(), equationFormatPopUp()})
        for (int item = 0; item < popUp->count(); ++item)
            popUp->setItemData(item, ReportController::itemTag(popUp->objectName(), item));

    // Made in the order of the focus chain: the figures' switch, the sections, then the buttons.
    QWidget* figures =
        rows.make(this, {.label = "Stimulus figures", .name = "addStimuliPreview", .kind = FieldKind::Check});
    auto* sections = new QHBoxLayout;
    for (const FormRow& section : {FormRow{.label = "Apparatus", .name = "apparatus", .kind = FieldKind::Check},
                                   FormRow{.label = "Protocol", .name = "protocol", .kind = FieldKind::Check},
                                   FormRow{.label = "Stimuli", .name = "stimulus", .kind = FieldKind::Check}})
        sections->addWidget(rows.make(this, section));
    sections->addStretch();
    layout->addLayout(sections);
    layout->addLayout(makeButtons(figures, controller));

    webView = new ReportView(this);
    // What a screen reader calls the report itself.
    webView->setAccessibleName(QStringLiteral("Report text"));
    webView->setContextMenuHandler(
        [&controller](QMenu* standard, const QString&) { return controller.contextMenuItemsForElement(standard); });
    // The view alone has a stretch factor, so it takes the spare height when the drawer grows.
    layout->addWidget(webView, 1);
    controller.setView(webView);
    // Comes last, after the controls above have been bound to their names.
    binder.formModel().refuseUndeclaredNames();
}

// The figures' switch at the left, Edit and Generate at the right.
QLayout* ReportPane::makeButtons(QWidget* figures, ReportController& controller)
{
    // Generate is made before Edit although it stands to its right: Qt's focus chain follows the
    // order of creation, so Tab reaches Generate first.
    generate = new QPushButton(QStringLiteral("Generate"), this);
    binder.enabledOnly(generate, QStringLiteral("generate"));
    edit = new QPushButton(QStringLiteral("Edit"), this);
    // A checkable button emits toggled with its new state, also when code changes it, so the
    // controller hears of both.
    edit->setCheckable(true);
    // The scope is the connections' context object. As the last member it is destroyed first,
    // which ends the connections before the other members go.
    connect(generate, &QPushButton::clicked, &lambdaScope, [&controller] { controller.generateReport(); });
    connect(edit, &QPushButton::toggled, &lambdaScope, [&controller](bool on) { controller.editReport(on); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(figures);
    buttons->addStretch();
    buttons->addWidget(edit);
    buttons->addWidget(generate);
    return buttons;
}

QComboBox* ReportPane::reportTypePopUp() const
{
    // The name must match the row made in the constructor.
    return binder.bound<QComboBox>(QStringLiteral("reportType"));
}

QComboBox* ReportPane::equationFormatPopUp() const
{
    return binder.bound<QComboBox>(QStringLiteral("equationFormat"));
}

QCheckBox* ReportPane::stimuliPreviewCheckBox() const
{
    return binder.bound<QCheckBox>(QStringLiteral("addStimuliPreview"));
}

}  // namespace tp
