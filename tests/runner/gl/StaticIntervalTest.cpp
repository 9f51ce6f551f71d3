// The static composition on a run's stimulus window under Xvfb: the children it accepts, the square
// work picture of the children's box, each child weighted and joined by its own operation, the one
// texture of a fixed combination or one per frame when a child varies, the contrast-reversed
// textures, a frame no child takes part in, and who deletes the textures: the trial's copy of a
// record (also inside a dynamic composition's table) or, after a presentation on its own, the
// interval.

#include <epoxy/gl.h>

#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/intervals/DynamicInterval_p.h"
#include "runner/intervals/StaticInterval.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/PacedRunWindow.h"
#include "support/runs/StandInContrastStimulus.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::StandInContrastStimulus;
using test::StandInPicture;

class StaticIntervalTest : public test::RunWindowTrial {
protected:
    // The defaults describe a child that is added at full weight, centred, for half a second. The
    // duration goes in as text, like any other property, so a test can give one that is not a
    // whole number of frames.
    std::unique_ptr<StandInContrastStimulus> child(const QString& name, StandInPicture picture, QPointF at = {},
                                                   float contrast = 1.0f, long operation = CombineOperation::Add,
                                                   float strength = 1.0f, const char* duration = "0.5")
    {
        return StandInContrastStimulus::create(Dictionary{{"Duration", duration}}, &run, name, std::move(picture), at,
                                               contrast, operation, strength);
    }

    // A refused composition comes back as null: release() then yields a null pointer, which passes
    // through the cast unchanged, so callers can test the result. The cast relies on makeGroup
    // having been asked for a StaticInterval.
    std::unique_ptr<StaticInterval> make(EventList children, Dictionary properties = {})
    {
        auto event = makeGroup<StaticInterval>(properties, "Composed Stimuli", "Mix", std::move(children));
        return std::unique_ptr<StaticInterval>(static_cast<StaticInterval*>(event.release()));
    }

    // The work picture's plane-1 value at a pixel of the combining plane.
    static float valueAt(const Image& image, int x, int y)
    {
        // Places are counted from the picture's centre. In a 512 by 512 picture, x = -100 and y =
        // 0 give column 156 and row 256. Nothing checks the range, so the place must lie inside
        // the picture.
        const int column = x + image.getWidth() / 2;
        const int row = y + image.getHeight() / 2;
        return image.getData()[std::size_t(row) * std::size_t(image.getWidth()) + std::size_t(column)];
    }
};

TEST_F(StaticIntervalTest, TheWorkPictureIsThePowerOfTwoSquareOfTheChildrensBox)
{
    EventList children;
    // Each picture reaches 32 pixels to either side of its centre, so together they are 264 wide,
    // just over 256. That pushes the side up to 512, and the height follows because the picture is
    // square.
    children.push_back(child("Left", StandInPicture::uniform(64, 64, 1.0f), {-100, 0}));
    children.push_back(child("Right", StandInPicture::uniform(64, 64, 1.0f), {100, 0}, 1.0f, CombineOperation::Add,
                             1.0f, "0.75"));
    auto interval = make(std::move(children));
    ASSERT_TRUE(interval);
    EXPECT_FLOAT_EQ(interval->getStimDuration(), 0.75f) << "the longest child without a Duration";
    EXPECT_TRUE(log.contains("No duration defined for event 'Mix', has been set to 0.750000 by default!"));

    GenericEvent record = interval->ComputeStimulus(&trial);
    EXPECT_EQ(record.eventype, EventType::ContrastStimulus);
    EXPECT_EQ(record.timing, PayloadTiming::Fixed);
    EXPECT_EQ(record.status, 1) << "the record owns the textures of a procedure's presentation";
    const auto& texture = *payloadOf<TextureStimulus>(record);
    // The box spans -132 to 132 by -32 to 32: max(2^9, 2^6).
    EXPECT_EQ(texture.width, 512u);
    EXPECT_EQ(texture.height, 512u);
    EXPECT_NE(texture.textureName, 0u);
    EXPECT_EQ(texture.textureNameNeg, 0u);
    EXPECT_FLOAT_EQ(texture.duration, 0.75f);
    EXPECT_EQ(texture.bldSrc, 1u);
    EXPECT_EQ(texture.bldDst, 0u);
    EXPECT_EQ(texture.texEnv, 0x1E01u);
    const Image& image = interval->getImage();
    EXPECT_FLOAT_EQ(valueAt(image, -100, 0), 1.0f);
    EXPECT_FLOAT_EQ(valueAt(image, 100, 0), 1.0f);
    // The gap between the two pictures, from -68 to 68, belongs to no child and stays at 0.
    EXPECT_FLOAT_EQ(valueAt(image, 0, 0), 0.0f);
    // 0.75 s at 60 Hz is 45 frames, and the index of the last one counts from 0.
    EXPECT_EQ(record.lastframe, 44u);
    freeGenEvent(record);
}

TEST_F(StaticIntervalTest, EachChildIsJoinedByItsOperationWithStrengthTimesContrast)
{
    // One child of a composition: a uniform picture of the given value, which enters the operation
    // multiplied by strength and contrast.
    struct Step {
        long operation;
        float strength;
        float contrast;
        float value;  // of the picture's pixels
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        float expected;
    };
    // The expected values follow from the steps in order. The single add gives 0.5 * 0.5 * 1 =
    // 0.25. A multiply into the empty picture leaves 0, and the add after it brings 0.5 * 0 = 0.
    // Add then multiply gives 0.8 * 0.5 = 0.4. Multiply-add turns 0.5 and 1 into 1, where a plain
    // multiply would leave 0.5 and a plain add would give 1.5. The operation 9 is not a defined
    // one.
    const Case cases[] = {
        {"add into the empty picture", {{CombineOperation::Add, 0.5f, 0.5f, 1.0f}}, 0.25f},
        {"multiply first", {{CombineOperation::Multiply, 1.0f, 1.0f, 1.0f}, {CombineOperation::Add, 1.0f, 0.5f, 0.0f}},
         0.0f},
        {"add then multiply",
         {{CombineOperation::Add, 1.0f, 1.0f, 0.8f}, {CombineOperation::Multiply, 1.0f, 0.5f, 1.0f}},
         0.4f},
        {"multiply-blend keeps where the source is 0",
         {{CombineOperation::Add, 1.0f, 1.0f, 0.8f}, {CombineOperation::MultiplyBlend, 1.0f, 1.0f, 0.0f}},
         0.8f},
        {"multiply-add", {{CombineOperation::Add, 1.0f, 1.0f, 0.5f}, {CombineOperation::MultiplyAdd, 1.0f, 1.0f, 1.0f}},
         1.0f},
        {"an undefined operation changes nothing", {{CombineOperation::Add, 1.0f, 1.0f, 0.5f}, {9, 1.0f, 1.0f, 1.0f}},
         0.5f},
    };
    for (const Case& c : cases) {
        EventList children;
        // The children are joined in list order, so the order of the steps is part of each case:
        // the same two operations swapped can give another value.
        for (const Step& s : c.steps)
            children.push_back(child("C", StandInPicture::uniform(8, 8, s.value), {}, s.contrast, s.operation,
                                     s.strength));
        auto interval = make(std::move(children), Dictionary{{"Duration", "0.5"}});
        GenericEvent record = interval->ComputeStimulus(&trial);
        // The 8 by 8 pictures are all centred, so the centre pixel is covered by every child of
        // the case.
        EXPECT_NEAR(valueAt(interval->getImage(), 0, 0), c.expected, 1e-6f) << c.name;
        freeGenEvent(record);
    }
}

TEST_F(StaticIntervalTest, TheSettingsDumpNamesEachChildsOperationAndStrength)
{
    EventList children;
    children.push_back(child("Carrier", StandInPicture::uniform(8, 8, 1.0f)));
    children.push_back(child("Mask", StandInPicture::uniform(8, 8, 1.0f), {}, 1.0f, CombineOperation::MultiplyBlend,
                             0.25f));
    // The operation 7 is undefined, yet the child is kept and listed under its own number.
    children.push_back(child("Odd", StandInPicture::uniform(8, 8, 1.0f), {}, 1.0f, 7, 1.0f));
    auto interval = make(std::move(children), Dictionary{{"Duration", "0.5"}});
    // The whole log is compared below, so lines left from building the interval must go first.
    log.clear();
    interval->NSLog();
    EXPECT_EQ(log.lines(),
              (QStringList{"\tStatic Interval Event:",
                           "\t\tStimulus #0 entitled 'Carrier' with 'Add' Operation and strength of 1.000000",
                           "\t\tStimulus #1 entitled 'Mask' with 'Multiply-Blend' Operation and strength of 0.250000",
                           "\t\tStimulus #2 entitled 'Odd' with 'UNDEFINED' Operation and strength of 1.000000"}));
}

TEST_F(StaticIntervalTest, OnlyContrastStimuliTakePart)
{
    EventList children;
    children.push_back(child("Grating", StandInPicture::uniform(8, 8, 1.0f)));
    // A shape among the children is skipped with a warning and does not count as accepted, while
    // the grating beside it keeps the composition valid.
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, "Disk", &run));
    auto interval = make(std::move(children), Dictionary{{"Duration", "0.5"}});
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->getNbAcceptedEvents(), 1u);
    EXPECT_TRUE(log.contains("Warning in Static Composing 'Mix': Type of event 'Disk' not supported in static "
                             "composing, event will be skipped!"));

    EventList shapes;
    shapes.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, "Disk", &run));
    // With its only child skipped nothing is left to combine, so the event is refused and make
    // returns null.
    EXPECT_FALSE(make(std::move(shapes)));
    EXPECT_TRUE(log.contains("Error in Static Composing 'Mix': no valid stimulus!"));
}

TEST_F(StaticIntervalTest, AChildVaryingWithinThePresentationGivesATexturePerFrame)
{
    EventList children;
    // 0.05 s at 60 Hz is three frames, one for each picture set below.
    auto varying = child("Flicker", StandInPicture::uniform(16, 16, 1.0f), {}, 1.0f, CombineOperation::Add, 1.0f,
                         "0.05");
    varying->setFramePictures({StandInPicture::uniform(16, 16, 0.1f), StandInPicture::uniform(16, 16, 0.2f),
                               StandInPicture::uniform(16, 16, 0.3f)});
    children.push_back(std::move(varying));
    // One frame long: absent from the later frames.
    children.push_back(child("Flash", StandInPicture::uniform(128, 128, 1.0f), {}, 1.0f, CombineOperation::Add, 1.0f,
                             "0.0167"));
    // No Duration is given, so the interval takes the 0.05 s of its longest child: three frames.
    auto interval = make(std::move(children));
    // The same interval is combined twice, first without and then with the reversed textures, so
    // the second round also shows that nothing of the first gets in its way.
    for (bool negative : {false, true}) {
        GenericEvent record = interval->ComputeStimulus(&trial, negative);
        ASSERT_EQ(record.timing, PayloadTiming::TimeVarying);
        const auto& frames = *payloadOf<TimeVaryingTexture>(record);
        EXPECT_EQ(frames.nbframes, 3u);
        // Each frame is sized by the children present in it: the 128-pixel flash sets the first,
        // and the 16-pixel flicker alone sets the other two.
        EXPECT_EQ(frames.w, (std::vector<int>{128, 16, 16}));
        EXPECT_EQ(frames.textures.size(), 3u);
        for (unsigned name : frames.textures)
            EXPECT_NE(name, 0u);
        if (negative) {
            ASSERT_EQ(frames.negtextures.size(), 3u);
            for (unsigned name : frames.negtextures)
                EXPECT_NE(name, 0u);
        } else {
            EXPECT_TRUE(frames.negtextures.empty());
        }
        // The last frame stays in the work picture.
        EXPECT_NEAR(valueAt(interval->getImage(), 0, 0), 0.3f, 1e-6f);
        freeGenEvent(record);
    }
}

TEST_F(StaticIntervalTest, TheNegativeFlagMakesTheReversedTexture)
{
    EventList children;
    children.push_back(child("Grating", StandInPicture::uniform(8, 8, 1.0f)));
    auto interval = make(std::move(children), Dictionary{{"Duration", "0.5"}});
    // The list is given room for the two records that the two calls of Start add.
    trial.ResetGenEventsList(2);
    trial.setOnset(0.0f);
    // The reversed presentation comes first, so the check on its texture below also shows that the
    // second combination did not delete it.
    interval->Start(&trial, true);
    interval->Start(&trial);
    ASSERT_EQ(trial.getGenEventsListNumber(), 2u);
    const auto* reversed = payloadOf<TextureStimulus>(trial.getGenEventsList()[0]);
    const auto* plain = payloadOf<TextureStimulus>(trial.getGenEventsList()[1]);
    EXPECT_NE(reversed->textureNameNeg, 0u);
    EXPECT_TRUE(glIsTexture(reversed->textureNameNeg));
    EXPECT_EQ(plain->textureNameNeg, 0u);
    // The first record begins at 0 and lasts 0.5 s, so the second begins at 0.5 s.
    EXPECT_FLOAT_EQ(trial.getGenEventsList()[1].onset, 0.5f);
}

TEST_F(StaticIntervalTest, AFrameNoChildTakesPartInIsEmpty)
{
    EventList children;
    // Shorter than half a frame and fixed: in no frame.
    children.push_back(child("Blink", StandInPicture::uniform(8, 8, 1.0f), {}, 1.0f, CombineOperation::Add, 1.0f,
                             "0.001"));
    auto interval = make(std::move(children), Dictionary{{"Duration", "0.5"}});
    GenericEvent record = interval->ComputeStimulus(&trial);
    // The record still carries a payload when nothing was combined, so it can be read; emptiness
    // shows as texture name 0 and width 0.
    const auto& texture = *payloadOf<TextureStimulus>(record);
    EXPECT_EQ(texture.textureName, 0u);
    EXPECT_EQ(texture.width, 0u);
    EXPECT_EQ(interval->getImage().getWidth(), 0);
    freeGenEvent(record);
}

TEST_F(StaticIntervalTest, TexturesMadeForADynamicParentGoWithTheTrialsCopyOfItsRecord)
{
    EventList children;
    children.push_back(child("Grating", StandInPicture::uniform(8, 8, 1.0f)));
    EventList composition;
    // The composition under test becomes the only child of a dynamic one, so its textures reach
    // the trial inside the parent's table instead of in a record of their own.
    composition.push_back(make(std::move(children), Dictionary{{"Duration", "0.5"}, {"DynDuration", "-1"}}));
    auto creation =
        test::groupRecord(Dictionary{{"DynamicMode", "Contrast Reversal"}, {"DynamicTF", "5"}, {"Duration", "0.5"}},
                          "Composed Stimuli", "Reversal", std::move(composition), &run);
    auto dynamic = DynamicInterval::createEvent(creation);
    ASSERT_TRUE(dynamic);
    trial.ResetGenEventsList(1);
    trial.setOnset(0.0f);
    dynamic->Start(&trial);
    ASSERT_EQ(trial.getGenEventsListNumber(), 1u);
    // The path to the textures goes from the trial's record to the sequence table, and from the
    // table's one event to the texture payload.
    const auto& table = *payloadOf<DynamicSequenceInfo>(trial.getGenEventsList()[0]);
    ASSERT_EQ(table.count(), 1u);
    const auto& texture = *payloadOf<TextureStimulus>(table.events[0]);
    // Contrast reversal needs both the plain and the reversed texture. Their names are copied
    // because the reset below frees the payload they are read from.
    const GLuint names[2] = {texture.textureName, texture.textureNameNeg};
    for (GLuint name : names)
        EXPECT_TRUE(glIsTexture(name)) << "the trial's copy still shows them";
    // Resetting the list drops the trial's copy of the parent's record, and with it the nested
    // texture record.
    trial.ResetGenEventsList(1);
    for (GLuint name : names)
        EXPECT_FALSE(glIsTexture(name)) << "released with the trial's copy";
}

TEST_F(StaticIntervalTest, OnItsOwnTheIntervalKeepsItsTexturesUntilTheNextCombination)
{
    EventList children;
    children.push_back(child("Grating", StandInPicture::uniform(8, 8, 1.0f)));
    auto interval = make(std::move(children), Dictionary{{"Duration", "0.05"}});
    // The presentation goes through the run's own default trial. The fixture's trial is kept for
    // the later combination, so that one cannot disturb this trial's list.
    stimulusTrial& own = *run.getDefaultTrial();
    interval->Run(&own);
    EXPECT_EQ(interval->getTextureStatus(), 1);
    ASSERT_EQ(interval->getReport().count(), 1);
    const Dictionary entry = interval->getReport().at(0).toDictionary();
    EXPECT_EQ(entry.stringValue("Kind"), "Composed Stimuli");
    // 0.05 s is three whole frames at 60 Hz, and the tolerance of 1 ms is far below one frame.
    EXPECT_NEAR(entry.doubleValue("Duration"), 0.05, 1e-3);

    // The record the trial holds leaves the textures to the interval.
    EXPECT_EQ(own.getGenEventsList()[0].status, 0);
    // The name is read now because the reset that follows frees the payload. The texture itself
    // must outlive that reset, as the record's status is 0.
    const GLuint shown = payloadOf<TextureStimulus>(own.getGenEventsList()[0])->textureName;
    own.ResetGenEventsList(1);
    EXPECT_TRUE(glIsTexture(shown));
    GenericEvent next = interval->ComputeStimulus(&trial);
    EXPECT_FALSE(glIsTexture(shown)) << "the next combination deletes the previous one's";
    freeGenEvent(next);
}

}  // namespace
}  // namespace tp
