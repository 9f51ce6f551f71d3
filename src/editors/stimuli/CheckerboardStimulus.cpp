/*
 * Builds the checkerboard pane from one table, kCheckerFields, whose rows give each key its
 * default, its control and its place. The constructor hands the table to the pane, buildBoard and
 * buildAxes lay the rows out by place and keep pointers to the controls, and finishPane then ties
 * the type pop-up to applyCheckerType. The defaults handed to PatternStimulus come from the same
 * table, so key, default and control stay in step. The board's type sets captions and enabled rows
 * both when the user picks it and when an event is shown.
 */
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

#include <vector>

namespace tp {

namespace {

// Where the pane places each of its rows: the board's group, then the axes' lines, each holding
// R/X and Theta/Y side by side (the shift mode alone).
enum CheckerPlace { BoardPlace, ModulationPlace, PhasePlace, ShiftModePlace, ShiftPlace };

constexpr const char* kCheckerType = "CheckerType";
// The two caption names are not keys of the event: they name labels on the form, so that
// applyCheckerType can change their words.
constexpr const char* kRingRowCaption = "RingRowCaption";
constexpr const char* kColumnWedgeCaption = "ColumnWedgeCaption";
constexpr const char* kCheckerTypes[] = {"Cartesian", "Polar"};
constexpr const char* kAxisModulations[] = {"Square-Wave", "Sinusoidal"};
constexpr const char* kShiftModes[] = {"C-C", "C-D", "D-C", "D-D"};
// Counts step by 1, sizes and positions by 0.1, and only the positions' range goes below zero.
constexpr StepperRange kCountSteps{0, 1000, 1, 0};
constexpr StepperRange kBoardSizeSteps{0, 1000, 0.1, 3};
constexpr StepperRange kPositionSteps{-1000, 1000, 0.1, 3};

// Each key of a checkerboard event, "TextureMode" apart, with its default and its row.
constexpr KeyedField kCheckerFields[] = {
    {.key = kCheckerType, .value = "Cartesian", .place = BoardPlace, .label = "Type:", .titles = kCheckerTypes,
     .span = 2},
    {.key = "NbRowRings", .value = "4", .place = BoardPlace,
     .partnering = {.steps = kCountSteps, .whole = true, .caption = kRingRowCaption}},
    {.key = "NbColumnWedges", .value = "4", .place = BoardPlace,
     .partnering = {.steps = kCountSteps, .whole = true, .caption = kColumnWedgeCaption}},
    {.key = "RingRowSize", .value = "1", .place = BoardPlace, .label = "Row/ring size (deg):",
     .partnering = {.steps = kBoardSizeSteps}},
    {.key = "ColumnWedgeSize", .value = "1", .place = BoardPlace, .label = "Column/wedge size:",
     .partnering = {.steps = kBoardSizeSteps}},
    {.key = "RingRowPos", .value = "0", .place = BoardPlace, .label = "Radial position (deg):",
     .partnering = {.steps = kPositionSteps}},
    {.key = "ColumnWedgePos", .value = "0", .place = BoardPlace, .label = "Angular position (deg):",
     .partnering = {.steps = kPositionSteps, .dial = true}},
    {.key = "RXAxisModulation", .value = "Square-Wave", .place = ModulationPlace, .label = "Modulation:",
     .titles = kAxisModulations, .span = 2},
    {.key = "ThetaYAxisModulation", .value = "Square-Wave", .place = ModulationPlace, .titles = kAxisModulations,
     .span = 2},
    {.key = "RXPhase", .value = "0", .place = PhasePlace, .label = "Phase (deg):", .partnering = {.dial = true}},
    {.key = "ThetaYPhase", .value = "0", .place = PhasePlace, .partnering = {.dial = true}},
    {.key = "ShiftMode", .value = "C-C", .place = ShiftModePlace, .label = "Shift mode:", .titles = kShiftModes,
     .span = 2},
    {.key = "RXShift", .value = "0", .place = ShiftPlace, .label = "Shift (deg):", .partnering = {.dial = true}},
    {.key = "ThetaYShift", .value = "0", .place = ShiftPlace, .partnering = {.dial = true}},
};
// Derived from the table at compile time, so a row added above brings its default along without a
// second list to keep up.
constexpr auto kCheckerDefaults = keyDefaultsOf(kCheckerFields);

// Unlike the grating's, the board's still picture is made for the custom colour kind (5) too.
constexpr PatternStimulus::Pattern kCheckerboard{
    .defaults = kCheckerDefaults,
    .functions = "checkerstimulus",
    .frames = &createCheckerStimulusPreview,
    .glslParameters = &createGLSLCheckerStimulusParamsList,
    .highestColourKind = 5,
    .avoidsUnitMagnification = false,
};

}  // namespace

// The span points at a constant that lasts as long as the program, so a caller may keep it, and no
// pane has to exist.
std::span<const CheckerboardStimulus::KeyDefault> CheckerboardStimulus::keyDefaults()
{
    return kCheckerDefaults;
}

CheckerboardStimulus::CheckerboardStimulus(DesignerServices& designer, ScreenCount screenCount, QWidget* parent)
    : PatternStimulus(designer, std::move(screenCount), kCheckerboard, parent)
{
    // The table has to be set before the two builders run, since placedRows picks its rows from
    // it.
    pane.table = kCheckerFields;
    QGroupBox* board = buildBoard();
    QGroupBox* axes = buildAxes();
    layOutWithPreview({board, axes}, previewColumn());
    // Comes after both groups are built, so that the type pop-up exists when its action is
    // attached.
    finishPane({{kCheckerType, [this] { applyCheckerType(pane.form.titleOfSelectedItem(kCheckerType)); }}});
    // The table gives the two count rows no fixed label, so this call supplies their first words,
    // "Nb Rows:" and "Nb Columns:", and disables the position fields.
    applyCheckerType(QStringLiteral("Cartesian"));
}

// The board: its type, its rows or rings and columns or wedges, their sizes and positions.
QGroupBox* CheckerboardStimulus::buildBoard()
{
    auto* board = new QGroupBox(QStringLiteral("Checkerboard"), this);
    pane.rows().add(new QGridLayout(board), 0, 0, pane.placedRows(BoardPlace));
    // The lookups go by form name and must follow the adding of the rows, which brings the
    // controls into being.
    stimType = pane.widget<MWGradientPopUpButton>(kCheckerType);
    stimRingRowText = pane.widget<QLabel>(kRingRowCaption);
    stimColumnWedgeText = pane.widget<QLabel>(kColumnWedgeCaption);
    pane.takeField("NbRowRings", stimNbRowRings, &stimNbRowRingsStepper);
    pane.takeField("NbColumnWedges", stimNbColumnWedges, &stimNbColumnWedgesStepper);
    pane.takeField("RingRowSize", stimRingRowSize, &stimRingRowSizeStepper);
    pane.takeField("ColumnWedgeSize", stimColumnWedgeSize, &stimColumnWedgeSizeStepper);
    pane.takeField("RingRowPos", stimRingRowPos, &stimRingRowPosStepper);
    // The one board field with a dial beside its stepper, as its table row asks for both.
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
    // R/X in the first two columns, Theta/Y in the two after.
    const auto axisPair = [&](int line, CheckerPlace place) {
        // Takes for granted that the table holds two rows for the place, R/X before Theta/Y: the
        // indices are not checked, and swapping the rows in the table would put each control under
        // the other axis's heading.
        const std::vector<FormRow> pair = pane.placedRows(place);
        rows.across(axesGrid, line, 0, {pair[0]});
        rows.across(axesGrid, line, 2, {pair[1]});
    };
    axisPair(1, ModulationPlace);
    axisPair(2, PhasePlace);
    // The shift mode belongs to both axes and has a single table row, so it goes through add and
    // not through axisPair, which needs two.
    rows.add(axesGrid, 3, 0, pane.placedRows(ShiftModePlace));
    axisPair(4, ShiftPlace);
    stimRXAxisModulation = pane.widget<MWGradientPopUpButton>("RXAxisModulation");
    stimThetaYAxisModulation = pane.widget<MWGradientPopUpButton>("ThetaYAxisModulation");
    stimShiftMode = pane.widget<MWGradientPopUpButton>("ShiftMode");
    // Phases and shifts have a dial but no stepper in the table, hence the null in the stepper's
    // place.
    pane.takeField("RXPhase", stimRXPhase, nullptr, &stimRXPhaseSlider);
    pane.takeField("ThetaYPhase", stimThetaYPhase, nullptr, &stimThetaYPhaseSlider);
    pane.takeField("RXShift", stimRXShift, nullptr, &stimRXShiftSlider);
    pane.takeField("ThetaYShift", stimThetaYShift, nullptr, &stimThetaYShiftSlider);
    return axes;
}

// Rewords the two captions and switches the position controls. For "Polar" the captions become "Nb
// Rings:" and "Nb Wedges:", both position fields are enabled and the angular dial appears; for
// "Cartesian" the fields are disabled and the dial is hidden.
void CheckerboardStimulus::applyCheckerType(const QString& type)
{
    SheetForm& form = pane.form;
    // The comparison is exact and has no third case: a word other than "Cartesian", an empty one
    // included, is treated as polar.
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

// Reads the type from the event and not from the pop-up, so the result does not depend on the
// pop-up having been set already.
void CheckerboardStimulus::showRules(const Dictionary& event)
{
    applyCheckerType(event.stringValue(QLatin1String(kCheckerType)));
}

}  // namespace tp
