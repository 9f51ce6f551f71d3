// The element-list editors' common frame: rows from the children, seconds and whole frames, the
// event's duration, the selection and the save order into the event and its children.

#include "editors/base/SavePreviewSettings_p.h"
#include "editors/elements/ElementListFrame.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/editors/RecordingDesignerServices.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A member with one element key of its own, "Number", whose control shows controlNumber.
class CountingMember : public ElementListFrame {
public:
    CountingMember(DesignerServices& designer, ElementListKind kind) : ElementListFrame(designer, kind) {}

    // Differs from the "50" of setDefaultStimuli once a test changes it, which tells a row filled
    // from the controls from one filled with defaults.
    QString controlNumber = QStringLiteral("50");
    QString controlDuration = QStringLiteral("1.000");
    // Counts updatePreview calls, so a test can see that a whole fill redraws once and not once
    // for each row.
    int previews = 0;
    QStringList shownNames;

    // Adds a key only where it is missing, so stored values survive: a row holding Duration "2"
    // keeps it and gains Number "50". Lifetime gets no default here.
    void setDefaultStimuli(Dictionary& row) const override
    {
        if (!row.contains("Number"))
            row.setValue("Number", "50");
        if (!row.contains("Duration"))
            row.setValue("Duration", "1.000");
    }
    // Overwrites the row's three keys whatever they held. Lifetime comes from the frame's own time
    // field, while the other two come from the plain strings above.
    void getStimuliGUI(Dictionary& row) const override
    {
        row.setValue("Number", controlNumber);
        row.setValue("Duration", controlDuration);
        row.setValue("Lifetime", lifetime.secsText);
    }
    // Keeps the names in the order shown, so a test can check both which row was shown and how
    // often.
    void showRow(const Dictionary& row) override { shownNames << row.stringValue("StimulusName"); }
    void updatePreview() override { ++previews; }
};

// With the default empty properties the node has no dictionary under an element key, and its row
// then takes its values from the controls.
TreeNode::Ptr child(const QString& name, const QString& kind, const Dictionary& properties = Dictionary())
{
    auto data = SimpleNodeData::leafDataWithName(name, kind, false, 1);
    data->setProperties(properties);
    return SimpleTreeNode::create(data);
}

// Nests the duration under the element key, where the frame looks for it: withDuration("RDK", "2")
// gives {RDK: {Number: 7, Duration: 2}}.
Dictionary withDuration(const char* key, const QString& duration)
{
    return Dictionary{{key, Dictionary{{"Number", "7"}, {"Duration", duration}}}};
}

// Reads the frame's live rows in table order, so two calls around an edit show what the edit
// changed.
QStringList rowValues(const ElementListFrame& frame, const QString& key)
{
    QStringList values;
    for (qsizetype i = 0; i < frame.rows().count(); ++i)
        values << frame.rows().at(i).toDictionary().stringValue(key);
    return values;
}

TEST(ElementListFrame, SecondsSnapToWholeFramesAndFramesGiveSeconds)
{
    test::RecordingDesignerServices designer;
    CountingMember frame(designer, ElementListKind::RandomDots);
    frame.setFrameRate(60.0f);
    struct Case {
        TimeSender sender;
        const char* typed;
        const char* seconds;
        long frames;
    };
    // At 60 frames a second 0.11 s is 6.6 frames, which rounds to 7, and 7 / 60 is shown as
    // "0.117". In the other direction 75 frames give 75 / 60 = 1.25 s.
    const Case cases[] = {{TimeSender::SecsField, "0.11", "0.117", 7},
                          {TimeSender::SecsField, "2", "2.000", 120},
                          {TimeSender::FramesField, "75", "1.250", 75},
                          {TimeSender::SecsField, "0.5", "0.500", 30}};
    for (const Case& c : cases) {
        // The sender names the field that was typed in. Its text must be set before the update,
        // which reads it and rewrites the seconds, the frames and the frame stepper to agree.
        if (c.sender == TimeSender::SecsField)
            frame.lifetime.secsText = c.typed;
        else
            frame.lifetime.framesText = c.typed;
        frame.updateLifetime(c.sender);
        EXPECT_EQ(frame.lifetime.secsText, c.seconds) << c.typed;
        EXPECT_EQ(frame.lifetime.framesStepper, c.frames) << c.typed;
        EXPECT_EQ(frame.lifetime.framesText, QString::number(c.frames)) << c.typed;
        EXPECT_TRUE(frame.lifetime.framesEnabled && frame.lifetime.secsStepperEnabled) << c.typed;
    }

    // An endless time has no frame count, so the text stays as typed and the frames field and both
    // steppers are switched off.
    frame.lifetime.secsText = "infinity";
    frame.updateLifetime(TimeSender::SecsField);
    EXPECT_EQ(frame.lifetime.secsText, "infinity");
    EXPECT_FALSE(frame.lifetime.framesEnabled);
    EXPECT_FALSE(frame.lifetime.framesStepperEnabled);
    EXPECT_FALSE(frame.lifetime.secsStepperEnabled);

    // 1.01 s is 60.6 frames and snaps to 61. The seconds become 61 / 60, and the designer is told
    // the rounded text "1.017".
    frame.duration.secsText = "1.01";
    frame.updateDuration(TimeSender::SecsField);
    EXPECT_EQ(frame.duration.framesStepper, 61);
    // The stepper keeps the unrounded quotient 1.016667. The tolerance is tight enough to reject
    // the displayed 1.017.
    EXPECT_NEAR(frame.duration.secsStepper, 61.0 / 60.0, 1e-6);
    EXPECT_EQ(designer.calls.last(), "setEventDuration(1.017)");
}

TEST(ElementListFrame, AFrameRateOfZeroReadsAsSixtyHertz)
{
    // A rate of zero would otherwise mean a division by zero. Other rates are simply inverted, as
    // the 120 Hz line shows.
    EXPECT_FLOAT_EQ(frameDurationOfRate(0.0f), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(frameDurationOfRate(120.0f), 1.0f / 120.0f);
    test::RecordingDesignerServices designer;
    CountingMember frame(designer, ElementListKind::Field);
    // The fallback has to hold on this path too: at 60 Hz, 0.11 s again gives 7 frames.
    frame.setDefaultTimes(0.0f);
    frame.lifetime.secsText = "0.11";
    frame.updateLifetime(TimeSender::SecsField);
    EXPECT_EQ(frame.lifetime.framesStepper, 7);
}

TEST(ElementListFrame, TheEventDurationIsTheTextElseTheArgumentElseTheLargest)
{
    // An argument of 0 stands for no argument, and the durations of the children then decide.
    struct Case {
        const char* name;
        QString first;
        QString second;
        float argument;
        const char* expected;
        bool framesEnabled;
    };
    // Precedence is textual duration, then argument, then largest number. With "1", "2" and an
    // argument of 3 the result is "3.000", but "[D]" beats the same argument and is kept
    // unformatted.
    const Case cases[] = {{"largest number", "1", "2", 0.0f, "2.000", true},
                          {"a textual duration wins", "1", "[D]", 0.0f, "[D]", false},
                          {"the argument", "1", "2", 3.0f, "3.000", true},
                          {"text over the argument", "[D]", "2", 3.0f, "[D]", false}};
    for (const Case& c : cases) {
        test::RecordingDesignerServices designer;
        CountingMember frame(designer, ElementListKind::RandomDots);
        frame.fillTable({child("a", "Visual Stimulus", withDuration("RDK", c.first)),
                         child("b", "Visual Stimulus", withDuration("RDK", c.second))},
                        60.0f, c.argument);
        EXPECT_EQ(frame.duration.secsText, c.expected) << c.name;
        // The chosen duration replaces what each row had stored, so a row that came in with "1"
        // also ends with "2.000" or "[D]".
        EXPECT_EQ(rowValues(frame, "Duration"), QStringList({c.expected, c.expected})) << c.name;
        // A textual duration cannot be converted to frames, so its frames field is disabled.
        EXPECT_EQ(frame.duration.framesEnabled, c.framesEnabled) << c.name;
        EXPECT_EQ(designer.eventDuration, c.expected) << c.name;
    }
}

TEST(ElementListFrame, EligibleChildrenMakeRowsAndTheMemberChoosesTheSelection)
{
    Dictionary imageProperties{{"MultimediaName", "Image"}};
    // The kinds accept different children: a visual stimulus makes a row in all three, the image
    // only in Field and SampledShapes, and the sound in none.
    const auto children = [&] {
        return TreeNode::List{child("grating", "Visual Stimulus"), child("images", "Multimedia", imageProperties),
                              child("beep", "Sound"), child("shape", "Visual Stimulus")};
    };
    test::RecordingDesignerServices designer;
    CountingMember dots(designer, ElementListKind::RandomDots);
    dots.controlNumber = "120";
    dots.fillTable(children(), 60.0f, 0.0f);
    EXPECT_EQ(rowValues(dots, "StimulusName"), QStringList({"grating", "shape"}));
    EXPECT_EQ(rowValues(dots, "Number"), QStringList({"120", "120"})) << "children without a dictionary take the controls";
    // Random dots select the last row, index 1 of two, where the other two kinds below select the
    // first.
    EXPECT_EQ(dots.shownRow(), 1);
    EXPECT_EQ(dots.itemsNumberTitle(), "Elements Type (2)");
    EXPECT_EQ(dots.previews, 1);

    for (ElementListKind kind : {ElementListKind::Field, ElementListKind::SampledShapes}) {
        CountingMember member(designer, kind);
        member.fillTable(children(), 60.0f, 0.0f);
        EXPECT_EQ(rowValues(member, "StimulusName"), QStringList({"grating", "images", "shape"}));
        EXPECT_EQ(member.shownRow(), 0);
        // The fill shows just the selected row, and shows it once, although three rows were made.
        EXPECT_EQ(member.shownNames, QStringList({"grating"}));
    }
}

TEST(ElementListFrame, StoredDictionariesGainTheirMissingKeysAndRowsAreCopies)
{
    test::RecordingDesignerServices designer;
    CountingMember frame(designer, ElementListKind::Field);
    // Copies of a Dictionary share their content, so this variable still sees what the fill writes
    // into the node's dictionary.
    Dictionary stored{{"Duration", "2"}};
    const TreeNode::Ptr node = child("a", "Visual Stimulus", Dictionary{{"MEF", stored}});
    frame.fillTable({node}, 60.0f, 0.0f);
    EXPECT_EQ(stored.stringValue("Number"), "50") << "the tree gains the missing key";
    EXPECT_EQ(rowValues(frame, "Number"), QStringList({"50"}));

    frame.setSelection({0}, 0);
    frame.writeToSelectedRows("Number", "9");
    EXPECT_EQ(stored.stringValue("Number"), "50") << "the row is the pane's own copy";
    // Writing "1" into the returned list must leave the pane's "9" alone. Callers can therefore
    // change the list without touching the table.
    Array list = frame.getElementsList();
    list.at(0).toDictionary().setValue("Number", "1");
    EXPECT_EQ(rowValues(frame, "Number"), QStringList({"9"})) << "the designer gets a deep copy";
}

TEST(ElementListFrame, SelectedRowsTakeTheControlsAndTheDurationGoesToEveryRow)
{
    test::RecordingDesignerServices designer;
    CountingMember frame(designer, ElementListKind::RandomDots);
    frame.fillTable({child("a", "Visual Stimulus"), child("b", "Visual Stimulus"), child("c", "Visual Stimulus")},
                    60.0f, 0.0f);
    // The selection may come in any order and with gaps: rows 0 and 2 take the edit and row 1
    // keeps its value.
    frame.setSelection({2, 0}, 0);
    frame.writeToSelectedRows("Number", "3");
    EXPECT_EQ(rowValues(frame, "Number"), QStringList({"3", "50", "3"}));
    // The unselected row's lifetime is read before the edit, because it comes from the frame's
    // initial control text and not from a value set in this test.
    const QString middleLifetime = rowValues(frame, "Lifetime")[1];
    frame.lifetime.secsText = "0.2";
    frame.updateLifetime(TimeSender::SecsField);
    EXPECT_EQ(rowValues(frame, "Lifetime"), QStringList({"0.200", middleLifetime, "0.200"}));
    // 30 frames are 0.5 s. Rows 0 and 2 are still selected, yet row 1 changes as well, because a
    // duration belongs to the whole event.
    frame.duration.framesText = "30";
    frame.updateDuration(TimeSender::FramesField);
    EXPECT_EQ(rowValues(frame, "Duration"), QStringList({"0.500", "0.500", "0.500"}));

    // "2" is a plain number that would normally enable the frames field, so the disabled state can
    // only come from the lock.
    designer.locked = true;
    frame.duration.secsText = "2";
    frame.updateDuration(TimeSender::SecsField);
    EXPECT_FALSE(frame.duration.framesEnabled) << "the random-dot editor's duration honours the lock";
    CountingMember field(designer, ElementListKind::Field);
    field.duration.secsText = "2";
    field.updateDuration(TimeSender::SecsField);
    EXPECT_TRUE(field.duration.framesEnabled) << "the field's does not";
}

TEST(ElementListFrame, TheSaveOrderPairsRowsWithEligibleChildren)
{
    // There are rows for "a" and "c" only. The sound between them is skipped in the pairing, so
    // the second row goes to the third child.
    const Array rows{Dictionary{{"StimulusName", "a"}, {"Number", "1"}, {"Duration", "2.000"}},
                     Dictionary{{"StimulusName", "c"}, {"Number", "3"}, {"Duration", "2.000"}}};
    for (ElementListKind kind : {ElementListKind::RandomDots, ElementListKind::Field}) {
        const QString key = QString::fromLatin1(elementListTraits(kind).key);
        // Child "a" starts with a Duration of its own, "5", which shows whether the save also
        // overwrites the child's duration outside the element dictionary.
        const TreeNode::List children{child("a", "Visual Stimulus", Dictionary{{"Duration", "5"}}),
                                      child("b", "Sound"), child("c", "Visual Stimulus")};
        Dictionary event{{"MEName", key}};
        storeElementRows(kind, event, Dictionary{{"ZoneSize", "5."}}, rows, children);
        EXPECT_EQ(event.stringValue("ZoneSize"), "5.");
        EXPECT_EQ(event.arrayValue("ElementList"), rows);
        // The event holds an equal but separate array, so later edits of the rows do not reach the
        // saved event.
        EXPECT_FALSE(event.arrayValue("ElementList").isIdenticalTo(rows));
        const Dictionary first = simpleNodeData(children[0])->properties();
        const Dictionary third = simpleNodeData(children[2])->properties();
        // StimulusName identifies the row in the table and is left out of the dictionary stored in
        // the child.
        EXPECT_EQ(first.dictionaryValue(key), (Dictionary{{"Number", "1"}, {"Duration", "2.000"}}));
        EXPECT_EQ(third.dictionaryValue(key).stringValue("Number"), "3");
        EXPECT_FALSE(simpleNodeData(children[1])->properties().contains(key));
        // Random dots copy the row's duration into the child's own Duration; the field leaves the
        // "5" there.
        EXPECT_EQ(first.stringValue("Duration"), kind == ElementListKind::RandomDots ? "2.000" : "5") << qPrintable(key);
    }
}

TEST(ElementListFrame, ThePreviewRunsAtTheSlidersScaleAndACancelledMovieRecordsNothing)
{
    test::RecordingDesignerServices designer;
    CountingMember frame(designer, ElementListKind::SampledShapes);
    frame.scalingFactor = 12.0f;
    frame.doPreview();
    // Stops the test before calls[0] is read if nothing was recorded.
    ASSERT_EQ(designer.calls.size(), 1);
    EXPECT_TRUE(designer.calls[0].startsWith("runEventPreview(")) << qPrintable(designer.calls[0]);
    EXPECT_TRUE(designer.calls[0].endsWith(", 12, 0, none, none, none)")) << qPrintable(designer.calls[0]);

    SavePreviewSettings panel;
    panel.setMovieMode();
    // The second argument is the sheet's result: 0 cancels and 1 accepts. A movie needs both
    // acceptance and movie mode, and the three calls vary one condition at a time.
    frame.savepreviewSheetDidEnd(panel, 0);
    EXPECT_EQ(designer.calls.size(), 1) << "cancelled";
    panel.setImageMode();
    frame.savepreviewSheetDidEnd(panel, 1);
    EXPECT_EQ(designer.calls.size(), 1) << "image mode makes nothing";
    panel.setMovieMode();
    frame.savepreviewSheetDidEnd(panel, 1);
    ASSERT_EQ(designer.calls.size(), 2);
    EXPECT_TRUE(designer.calls[1].contains(", 12, ")) << qPrintable(designer.calls[1]);
}

TEST(ElementListFrame, PolarPositionsTurnInDegrees)
{
    // Radius 2 at 90 degrees lies at (0, 2). Read as radians the same angle would give about
    // (-0.90, 1.79).
    const QPointF polar = rowPosition(Dictionary{{"PositionCoordinates", "Polar"}, {"PositionXR", "2"},
                                                 {"PositionYTheta", "90"}});
    EXPECT_NEAR(polar.x(), 0.0, 1e-6);
    EXPECT_FLOAT_EQ(float(polar.y()), 2.0f);
    // The text "x" is not a number and counts as 0, while the other coordinate is still used.
    EXPECT_EQ(rowPosition(Dictionary{{"PositionCoordinates", "Cartesian"}, {"PositionXR", "1.5"},
                                     {"PositionYTheta", "x"}}),
              QPointF(1.5, 0.0));
}

}  // namespace
}  // namespace tp
