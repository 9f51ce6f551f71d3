#include "editors/stimuli/CheckerboardStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/stimuli/PairedControls.h"
#include "editors/visual/ValueStepper.h"
#include "editors/visual/VisualProperties.h"
#include "model/colour/ColourSpaces.h"
#include "stimuli/previews/CheckerPreview.h"
#include "stimuli/previews/ScaledParameters.h"
#include "widgets/MWGradientPopUpButton.h"
#include "widgets/PreviewImageView.h"

#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tp {

namespace {

constexpr CheckerboardStimulus::KeyDefault kCheckerDefaults[] = {
    {"CheckerType", "Cartesian"},          {"NbRowRings", "4"},       {"NbColumnWedges", "4"},
    {"RingRowSize", "1"},                  {"ColumnWedgeSize", "1"},  {"RXPhase", "0"},
    {"ThetaYPhase", "0"},                  {"RXShift", "0"},          {"ThetaYShift", "0"},
    {"RingRowPos", "0"},                   {"ColumnWedgePos", "0"},   {"RXAxisModulation", "Square-Wave"},
    {"ThetaYAxisModulation", "Square-Wave"}, {"ShiftMode", "C-C"},
};

const QStringList kModulationTypes{"Contrast", "Light Contrast", "Dark Contrast", "Light Luminance",
                                   "Dark Luminance"};
const QStringList kAxisModulations{"Square-Wave", "Sinusoidal"};

QString defaultOf(const char* key)
{
    for (const auto& row : kCheckerDefaults)
        if (qstrcmp(row.key, key) == 0)
            return QString::fromLatin1(row.value);
    return QString();
}

QDial* makeDial(QWidget* parent)
{
    auto* dial = new QDial(parent);
    dial->setRange(0, 359);
    dial->setWrapping(true);
    dial->setFixedSize(36, 36);
    dial->setTracking(false);
    return dial;
}

ValueStepper* makeStepper(QWidget* parent, double minimum, double maximum, double increment, int decimals)
{
    auto* stepper = new ValueStepper(parent);
    stepper->setDecimals(decimals);
    stepper->setStepper(minimum, maximum, increment, 0.0);
    return stepper;
}

QLineEdit* makeField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setMinimumWidth(60);
    return field;
}

MWGradientPopUpButton* makePopUp(QWidget* parent, const QStringList& titles)
{
    auto* popUp = new MWGradientPopUpButton(parent);
    popUp->addItems(titles);
    return popUp;
}

void selectTitle(MWGradientPopUpButton* popUp, const QString& title)
{
    if (const int item = popUp->findText(title); item >= 0)
        popUp->setCurrentIndex(item);
}

}  // namespace

std::span<const CheckerboardStimulus::KeyDefault> CheckerboardStimulus::keyDefaults()
{
    return kCheckerDefaults;
}

CheckerboardStimulus::CheckerboardStimulus(DesignerServices& designer, ScreenCount screenCount, QWidget* parent)
    : ShaderStimulus(designer, {QStringLiteral("Image")}, std::move(screenCount), parent)
{
    buildControls();
    registerActions();
    applyCheckerType(QStringLiteral("Cartesian"));
    setPreviewMenu(true);
    initGLSLPreviewWithFunctions(QStringLiteral("checkerstimulus"));
}

void CheckerboardStimulus::buildControls()
{
    auto* board = new QGroupBox(QStringLiteral("Checkerboard"), this);
    auto* grid = new QGridLayout(board);
    int row = 0;
    const auto addPair = [&](QWidget* label, QLineEdit* field, QWidget* partner, QWidget* extra = nullptr) {
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, 1);
        grid->addWidget(partner, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
        if (extra)
            grid->addWidget(extra, row, 3, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };

    stimType = makePopUp(board, {QStringLiteral("Cartesian"), QStringLiteral("Polar")});
    grid->addWidget(new QLabel(QStringLiteral("Type:")), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(stimType, row, 1, 1, 2);
    ++row;

    stimRingRowText = new QLabel(board);
    stimNbRowRings = makeField(board);
    stimNbRowRingsStepper = makeStepper(board, 0, 1000, 1, 0);
    addPair(stimRingRowText, stimNbRowRings, stimNbRowRingsStepper);
    stimColumnWedgeText = new QLabel(board);
    stimNbColumnWedges = makeField(board);
    stimNbColumnWedgesStepper = makeStepper(board, 0, 1000, 1, 0);
    addPair(stimColumnWedgeText, stimNbColumnWedges, stimNbColumnWedgesStepper);
    stimRingRowSize = makeField(board);
    stimRingRowSizeStepper = makeStepper(board, 0, 1000, 0.1, 3);
    addPair(new QLabel(QStringLiteral("Row/ring size (deg):")), stimRingRowSize, stimRingRowSizeStepper);
    stimColumnWedgeSize = makeField(board);
    stimColumnWedgeSizeStepper = makeStepper(board, 0, 1000, 0.1, 3);
    addPair(new QLabel(QStringLiteral("Column/wedge size:")), stimColumnWedgeSize, stimColumnWedgeSizeStepper);
    stimRingRowPos = makeField(board);
    stimRingRowPosStepper = makeStepper(board, -1000, 1000, 0.1, 3);
    addPair(new QLabel(QStringLiteral("Radial position (deg):")), stimRingRowPos, stimRingRowPosStepper);
    stimColumnWedgePos = makeField(board);
    stimColumnWedgePosStepper = makeStepper(board, -1000, 1000, 0.1, 3);
    stimColumnWedgePosSlider = makeDial(board);
    addPair(new QLabel(QStringLiteral("Angular position (deg):")), stimColumnWedgePos, stimColumnWedgePosStepper,
            stimColumnWedgePosSlider);

    auto* axes = new QGroupBox(QStringLiteral("Axes"), this);
    auto* axesGrid = new QGridLayout(axes);
    axesGrid->addWidget(new QLabel(QStringLiteral("R/X")), 0, 1, Qt::AlignCenter);
    axesGrid->addWidget(new QLabel(QStringLiteral("Theta/Y")), 0, 3, Qt::AlignCenter);
    stimRXAxisModulation = makePopUp(axes, kAxisModulations);
    stimThetaYAxisModulation = makePopUp(axes, kAxisModulations);
    axesGrid->addWidget(new QLabel(QStringLiteral("Modulation:")), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    axesGrid->addWidget(stimRXAxisModulation, 1, 1, 1, 2);
    axesGrid->addWidget(stimThetaYAxisModulation, 1, 3, 1, 2);
    stimRXPhase = makeField(axes);
    stimRXPhaseSlider = makeDial(axes);
    stimThetaYPhase = makeField(axes);
    stimThetaYPhaseSlider = makeDial(axes);
    axesGrid->addWidget(new QLabel(QStringLiteral("Phase (deg):")), 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    axesGrid->addWidget(stimRXPhase, 2, 1);
    axesGrid->addWidget(stimRXPhaseSlider, 2, 2);
    axesGrid->addWidget(stimThetaYPhase, 2, 3);
    axesGrid->addWidget(stimThetaYPhaseSlider, 2, 4);
    stimShiftMode = makePopUp(axes, {QStringLiteral("C-C"), QStringLiteral("C-D"), QStringLiteral("D-C"),
                                     QStringLiteral("D-D")});
    axesGrid->addWidget(new QLabel(QStringLiteral("Shift mode:")), 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    axesGrid->addWidget(stimShiftMode, 3, 1, 1, 2);
    stimRXShift = makeField(axes);
    stimRXShiftSlider = makeDial(axes);
    stimThetaYShift = makeField(axes);
    stimThetaYShiftSlider = makeDial(axes);
    axesGrid->addWidget(new QLabel(QStringLiteral("Shift (deg):")), 4, 0, Qt::AlignRight | Qt::AlignVCenter);
    axesGrid->addWidget(stimRXShift, 4, 1);
    axesGrid->addWidget(stimRXShiftSlider, 4, 2);
    axesGrid->addWidget(stimThetaYShift, 4, 3);
    axesGrid->addWidget(stimThetaYShiftSlider, 4, 4);

    layOutWithPreview({board, axes}, previewColumn());

    fields = {{"NbRowRings", stimNbRowRings},     {"NbColumnWedges", stimNbColumnWedges},
              {"RingRowSize", stimRingRowSize},   {"ColumnWedgeSize", stimColumnWedgeSize},
              {"RXPhase", stimRXPhase},           {"ThetaYPhase", stimThetaYPhase},
              {"RXShift", stimRXShift},           {"ThetaYShift", stimThetaYShift},
              {"RingRowPos", stimRingRowPos},     {"ColumnWedgePos", stimColumnWedgePos}};
    popUps = {{"CheckerType", stimType},
              {"RXAxisModulation", stimRXAxisModulation},
              {"ThetaYAxisModulation", stimThetaYAxisModulation},
              {"ShiftMode", stimShiftMode}};
}

void CheckerboardStimulus::pairCount(QLineEdit* field, ValueStepper* stepper)
{
    onAction(field, [field, stepper] { stepperFollowsFieldAsInteger(stepper, field); });
    onAction(stepper, [field, stepper] { fieldFollowsStepperAsInteger(field, stepper); });
    connect(field, &QLineEdit::editingFinished, &lambdaScope, [this, field] { updateStimulusParameter(field); });
    connect(stepper, &ValueStepper::valueChanged, &lambdaScope, [this, stepper] { updateStimulusParameter(stepper); });
}

void CheckerboardStimulus::pairPosition()
{
    QLineEdit* field = stimColumnWedgePos;
    ValueStepper* stepper = stimColumnWedgePosStepper;
    QDial* dial = stimColumnWedgePosSlider;
    onAction(field, [field, stepper, dial] {
        stepperFollowsField(stepper, field);
        dialFollowsField(dial, field);
    });
    onAction(stepper, [field, stepper, dial] {
        fieldFollowsStepper(field, stepper);
        dialFollowsField(dial, field);
    });
    onAction(dial, [field, stepper, dial] {
        fieldFollowsDial(field, dial);
        stepperFollowsField(stepper, field);
    });
    connect(field, &QLineEdit::editingFinished, &lambdaScope, [this, field] { updateStimulusParameter(field); });
    connect(stepper, &ValueStepper::valueChanged, &lambdaScope, [this, stepper] { updateStimulusParameter(stepper); });
    connect(dial, &QDial::valueChanged, &lambdaScope, [this, dial] { updateStimulusParameter(dial); });
}

void CheckerboardStimulus::registerActions()
{
    pairCount(stimNbRowRings, stimNbRowRingsStepper);
    pairCount(stimNbColumnWedges, stimNbColumnWedgesStepper);
    pairWithStepper(stimRingRowSize, stimRingRowSizeStepper);
    pairWithStepper(stimColumnWedgeSize, stimColumnWedgeSizeStepper);
    pairWithStepper(stimRingRowPos, stimRingRowPosStepper);
    pairWithDial(stimRXPhase, stimRXPhaseSlider);
    pairWithDial(stimThetaYPhase, stimThetaYPhaseSlider);
    pairWithDial(stimRXShift, stimRXShiftSlider);
    pairWithDial(stimThetaYShift, stimThetaYShiftSlider);
    pairPosition();
    for (const PopUpKey& entry : popUps) {
        MWGradientPopUpButton* popUp = entry.popUp;
        if (popUp == stimType)
            onAction(popUp, [this] { applyCheckerType(stimType->currentText()); });
        else
            onAction(popUp, [] {});
        connect(popUp, &QComboBox::activated, &lambdaScope, [this, popUp] { updateStimulusParameter(popUp); });
    }
}

void CheckerboardStimulus::updateStimulusParameter(QObject* sender)
{
    commitEditing();
    if (runAction(sender))
        updateStimulusPreview(nullptr);
}

void CheckerboardStimulus::applyCheckerType(const QString& type)
{
    const bool cartesian = type == QLatin1String("Cartesian");
    stimRingRowText->setText(cartesian ? QStringLiteral("Nb Rows:") : QStringLiteral("Nb Rings:"));
    stimColumnWedgeText->setText(cartesian ? QStringLiteral("Nb Columns:") : QStringLiteral("Nb Wedges:"));
    for (QWidget* control : {static_cast<QWidget*>(stimRingRowPos), static_cast<QWidget*>(stimRingRowPosStepper),
                             static_cast<QWidget*>(stimColumnWedgePos),
                             static_cast<QWidget*>(stimColumnWedgePosStepper)})
        control->setEnabled(!cartesian);
    stimColumnWedgePosSlider->setVisible(!cartesian);
    // The position stepper is hidden for a polar board and, as the pane always did, left hidden when
    // a Cartesian one follows.
    if (!cartesian)
        stimColumnWedgePosStepper->setVisible(false);
}

void CheckerboardStimulus::syncDials()
{
    for (const auto& [field, dial] : {std::pair{stimRXPhase, stimRXPhaseSlider},
                                      std::pair{stimThetaYPhase, stimThetaYPhaseSlider},
                                      std::pair{stimRXShift, stimRXShiftSlider},
                                      std::pair{stimThetaYShift, stimThetaYShiftSlider},
                                      std::pair{stimColumnWedgePos, stimColumnWedgePosSlider}})
        dialFollowsField(dial, field);
}

void CheckerboardStimulus::setDefaultGUI(bool all)
{
    if (all) {
        for (const FieldKey& entry : fields)
            entry.field->setText(defaultOf(entry.key));
        stepperFollowsFieldAsInteger(stimNbRowRingsStepper, stimNbRowRings);
        stepperFollowsFieldAsInteger(stimNbColumnWedgesStepper, stimNbColumnWedges);
        stepperFollowsField(stimRingRowSizeStepper, stimRingRowSize);
        stepperFollowsField(stimColumnWedgeSizeStepper, stimColumnWedgeSize);
        stepperFollowsField(stimRingRowPosStepper, stimRingRowPos);
        stepperFollowsField(stimColumnWedgePosStepper, stimColumnWedgePos);
        syncDials();
        for (const PopUpKey& entry : popUps)
            selectTitle(entry.popUp, defaultOf(entry.key));
    }
    resetVisualProperties();
}

void CheckerboardStimulus::setDefault(Dictionary& event)
{
    for (const KeyDefault& row : kCheckerDefaults)
        if (!event.contains(QString::fromLatin1(row.key)))
            event.setValue(QString::fromLatin1(row.key), QString::fromLatin1(row.value));
    completeVisualProperties(event);
    addTextureMode(event);
}

void CheckerboardStimulus::setProperties(Dictionary& event)
{
    for (const FieldKey& entry : fields)
        entry.field->setText(event.stringValue(QString::fromLatin1(entry.key)));
    stepperFollowsField(stimNbRowRingsStepper, stimNbRowRings);
    stepperFollowsField(stimNbColumnWedgesStepper, stimNbColumnWedges);
    stepperFollowsField(stimRingRowSizeStepper, stimRingRowSize);
    stepperFollowsField(stimColumnWedgeSizeStepper, stimColumnWedgeSize);
    stepperFollowsField(stimRingRowPosStepper, stimRingRowPos);
    stepperFollowsField(stimColumnWedgePosStepper, stimColumnWedgePos);
    syncDials();
    for (const PopUpKey& entry : popUps)
        selectTitle(entry.popUp, event.stringValue(QString::fromLatin1(entry.key)));
    applyCheckerType(event.stringValue(QStringLiteral("CheckerType")));
    showVisualProperties(event);
}

void CheckerboardStimulus::getProperties(Dictionary& event)
{
    commitEditing();
    writeKeyedControls(event, fields, popUps);
    writeVisualProperties(event);
}

QStringList CheckerboardStimulus::modulationTypes() const
{
    return kModulationTypes;
}

void CheckerboardStimulus::enableContinuousPreview(bool continuous)
{
    for (QDial* dial : {stimColumnWedgePosSlider, stimRXPhaseSlider, stimThetaYPhaseSlider, stimRXShiftSlider,
                        stimThetaYShiftSlider})
        dial->setTracking(continuous);
}

void CheckerboardStimulus::createStimulusPreview(int size, const QString& fileName)
{
    // Unlike the grating's, the board's picture is made for the custom colour kind (5) too.
    drawChromaticPreview(size, previewMagnification(size, fileName), fileName, &createCheckerStimulusPreview, 5);
}

bool CheckerboardStimulus::createMoviePreview(int size, float frameRate, const QString& codec,
                                              std::optional<long> quality, const QString& fileName)
{
    return writeChromaticPreviewMovie(size, frameRate, codec, quality, fileName, &createCheckerStimulusPreview);
}

void CheckerboardStimulus::updateGLSLPreview(float size, float scaling, bool fullScreen)
{
    (void)fullScreen;
    Dictionary properties;
    getProperties(properties);
    Array params;
    const QString expression = createGLSLCheckerStimulusParamsList(params, properties);
    long status = 0;
    const Dictionary variables{{QStringLiteral("DURATION"), properties.value(QStringLiteral("Duration"))}};
    const Array scaled = CreateScaledParamsList(int(size), scaling, &status, params, variables);
    logScalingStatus(status);
    logGLSLError(updateGLSLPreviewWithExpression(
        expression, scaled, {}, ContrastLuminanceType(properties.stringValue(QStringLiteral("ContrastLuminanceType"))),
        designer.getChromaticMode()));
}

}  // namespace tp
