#include "editors/media/MediaListRows_p.h"

#include "editors/media/MediaListFrame_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tp {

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

OrderAndDuration addOrderAndDuration(QFormLayout* form, QObject* scope, QString& order)
{
    OrderAndDuration rows;
    rows.order = new QComboBox;
    rows.order->addItems(MediaListFrame::presentationModes());
    QObject::connect(rows.order, &QComboBox::textActivated, scope, [&order](const QString& title) { order = title; });
    form->addRow(QStringLiteral("Order:"), rows.order);
    auto* duration = new QHBoxLayout;
    rows.duration = new QLineEdit;
    rows.duration->setReadOnly(true);
    rows.durationStepper = new ValueStepper;
    rows.durationStepper->setEnabled(false);
    duration->addWidget(rows.duration, 1);
    duration->addWidget(rows.durationStepper);
    form->addRow(QStringLiteral("Duration (s):"), duration);
    return rows;
}

void showOrderAndDuration(const OrderAndDuration& rows, const QString& order, const QString& durationText,
                          double durationStepper)
{
    rows.order->setCurrentIndex(rows.order->findText(order));
    rows.duration->setText(durationText);
    rows.durationStepper->setStepper(0, 100000, 0.1, durationStepper);
}

}  // namespace tp
