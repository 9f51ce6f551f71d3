// Textures a payload has taken: shared by every copy of the payload, deleted by the last holder with
// the context they were made in current, whichever context is current at the time.

#include "support/presentation/GLDrawingFixture.h"

#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/payloads/OwnedTextures_p.h"
#include "presentation/payloads/TimeVaryingTexture.h"

#include <QOffscreenSurface>

namespace tp::test {
namespace {

using PayloadTextures = GLDrawingTest;

// Builds an event that owns the two textures. ownTextures comes before the record is moved into
// the payload, so the ownership travels with it and is shared by later copies. A name of 0 stands
// for no texture, as the tests with a single texture use it.
GenericEvent contrastRecord(GLuint positive, GLuint negative)
{
    TextureStimulus stimulus;
    stimulus.textureName = positive;
    stimulus.textureNameNeg = negative;
    ownTextures(stimulus);
    GenericEvent record;
    record.eventype = EventType::ContrastStimulus;
    record.timing = PayloadTiming::Fixed;
    record.status = 1;
    record.descriptor = makePayload(std::move(stimulus));
    return record;
}

TEST_F(PayloadTextures, TheLastHolderDeletesThemWhicheverIsFreedFirst)
{
    // Both orders are tried, since neither the original nor the copy may count as the real owner.
    for (bool originalFirst : {true, false}) {
        SCOPED_TRACE(originalFirst);
        const GLuint positive = makeTexture(GL_TEXTURE_2D, 2, 2, 200);
        const GLuint negative = makeTexture(GL_TEXTURE_2D, 2, 2, 50);
        GenericEvent original = contrastRecord(positive, negative);
        GenericEvent copy = duplicateGenEvent(original);
        EXPECT_NE(copy.descriptor, original.descriptor) << "the record is the copy's own";
        // The first release must leave the textures in place, and only the second may delete them.
        freeGenEvent(originalFirst ? original : copy);
        EXPECT_TRUE(glIsTexture(positive) && glIsTexture(negative)) << "still drawn by the other record";
        freeGenEvent(originalFirst ? copy : original);
        EXPECT_FALSE(glIsTexture(positive) || glIsTexture(negative));
    }
}

TEST_F(PayloadTextures, TimeVaryingRecordsTakeEveryFramesTextures)
{
    // The names have to be taken in a fixed order: those of the frames first, then the one in
    // TEXTURE.
    const GLuint frames[2] = {makeTexture(GL_TEXTURE_2D, 2, 2, 10), makeTexture(GL_TEXTURE_2D, 2, 2, 20)};
    const GLuint fixed = makeTexture(GL_TEXTURE_2D, 2, 2, 30);
    TimeVaryingTexture varying;
    varying.nbframes = 2;
    varying.textures = {frames[0], frames[1]};
    varying.TEXTURE = fixed;
    ownTextures(varying);
    ASSERT_TRUE(varying.ownedTextures);
    EXPECT_EQ(varying.ownedTextures->names(), (std::vector<std::uint32_t>{frames[0], frames[1], fixed}));
    // Assigning an empty record drops the only holder, which deletes all three textures at once.
    varying = TimeVaryingTexture{};
    for (GLuint name : {frames[0], frames[1], fixed})
        EXPECT_FALSE(glIsTexture(name)) << name;
}

TEST_F(PayloadTextures, DeletedInTheirOwnContextWhenAnotherIsCurrent)
{
    const GLuint texture = makeTexture(GL_TEXTURE_2D, 2, 2, 100);
    GenericEvent record = contrastRecord(texture, 0);

    QOffscreenSurface otherSurface;
    otherSurface.setFormat(context.format());
    otherSurface.create();
    // No sharing is set up between the two contexts, so texture names made in one mean nothing in
    // the other.
    QOpenGLContext other;
    other.setFormat(context.format());
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(&otherSurface));
    // Freed while the other context is current: the deletion has to switch to the texture's own
    // context and back again.
    freeGenEvent(record);
    EXPECT_EQ(QOpenGLContext::currentContext(), &other) << "the current context is left current";

    // glIsTexture answers for the current context, so the first one must be current again before
    // asking.
    ASSERT_TRUE(context.makeCurrent(&surface));
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(PayloadTextures, TexturesOfAContextThatIsGoneAreLeftAlone)
{
    auto gone = std::make_unique<QOpenGLContext>();
    gone->setFormat(context.format());
    ASSERT_TRUE(gone->create());
    // The texture is made while this context is current, so it belongs to it and not to the
    // fixture's context.
    ASSERT_TRUE(gone->makeCurrent(&surface));
    GenericEvent record = contrastRecord(makeTexture(GL_TEXTURE_2D, 2, 2, 100), 0);
    // Destroying the context takes its textures with it and leaves the event holding a name
    // without a context.
    gone.reset();
    ASSERT_TRUE(context.makeCurrent(&surface));
    // The fixture's context is current now and may use the same number for a texture of its own,
    // so the old name must not be deleted in it.
    freeGenEvent(record);
    EXPECT_EQ(QOpenGLContext::currentContext(), &context);
}

}  // namespace
}  // namespace tp::test
