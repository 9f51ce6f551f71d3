#include "editors/media/ScalingControlsView_p.h"

#include "editors/media/MediaListFrame_p.h"
#include "editors/stimuli/RadioMatrix.h"
#include "widgets/controls/ValueStepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace tp {

ScalingControlsView::ScalingControlsView(MediaListFrame& frame, QWidget* parent)
    : QWidget(parent),
      frame(frame),
      width(new QLineEdit(this)),
      widthStep(new ValueStepper(this)),
      height(new QLineEdit(this)),
      heightStep(new ValueStepper(this)),
      unit(new RadioMatrix(MediaListFrame::unitTitles(), this)),
      mode(new QComboBox(this)),
      constrain(new QCheckBox(tr("Constrain"), this)),
      reset(new QPushButton(tr("Reset"), this))
{
    widthStep->setStepper(0.0, 100000.0, 1.0, 10.0);
    heightStep->setStepper(0.0, 100000.0, 1.0, 10.0);
    mode->addItems(MediaListFrame::modeTitles());
    width->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000.000000")));
    height->setMinimumWidth(width->minimumWidth());

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mode, 0, 0, 1, 3);
    layout->addWidget(new QLabel(tr("Width:"), this), 1, 0);
    layout->addWidget(width, 1, 1);
    layout->addWidget(widthStep, 1, 2);
    layout->addWidget(new QLabel(tr("Height:"), this), 2, 0);
    layout->addWidget(height, 2, 1);
    layout->addWidget(heightStep, 2, 2);
    layout->addWidget(unit, 1, 3, 2, 1);
    layout->addWidget(constrain, 3, 0, 1, 2);
    layout->addWidget(reset, 3, 2, 1, 2);
    layout->setColumnStretch(1, 1);

    connect(width, &QLineEdit::editingFinished, &lambdaScope, [this] {
        if (this->frame.scaling.widthText == width->text())
            return;
        this->frame.scaling.widthText = width->text();
        this->frame.updateWidthScaling(ScalingSender::Field);
        showFrame();
    });
    connect(height, &QLineEdit::editingFinished, &lambdaScope, [this] {
        if (this->frame.scaling.heightText == height->text())
            return;
        this->frame.scaling.heightText = height->text();
        this->frame.updateHeightScaling(ScalingSender::Field);
        showFrame();
    });
    connect(widthStep, &ValueStepper::valueChanged, &lambdaScope, [this](double value) {
        this->frame.scaling.widthStepper = value;
        this->frame.updateWidthScaling(ScalingSender::Stepper);
        showFrame();
    });
    connect(heightStep, &ValueStepper::valueChanged, &lambdaScope, [this](double value) {
        this->frame.scaling.heightStepper = value;
        this->frame.updateHeightScaling(ScalingSender::Stepper);
        showFrame();
    });
    connect(unit, &RadioMatrix::rowChosen, &lambdaScope, [this](int row) {
        this->frame.updateUnitScaling(row);
        showFrame();
    });
    connect(mode, &QComboBox::activated, &lambdaScope, [this] {
        this->frame.scaling.modeTitle = mode->currentText();
        this->frame.updateModeScaling();
    });
    connect(constrain, &QCheckBox::toggled, &lambdaScope, [this](bool on) { this->frame.scaling.constrain = on; });
    connect(reset, &QPushButton::clicked, &lambdaScope, [this] {
        this->frame.resetScaling();
        showFrame();
    });
    showFrame();
}

void ScalingControlsView::showFrame()
{
    const ScalingControls& shown = frame.scaling;
    width->setText(shown.widthText);
    height->setText(shown.heightText);
    widthStep->setStepper(widthStep->minimum(), widthStep->maximum(), widthStep->singleStep(), shown.widthStepper);
    heightStep->setStepper(heightStep->minimum(), heightStep->maximum(), heightStep->singleStep(), shown.heightStepper);
    unit->selectRow(shown.unitRow);
    const QSignalBlocker modeBlocker(mode);
    mode->setCurrentText(shown.modeTitle);
    const QSignalBlocker constrainBlocker(constrain);
    constrain->setChecked(shown.constrain);
}

}  // namespace tp
