// What the multi-element field and the sampled-shape set share, without a window: the common keys
// of an element row, the children a field accepts, the centre and per-set values of a presentation,
// the payload that owns each presentation's sets, and per-element texts read once and evaluated for
// each element with the values the text form would give. A small kind of field places its elements
// on a line; the children are shape stand-ins, so no texture is made.

#include "model/files/Log.h"
#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/payloads/TimeVaryingTexture.h"
#include "runner/experiment/Experiment.h"
#include "runner/elements/ElementExpression.h"
#include "runner/elements/ElementFieldInterval_p.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tp {
namespace {

// The short name goes into console messages, as in "Warning in MEF Event". The last flag is true
// for the kind that has a grid, the one of the two that accepts the Shuffle lifetime modes.
constexpr ElementFieldKind kGridKind{EventType::MultiElementField, "MEF", true};
constexpr ElementFieldKind kShapeKind{EventType::SampledShapeField, "SSS", false};

// A field whose elements stand on a line, one pixel apart, each kind's rules given.
class LineField final : public ElementFieldInterval {
public:
    // Wraps the properties and children in a group record named "Field", the name the expected
    // messages carry, and hands it to the constructor below.
    LineField(const ElementFieldKind& kind, const Dictionary& p, EventList children, RunContext* run)
        : LineField(kind, test::groupRecord(p, "Multi-Elements", "Field", std::move(children), run))
    {
    }
    LineField(const ElementFieldKind& kind, EventCreation creation) : ElementFieldInterval(kind, creation)
    {
        const Dictionary& p = creation.properties;
        // The base class may already have refused the record, for example when no child can be
        // shown. The rows are then left unread, and make() turns the field into a null pointer.
        if (!initialised())
            return;
        readFieldProperties(p);
        // Each row handed over becomes one ElementSetParameters, in row order. The count travels
        // as text, so a value such as "-4" is not rejected here.
        forEachElementRow(p, [this](RunEvent*, const Dictionary& row) {
            ElementSetParameters b;
            readElementRow(row, row.stringValue(QStringLiteral("NbElements")), b);
            setList.push_back(b);
            return true;
        });
        // Comes last, when setList holds its rows.
        finishSetUp(p);
    }
    void NSLog() const override {}
    using ElementFieldInterval::setEventList;

protected:
    // The count is settled before the values are filled in, and it is also what the caller gets
    // back.
    std::uint32_t initSet(MEFDotsSet& d, ElementSetValues& values, const ElementSetParameters& b,
                          stimulusTrial* trial, QPointF at, std::uint32_t) override
    {
        const std::uint32_t n = initSetCount(d, b, trial, std::nullopt);
        initSetValues(d, values, b, trial, at);
        return n;
    }
    ElementDefinition initSetTextures(stimulusTrial* trial, RunEvent* child, std::vector<unsigned>& made) override
    {
        return elementSetInit(trial, child, made);
    }
    // Element k goes to x = k, so a set of ten stands at 0 to 9 pixels. No random draw is
    // involved, and y is left as it was.
    void placeElements(stimulusTrial*, ElementFieldPresentation& presentation, MEFDotSetInfo&) override
    {
        for (MEFDotsSet& set : presentation.sets)
            for (std::size_t k = 0; k < set.dotsList.size(); ++k)
                set.dotsList[k].x = float(k);
    }
};

// Builds an element row from four defaults and lets the changes overwrite them or add keys: a
// change of "NbElements" to "-4" keeps the name and both modes. Values are read as UTF-8 because
// one of them is the infinity sign.
Dictionary row(std::initializer_list<std::pair<const char*, const char*>> changes)
{
    Dictionary r{{"StimulusName", "Dot"}, {"NbElements", "10"}, {"LifetimeMode", "On-Off Async"},
                 {"DynamicMode", "Async Dyn"}};
    for (const auto& [key, value] : changes)
        r.setValue(QString::fromLatin1(key), QString::fromUtf8(value));
    return r;
}

class ElementFieldIntervalTest : public ::testing::Test {
protected:
    // At 60 frames per second the durations below become whole frames: 0.1 s is 6 frames.
    void SetUp() override { trial.setFrameDuration(1.0f / 60.0f); }
    // Frees the records that present() and the tests have put in the list. A test that frees one
    // itself must also take it out, or it would be freed twice.
    void TearDown() override
    {
        for (GenericEvent& record : records)
            freeGenEvent(record);
    }

    // Makes a field in the current run from rows, children and extra properties. It gives null
    // when the field refuses its set-up, so callers assert on the result before using it.
    std::unique_ptr<LineField> make(const Array& rows, EventList children = {}, Dictionary p = {},
                                     const ElementFieldKind& kind = kGridKind)
    {
        if (children.empty())
            children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, QStringLiteral("Dot")));
        // A duration given by the test is kept; otherwise it is the text "1".
        p.setValue("Duration", p.contains("Duration") ? p.value("Duration") : Value("1"));
        p.setValue("ElementList", rows);
        auto field = std::make_unique<LineField>(kind, p, std::move(children), run.get());
        return field->initialised() ? std::move(field) : nullptr;
    }

    const MEFDotSetInfo& present(LineField& field)
    {
        // The record goes into the list at once, so TearDown frees it even if an assertion ends
        // the test early.
        records.push_back(field.ComputeStimulus(&trial));
        return *payloadOf<MEFDotSetInfo>(records.back());
    }

    // Puts a new Experiment in place of the old one, which is destroyed here. Fields made
    // afterwards get the new one through make().
    void freshRun() { run = std::make_unique<Experiment>(); }

    test::RunDisplay display;
    LogCapture log;
    std::unique_ptr<Experiment> run = std::make_unique<Experiment>();
    stimulusTrial trial;
    std::vector<GenericEvent> records;
};

TEST_F(ElementFieldIntervalTest, RowTextsGiveTheSetModes)
{
    struct Case {
        const ElementFieldKind* kind;
        const char* lifetime;
        const char* lifetimeMode;
        const char* dynamicMode;
        const char* jitterType;
        float lifetimeValue;
        // -1 stands for an unlimited lifetime, whichever text asked for it.
        long lifetimeCode;
        long dynamicCode;
        long jitterCode;
        const char* note;  // console note, or ""
    };
    // "inf" in either case and the infinity sign give -1, and "Field Update Sync" is also
    // understood with its first two words swapped. An unknown text falls back to code 0 with a
    // console note: "Blink" gives lifetime mode 0. Jitter types other than Gaussian, the empty
    // text among them, give 0 here without a note.
    const Case cases[] = {
        {&kGridKind, "inf", "Shuffle Sync", "Sync Dyn", "Gaussian", -1.0f, ElementLifetimeMode::ShuffleSync, 1, 1, ""},
        {&kGridKind, "INFINITY", "Field Update Async", "Async Dyn", "Uniform", -1.0f,
         ElementLifetimeMode::FieldUpdateAsync, 0, 0, ""},
        {&kGridKind, "∞", "Update Field Sync", "Async Dyn", "", -1.0f, ElementLifetimeMode::FieldUpdateSync, 0, 0, ""},
        {&kGridKind, "0.5", "Shuffle Async", "Sync Dyn", "Gaussian", 0.5f, ElementLifetimeMode::ShuffleAsync, 1, 1, ""},
        {&kGridKind, "2", "Blink", "Async Dyn", "", 2.0f, 0, 0, 0, "UNKNOWN LIFETIME MODE: Blink"},
        {&kGridKind, "2", "On-Off Sync", "Sometimes", "", 2.0f, ElementLifetimeMode::OnOffSync, 0, 0,
         "UNKNOWN DYNAMIC MODE: Sometimes"},
        // Without a grid nothing can move to another place.
        {&kShapeKind, "2", "Shuffle Sync", "Async Dyn", "", 2.0f, 0, 0, 0, "UNKNOWN LIFETIME MODE: Shuffle Sync"},
        {&kShapeKind, "2", "Field Update", "Async Dyn", "", 2.0f, ElementLifetimeMode::FieldUpdateAsync, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind->name << " " << c.lifetime << " " << c.lifetimeMode);
        // The cases share one log. Without this, the note of the "Shuffle Sync" case would still
        // be there when the last case checks that nothing was unknown.
        log.clear();
        // One jitter text feeds both the spatial and the orientation key, so each case checks the
        // two readers at once.
        auto field = make(Array{row({{"Lifetime", c.lifetime},
                                     {"LifetimeMode", c.lifetimeMode},
                                     {"DynamicMode", c.dynamicMode},
                                     {"SpatialJitterType", c.jitterType},
                                     {"OrientationJitterType", c.jitterType}})},
                          {}, {}, *c.kind);
        ASSERT_TRUE(field);
        const ElementSetParameters& b = field->getSetList().at(0);
        EXPECT_EQ(b.lifetime.TAG, TaggedValueTag::FloatConstant);
        EXPECT_FLOAT_EQ(b.lifetime.value.FLOAT, c.lifetimeValue);
        EXPECT_EQ(b.lifetimemode, c.lifetimeCode);
        EXPECT_EQ(b.dynamicmode, c.dynamicCode);
        EXPECT_EQ(b.spatialjittertype, c.jitterCode);
        EXPECT_EQ(b.orientationjittertype, c.jitterCode);
        if (*c.note)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.note)));
        else
            EXPECT_FALSE(log.contains("UNKNOWN"));
    }
}

TEST_F(ElementFieldIntervalTest, RotationIsAConstantOrAPerElementText)
{
    auto field = make(Array{row({{"CoherentRotation", "30"}}), row({{"StimulusName", "Bar"}, {"CoherentRotation", "2*{x}+1"}})},
                      [] {
                          // The list holds unique_ptr elements, which cannot be moved out of an
                          // initializer list, so a lambda called on the spot fills it. Each of the
                          // two rows needs a child of its name.
                          EventList children;
                          children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, "Dot"));
                          children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, "Bar"));
                          return children;
                      }());
    ASSERT_TRUE(field);
    const ElementSetParameters& constant = field->getSetList().at(0);
    EXPECT_FALSE(constant.dotSpecificRotation);
    EXPECT_EQ(constant.coherentrotation.TAG, TaggedValueTag::FloatConstant);
    EXPECT_FLOAT_EQ(constant.coherentrotation.value.FLOAT, 30.0f);
    const ElementSetParameters& perElement = field->getSetList().at(1);
    // The {x} in the text makes the rotation differ between elements. The field keeps a reference
    // to the text in the tag, 0 or above, next to the value 2*0+1 = 1.
    EXPECT_TRUE(perElement.dotSpecificRotation);
    ASSERT_GE(perElement.coherentrotation.TAG, 0);
    EXPECT_FLOAT_EQ(perElement.coherentrotation.value.FLOAT, 1.0f);  // its value with x at 0

    // A presentation values the rotation with every element variable at 0.
    const MEFDotSetInfo& p = present(*field);
    ASSERT_EQ(p.count, 2u);
    // The report carries the value of the second set, 2*0+1 = 1, and not the 30 of the first.
    EXPECT_FLOAT_EQ(field->getCurrentReport()->floatValue("CoherentRotation"), 1.0f);
}

TEST_F(ElementFieldIntervalTest, ChildrenItCannotShowOrThatNoRowNamesAreSkipped)
{
    // One child of a type the field cannot show, one of a good type that no row names, and one
    // that fits. The second row in turn names a child that does not exist.
    EventList children;
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Text, "Words"));
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, "Renamed"));
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, "Dot"));
    auto field = make(Array{row({}), row({{"StimulusName", "Last"}})}, std::move(children));
    ASSERT_TRUE(field);
    EXPECT_TRUE(log.contains("Warning in MEF Event 'Field': stimulus event of type 'Words' not supported in MEF, event "
                             "will be skipped!"));
    EXPECT_TRUE(log.contains("Warning in MEF Event 'Field': stimulus event named 'Last' cannot be found (its name may "
                             "have changed), event will be skipped!"));
    // Two rows and three children leave one set and one child: a row without its child makes no
    // set, and a child without a row is dropped.
    EXPECT_EQ(field->getNbSets(), 1u);
    ASSERT_EQ(field->setEventList.size(), 1u);
    EXPECT_EQ(field->setEventList[0]->getEventName(), "Dot");

    // With only children it cannot show, the field is not made.
    freshRun();
    log.clear();
    EventList sounds;
    // The name matches the row, so the Sound type is the one reason to turn it down. The other
    // kind of field is used here, which puts "SSS" into the message.
    sounds.push_back(std::make_unique<test::StandInEvent>(EventType::Sound, "Dot"));
    EXPECT_FALSE(make(Array{row({})}, std::move(sounds), {}, kShapeKind));
    EXPECT_TRUE(log.contains("Error in SSS Event 'Field': no valid stimulus!"));
}

TEST_F(ElementFieldIntervalTest, CountsBelowZeroGiveEmptySets)
{
    // A negative count does not stop the field from being made. The set must come out empty with
    // an error: the count is handled as std::uint32_t, in which -4 would become 4294967292
    // elements.
    auto field = make(Array{row({{"NbElements", "-4"}})});
    ASSERT_TRUE(field);
    const MEFDotSetInfo& p = present(*field);
    EXPECT_TRUE(log.contains("Error in MEF Event 'Field': one of the sets has an invalid number of elements (<0)!"));
    EXPECT_EQ(p.sets[0].dotCount(), 0u);
}

TEST_F(ElementFieldIntervalTest, SetValuesOfAPresentationAreInPixelsAboutTheCentre)
{
    // With polar coordinates PositionXR is the radius and PositionYTheta the angle: 2 degrees at
    // 90 gives a centre of (0, 2), and the reference point set below moves it to (1, 2).
    auto field = make(Array{row({{"SpatialJitter", "0.5"}, {"OrientationJitter", "-5"}, {"Lifetime", "0.1"}})}, {},
                      Dictionary{{"PositionXR", "2"}, {"PositionYTheta", "90"}, {"PositionCoordinates", "Polar"},
                                 {"TextureOrientation", "15"}, {"TextureScaling", "2"}});
    ASSERT_TRUE(field);
    trial.setRefPoint(QPointF(1.0, 0.0));
    const MEFDotSetInfo& p = present(*field);
    const MEFDotsSet& set = p.sets[0];
    const float pixels = DegToPix(2.0f, thePsychDisplay);
    EXPECT_NEAR(set.x, DegToPix(1.0f, thePsychDisplay), 1e-3f);  // the polar centre at 90 degrees, plus the point
    EXPECT_NEAR(set.y, pixels, 1e-3f);
    EXPECT_NEAR(set.motion.spatialJitterPix, DegToPix(0.5f, thePsychDisplay), 1e-4f);
    // Unlike the distances, the orientation jitter stays in degrees, and it keeps its sign,
    // because a negative jitter means a fixed turn.
    EXPECT_FLOAT_EQ(set.motion.orientationJitterDeg, -5.0f);
    EXPECT_FLOAT_EQ(set.lifetime, 6.0f);  // frames
    EXPECT_FLOAT_EQ(set.orientation, 15.0f);
    EXPECT_FLOAT_EQ(set.scaling, 2.0f);
    EXPECT_EQ(set.dotCount(), 10u);
    EXPECT_TRUE(p.x.empty());  // a centre fixed for the presentation
    // The report holds values in the units of the property texts, so the radius is 2 degrees and
    // the jitter 0.5, not their pixel sizes.
    const Dictionary& report = *field->getCurrentReport();
    EXPECT_FLOAT_EQ(report.floatValue("PositionR"), 2.0f);
    EXPECT_FLOAT_EQ(report.floatValue("PositionTheta"), 90.0f);
    EXPECT_FLOAT_EQ(report.floatValue("Position Jitter"), 0.5f);
    EXPECT_FLOAT_EQ(report.floatValue("NbElements"), 10.0f);
}

TEST_F(ElementFieldIntervalTest, ACentreThatMovesIsDrawnFromPerFrameSamples)
{
    auto field = make(Array{row({})}, {},
                      Dictionary{{"Duration", "0.1"}, {"PositionXR", "[TIME]*10"}, {"PositionYTheta", "0"},
                                 {"PositionCoordinates", "Cartesian"}});
    ASSERT_TRUE(field);
    const MEFDotSetInfo& p = present(*field);
    // 0.1 s at 60 Hz makes 6 frames, each with its own x sample.
    ASSERT_EQ(p.nbframes, 6u);
    ASSERT_EQ(p.x.size(), 6u);
    EXPECT_NEAR(p.x[0], 0.0f, 1e-4f);
    EXPECT_NEAR(p.x[3], DegToPix(0.5f, thePsychDisplay), 1e-2f);  // 10 deg/s after 3 frames
    // The y text does not change with time, so it gets no samples and the drawing position comes
    // from the set itself.
    EXPECT_TRUE(p.y.empty());

    // A polar radius that moves, about an angle that each trial sets: both parts per frame, the
    // angle as this trial has it.
    run->setVariableWithFloatValue(QStringLiteral("[angle]"), 90.0f);
    auto polar = make(Array{row({})}, {},
                      Dictionary{{"Duration", "0.1"}, {"PositionXR", "1+[TIME]*10"}, {"PositionYTheta", "[angle]"},
                                 {"PositionCoordinates", "Polar"}});
    ASSERT_TRUE(polar);
    // The same field is presented twice, so the angle has to be read at each presentation and not
    // once at creation. At frame 3 the radius is 1 + 0.05 * 10 = 1.5 degrees, which puts the
    // centre at (0, 1.5) for 90 and at (-1.5, 0) for 180.
    for (float angle : {90.0f, 180.0f}) {
        SCOPED_TRACE(angle);
        run->setVariableWithFloatValue(QStringLiteral("[angle]"), angle);
        const MEFDotSetInfo& q = present(*polar);
        ASSERT_EQ(q.x.size(), 6u);
        ASSERT_EQ(q.y.size(), 6u);
        const float radius = DegToPix(1.5f, thePsychDisplay);  // after 3 frames
        const double a = double(angle) * std::numbers::pi / 180.0;
        EXPECT_NEAR(q.x[3], radius * float(std::cos(a)), 1e-2f);
        EXPECT_NEAR(q.y[3], radius * float(std::sin(a)), 1e-2f);
    }
}

TEST_F(ElementFieldIntervalTest, AMovingCentreKeepsTheTrialsReferencePoint)
{
    // The centre drawn at frame 3 (10 deg/s), offset by the trial's reference point of (1, 2)
    // degrees in both axes, whether a part of it moves or not.
    struct Case {
        const char* coordinates;
        const char* xr;
        const char* ytheta;
        float x, y;  // degrees, without the reference point
    };
    // Frame 3 is at 0.05 s. The first case gives x = 0.5 and the second a radius of 1.5 straight
    // up. With the reference point added, the centres expected are (1.5, 2) and (1, 3.5) degrees.
    const Case cases[] = {
        {"Cartesian", "[TIME]*10", "0", 0.5f, 0.0f},
        {"Polar", "1+[TIME]*10", "90", 0.0f, 1.5f},
    };
    trial.setRefPoint(QPointF(1.0, 2.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coordinates);
        auto field = make(Array{row({})}, {},
                          Dictionary{{"Duration", "0.1"}, {"PositionXR", c.xr}, {"PositionYTheta", c.ytheta},
                                     {"PositionCoordinates", c.coordinates}});
        ASSERT_TRUE(field);
        const MEFDotSetInfo& p = present(*field);
        ASSERT_EQ(p.nbframes, 6u);
        const MEFDotsSet& set = p.sets[0];
        // Takes the sample of frame 3 where the axis has samples and the set's fixed position
        // where it has none, as for y in the Cartesian case. The reference point must be in either
        // of them.
        EXPECT_NEAR(sampleOr(p.x, 3, set.x), DegToPix(c.x, thePsychDisplay) + DegToPix(1.0f, thePsychDisplay), 1e-2f);
        EXPECT_NEAR(sampleOr(p.y, 3, set.y), DegToPix(c.y, thePsychDisplay) + DegToPix(2.0f, thePsychDisplay), 1e-2f);
    }
}

TEST_F(ElementFieldIntervalTest, EachPresentationOwnsItsSets)
{
    auto field = make(Array{row({{"SpatialJitter", "1"}})});
    ASSERT_TRUE(field);
    // Called directly instead of through present(), because the test needs the record itself to
    // duplicate and free it.
    records.push_back(field->ComputeStimulus(&trial));
    // The duplicate must keep the payload alive by itself, since the original is freed a few lines
    // further down.
    const GenericEvent kept = duplicateGenEvent(records.back());
    const MEFDotSetInfo* first = payloadOf<MEFDotSetInfo>(kept);
    // A copy of the elements by value, to compare with after the field has been presented again.
    const std::vector<DOTElement> before = first->sets[0].dotsList;
    freeGenEvent(records.back());
    // Taken out of the list so that TearDown does not free it a second time.
    records.pop_back();
    present(*field);
    // The first record still holds its own elements after the interval made its next presentation.
    ASSERT_EQ(first->sets[0].dotsList.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(first->sets[0].dotsList[k].y, before[k].y);
    // The duplicate is const and was never put in the list, so it is released here through a plain
    // copy, once.
    GenericEvent release = kept;
    freeGenEvent(release);
}

TEST_F(ElementFieldIntervalTest, PerElementTextsReadOnceGiveTheValuesOfTheTextForm)
{
    // Set before the expressions are built, since the second text mixes this run variable with
    // element variables.
    run->setVariableWithFloatValue(QStringLiteral("[gain]"), 3.0f);
    auto field = make(Array{row({})});
    ASSERT_TRUE(field);
    struct Case {
        const char* text;
        ElementVariables element;
    };
    // The first text gives 2*1.5 - 2 = 1. The third has k = 12.5 and i = 7, so 12.5*10 + 7 = 132.
    const Case cases[] = {
        {"2*{x}+{y}", {1.5f, -2.0f}},
        {"{theta}+[gain]*{r}", elementAt(0.7f, 0.7f)},
        {"{k}*10+{i}", {0.0f, 0.0f, 0.0f, 0.0f, 12.5f, 7}},
        {"1/{x}", {0.0f}},  // fails for this element: the text form reports it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TaggedValue v;
        field->storeValue(&v, DotSpecificExpression(QString::fromLatin1(c.text)), TaggedValueTag::ElementConstant, 0.0f);
        // Reads the stored text once; value() then evaluates it for an element without going back
        // to the text.
        ElementExpression expression(*field, v, &trial);
        ASSERT_TRUE(expression.exists());
        const ElementVariables& e = c.element;
        // The text form puts the element's values in front as assignments,
        // "x=1.500000;y=-2.000000;" and so on, and evaluates the whole string. This is the
        // reference the prepared expression must agree with.
        const QString filled = QString::asprintf("x=%f;y=%f;r=%f;theta=%f;k=%f;i=%d;", double(e.x), double(e.y),
                                                 double(e.r), double(e.theta), double(e.k), e.i)
                               + DotSpecificExpression(QString::fromLatin1(c.text));
        const float expected = getVariableValue(field.get(), run->getVariableFormat(filled), 0.0f, QString(), &trial);
        // The tolerance grows with results above 1, because %f rounds the inputs of the text form
        // to six decimals: for 132 it is 0.132.
        EXPECT_NEAR(expression.value(e), expected, 1e-3f * std::max(1.0f, std::fabs(expected)));
    }
    // Comes from the division by zero in the last case, where both forms must still agree on the
    // value.
    EXPECT_TRUE(log.contains("Error in parameter evaluation while processing event 'Field'"));
    // A value that is no per-element text has no program.
    TaggedValue constant;
    EXPECT_FALSE(ElementExpression(*field, constant, &trial).exists());
}

}  // namespace
}  // namespace tp
