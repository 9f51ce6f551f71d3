#include "editors/media/MediaListRows_p.h"

#include "editors/media/MediaListFrame_p.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tp {

namespace {

constexpr const char* kListOrder = "presentationOrder";
constexpr const char* kListDuration = "listDuration";
constexpr const char* kListDurationStepper = "listDurationStepper";

}  // namespace

QHBoxLayout* addAndRemoveButtons(QPushButton*& add, QPushButton*& remove)
{
    auto* buttons = new QHBoxLayout;
    add = new QPushButton(QStringLiteral("Add..."));
    remove = new QPushButton(QStringLiteral("Remove"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    return buttons;
}

void addOrderAndDuration(FormRows& rows, QFormLayout* layout, SheetForm& form, SheetSteppers& steppers,
                         QString& order)
{
    for (const QString& mode : MediaListFrame::presentationModes())
        form.addItem(QLatin1String(kListOrder), mode);
    form.selectItemAtIndex(QLatin1String(kListOrder), 0);
    steppers.define(QLatin1String(kListDurationStepper), {0, 100000, 0.1});
    form.setEnabled(QLatin1String(kListDurationStepper), false);
    rows.add(layout, {{.label = "Order:",
                       .name = kListOrder,
                       .kind = FieldKind::PopUp,
                       .changed = [&form, &order] { order = form.titleOfSelectedItem(QLatin1String(kListOrder)); }},
                      {.label = "Duration (s):", .name = kListDuration, .stepper = kListDurationStepper}});
    layout->parentWidget()->findChild<QLineEdit*>(QLatin1String(kListDuration))->setReadOnly(true);
}

void showOrderAndDuration(SheetForm& form, SheetSteppers& steppers, const QString& order,
                          const QString& durationText, double durationStepper)
{
    form.selectItemWithTitle(QLatin1String(kListOrder), order);
    form.setText(QLatin1String(kListDuration), durationText);
    steppers.setValue(QLatin1String(kListDurationStepper), durationStepper);
}

}  // namespace tp
