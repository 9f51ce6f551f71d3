/*
 * Exercises the step from an event's property dictionary to its ControlSettingsInfo, and the
 * ownership of the payloads that GenericEvent records carry. For the settings, one helper runs the
 * parser on a dictionary and the tests inspect the resulting codes, optional members, warnings and
 * log lines. For the records, another helper wraps a payload in a record, which is then duplicated
 * and freed in varying order. Weak pointers to the payload show whether a duplicate has its own
 * copy or keeps the shared one alive.
 */
#include "fakes/FakeDeviceRun.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/payloads/TimeVaryingTexture.h"
#include "support/RecordingEvent.h"

#include <gtest/gtest.h>

#include <functional>

namespace tp {
namespace {

using test::FakeDeviceRun;

// Plays the part of the setup in the trigger test: it knows one device, "Serial", and answers null
// for other names.
class TriggerApp : public AppServices {
public:
    IODeviceController* getControllerForDevice(const QString& name) const override
    {
        // The value 0x1 is just a non-null marker with no object behind it, so the pointer may be
        // compared with null but not dereferenced.
        return name == "Serial" ? reinterpret_cast<IODeviceController*>(0x1) : nullptr;
    }
};

// Runs setControlSettingsInfo for one dictionary. The event lives only during this call, while the
// settings are returned by value. Without a run the event is built on a null RunServices, which is
// enough for the cases that involve no trigger.
ControlSettingsInfo settingsOf(const Dictionary& properties, RunServices* run = nullptr)
{
    test::RecordingEvent event(run);
    ControlSettingsInfo settings;
    setControlSettingsInfo(event, settings, properties);
    return settings;
}

TEST(ControlSettings, EmptyPropertiesGiveTheDefaults)
{
    const ControlSettingsInfo s = settingsOf(Dictionary{});
    EXPECT_EQ(s.SrcMode, 1u);
    EXPECT_EQ(s.DstMode, 0u);
    EXPECT_EQ(s.Alpha, 1.0f);
    EXPECT_EQ(s.TextMode, 0x1E01u);
    EXPECT_EQ(s.Orientation, 0.0f);
    EXPECT_EQ(s.Scaling, 1.0f);
    EXPECT_FALSE(s.ClearScreen);
    // ClearColor and TriggerInfo are checked for presence, not for a value: without their
    // properties they stay empty.
    EXPECT_FALSE(s.ClearColor);
    EXPECT_EQ(s.terminate, 0);
    EXPECT_EQ(s.collection, 0);
    EXPECT_EQ(s.ioIndex, -1);
    EXPECT_FALSE(s.TriggerInfo);
}

TEST(ControlSettings, PropertiesTable)
{
    // Each row brings its own check because the rows look at different members. std::function
    // gives the lambdas, which all have different types, one common type for the array.
    const struct {
        const char* name;
        Dictionary properties;
        std::function<void(const ControlSettingsInfo&)> check;
    } cases[] = {
        {"alpha percent", Dictionary{{"Alpha", "50"}}, [](const auto& s) { EXPECT_FLOAT_EQ(s.Alpha, 0.5f); }},
        {"loop NO", Dictionary{{"Termination", "Subject Input"}, {"Loop", "NO"}},
         [](const auto& s) {
             // "Subject Input" gives terminate 1 and switches collection on; "NO" clears
             // loopwhilewaiting, which the next row finds set when Loop is absent.
             EXPECT_EQ(s.terminate, 1);
             EXPECT_FALSE(s.loopwhilewaiting);
             EXPECT_EQ(s.collection, 1);
         }},
        {"loop by default", Dictionary{{"Termination", "Subject Input"}},
         [](const auto& s) { EXPECT_TRUE(s.loopwhilewaiting); }},
        {"keypad is a keyboard",
         Dictionary{{"Termination", "First that occurs"}, {"TerminationDevice", "Keypad"},
                    {"TerminationKeys", "a,b"}, {"TerminationWaitRelease", "YES"}},
         [](const auto& s) {
             EXPECT_EQ(s.terminate, 2);
             EXPECT_EQ(s.theDevice, 2);
             // A failing ASSERT_TRUE returns from this lambda only, so an empty keysEvent is not
             // dereferenced and the remaining rows still run.
             ASSERT_TRUE(s.keysEvent);
             EXPECT_EQ(s.keysEvent->getkeysAccepted(), 1);
             EXPECT_TRUE(s.waitRelease);
         }},
        {"joystick is a game pad",
         Dictionary{{"Termination", "Subject Input"}, {"TerminationDevice", "Joystick"},
                    {"TerminationGaming", "Button 2"}},
         [](const auto& s) {
             // Device names are reduced to tags: in these rows Mouse gives 1, Keypad 2 and
             // Joystick 4. The property that names the accepted input changes with the device,
             // here TerminationGaming.
             EXPECT_EQ(s.theDevice, 4);
             EXPECT_EQ(s.theGamingEvent, 2);
         }},
        {"box", Dictionary{{"Termination", "Subject Input"}, {"TerminationDevice", "Button Box"},
                           {"TerminationBBox", "Key 2,TTL"}},
         [](const auto& s) { EXPECT_EQ(s.theBBoxEvent, 0x102); }},
        {"mouse", Dictionary{{"Termination", "Subject Input"}, {"TerminationDevice", "Mouse"},
                             {"TerminationMouse", "Any Button"}},
         [](const auto& s) {
             EXPECT_EQ(s.theDevice, 1);
             EXPECT_EQ(s.theMouseEvent, 31);
         }},
        {"duration ignores the device",
         Dictionary{{"Termination", "Duration"}, {"TerminationDevice", "Mouse"}, {"TerminationMouse", "Left Button"}},
         [](const auto& s) {
             // A pure duration takes no answer, so the device and button in the dictionary are
             // passed over and both members keep their default of 0.
             EXPECT_EQ(s.theDevice, 0);
             EXPECT_EQ(s.collection, 0);
         }},
        {"transparent with a clear colour",
         Dictionary{{"RenderMode", "Transparent"}, {"ClearScreen", "YES"}, {"ClearColor", "0.5;0.25;0;1"},
                    {"TextureScaling", "2"}, {"KeepAsFixation", "YES"}},
         [](const auto& s) {
             EXPECT_EQ(s.SrcMode, 0x302u);
             EXPECT_EQ(s.DstMode, 0x303u);
             // The colour text is split at the semicolons: "0.5;0.25;0;1" puts 0.25 at index 1.
             // The assertion guards the dereference that follows.
             ASSERT_TRUE(s.ClearColor);
             EXPECT_FLOAT_EQ((*s.ClearColor)[1], 0.25f);
             EXPECT_EQ(s.Scaling, 2.0f);
             EXPECT_TRUE(s.KeepAsFixation);
         }},
        {"custom blending", Dictionary{{"RenderMode", "Custom"}, {"SrcMode", "GL_DST_COLOR"}, {"DstMode", "GL_ONE"}},
         [](const auto& s) {
             // With RenderMode "Custom" the two blend factors come from their OpenGL names:
             // GL_DST_COLOR is 0x306 and GL_ONE is 1.
             EXPECT_EQ(s.SrcMode, 0x306u);
             EXPECT_EQ(s.DstMode, 1u);
         }},
    };
    for (const auto& c : cases) {
        // The checks do not print which row they belong to; the trace adds the row's name to their
        // failures.
        SCOPED_TRACE(c.name);
        c.check(settingsOf(c.properties));
    }
    // Bad values do not stop the parser: each call returns and the problem shows up in the log.
    // One unknown key is enough to have the whole list "a,nokey" reported.
    LogCapture log;
    settingsOf(Dictionary{{"Termination", "Subject Input"}, {"TerminationDevice", "Keyboard"},
                          {"TerminationKeys", "a,nokey"}});
    EXPECT_TRUE(log.contains("Error in createKeyboardEvent from setControlSettingsInfo: enable to convert "
                             "Keystrokes 'a,nokey'"));
    settingsOf(Dictionary{{"Termination", "Subject Input"}, {"TerminationDevice", "Trackball"}});
    EXPECT_TRUE(log.contains("Device 'Trackball' not valid in setControlSettingsInfo"));
}

TEST(ControlSettings, TriggersOnlyForDevicesOfTheSetupAndTheExperiment)
{
    TriggerApp app;
    // The services are installed by pointer while app is a local object, so the end of the test
    // sets them back to null before app is destroyed.
    setAppServices(&app);
    FakeDeviceRun run;
    const Dictionary properties{{"TriggerDevice", "Serial"},
                                {"TriggerProperties", Dictionary{{"Commands", "0x01"}}}};
    LogCapture log;
    // The setup knows "Serial", but the run does not list it yet. One of the two conditions is not
    // enough: the trigger is dropped, with one warning to the run and an entry in the log.
    ControlSettingsInfo refused = settingsOf(properties, &run);
    EXPECT_FALSE(refused.TriggerInfo);
    ASSERT_EQ(run.warnings.size(), 1);
    EXPECT_TRUE(run.warnings[0].startsWith("Trigger information for event 'Grating' will not be sent to device "
                                           "'Serial'"));
    EXPECT_TRUE(log.contains("The following trigger information will not be sent:"));

    // Now the setup and the run both have the device, so the same properties are accepted.
    run.devices = {"Serial"};
    ControlSettingsInfo accepted = settingsOf(properties, &run);
    ASSERT_TRUE(accepted.TriggerInfo);
    // The result merges two properties: "Device" is taken from TriggerDevice, "Commands" from the
    // nested TriggerProperties.
    EXPECT_EQ(accepted.TriggerInfo->stringValue("Device"), "Serial");
    EXPECT_EQ(accepted.TriggerInfo->stringValue("Commands"), "0x01");
    // The trigger dictionary must be a separate one, or adding "Device" would alter the caller's
    // TriggerProperties.
    EXPECT_FALSE(accepted.TriggerInfo->isIdenticalTo(properties.dictionaryValue("TriggerProperties")));
    // Releasing the settings empties TriggerInfo, so the struct does not keep a dictionary that
    // has been given up.
    freeControlSettingsInfo(accepted);
    EXPECT_FALSE(accepted.TriggerInfo);
    setAppServices(nullptr);
}

// Builds a record around a payload. The pointer is moved in, so a payload made in the call has the
// record as its only holder, which the expiry checks of the tests rely on. The trigger dictionary
// is filled so that its duplication can be checked too.
GenericEvent recordOf(std::int32_t type, std::int32_t timing, std::shared_ptr<EventPayload> payload)
{
    GenericEvent record;
    record.eventype = type;
    record.timing = timing;
    record.descriptor = std::move(payload);
    record.triggerinfo = Dictionary{{"Commands", "1"}};
    return record;
}

// Each payload kind: a duplicate gets a copy of its own or shares the one payload, as its kind says;
// the duplicate is freed first, then the original is read and freed, and the payload goes with its
// last holder (ASan checks that nothing is read after release or released twice).
TEST(GenericEventCopies, DuplicatesCopyOrShareEachKindAndTheLastHolderFrees)
{
    EventItemList<TextureStimulus> images;
    images.items.resize(3);
    EventItemList<TextItemInfo> texts;
    texts.items.resize(2);
    EventItemList<MediaItemInfo> media;
    media.items.resize(1);
    IshiharaPlateInfo plate;
    plate.disks.resize(4);
    TimeVaryingTexture varying;
    // The per-frame arrays match the frame count: three x values and nine colour values, three for
    // each frame.
    varying.nbframes = 3;
    varying.x = {1, 2, 3};
    varying.rgb.resize(9);
    struct {
        GenericEvent record;
        // True when the duplicate points to the same payload. The Shape rows show that the payload
        // type follows from the event type and the timing together: ShapeStimulusInfo when fixed,
        // TimeVaryingTexture when time-varying.
        bool shared;
    } cases[] = {
        {recordOf(EventType::ContrastStimulus, PayloadTiming::Fixed, makePayload<TextureStimulus>()), false},
        {recordOf(EventType::Shape, PayloadTiming::Fixed, makePayload<ShapeStimulusInfo>()), false},
        {recordOf(EventType::Shape, PayloadTiming::TimeVarying, makePayload(varying)), false},
        {recordOf(EventType::Text, PayloadTiming::Fixed, makePayload(texts)), false},
        {recordOf(EventType::Image, PayloadTiming::Fixed, makePayload(images)), false},
        {recordOf(EventType::Movie, PayloadTiming::TimeVarying, makePayload(media)), false},
        {recordOf(EventType::DynamicComposition, PayloadTiming::TimeVarying, makePayload<DynamicSequenceInfo>()),
         false},
        {recordOf(EventType::Plate, PayloadTiming::Fixed, makePayload(plate)), true},
        {recordOf(EventType::RandomDotSet, PayloadTiming::Fixed, makePayload<RDKDotSetInfo>()), true},
        {recordOf(EventType::MultiElementField, PayloadTiming::Fixed, makePayload<MEFDotSetInfo>()), true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.record.eventype);
        // The record is moved out of the table. A copy left behind there would be one more holder,
        // and the payload would not expire at the end of the pass.
        GenericEvent original = std::move(c.record);
        // A weak pointer watches the payload without counting as a holder.
        const std::weak_ptr<EventPayload> payload = original.descriptor;
        GenericEvent copy = duplicateGenEvent(original);
        ASSERT_NE(copy.descriptor, nullptr);
        // Pointers are compared, not contents: equal means one payload with two holders.
        EXPECT_EQ(copy.descriptor == original.descriptor, c.shared);
        // The trigger dictionary is separate in each duplicate, even for kinds that share their
        // payload.
        EXPECT_FALSE(copy.triggerinfo->isIdenticalTo(*original.triggerinfo));
        freeGenEvent(copy);
        EXPECT_EQ(copy.descriptor, nullptr);
        EXPECT_FALSE(copy.triggerinfo);
        // Duplicating again after the first copy was freed shows that the original's payload is
        // still intact.
        GenericEvent second = duplicateGenEvent(original);
        freeGenEvent(original);
        // For a copied kind, second has a payload of its own, so freeing the original ends the
        // watched one. For a shared kind, second still holds it and it goes with the next free.
        EXPECT_EQ(payload.expired(), !c.shared) << "a shared payload stays with its last holder";
        freeGenEvent(second);
        EXPECT_TRUE(payload.expired());
    }
}

TEST(GenericEventCopies, TheLastHolderOfADotFieldLogsItsRelease)
{
    GenericEvent original = recordOf(EventType::RandomDotSet, PayloadTiming::Fixed, makePayload<RDKDotSetInfo>());
    GenericEvent copy = duplicateGenEvent(original);
    // Capturing starts after the duplication, so the log holds nothing but what the two releases
    // write.
    LogCapture log;
    freeGenEvent(copy);
    EXPECT_TRUE(log.lines().isEmpty());
    freeGenEvent(original);
    // Both lines come from the single call for the last holder; freeing the copy before it wrote
    // none.
    EXPECT_EQ(log.lines(), (QStringList{"freeGenEvent called for eventRDKINTERVAL",
                                        "freeGenEvent called for eventRDKINTERVAL"}));
}

// payloadOf gives a pointer only if the type asked for is the stored one. A list of textures is
// not a list of texts, nor a single texture, and a record without payload gives null instead of
// failing.
TEST(GenericEventCopies, ReadersSeeOnlyThePayloadOfTheirKind)
{
    const GenericEvent record = recordOf(EventType::Image, PayloadTiming::Fixed, makePayload(EventItemList<TextureStimulus>{}));
    EXPECT_NE(payloadOf<EventItemList<TextureStimulus>>(record), nullptr);
    EXPECT_EQ(payloadOf<EventItemList<TextItemInfo>>(record), nullptr);
    EXPECT_EQ(payloadOf<TextureStimulus>(record), nullptr);
    EXPECT_EQ(payloadOf<TextureStimulus>(GenericEvent{}), nullptr);
}

TEST(GenericEventCopies, ImageListCopiesOwnTheirItems)
{
    EventItemList<TextureStimulus> images;
    images.items.resize(2);
    GenericEvent original = recordOf(EventType::Image, PayloadTiming::Fixed, makePayload(images));
    GenericEvent copy = duplicateGenEvent(original);
    // The copy is cut from two items to one through a writable pointer. If the duplicate shared
    // the list, the original would count 1 below.
    payloadOf<EventItemList<TextureStimulus>>(copy)->items.pop_back();
    freeGenEvent(copy);
    EXPECT_EQ(payloadOf<EventItemList<TextureStimulus>>(original)->count(), 2u);
    freeGenEvent(original);
}

// A stimulus started once per alternative of a trial writes its time-varying record again for each:
// the copy the trial kept for the first alternative keeps its own per-frame values.
TEST(GenericEventCopies, TimeVaryingCopiesKeepTheirOwnGenerationValues)
{
    TimeVaryingTexture shape;
    shape.nbframes = 2;
    shape.tvs = TimeVaryingStimulus{};
    shape.tvs->envradius = {10.0f, 10.0f};
    GenericEvent written = recordOf(EventType::Shape, PayloadTiming::TimeVarying, makePayload(shape));
    const GenericEvent first = duplicateGenEvent(written);
    auto* rewritten = payloadOf<TimeVaryingTexture>(written);
    // The written record is changed in place after the duplicate was taken, once inside the
    // optional tvs and once in the x array, so both levels have to be separate.
    rewritten->tvs->envradius = {20.0f, 20.0f};
    rewritten->x = {5, 5};
    const auto* kept = payloadOf<TimeVaryingTexture>(first);
    ASSERT_TRUE(kept->tvs);
    EXPECT_EQ(kept->tvs->envradius, (std::vector<float>{10.0f, 10.0f}));
    // x had no values when the duplicate was made; the {5, 5} written later must not appear here.
    EXPECT_TRUE(kept->x.empty());
}

// Duplicating a composition applies the rule of each kind to its sub-events: the Shape gets a new
// payload, the Plate stays shared, and the Shape's trigger dictionary is duplicated too.
TEST(GenericEventCopies, DynamicSequenceDuplicatesItsSubEventsOnce)
{
    DynamicSequenceInfo sequence;
    sequence.events.push_back(recordOf(EventType::Shape, PayloadTiming::Fixed, makePayload<ShapeStimulusInfo>()));
    sequence.events.push_back(recordOf(EventType::Plate, PayloadTiming::Fixed, makePayload<IshiharaPlateInfo>()));
    sequence.sequence = {1, 2, -1};
    GenericEvent original = recordOf(EventType::DynamicComposition, PayloadTiming::TimeVarying, makePayload(sequence));
    const auto* given = payloadOf<DynamicSequenceInfo>(original);
    GenericEvent copy = duplicateGenEvent(original);
    const auto* copied = payloadOf<DynamicSequenceInfo>(copy);
    ASSERT_NE(copied, given);
    EXPECT_NE(copied->events[0].descriptor, given->events[0].descriptor);
    EXPECT_EQ(copied->events[1].descriptor, given->events[1].descriptor);
    EXPECT_FALSE(copied->events[0].triggerinfo->isIdenticalTo(*given->events[0].triggerinfo));
    // Watches the payload that only the copy's sub-event holds, to see it released along with the
    // composition that contains it.
    const std::weak_ptr<EventPayload> copiedShape = copied->events[0].descriptor;
    freeGenEvent(copy);
    EXPECT_TRUE(copiedShape.expired()) << "the sub-events go with the composition";
    // Freeing the copy leaves the original's sequence whole; the count includes the entry -1.
    EXPECT_EQ(given->nbSequence(), 3u);
    freeGenEvent(original);

    GenericEvent empty;
    empty.triggerinfo = Dictionary{};
    freeGenEvent(empty);
    EXPECT_TRUE(empty.triggerinfo);  // no payload: left alone
}

}  // namespace
}  // namespace tp
