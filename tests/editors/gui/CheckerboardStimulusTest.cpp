/*
 * Loads events into the checkerboard editor, works its fields, steppers, dial and pop-up as a user
 * would, then checks the linked widgets and the dictionary written back. The editor is a fixture
 * member, so each test starts from a new one. The tests show it before they load a board, because
 * the visibility checks mean nothing on a window that is not shown.
 */
#include "editors/stimuli/CheckerboardStimulus.h"
#include "support/Pictures.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include "support/editors/StimulusEditorFixture.h"

#include <QDial>

namespace tp {
namespace {

class CheckerboardStimulusTest : public test::StimulusEditorTest {
protected:
    // The event is local to the call, so a test that needs the stored values asks getProperties
    // for them or loads an event of its own.
    void load(const char* checkerType)
    {
        Dictionary event = fullContrast({{"CheckerType", checkerType}});
        editor.loadEvent(event);
    }

    CheckerboardStimulus editor{designer, test::oneScreen};
};

TEST_F(CheckerboardStimulusTest, APolarBoardShowsRingsAndItsPositionAndTheStepperStaysHiddenAfter)
{
    // isVisible is true only when the window is shown too; without this the dial would fail its
    // check and the stepper would pass for the wrong reason.
    editor.show();
    load("Polar");
    test::keepPicture(editor, QStringLiteral("checkerboard-polar"));
    EXPECT_EQ(editor.stimRingRowText->text(), "Nb Rings:");
    EXPECT_EQ(editor.stimColumnWedgeText->text(), "Nb Wedges:");
    EXPECT_TRUE(editor.stimRingRowPos->isEnabled());
    EXPECT_TRUE(editor.stimColumnWedgePos->isEnabled());
    EXPECT_TRUE(editor.stimColumnWedgePosSlider->isVisible());
    EXPECT_FALSE(editor.stimColumnWedgePosStepper->isVisible());

    // A new default pane keeps the polar labels until a board is loaded.
    editor.setDefaultGUI(true);
    EXPECT_EQ(editor.stimRingRowText->text(), "Nb Rings:");

    load("Cartesian");
    EXPECT_EQ(editor.stimRingRowText->text(), "Nb Rows:");
    EXPECT_EQ(editor.stimColumnWedgeText->text(), "Nb Columns:");
    EXPECT_FALSE(editor.stimRingRowPos->isEnabled());
    EXPECT_FALSE(editor.stimRingRowPosStepper->isEnabled());
    EXPECT_FALSE(editor.stimColumnWedgePos->isEnabled());
    EXPECT_FALSE(editor.stimColumnWedgePosSlider->isVisible());
    EXPECT_FALSE(editor.stimColumnWedgePosStepper->isVisible());
}

TEST_F(CheckerboardStimulusTest, AFractionalCountSetsItsStepperToTheIntegerPartAndIsStoredAsTyped)
{
    editor.show();
    load("Cartesian");
    // The stepper takes the integer part and does not round: 2.7 gives 2, where rounding would
    // give 3. The field keeps 2.7, and that text is what gets stored.
    typeInto(editor.stimNbRowRings, "2.7");
    EXPECT_DOUBLE_EQ(editor.stimNbRowRingsStepper->value(), 2.0);
    editor.stimNbColumnWedgesStepper->stepUp();
    EXPECT_EQ(editor.stimNbColumnWedges->text(), "5");
    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("NbRowRings"), "2.7");
    EXPECT_EQ(written.stringValue("NbColumnWedges"), "5");
}

TEST_F(CheckerboardStimulusTest, TheAngularPositionDialMovesItsFieldAndItsStepper)
{
    editor.show();
    load("Polar");
    // The expected angle comes from the same mapping function, so this holds the field and the
    // stepper to one another and not to a fixed angle for 60.
    editor.stimColumnWedgePosSlider->setValue(60);
    EXPECT_EQ(editor.stimColumnWedgePos->text(), QString::number(synchedTextFieldOrientation(60)));
    EXPECT_DOUBLE_EQ(editor.stimColumnWedgePosStepper->value(), synchedTextFieldOrientation(60));

    // The stepper keeps the sign, while the dial is placed from the equivalent positive angle, -45
    // + 360 = 315.
    typeInto(editor.stimColumnWedgePos, "-45");
    EXPECT_DOUBLE_EQ(editor.stimColumnWedgePosStepper->value(), -45.0);
    EXPECT_EQ(editor.stimColumnWedgePosSlider->value(), int(synchedSliderOrientation(315)));
}

TEST_F(CheckerboardStimulusTest, SetDefaultAddsEveryKeyOnceAndTheUserChoicesAreStored)
{
    Dictionary event;
    editor.setDefault(event);
    // The expected values come from the editor's own table, so the loop shows that setDefault
    // writes each row; the texture mode after it is pinned by a literal.
    for (const auto& row : CheckerboardStimulus::keyDefaults())
        EXPECT_EQ(event.stringValue(QString::fromLatin1(row.key)), QString::fromLatin1(row.value)) << row.key;
    EXPECT_EQ(event.stringValue("TextureMode"), "GL_REPLACE");

    editor.show();
    editor.loadEvent(event);
    const int dd = editor.stimShiftMode->findText("D-D");
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    editor.stimShiftMode->setCurrentIndex(dd);
    Q_EMIT editor.stimShiftMode->activated(dd);
    // A bracketed name has no number for a slider to show: the slider is disabled and the text is
    // stored as typed.
    typeInto(editor.stimRXPhase, "[PHASE]");
    EXPECT_FALSE(editor.stimRXPhaseSlider->isEnabled());
    editor.storeEvent(event);
    EXPECT_EQ(event.stringValue("ShiftMode"), "D-D");
    EXPECT_EQ(event.stringValue("RXPhase"), "[PHASE]");
    EXPECT_EQ(event.stringValue("CheckerType"), "Cartesian");
}

}  // namespace
}  // namespace tp
