/*
 * Tests the shader objects that draw stimuli: building them from texts, expressions and named
 * resources, setting their uniforms, and drawing with them directly or through the presentation
 * engine. Most cases build a program, draw it into a 32 x 32 framebuffer of 8-bit colours and read
 * pixels back. GLSLError is shared state that describes the latest build, so it has to be read
 * before another build replaces it. The last cases cover the exhibit classes, which compile and
 * hold their own program, and the copy of the framebuffer into a texture.
 */
#include "support/stimuli/ShaderFixture.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "presentation/drawing/ShaderDrawing.h"
#include "presentation/gl/PresentationState.h"
#include "stimuli/shader/GLSLShaderGenerator.h"
#include "stimuli/shader/ShaderTextures.h"
#include "stimuli/shader/Wood1_p.h"

#include <QFileInfo>
#include <QUuid>

#include <set>

namespace tp::test {
namespace {

constexpr int kProgramSide = 32;
// ftransform applies the current fixed-function matrices, so whatever projection is set up places
// the vertices.
const QString kVertex = QStringLiteral("void main() { gl_Position = ftransform(); }");
// Reads level and only declares unused, which gives the tests one uniform that survives the build
// and one that the compiler drops.
const QString kLevelFragment =
    QStringLiteral("uniform float level; uniform float unused; void main() { gl_FragColor = vec4(level, 0.0, 0.0, 1.0); }");

// Fixture with 8-bit colours: a level written by a program reads back as a byte, level x 255
// rounded.
class ShaderProgram : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        useFramebuffer(GL_RGBA8, kProgramSide);
    }

    // The red byte of the middle pixel after drawing the program over the framebuffer.
    int drawnRed(const Shader& shader, const std::function<void()>& set)
    {
        draw(shader, {}, set);
        // Pixel 16 x 32 + 16 = 528, the middle of the framebuffer; component 0 is red.
        return readBytes()[std::size_t(kProgramSide * kProgramSide / 2 + kProgramSide / 2)][0];
    }
};

TEST_F(ShaderProgram, BuildsFromTextsWithItsSizeAndSetsFloatUniforms)
{
    const std::unique_ptr<Shader> shader = Shader::initWithVertexShader(kVertex, kLevelFragment, 24.0f);
    ASSERT_TRUE(shader);
    EXPECT_NE(shader->programObject(), 0u);
    EXPECT_EQ(shader->shaderSize(), 24.0f);
    EXPECT_GE(shader->getUniformLocation("level"), 0);
    // 0.5 x 255 = 127.5, which is stored as 128.
    EXPECT_EQ(drawnRed(*shader, [&] { shader->setUniform("level", 0.5f); }), 128);
}

// The compiler removes a uniform that nothing reads: setting it does nothing, and nothing fails.
TEST_F(ShaderProgram, SettingAUniformTheCompilerRemovedHasNoEffect)
{
    const std::unique_ptr<Shader> shader = Shader::initWithVertexShader(kVertex, kLevelFragment, 0.0f);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->getUniformLocation("unused"), -1);
    EXPECT_EQ(shader->getUniformLocation("neverDeclared"), -1);
    const int red = drawnRed(*shader, [&] {
        shader->setUniform("level", 0.25f);
        shader->setUniform("unused", 1.0f);
        shader->setUniform("neverDeclared", 1.0f);
    });
    // 0.25 x 255 = 63.75, stored as 64: the two calls without a location left level alone.
    EXPECT_EQ(red, 64);
    // OpenGL ignores a value sent to location -1 without raising an error, so this also shows that
    // no other location was used.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderProgram, AFailedCompileGivesNoShaderAndTheCompilersMessage)
{
    // Has to exist before the build, since it is the build that writes the messages looked for
    // below.
    LogCapture log;
    const std::unique_ptr<Shader> shader = Shader::initWithVertexShader(
        kVertex, QStringLiteral("void main() { gl_FragColor = vec4(undeclaredLevel); }"), 0.0f);
    EXPECT_FALSE(shader);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed loading Fragment Shader")));
    EXPECT_TRUE(log.contains(QStringLiteral(">> WARNING: Failed to load GLSL fragment & vertex shaders!")));
    EXPECT_TRUE(log.contains(QStringLiteral(">> Shader compile log:")));
    // Mesa writes "0:1(<column>): error: `undeclaredLevel' undeclared"; the editors show the error.
    const QString error = GLSLError();
    EXPECT_TRUE(error.contains(QLatin1String("undeclaredLevel"))) << error.toStdString();
    // The editors get the message without the compiler's position prefix and on a single line.
    EXPECT_FALSE(error.contains(QLatin1String("0:1("))) << error.toStdString();
    EXPECT_FALSE(error.contains(u'\n'));
}

// Mesa's shader cache answers a source it compiled before without compiling it, and so without its
// warnings: a comment no run has used makes the source new.
TEST_F(ShaderProgram, ACompilerWarningIsKeptAfterASuccessfulBuild)
{
    const QString unique = QUuid::createUuid().toString(QUuid::Id128);
    // Reading a local that was never assigned is legal GLSL that compiles with a warning. The
    // unique text sits in a comment, which makes the source new without changing the program.
    const std::unique_ptr<Shader> shader = Shader::initWithVertexShader(
        kVertex, QStringLiteral("// %1\nvoid main() { float level; gl_FragColor = vec4(level); }").arg(unique), 0.0f);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(GLSLError().contains(QLatin1String("level"))) << GLSLError().toStdString();
    ASSERT_TRUE(Shader::initWithVertexShader(kVertex, kLevelFragment, 0.0f));
    // A clean build replaces the previous message with a null string, so an old warning cannot be
    // taken for one of the new program.
    EXPECT_TRUE(GLSLError().isNull()) << GLSLError().toStdString();
}

TEST_F(ShaderProgram, AnExpressionWithoutGLSLFormFailsWithAReadableError)
{
    // Fails while the expression is turned into GLSL, so the message names the function in the
    // user's own terms.
    EXPECT_FALSE(createGLSLShader(QStringLiteral("z=x-mean(x)"), Array(), {}, QString(), 0, GLSLContrast, 0));
    EXPECT_TRUE(GLSLError().startsWith(QLatin1String("'mean' has no GLSL form"))) << GLSLError().toStdString();
    EXPECT_FALSE(createGLSLShader(QStringLiteral("z=undefinedName"), Array(), {}, QString(), 0, GLSLContrast, 0));
    EXPECT_TRUE(GLSLError().contains(QLatin1String("undefinedName"))) << GLSLError().toStdString();
}

TEST_F(ShaderProgram, ATextThatIsNotASCIIGivesNoShader)
{
    EXPECT_FALSE(Shader::initWithVertexShader(kVertex, QStringLiteral("void main() { float \u00e9 = 1.0; }"), 0.0f));
    EXPECT_TRUE(GLSLError().contains(QLatin1String("ASCII")));
}

TEST_F(ShaderProgram, ResourceProgramsBuildAndMissingOnesHaveNone)
{
    const std::unique_ptr<Shader> plasma = Shader::initWithShadersInAppBundle(QStringLiteral("Plasma"));
    ASSERT_TRUE(plasma);
    EXPECT_NE(plasma->programObject(), 0u);
    EXPECT_EQ(plasma->shaderSize(), 0.0f);
    // The program must be in use before setUniform, and is released afterwards so that later
    // drawing starts without it.
    glUseProgram(plasma->programObject());
    plasma->setUniform("time", 1.5f);
    glUseProgram(0);

    // Unlike a failed build from texts, which gives a null pointer, a missing resource gives an
    // object whose program is 0; callers have to check programObject here.
    const std::unique_ptr<Shader> missing = Shader::initWithShadersInAppBundle(QStringLiteral("NoSuchShader"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->programObject(), 0u);
    EXPECT_EQ(missing->getUniformLocation("time"), -1);
}

// The presentation engine draws a stimulus through the program as its shader handle.
TEST_F(ShaderProgram, TheEngineDrawsAStimulusThroughTheProgram)
{
    const std::unique_ptr<Shader> shader =
        createGLSLShader(QStringLiteral("z=1"), Array(), {}, QString(), 0, GLSLContrast, 0);
    ASSERT_TRUE(shader);
    init2DOpenGL(0);
    const float background[3] = {0.25f, 0.25f, 0.25f};
    const float light[3] = {1.0f, 1.0f, 1.0f};
    // Draws at the centre with a size of 8 pixels, so the corner pixel checked below stays
    // untouched and still reads 0.
    DrawShader(shader.get(), 8, background, 100.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0, 1.0f, light, light, nullptr,
               nullptr, 0, 0.0);
    close2DOpenGL(0);
    const auto pixels = readBytes();
    EXPECT_EQ(pixels[std::size_t(kProgramSide * kProgramSide / 2 + kProgramSide / 2)][0], 128);  // 0.25 + 0.25 at full contrast
    EXPECT_EQ(pixels[0][0], 0);
}

TEST_F(ShaderProgram, Wood1DrawsItsGrainAndDescribesItself)
{
    LogCapture log;
    Wood1 wood;
    EXPECT_EQ(wood.name(), QStringLiteral("Wood1"));
    EXPECT_TRUE(QFileInfo::exists(wood.descriptionFilename()));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Makes one unit one pixel with the origin in the middle, so the 32 x 32 frame passed to
    // renderFrame fills the framebuffer exactly.
    glOrtho(-kProgramSide / 2.0, kProgramSide / 2.0, -kProgramSide / 2.0, kProgramSide / 2.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    wood.renderFrame(QSizeF(kProgramSide, kProgramSide));
    EXPECT_NE(wood.programObject(), 0u);
    EXPECT_FALSE(log.contains(QStringLiteral("Failed to load & compile Wood1")));
    std::set<int> reds;
    for (const auto& pixel : readBytes())
        reds.insert(pixel[0]);
    // More than 8 different reds rule out a flat fill, and the absence of 0 shows that no pixel
    // was left black.
    EXPECT_GT(reds.size(), 8u);
    EXPECT_EQ(reds.count(0), 0u);
    // llvmpipe runs both stages on the processor.
    EXPECT_FALSE(wood.reflect());
}

TEST_F(ShaderProgram, AnExhibitReportsStagesThatDoNotCompile)
{
    LogCapture log;
    StimulusShader exhibit;
    EXPECT_EQ(exhibit.name(), QStringLiteral("Unnamed Exhibit"));
    EXPECT_TRUE(exhibit.descriptionFilename().isNull());
    // loadVertexShader returns 1 on failure and 0 on success. The same object is used for all
    // three calls: the failures leave its program at 0, and they do not keep a later good pair
    // from loading.
    EXPECT_EQ(exhibit.loadVertexShader(kVertex, QStringLiteral("void main() { broken }")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Fragment shader failed to compile.")));
    EXPECT_EQ(exhibit.loadVertexShader(kVertex, QString()), 1);
    EXPECT_EQ(exhibit.programObject(), 0u);
    EXPECT_EQ(exhibit.loadVertexShader(kVertex, QStringLiteral("void main() { gl_FragColor = vec4(1.0); }")), 0);
    EXPECT_NE(exhibit.programObject(), 0u);
}

TEST_F(ShaderProgram, CopyFramebufferToTextureTakesTheViewportInPowersOfTwo)
{
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Each side of the texture is rounded up to a power of two: 20 becomes 32 and 12 becomes 16.
    // The clear above ignores the viewport, so the whole framebuffer is red.
    glViewport(0, 0, 20, 12);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    CopyFramebufferToTexture(texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    // Four bytes per texel: 32 x 16 x 4 = 2048. The sizes come from the texture itself, so
    // glGetTexImage cannot write past the end.
    std::vector<std::uint8_t> texels(std::size_t(width * height * 4));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], 255);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace tp::test
