#include "editors/stimuli/CheckerboardStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/stimuli/PairedControls_p.h"
#include "editors/stimuli/StimulusPaneControls_p.h"
#include "editors/visual/VisualProperties.h"
#include "model/colour/ColourSpaces.h"
#include "stimuli/previews/CheckerPreview.h"
#include "stimuli/previews/ScaledParameters.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/views/PreviewImageView.h"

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

const QStringList kCheckerModulationTypes{"Contrast", "Light Contrast", "Dark Contrast", "Light Luminance",
                                          "Dark Luminance"};
const QStringList kAxisModulations{"Square-Wave", "Sinusoidal"};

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
    QGroupBox* board = buildBoard();
    QGroupBox* axes = buildAxes();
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

// The board: its type, its rows or rings and columns or wedges, their sizes and positions.
QGroupBox* CheckerboardStimulus::buildBoard()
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

    stimType = popUp<MWGradientPopUpButton>(board, {QStringLiteral("Cartesian"), QStringLiteral("Polar")});
    grid->addWidget(new QLabel(QStringLiteral("Type:")), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(stimType, row, 1, 1, 2);
    ++row;

    stimRingRowText = new QLabel(board);
    stimNbRowRings = numberField(board, stimuluspane::fieldWidth);
    stimNbRowRingsStepper = stepper(board, 0, 1000, 1, 0);
    addPair(stimRingRowText, stimNbRowRings, stimNbRowRingsStepper);
    stimColumnWedgeText = new QLabel(board);
    stimNbColumnWedges = numberField(board, stimuluspane::fieldWidth);
    stimNbColumnWedgesStepper = stepper(board, 0, 1000, 1, 0);
    addPair(stimColumnWedgeText, stimNbColumnWedges, stimNbColumnWedgesStepper);
    stimRingRowSize = numberField(board, stimuluspane::fieldWidth);
    stimRingRowSizeStepper = stepper(board, 0, 1000, 0.1, 3);
    addPair(new QLabel(QStringLiteral("Row/ring size (deg):")), stimRingRowSize, stimRingRowSizeStepper);
    stimColumnWedgeSize = numberField(board, stimuluspane::fieldWidth);
    stimColumnWedgeSizeStepper = stepper(board, 0, 1000, 0.1, 3);
    addPair(new QLabel(QStringLiteral("Column/wedge size:")), stimColumnWedgeSize, stimColumnWedgeSizeStepper);
    stimRingRowPos = numberField(board, stimuluspane::fieldWidth);
    stimRingRowPosStepper = stepper(board, -1000, 1000, 0.1, 3);
    addPair(new QLabel(QStringLiteral("Radial position (deg):")), stimRingRowPos, stimRingRowPosStepper);
    stimColumnWedgePos = numberField(board, stimuluspane::fieldWidth);
    stimColumnWedgePosStepper = stepper(board, -1000, 1000, 0.1, 3);
    stimColumnWedgePosSlider = stimuluspane::angleDial(board);
    addPair(new QLabel(QStringLiteral("Angular position (deg):")), stimColumnWedgePos, stimColumnWedgePosStepper,
            stimColumnWedgePosSlider);
    return board;
}

// The axes: the modulation, phase and shift of each axis, and the shift mode.
QGroupBox* CheckerboardStimulus::buildAxes()
{
    auto* axes = new QGroupBox(QStringLiteral("Axes"), this);
    auto* axesGrid = new QGridLayout(axes);
    axesGrid->addWidget(new QLabel(QStringLiteral("R/X")), 0, 1, Qt::AlignCenter);
    axesGrid->addWidget(new QLabel(QStringLiteral("Theta/Y")), 0, 3, Qt::AlignCenter);
    stimRXAxisModulation = popUp<MWGradientPopUpButton>(axes, kAxisModulations);
    stimThetaYAxisModulation = popUp<MWGradientPopUpButton>(axes, kAxisModulations);
    axesGrid->addWidget(new QLabel(QStringLiteral("Modulation:")), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    axesGrid->addWidget(stimRXAxisModulation, 1, 1, 1, 2);
    axesGrid->addWidget(stimThetaYAxisModulation, 1, 3, 1, 2);
    // An angle of each axis on one row: its field and its dial, R/X first.
    const auto angleRow = [&](const QString& label, int row, QLineEdit*& rx, QDial*& rxDial, QLineEdit*& thetaY,
                              QDial*& thetaYDial) {
        rx = numberField(axes, stimuluspane::fieldWidth);
        rxDial = stimuluspane::angleDial(axes);
        thetaY = numberField(axes, stimuluspane::fieldWidth);
        thetaYDial = stimuluspane::angleDial(axes);
        axesGrid->addWidget(new QLabel(label), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        axesGrid->addWidget(rx, row, 1);
        axesGrid->addWidget(rxDial, row, 2);
        axesGrid->addWidget(thetaY, row, 3);
        axesGrid->addWidget(thetaYDial, row, 4);
    };
    angleRow(QStringLiteral("Phase (deg):"), 2, stimRXPhase, stimRXPhaseSlider, stimThetaYPhase, stimThetaYPhaseSlider);
    stimShiftMode = popUp<MWGradientPopUpButton>(axes, {QStringLiteral("C-C"), QStringLiteral("C-D"),
                                               QStringLiteral("D-C"), QStringLiteral("D-D")});
    axesGrid->addWidget(new QLabel(QStringLiteral("Shift mode:")), 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    axesGrid->addWidget(stimShiftMode, 3, 1, 1, 2);
    angleRow(QStringLiteral("Shift (deg):"), 4, stimRXShift, stimRXShiftSlider, stimThetaYShift, stimThetaYShiftSlider);
    return axes;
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
            entry.field->setText(defaultOf(kCheckerDefaults, entry.key));
        stepperFollowsFieldAsInteger(stimNbRowRingsStepper, stimNbRowRings);
        stepperFollowsFieldAsInteger(stimNbColumnWedgesStepper, stimNbColumnWedges);
        stepperFollowsField(stimRingRowSizeStepper, stimRingRowSize);
        stepperFollowsField(stimColumnWedgeSizeStepper, stimColumnWedgeSize);
        stepperFollowsField(stimRingRowPosStepper, stimRingRowPos);
        stepperFollowsField(stimColumnWedgePosStepper, stimColumnWedgePos);
        syncDials();
        for (const PopUpKey& entry : popUps)
            stimuluspane::selectTitle(entry.popUp, defaultOf(kCheckerDefaults, entry.key));
    }
    resetVisualProperties();
}

void CheckerboardStimulus::setDefault(Dictionary& event)
{
    addMissingKeys(event, kCheckerDefaults);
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
        stimuluspane::selectTitle(entry.popUp, event.stringValue(QString::fromLatin1(entry.key)));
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
    return kCheckerModulationTypes;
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
