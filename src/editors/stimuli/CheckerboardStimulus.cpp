#include "editors/stimuli/CheckerboardStimulus.h"

#include "editors/stimuli/controls/PaneRows_p.h"
#include "stimuli/previews/CheckerPreview.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace tp {

namespace {

constexpr CheckerboardStimulus::KeyDefault kCheckerDefaults[] = {
    {"CheckerType", "Cartesian"},          {"NbRowRings", "4"},       {"NbColumnWedges", "4"},
    {"RingRowSize", "1"},                  {"ColumnWedgeSize", "1"},  {"RXPhase", "0"},
    {"ThetaYPhase", "0"},                  {"RXShift", "0"},          {"ThetaYShift", "0"},
    {"RingRowPos", "0"},                   {"ColumnWedgePos", "0"},   {"RXAxisModulation", "Square-Wave"},
    {"ThetaYAxisModulation", "Square-Wave"}, {"ShiftMode", "C-C"},
};

// Unlike the grating's, the board's still picture is made for the custom colour kind (5) too.
constexpr PatternStimulus::Pattern kCheckerboard{
    .editor = "CheckerboardStimulus",
    .defaults = kCheckerDefaults,
    .functions = "checkerstimulus",
    .frames = &createCheckerStimulusPreview,
    .glslParameters = &createGLSLCheckerStimulusParamsList,
    .highestColourKind = 5,
    .avoidsUnitMagnification = false,
};

const QStringList kAxisModulations{"Square-Wave", "Sinusoidal"};
constexpr stimuluspane::Steps kCountSteps{0, 1000, 1, 0};
constexpr stimuluspane::Steps kBoardSizeSteps{0, 1000, 0.1, 3};
constexpr stimuluspane::Steps kPositionSteps{-1000, 1000, 0.1, 3};

}  // namespace

std::span<const CheckerboardStimulus::KeyDefault> CheckerboardStimulus::keyDefaults()
{
    return kCheckerDefaults;
}

CheckerboardStimulus::CheckerboardStimulus(DesignerServices& designer, ScreenCount screenCount, QWidget* parent)
    : PatternStimulus(designer, std::move(screenCount), kCheckerboard, parent)
{
    QGroupBox* board = buildBoard();
    QGroupBox* axes = buildAxes();
    layOutWithPreview({board, axes}, previewColumn());
    finishPane();
    applyCheckerType(QStringLiteral("Cartesian"));
}

// The board: its type, its rows or rings and columns or wedges, their sizes and positions.
QGroupBox* CheckerboardStimulus::buildBoard()
{
    auto* board = new QGroupBox(QStringLiteral("Checkerboard"), this);
    stimuluspane::PaneRows(new QGridLayout(board), board, keyed)
        .add({{.label = "Type:", .key = "CheckerType", .popUp = &stimType, .titles = {"Cartesian", "Polar"},
               .wide = true, .rule = [this] { applyCheckerType(stimType->currentText()); }},
              {.key = "NbRowRings", .field = &stimNbRowRings, .stepper = &stimNbRowRingsStepper, .steps = kCountSteps,
               .count = true, .caption = &stimRingRowText},
              {.key = "NbColumnWedges", .field = &stimNbColumnWedges, .stepper = &stimNbColumnWedgesStepper,
               .steps = kCountSteps, .count = true, .caption = &stimColumnWedgeText},
              {.label = "Row/ring size (deg):", .key = "RingRowSize", .field = &stimRingRowSize,
               .stepper = &stimRingRowSizeStepper, .steps = kBoardSizeSteps},
              {.label = "Column/wedge size:", .key = "ColumnWedgeSize", .field = &stimColumnWedgeSize,
               .stepper = &stimColumnWedgeSizeStepper, .steps = kBoardSizeSteps},
              {.label = "Radial position (deg):", .key = "RingRowPos", .field = &stimRingRowPos,
               .stepper = &stimRingRowPosStepper, .steps = kPositionSteps},
              {.label = "Angular position (deg):", .key = "ColumnWedgePos", .field = &stimColumnWedgePos,
               .stepper = &stimColumnWedgePosStepper, .steps = kPositionSteps, .dial = &stimColumnWedgePosSlider}});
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
    const auto angleRow = [&](const QString& label, int row, std::initializer_list<FieldKey> angles) {
        axesGrid->addWidget(new QLabel(label), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        int column = 1;
        for (const FieldKey& angle : angles) {
            axesGrid->addWidget(angle.field, row, column++);
            axesGrid->addWidget(angle.dial, row, column++);
            keyed.fields.push_back(angle);
        }
    };
    const auto angle = [axes](const char* key, QLineEdit*& field, QDial*& dial) {
        field = numberField(axes, stimuluspane::fieldWidth);
        dial = stimuluspane::angleDial(axes);
        return FieldKey{key, field, nullptr, dial};
    };
    angleRow(QStringLiteral("Phase (deg):"), 2,
             {angle("RXPhase", stimRXPhase, stimRXPhaseSlider),
              angle("ThetaYPhase", stimThetaYPhase, stimThetaYPhaseSlider)});
    stimShiftMode = popUp<MWGradientPopUpButton>(axes, {QStringLiteral("C-C"), QStringLiteral("C-D"),
                                               QStringLiteral("D-C"), QStringLiteral("D-D")});
    axesGrid->addWidget(new QLabel(QStringLiteral("Shift mode:")), 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    axesGrid->addWidget(stimShiftMode, 3, 1, 1, 2);
    angleRow(QStringLiteral("Shift (deg):"), 4,
             {angle("RXShift", stimRXShift, stimRXShiftSlider),
              angle("ThetaYShift", stimThetaYShift, stimThetaYShiftSlider)});
    keyed.popUps.insert(keyed.popUps.end(), {{"RXAxisModulation", stimRXAxisModulation},
                                             {"ThetaYAxisModulation", stimThetaYAxisModulation},
                                             {"ShiftMode", stimShiftMode}});
    return axes;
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

void CheckerboardStimulus::showRules(const Dictionary& event)
{
    applyCheckerType(event.stringValue(QStringLiteral("CheckerType")));
}

}  // namespace tp
