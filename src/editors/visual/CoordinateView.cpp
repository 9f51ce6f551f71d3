#include "editors/visual/CoordinateView_p.h"

#include "editors/visual/CoordinateModel_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tp {

CoordinateView::CoordinateView(CoordinateModel& model, QWidget* parent) : QWidget(parent), model(model)
{
    popUp = new QComboBox(this);
    popUp->setObjectName(QStringLiteral("positionCoordinates"));
    popUp->addItems(CoordinateModel::coordinateTitles());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Position:"), this), 0, 0);
    grid->addWidget(popUp, 0, 1, 1, 3);
    const char* names[2][3] = {{"positionXR", "positionXRStepper", "positionXRText"},
                               {"positionYTheta", "positionYThetaStepper", "positionYThetaText"}};
    for (int e = 0; e < 2; ++e) {
        labels[e] = new QLabel(this);
        labels[e]->setObjectName(QString::fromLatin1(names[e][2]));
        labels[e]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields[e] = new QLineEdit(this);
        fields[e]->setObjectName(QString::fromLatin1(names[e][0]));
        fields[e]->setMinimumWidth(64);
        steppers[e] = new ValueStepper(this);
        steppers[e]->setObjectName(QString::fromLatin1(names[e][1]));
        auto* entry = new QHBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(fields[e], 1);
        entry->addWidget(steppers[e]);
        grid->addWidget(labels[e], 1, 2 * e);
        grid->addLayout(entry, 1, 2 * e + 1);
        connect(fields[e], &QLineEdit::editingFinished, &lambdaScope, [this, e] { fieldEdited(e); });
        connect(steppers[e], &QDoubleSpinBox::valueChanged, &lambdaScope, [this, e](double value) {
            this->model.setStepperValue(e, value);
            showModel();
        });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    connect(popUp, &QComboBox::activated, &lambdaScope, [this](int index) {
        this->model.selectCoordinates(popUp->itemText(index));
        this->model.selectCoordinateSpace();
        showModel();
    });
    showModel();
}

void CoordinateView::showModel()
{
    {
        const QSignalBlocker blocker(popUp);
        popUp->setCurrentIndex(popUp->findText(model.selectedCoordinates()));
    }
    for (int e = 0; e < 2; ++e) {
        const auto& entry = model.entry(e);
        labels[e]->setText(entry.label);
        if (fields[e]->text() != entry.text)
            fields[e]->setText(entry.text);
        fields[e]->setModified(false);
        steppers[e]->setStepper(entry.range.minimum, entry.range.maximum, entry.range.increment, entry.stepperValue);
        fields[e]->setEnabled(model.fieldsEnabled());
        steppers[e]->setEnabled(model.fieldsEnabled());
    }
}

void CoordinateView::fieldEdited(int e)
{
    if (!fields[e]->isModified())
        return;
    model.setFieldText(e, fields[e]->text());
    showModel();
}

}  // namespace tp
