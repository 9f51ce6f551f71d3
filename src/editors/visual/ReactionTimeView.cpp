#include "editors/visual/ReactionTimeView.h"

#include "model/files/Log.h"
#include "widgets/controls/ValueStepper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tp {
namespace {

constexpr const char* kDelayTypes[] = {"Uniform", "Gaussian"};
constexpr double kLongestDelay = 10.0;
constexpr double kDelayStep = 0.05;

QString delayText(double seconds)
{
    return QString::asprintf("%.3f", seconds);
}

QHBoxLayout* withStepper(QLineEdit* field, ValueStepper* stepper)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(field, 1);
    row->addWidget(stepper);
    return row;
}

}  // namespace

ReactionTimeView::ReactionTimeView(QWidget* parent) : QWidget(parent)
{
    collectRT = new QCheckBox(tr("Collect reaction times"), this);
    collectRT->setObjectName(QStringLiteral("collectRT"));
    meandelayRT = new QLineEdit(this);
    meandelayRT->setObjectName(QStringLiteral("meandelayRT"));
    meandelayRTStepper = new ValueStepper(this);
    meandelayRTStepper->setObjectName(QStringLiteral("meandelayRTStepper"));
    meandelayRTStepper->setStepper(0.0, kLongestDelay, kDelayStep, 0.5);
    rangedelayRT = new QLineEdit(this);
    rangedelayRT->setObjectName(QStringLiteral("rangedelayRT"));
    rangedelayRTStepper = new ValueStepper(this);
    rangedelayRTStepper->setObjectName(QStringLiteral("rangedelayRTStepper"));
    rangedelayRTStepper->setStepper(0.0, kLongestDelay, kDelayStep, 0.25);
    typedelayRT = new QButtonGroup(this);
    auto* types = new QVBoxLayout;
    for (int row = 0; row < 2; ++row) {
        auto* button = new QRadioButton(tr(kDelayTypes[row]), this);
        button->setObjectName(QLatin1String(kDelayTypes[row]));
        typedelayRT->addButton(button, row);
        types->addWidget(button);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Delay:"), this), 0, 0, Qt::AlignTop);
    grid->addLayout(types, 0, 1);
    grid->addWidget(new QLabel(tr("Mean (s):"), this), 1, 0);
    grid->addLayout(withStepper(meandelayRT, meandelayRTStepper), 1, 1);
    grid->addWidget(new QLabel(tr("Range (s):"), this), 2, 0);
    grid->addLayout(withStepper(rangedelayRT, rangedelayRTStepper), 2, 1);
    grid->setContentsMargins(20, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(collectRT);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(collectRT, &QCheckBox::clicked, this, &ReactionTimeView::updateView);
    connect(meandelayRT, &QLineEdit::editingFinished, &lambdaScope, [this] { syncTextStepper(meandelayRT); });
    connect(rangedelayRT, &QLineEdit::editingFinished, &lambdaScope, [this] { syncTextStepper(rangedelayRT); });
    connect(meandelayRTStepper, &ValueStepper::valueChanged, &lambdaScope,
            [this] { syncTextStepper(meandelayRTStepper); });
    connect(rangedelayRTStepper, &ValueStepper::valueChanged, &lambdaScope,
            [this] { syncTextStepper(rangedelayRTStepper); });
    setViewWithProperties(Dictionary{});
}

QRadioButton* ReactionTimeView::typedelayRTRow(int row) const
{
    return qobject_cast<QRadioButton*>(typedelayRT->button(row));
}

Dictionary ReactionTimeView::getViewDefaultProperties()
{
    return Dictionary{{"CollectRT", "No"}, {"RTdelayType", "Uniform"}, {"RTdelayMean", "0.500"},
                      {"RTdelayRange", "0.250"}};
}

void ReactionTimeView::setViewWithProperties(const Dictionary& properties)
{
    const Dictionary defaults = getViewDefaultProperties();
    const auto text = [&](const char* key) {
        const QString name = QLatin1String(key);
        return properties.stringValue(name, defaults.stringValue(name));
    };
    const QString type = text("RTdelayType");
    for (int row = 0; row < 2; ++row)
        if (type == QLatin1String(kDelayTypes[row]))
            typedelayRT->button(row)->setChecked(true);
    const QSignalBlocker meanBlocker(meandelayRTStepper);
    const QSignalBlocker rangeBlocker(rangedelayRTStepper);
    meandelayRT->setText(text("RTdelayMean"));
    meandelayRTStepper->setValue(meandelayRT->text().toDouble());
    rangedelayRT->setText(text("RTdelayRange"));
    rangedelayRTStepper->setValue(rangedelayRT->text().toDouble());
    collectRT->setChecked(text("CollectRT") == QLatin1String("Yes"));
    updateView();
}

Dictionary ReactionTimeView::getViewProperties() const
{
    Dictionary properties;
    switch (collectRT->checkState()) {
    case Qt::Unchecked: properties.setValue(QStringLiteral("CollectRT"), "No"); break;
    case Qt::Checked: properties.setValue(QStringLiteral("CollectRT"), "Yes"); break;
    default:
        appLog(QStringLiteral("Error in Selected CollectRT in [ReactionTimeView getViewProperties]: %1 does not exist!")
                   .arg(int(collectRT->checkState())));
    }
    const int row = typedelayRT->checkedId();
    if (row == 0 || row == 1)
        properties.setValue(QStringLiteral("RTdelayType"), QString::fromLatin1(kDelayTypes[row]));
    else
        appLog(QStringLiteral("Error in Selected RTdelayType in [ReactionTimeView getViewProperties]: %1 does not exist!")
                   .arg(row));
    properties.setValue(QStringLiteral("RTdelayMean"), meandelayRT->text());
    properties.setValue(QStringLiteral("RTdelayRange"), rangedelayRT->text());
    return properties;
}

void ReactionTimeView::updateView()
{
    const bool on = collectRT->isChecked() && collectRT->isEnabled();
    for (QWidget* control : {static_cast<QWidget*>(meandelayRT), static_cast<QWidget*>(meandelayRTStepper),
                             static_cast<QWidget*>(rangedelayRT), static_cast<QWidget*>(rangedelayRTStepper)})
        control->setEnabled(on);
    for (QAbstractButton* button : typedelayRT->buttons())
        button->setEnabled(on);
}

void ReactionTimeView::setCollectEnabled(bool enabled)
{
    collectRT->setEnabled(enabled);
    updateView();
}

void ReactionTimeView::setEnabled(bool enabled, bool withLockStatus)
{
    if (!enabled)
        collectRT->setChecked(false);
    setCollectEnabled(enabled && !withLockStatus);
}

void ReactionTimeView::syncTextStepper(QWidget* sender)
{
    QLineEdit* field = nullptr;
    ValueStepper* stepper = nullptr;
    if (sender == meandelayRT || sender == meandelayRTStepper) {
        field = meandelayRT;
        stepper = meandelayRTStepper;
    } else if (sender == rangedelayRT || sender == rangedelayRTStepper) {
        field = rangedelayRT;
        stepper = rangedelayRTStepper;
    } else {
        return;
    }
    if (sender == stepper) {
        field->setText(delayText(stepper->value()));
        return;
    }
    const double typed = field->text().toDouble();
    const QSignalBlocker blocker(stepper);
    stepper->setValue(typed);
    // The stepper keeps three decimals; only a value outside its limits sends the field back.
    if (typed < stepper->minimum() || typed > stepper->maximum())
        field->setText(delayText(stepper->value()));
}

}  // namespace tp
