/*
 * Pins down what the presentation records hold before anything fills them in, and which OpenGL
 * constants the stored mode names turn into. The name tests also feed in names that have no
 * constant, which fixes the fallback of each lookup. The last two tests copy a record, change the
 * copy and look at the original, because a clear colour must stay separate while a report entry
 * stays shared.
 */
#include "model/parameters/PresentationRecords.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace tp {
namespace {

TEST(PresentationRecords, BlendingModeNamesGiveTheirConstants)
{
    // The last three rows have no blending constant: a texture mode's name, a lower-case spelling
    // and an empty name. All three give GL_ZERO, so the lookup is case-sensitive.
    const struct {
        const char* name;
        std::uint32_t value;
    } cases[] = {
        {"GL_ZERO", GL_ZERO},
        {"GL_ONE", GL_ONE},
        {"GL_SRC_COLOR", GL_SRC_COLOR},
        {"GL_ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
        {"GL_DST_COLOR", GL_DST_COLOR},
        {"GL_ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
        {"GL_SRC_ALPHA", GL_SRC_ALPHA},
        {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"GL_DST_ALPHA", GL_DST_ALPHA},
        {"GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
        {"GL_SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
        {"GL_MODULATE", GL_ZERO},
        {"gl_one", GL_ZERO},
        {"", GL_ZERO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendingMode(QString::fromLatin1(c.name)), c.value) << c.name;
}

TEST(PresentationRecords, TextureModeNamesGiveTheirConstants)
{
    // The GL macros are plain int literals; the braces make them unsigned, so both sides of the
    // comparison have the same signedness.
    EXPECT_EQ(TextureMode(QStringLiteral("GL_REPLACE")), GLuint{GL_REPLACE});
    EXPECT_EQ(TextureMode(QStringLiteral("GL_DECAL")), GLuint{GL_DECAL});
    EXPECT_EQ(TextureMode(QStringLiteral("GL_MODULATE")), GLuint{GL_MODULATE});
    EXPECT_EQ(TextureMode(QStringLiteral("GL_BLEND")), GLuint{GL_BLEND});
    // A blending name is unknown here, and like a null string it falls back to GL_REPLACE rather
    // than to zero.
    EXPECT_EQ(TextureMode(QStringLiteral("GL_ONE")), GLuint{GL_REPLACE});
    EXPECT_EQ(TextureMode(QString()), GLuint{GL_REPLACE});
}

TEST(PresentationRecords, ControlSettingsStartAsAnEventWithoutProperties)
{
    const ControlSettingsInfo settings;
    // GL_ONE with GL_ZERO makes the source replace what is already drawn, so the default amounts
    // to no blending.
    EXPECT_EQ(settings.SrcMode, GLuint{GL_ONE});
    EXPECT_EQ(settings.DstMode, GLuint{GL_ZERO});
    EXPECT_EQ(settings.TextMode, GLuint{GL_REPLACE});
    EXPECT_FLOAT_EQ(settings.Alpha, 1.0f);
    EXPECT_FLOAT_EQ(settings.Orientation, 0.0f);
    EXPECT_FLOAT_EQ(settings.Scaling, 1.0f);
    EXPECT_FALSE(settings.ClearColor.has_value());
    EXPECT_EQ(settings.terminate, 0);
    EXPECT_EQ(settings.collection, 0);
    EXPECT_EQ(settings.ioIndex, -1);
    EXPECT_FALSE(settings.keysEvent);
    EXPECT_FALSE(settings.TriggerInfo.has_value());
}

TEST(PresentationRecords, MissingTimesAndMarksStartEmpty)
{
    const TimingResult result;
    // A missing time is -1.0, which keeps it apart from a time of 0.0.
    EXPECT_EQ(result.onset, -1.0);
    EXPECT_EQ(result.offset, -1.0);
    EXPECT_EQ(result.RT, -1.0);
    EXPECT_EQ(result.inputorigin, -1.0);
    EXPECT_EQ(result.error, 0);

    const FixationInfo fixation;
    EXPECT_EQ(fixation.fixationMark.fixmark, ' ');
    EXPECT_EQ(fixation.fixationMark.fixmarkcolor, nullptr);
    EXPECT_EQ(fixation.postFixationMark.textureName, 0u);

    const WaitGenericInputEvent input;
    EXPECT_EQ(input.timelimited, -1.0);
    EXPECT_EQ(input.multiple, 0);
    EXPECT_EQ(input.inputHID, nullptr);

    const GenericEvent event;
    EXPECT_EQ(event.eventype, EventType::None);
    EXPECT_EQ(event.descriptor, nullptr);
    EXPECT_FALSE(event.enabled);
}

TEST(PresentationRecords, CopiedSettingsOwnTheirClearColour)
{
    ControlSettingsInfo settings;
    settings.ClearScreen = true;
    settings.ClearColor = GLColor{0.1f, 0.2f, 0.3f, 1.0f};
    ControlSettingsInfo copy = settings;
    (*copy.ClearColor)[0] = 0.9f;
    // Had the two records shared one colour, the write through the copy would have turned this 0.1
    // into 0.9.
    EXPECT_FLOAT_EQ((*settings.ClearColor)[0], 0.1f);
}

TEST(PresentationRecords, CopiedEventsShareTheirReportEntry)
{
    GenericEvent event;
    event.report.setValue(QStringLiteral("Onset"), Value(1.5));
    GenericEvent copy = event;
    copy.report.setValue(QStringLiteral("Offset"), Value(2.5));
    EXPECT_TRUE(event.report.contains(QStringLiteral("Offset")));
}

}  // namespace
}  // namespace tp
