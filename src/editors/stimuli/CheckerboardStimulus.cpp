#include "editors/stimuli/CheckerboardStimulus.h"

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
    .defaults = kCheckerDefaults,
    .functions = "checkerstimulus",
    .frames = &createCheckerStimulusPreview,
    .glslParameters = &createGLSLCheckerStimulusParamsList,
    .highestColourKind = 5,
    .avoidsUnitMagnification = false,
};

const QStringList kAxisModulations{"Square-Wave", "Sinusoidal"};
constexpr StepperRange kCountSteps{0, 1000, 1, 0};
constexpr StepperRange kBoardSizeSteps{0, 1000, 0.1, 3};
constexpr StepperRange kPositionSteps{-1000, 1000, 0.1, 3};
constexpr const char* kRingRowCaption = "RingRowCaption";
constexpr const char* kColumnWedgeCaption = "ColumnWedgeCaption";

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
    finishPane({{"CheckerType", [this] { applyCheckerType(pane.form.titleOfSelectedItem("CheckerType")); }}});
    applyCheckerType(QStringLiteral("Cartesian"));
}

// The board: its type, its rows or rings and columns or wedges, their sizes and positions.
QGroupBox* CheckerboardStimulus::buildBoard()
{
    auto* board = new QGroupBox(QStringLiteral("Checkerboard"), this);
    pane.rows().add(
        new QGridLayout(board), 0, 0,
        {pane.choice("Type:", "CheckerType", {"Cartesian", "Polar"}, 2),
         pane.field(nullptr, "NbRowRings", {.steps = kCountSteps, .whole = true, .caption = kRingRowCaption}),
         pane.field(nullptr, "NbColumnWedges", {.steps = kCountSteps, .whole = true, .caption = kColumnWedgeCaption}),
         pane.field("Row/ring size (deg):", "RingRowSize", {.steps = kBoardSizeSteps}),
         pane.field("Column/wedge size:", "ColumnWedgeSize", {.steps = kBoardSizeSteps}),
         pane.field("Radial position (deg):", "RingRowPos", {.steps = kPositionSteps}),
         pane.field("Angular position (deg):", "ColumnWedgePos", {.steps = kPositionSteps, .dial = true})});
    stimType = pane.widget<MWGradientPopUpButton>("CheckerType");
    stimRingRowText = pane.widget<QLabel>(kRingRowCaption);
    stimColumnWedgeText = pane.widget<QLabel>(kColumnWedgeCaption);
    pane.takeField("NbRowRings", stimNbRowRings, &stimNbRowRingsStepper);
    pane.takeField("NbColumnWedges", stimNbColumnWedges, &stimNbColumnWedgesStepper);
    pane.takeField("RingRowSize", stimRingRowSize, &stimRingRowSizeStepper);
    pane.takeField("ColumnWedgeSize", stimColumnWedgeSize, &stimColumnWedgeSizeStepper);
    pane.takeField("RingRowPos", stimRingRowPos, &stimRingRowPosStepper);
    pane.takeField("ColumnWedgePos", stimColumnWedgePos, &stimColumnWedgePosStepper, &stimColumnWedgePosSlider);
    return board;
}

// The axes: the modulation, phase and shift of each axis, and the shift mode. Each line holds R/X
// first, then Theta/Y in the columns after.
QGroupBox* CheckerboardStimulus::buildAxes()
{
    auto* axes = new QGroupBox(QStringLiteral("Axes"), this);
    auto* axesGrid = new QGridLayout(axes);
    axesGrid->addWidget(new QLabel(QStringLiteral("R/X")), 0, 1, Qt::AlignCenter);
    axesGrid->addWidget(new QLabel(QStringLiteral("Theta/Y")), 0, 3, Qt::AlignCenter);
    FormRows rows = pane.rows();
    const auto axisPair = [&](int line, FormRow rx, FormRow thetaY) {
        rows.across(axesGrid, line, 0, {rx});
        rows.across(axesGrid, line, 2, {thetaY});
    };
    axisPair(1, pane.choice("Modulation:", "RXAxisModulation", kAxisModulations, 2),
             pane.choice(nullptr, "ThetaYAxisModulation", kAxisModulations, 2));
    axisPair(2, pane.field("Phase (deg):", "RXPhase", {.dial = true}),
             pane.field(nullptr, "ThetaYPhase", {.dial = true}));
    rows.add(axesGrid, 3, 0, {pane.choice("Shift mode:", "ShiftMode", {"C-C", "C-D", "D-C", "D-D"}, 2)});
    axisPair(4, pane.field("Shift (deg):", "RXShift", {.dial = true}),
             pane.field(nullptr, "ThetaYShift", {.dial = true}));
    stimRXAxisModulation = pane.widget<MWGradientPopUpButton>("RXAxisModulation");
    stimThetaYAxisModulation = pane.widget<MWGradientPopUpButton>("ThetaYAxisModulation");
    stimShiftMode = pane.widget<MWGradientPopUpButton>("ShiftMode");
    pane.takeField("RXPhase", stimRXPhase, nullptr, &stimRXPhaseSlider);
    pane.takeField("ThetaYPhase", stimThetaYPhase, nullptr, &stimThetaYPhaseSlider);
    pane.takeField("RXShift", stimRXShift, nullptr, &stimRXShiftSlider);
    pane.takeField("ThetaYShift", stimThetaYShift, nullptr, &stimThetaYShiftSlider);
    return axes;
}

void CheckerboardStimulus::applyCheckerType(const QString& type)
{
    SheetForm& form = pane.form;
    const bool cartesian = type == QLatin1String("Cartesian");
    form.setText(kRingRowCaption, cartesian ? QStringLiteral("Nb Rows:") : QStringLiteral("Nb Rings:"));
    form.setText(kColumnWedgeCaption, cartesian ? QStringLiteral("Nb Columns:") : QStringLiteral("Nb Wedges:"));
    for (const char* key : {"RingRowPos", "ColumnWedgePos"}) {
        form.setEnabled(QLatin1String(key), !cartesian);
        form.setEnabled(pane.stepperOf(key), !cartesian);
    }
    form.setVisible(pane.dialOf("ColumnWedgePos"), !cartesian);
    // The position stepper is hidden for a polar board and, as the pane always did, left hidden when
    // a Cartesian one follows.
    if (!cartesian)
        form.setVisible(pane.stepperOf("ColumnWedgePos"), false);
}

void CheckerboardStimulus::showRules(const Dictionary& event)
{
    applyCheckerType(event.stringValue(QStringLiteral("CheckerType")));
}

}  // namespace tp
