// What the stimulus editors' panes share in their rows: each label names its control, and the
// stepper of a count takes the integer part of the count an event holds, as it does of a typed one.

#include "editors/stimuli/CheckerboardStimulus.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/stimuli/IshiharaStimulus.h"
#include "editors/stimuli/ShapeStimulus.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include "support/editors/StimulusEditorFixture.h"

#include <QLabel>
#include <QLineEdit>

namespace tp {
namespace {

// GoogleTest builds a new fixture object for each test, so an event loaded into one of these
// editors in one test never reaches the other.
class StimulusPaneRowsTest : public test::StimulusEditorTest {
protected:
    // Searches the whole widget tree below the pane, not just its direct children, and returns the
    // first label whose text matches exactly, colon and unit included. With no match it returns
    // null, which the caller has to check before using the label.
    static QLabel* labelTitled(const QWidget& pane, const QString& text)
    {
        for (QLabel* label : pane.findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }

    GratingStimulus grating{designer, test::oneScreen};
    CheckerboardStimulus checkerboard{designer, test::oneScreen};
    ShapeStimulus shape{designer};
    IshiharaStimulus plate{designer};
};

TEST_F(StimulusPaneRowsTest, EachLabelNamesItsControl)
{
    const struct {
        const QWidget& pane;
        const char* label;
        const QWidget* control;
    } cases[] = {
        {grating, "Frequency (cpd):", grating.control<QLineEdit>("CarrierSF")},
        {grating, "Sigma (deg):", grating.control<QLineEdit>("EnvelopSigma")},
        {checkerboard, "Type:", checkerboard.stimType},
        {checkerboard, "Angular position (deg):", checkerboard.stimColumnWedgePos},
        {shape, "Size (deg):", shape.shapeRadius},
        {shape, "Stipple pattern:", shape.shapeStippledPattern},
        {plate, "Target shade variation (%):", plate.targetVar},
        {plate, "Font:", plate.targetFontSize},
    };
    for (const auto& c : cases) {
        const QLabel* label = labelTitled(c.pane, QString::fromLatin1(c.label));
        // The next line dereferences the label, so a missing one ends the test here; the streamed
        // title tells which row failed.
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->buddy(), c.control) << c.label;
    }
    // A caption the pane words itself names its field too.
    EXPECT_EQ(checkerboard.stimRingRowText->buddy(), checkerboard.stimNbRowRings);
}

TEST_F(StimulusPaneRowsTest, ALoadedCountSetsItsStepperToItsIntegerPartAndStepsOnFromThere)
{
    const struct {
        StimulusEditor& editor;
        const char* key;
        QLineEdit* field;
        ValueStepper* stepper;
    } cases[] = {
        {checkerboard, "NbRowRings", checkerboard.stimNbRowRings, checkerboard.stimNbRowRingsStepper},
        {checkerboard, "NbColumnWedges", checkerboard.stimNbColumnWedges, checkerboard.stimNbColumnWedgesStepper},
        {shape, "NbSides", shape.shapeNbSides, shape.shapeNbSidesStepper},
        {shape, "StippledScale", shape.shapeStippledScale, shape.shapeStippledScaleStepper},
    };
    for (const auto& c : cases) {
        // A new event holds the one count under test, so the two checkerboard rows don't see each
        // other's values.
        Dictionary event = fullContrast({{QString::fromLatin1(c.key), "5.7"}});
        c.editor.loadEvent(event);
        // Loading leaves the fraction in the field, while the stepper starts from 5. Stepping up
        // then writes 5 + 1 = "6" into the field; a stepper that had kept the fraction would give
        // 6.7.
        EXPECT_EQ(c.field->text(), "5.7") << c.key;
        EXPECT_DOUBLE_EQ(c.stepper->value(), 5.0) << c.key;
        c.stepper->stepUp();
        EXPECT_EQ(c.field->text(), "6") << c.key;
    }
}

}  // namespace
}  // namespace tp
