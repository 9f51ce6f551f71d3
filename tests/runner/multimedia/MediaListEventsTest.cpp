// Movie and sound lists built from files the tests write: durations checked against the files,
// sizes and playback flags of movies, volumes of sounds, and the records of a presentation. Sounds
// play on ALSA's null device.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/media/Movie.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/multimedia/MovieEvent_p.h"
#include "runner/multimedia/SoundEvent.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/MediaFixtures.h"
#include "support/runs/RunDisplay.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

// The record must carry a media list, as the pointer is not checked. The result refers into the
// record and must not be used after freeGenEvent.
const EventItemList<MediaItemInfo>& mediaOf(const GenericEvent& record)
{
    return *payloadOf<EventItemList<MediaItemInfo>>(record);
}

class MediaListEventsTest : public ::testing::Test {
protected:
    // The null device is chosen before anything else, so it is in force before a test builds its
    // first sound player.
    void SetUp() override
    {
        test::useNullSoundDevice(home);
        ASSERT_EQ(run.setDisplaySettings(test::experimentNode(test::experimentSettings())), 0);
    }

    // A movie of frames at 10 frames per second.
    QString movie(const QString& name, int frames)
    {
        const QString path = home.file(name);
        EXPECT_TRUE(test::writeTestMovie(path, frames, 10.0f));
        return path;
    }
    QString sound(const QString& name, double seconds)
    {
        const QString path = home.file(name);
        EXPECT_TRUE(test::writeTestSound(path, seconds));
        return path;
    }
    static Dictionary movieEntry(const QString& path, Dictionary more = {})
    {
        // Events write into the entries they are given, for instance a volume rewritten as text.
        // The copy keeps those changes out of the caller's dictionary.
        Dictionary entry = more.shallowCopy();
        entry.setValue("MovieName", QFileInfo(path).fileName());
        entry.setValue("MoviePath", path);
        return entry;
    }
    static Dictionary soundEntry(const QString& path, Dictionary more = {})
    {
        Dictionary entry = more.shallowCopy();
        entry.setValue("SoundName", QFileInfo(path).fileName());
        entry.setValue("SoundPath", path);
        return entry;
    }
    // Replaces the fixture's node for each event. After a refused creation the node is the only
    // thing left to inspect, so the fixture holds on to it.
    std::shared_ptr<SimpleTreeNode> newNode()
    {
        node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Media", "Multimedia", false, 4));
        return node;
    }
    // Goes through the factory, which answers null for a refused list. The default Duration is
    // only a property: the movies' own lengths decide how long the event lasts.
    std::unique_ptr<MovieEvent> movies(const Array& list, Dictionary properties = Dictionary{{"Duration", "1"}})
    {
        properties.setValue("MovieList", list);
        EventCreation creation{properties, "Multimedia", "Media", std::nullopt, &run, newNode(), std::nullopt};
        return MovieEvent::createEvent(creation);
    }
    std::unique_ptr<SoundEvent> sounds(const Array& list, Dictionary properties = Dictionary{{"Duration", "1"}})
    {
        properties.setValue("SoundList", list);
        EventCreation creation{properties, "Multimedia", "Media", std::nullopt, &run, newNode(), std::nullopt};
        return SoundEvent::createEvent(creation);
    }
    static float pixels(float degrees) { return DegToPix(degrees, thePsychDisplay); }

    test::TemporaryHome home;
    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    std::shared_ptr<SimpleTreeNode> node;
};

// A length stored in the entry is compared with the file, within a small tolerance. An entry with
// no stored length, or one that cannot be read, takes the length of the file.
TEST_F(MediaListEventsTest, StoredDurationsMustMatchTheirFiles)
{
    const QString two = movie("two.mov", 20);
    const QString tone = sound("tone.wav", 1.2);
    const QString again = sound("again.wav", 1.2);  // the run log drops an error equal to the last
    struct Case {
        // A reference, not a copy: the loop compares addresses to tell the movie from the sounds,
        // so a case must name the local variable itself.
        const QString& path;
        Dictionary stored;
        const char* error;  // null when the entry is accepted
    };
    // For the movie of 2 s a difference of 0.00005 s passes and one of 0.001 s does not. In the
    // sound texts the part after the dot is a fraction of a second: 8820/44100 and 120/600 are
    // both 0.2, giving 1.2 s, while 121/600 gives about 1.2017 s and is refused. The entry with
    // 1.3 and a matching SoundDuration shows that a right text does not excuse a wrong Duration.
    const Case cases[] = {
        {two, Dictionary{}, nullptr},
        {two, Dictionary{{"Duration", 2.00005}}, nullptr},
        {two, Dictionary{{"Duration", 2.001}}, "Duration of file '%1' has changed"},
        {tone, Dictionary{{"Duration", 1.2f}}, nullptr},
        {tone, Dictionary{{"SoundDuration", "0:00:00:01.08820/44100"}}, nullptr},
        {tone, Dictionary{{"SoundDuration", "0:00:00:01.120/600"}}, nullptr},
        {tone, Dictionary{{"SoundDuration", "0:00:00:01.121/600"}}, "Duration of file '%1' has changed"},
        {again, Dictionary{{"Duration", 1.3}, {"SoundDuration", "0:00:00:01.120/600"}},
         "Duration of file '%1' has changed"},
        {tone, Dictionary{{"SoundDuration", "1.2 s"}}, nullptr},  // unreadable: the file's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.stored).toStdString());
        log.clear();
        // Only the case whose path is the variable "two" builds a movie list; the other paths are
        // sounds.
        const bool built = &c.path == &two ? movies(Array{movieEntry(c.path, c.stored)}) != nullptr
                                           : sounds(Array{soundEntry(c.path, c.stored)}) != nullptr;
        EXPECT_EQ(built, c.error == nullptr);
        if (c.error) {
            // The message contains the full path, so two different files never give the same text.
            // That is why a second refused sound needs a file of its own.
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.error).arg(c.path)));
            EXPECT_EQ(node->simpleData()->isValid(), -3);
        }
    }
}

TEST_F(MediaListEventsTest, ListsWithoutPlayableFilesAreRefused)
{
    // The file exists but holds no media. It must be reported with the same words as an absent
    // one.
    const QString junk = home.writeFile("junk.mov", QByteArray(2048, 'j'));
    // The flag chooses the kind of list, true for movies. The lists, messages and paths are
    // parallel arrays, so a new case needs an entry in each and a higher loop limit.
    const std::pair<bool, Array> lists[] = {
        {true, Array()},
        {false, Array()},
        {true, Array{movieEntry(home.file("absent.mov"))}},
        {false, Array{soundEntry(junk)}},
    };
    const char* messages[] = {"No entry defined for Movie Multimedia", "No entry defined for Sound Multimedia",
                              "Resource file '%1' for Multimedia event 'Media' is missing",
                              "Resource file '%1' for Multimedia event 'Media' is missing"};
    const QString paths[] = {QString(), QString(), home.file("absent.mov"), junk};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        log.clear();
        const auto& [isMovie, list] = lists[i];
        EXPECT_FALSE(isMovie ? movies(list) != nullptr : sounds(list) != nullptr);
        // The first two messages have no place marker. QString::arg then leaves the text as it is
        // and only prints a Qt warning.
        EXPECT_TRUE(log.contains(QString::fromLatin1(messages[i]).arg(paths[i])));
    }
}

TEST_F(MediaListEventsTest, SimultaneousMoviesLastAsLongAsTheLongest)
{
    // The first movie is sized and placed in degrees, the second in pixels and with no position,
    // so the record shows both kinds of conversion side by side.
    const Array list{movieEntry(movie("short.mov", 20), Dictionary{{"UnitScaling", "Deg"},
                                                                   {"WidthScaling", "2"},
                                                                   {"HeightScaling", "1.5"},
                                                                   {"PositionXR", "-2"},
                                                                   {"PositionYTheta", "1"}}),
                     movieEntry(movie("long.mov", 35), Dictionary{{"WidthScaling", "64"}, {"HeightScaling", "48"}})};
    auto event = movies(list, Dictionary{{"Duration", "1"}, {"PresentationMode", "All Simultaneous"}, {"Alpha", "50"}});
    ASSERT_NE(event, nullptr);
    // This has to be read before ComputeStimulus, which replaces the 2 s of the shortest movie by
    // the 3.5 s needed to show both to their end. The Duration property of 1 s plays no part.
    EXPECT_FLOAT_EQ(event->getStimDuration(), 2.0f) << "the shortest movie after creation";
    EXPECT_TRUE(log.contains("Movie #1 Duration at init time: 3.500000 secs"));

    stimulusTrial trial;
    trial.setRefPoint(QPointF(1.0, 0.0));
    GenericEvent record = event->ComputeStimulus(&trial);
    EXPECT_EQ(record.eventype, EventType::Movie);
    EXPECT_EQ(record.timing, PayloadTiming::TimeVarying);
    EXPECT_EQ(record.status, 255);
    EXPECT_FLOAT_EQ(record.duration, 3.5f);
    EXPECT_FLOAT_EQ(event->getStimDuration(), 3.5f);
    const auto& items = mediaOf(record).items;
    ASSERT_EQ(items.size(), 2u);
    // The record points to the event's own media and not to a copy, so the event has to outlive
    // the record.
    EXPECT_EQ(items[0].media, event->getMedia(0));
    EXPECT_FLOAT_EQ(items[0].duration, 2.0f);
    // Movie sizes stay fractional in the record, unlike positions, which are rounded to whole
    // pixels after the trial's reference point is added.
    EXPECT_FLOAT_EQ(items[0].width, pixels(2.0f));
    EXPECT_FLOAT_EQ(items[0].height, pixels(1.5f));
    EXPECT_FLOAT_EQ(items[0].xpos, std::roundf(pixels(-2.0f) + pixels(1.0f)));
    EXPECT_FLOAT_EQ(items[0].ypos, std::roundf(pixels(1.0f)));
    EXPECT_FLOAT_EQ(items[1].width, 64.0f) << "pixels without a unit";
    // The event's Alpha is in percent and applies to each movie; the record holds it as a
    // fraction.
    EXPECT_FLOAT_EQ(items[1].alpha, 0.5f);
    EXPECT_FALSE(items[0].stepMode);
    // Movies shown together draw through contexts of their own.
    EXPECT_NE(items[0].visualContext, nullptr);
    EXPECT_NE(items[0].visualContext, items[1].visualContext);
    freeGenEvent(record);
}

TEST_F(MediaListEventsTest, MovieFlagsSetHowTheyPlay)
{
    const QString path = movie("flags.mov", 10);
    struct Case {
        Dictionary flags;
        MovieLoop loop;
        bool muted;
        const char* line;
    };
    // Loop wins when both loop flags are set. The last case shows that flags are compared exactly:
    // "yes" in lower case does not turn looping on, while "YES" does mute the movie.
    const Case cases[] = {
        {Dictionary{}, MovieLoop::Off, false, nullptr},
        {Dictionary{{"Loop", "YES"}, {"BackAndForth", "YES"}}, MovieLoop::Forward, false, "\t\tLooping movie"},
        {Dictionary{{"BackAndForth", "YES"}}, MovieLoop::BackAndForth, false, "\t\tBack and Forth Looping movie"},
        {Dictionary{{"Mute", "YES"}, {"Loop", "yes"}}, MovieLoop::Off, true, "\t\tMuted movie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.flags).toStdString());
        auto event = movies(Array{movieEntry(path, c.flags)});
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->getMedia(0)->loop(), c.loop);
        EXPECT_EQ(event->getMedia(0)->isMuted(), c.muted);
        // Building the event must leave the movie at its start, whatever its flags.
        EXPECT_EQ(event->getMedia(0)->currentTime(), 0);
        // Creation writes to the log as well; clearing it makes sure the lines checked come from
        // NSLog.
        log.clear();
        event->NSLog();
        // 64 x 48 is the frame size of the movies written by the test helper. No scaling was
        // given, so nothing else could supply these numbers.
        EXPECT_TRUE(log.lines().contains("\t\tOriginal Size (pixels): [64,48]"));
        if (c.line) {
            EXPECT_TRUE(log.lines().contains(QString::fromLatin1(c.line)));
        }
    }
}

TEST_F(MediaListEventsTest, ANumericVolumeBecomesAPercentageText)
{
    // A number is read as a fraction of full volume and a text as a percentage. The 0.5 is
    // therefore multiplied by 100 and stored back with six decimals, which can be seen here
    // because the event shares this dictionary.
    const Dictionary entry = soundEntry(sound("half.wav", 0.3), Dictionary{{"SoundVolume", 0.5}, {"Loop", "YES"}});
    auto event = sounds(Array{entry});
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(entry.value("SoundVolume"), Value("50.000000")) << "rewritten in the entry";
    EXPECT_FLOAT_EQ(event->getVolume(0), 50.0f);
    EXPECT_TRUE(event->getMedia(0)->soundPlayer()->isLooping());

    GenericEvent record = event->ComputeStimulus(nullptr);
    // Three scales meet here: the entry holds a text in percent, the report a number in percent,
    // and the player a fraction from 0 to 1.
    EXPECT_EQ(record.report.value("Volume"), Value(50.0f));
    EXPECT_EQ(record.report.value("Selection"), Value("half"));
    EXPECT_FLOAT_EQ(event->getMedia(0)->soundPlayer()->volume(), 0.5f) << "plays at half volume";
    EXPECT_FALSE(record.report.contains("TextureOrientation")) << "sounds have no texture";
    freeGenEvent(record);

    log.clear();
    event->NSLog();
    for (const char* line : {"\tSound Event:", "\t\tSound #0: half", "\t\t\tVolume: 50.0", "\t\t\tLooping sound"})
        EXPECT_TRUE(log.lines().contains(QString::fromLatin1(line))) << line;
}

TEST_F(MediaListEventsTest, AVolumeListPicksAVolumePerPresentation)
{
    // The literal holds one backslash between the two volumes. They are taken in turn and start
    // again after the last, hence 20, 80 and 20.
    auto event = sounds(Array{soundEntry(sound("steps.wav", 0.3), Dictionary{{"SoundVolume", "20\\80"}})});
    ASSERT_NE(event, nullptr);
    for (const float volume : {20.0f, 80.0f, 20.0f}) {
        GenericEvent record = event->ComputeStimulus(nullptr);
        EXPECT_EQ(record.report.value("Volume"), Value(volume));
        // ComputeStimulus itself sets the volume on the media, so the value can be checked without
        // starting the sound.
        EXPECT_FLOAT_EQ(event->getMedia(0)->volume(), volume / 100.0f);
        freeGenEvent(record);
    }
}

TEST_F(MediaListEventsTest, SimultaneousSoundsLastAsLongAsTheLongest)
{
    // No Duration is given at all, so both lengths checked below can only come from the files: 0.3
    // s, the shortest, after creation and 1.2 s, the longest, once a presentation is computed.
    auto event = sounds(Array{soundEntry(sound("short.wav", 0.3), Dictionary{{"SoundVolume", "50"}}),
                              soundEntry(sound("long.wav", 1.2), Dictionary{{"SoundVolume", "50"}})},
                        Dictionary{{"PresentationMode", "All Simultaneous"},
                                   {"ClearScreen", "YES"},
                                   {"ClearColor", "0.0;0.0;0.0;1.0"}});
    ASSERT_NE(event, nullptr);
    EXPECT_NEAR(event->getStimDuration(), 0.3f, 1e-6f);
    GenericEvent record = event->ComputeStimulus(nullptr);
    EXPECT_EQ(record.eventype, EventType::Sound);
    EXPECT_EQ(record.timing, PayloadTiming::TimeVarying);
    EXPECT_NEAR(record.duration, 1.2f, 1e-6f);
    const auto& items = mediaOf(record).items;
    ASSERT_EQ(items.size(), 2u);
    // Sounds travel in the same item type as movies. Their place and drawing context keep empty
    // values, but the clear colour is still set, as a sound event can clear the screen too.
    for (const MediaItemInfo& item : items) {
        EXPECT_NE(item.media, nullptr);
        EXPECT_EQ(item.xpos, 0.0f) << "sounds have no place";
        EXPECT_EQ(item.visualContext, nullptr);
        EXPECT_TRUE(item.clearColor);
    }
    freeGenEvent(record);
}

}  // namespace
}  // namespace tp
