/*
 * Draws a GLSL program on a centred quad and moves a clock forward with each frame.
 * loadVertexShader supplies the program, the renderFrame without a size runs the one-time setup,
 * and the renderFrame with a size does the drawing. The clock belongs to the process, so several
 * exhibits drawn in turn all advance the same time. reflect runs both forms once and remembers its
 * answer.
 */
#include "stimuli/shader/StimulusShader_p.h"

#include "model/files/Log.h"
#include "stimuli/shader/ShaderStage_p.h"

#include <epoxy/gl.h>

#include <GL/glu.h>

#include <array>

namespace tp {

namespace {

// The clock shared by every exhibit of the process.
float& exhibitTime()
{
    static float time = 0.0f;
    return time;
}

// The quad's corners, counter-clockwise, centred on the origin.
std::array<GLfloat, 8> quadCorners(QSizeF size)
{
    const auto w = static_cast<GLfloat>(size.width() / 2.0);
    const auto h = static_cast<GLfloat>(size.height() / 2.0);
    // This order suits a triangle fan: corners 0, 1, 2 and 0, 2, 3 make the two halves of the
    // quad.
    return {-w, -h, w, -h, w, h, -w, h};
}

GLuint compileExhibitStage(GLenum stage, const QString& text, const char* failure)
{
    // The array must outlive the compile call, which receives only a pointer into it.
    const QByteArray source = text.toLatin1();
    const CompiledStage compiled = compileStage(stage, source.constData());
    if (compiled.shader == 0) {
        appLog(QString::fromLatin1(failure));
        appLog(QStringLiteral("Error: %1").arg(QString::fromLatin1(compiled.log)));
    }
    return compiled.shader;
}

}  // namespace

StimulusShader::~StimulusShader()
{
    // The quadric exists only after initLazy has run.
    if (quadric)
        gluDeleteQuadric(quadric);
    deleteProgram();
}

void StimulusShader::renderFrame(QSizeF size)
{
    glUseProgram(program_object);
    // glUniform1f acts on the program in use, so this has to follow glUseProgram.
    setTime(exhibitTime());
    const std::array<GLfloat, 8> corners = quadCorners(size);
    glEnableVertexAttribArray(0);
    // The corners are read from client memory during glDrawArrays, which needs no buffer bound to
    // GL_ARRAY_BUFFER; with one bound, the pointer would count as an offset into it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners.data());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    exhibitTime() += kFrameTime;
}

void StimulusShader::setUniforms()
{
    glUseProgram(program_object);
    setTime(0.0f);
    glUseProgram(0);
}

bool StimulusShader::reflect()
{
    if (gpuProcessingInit)
        return gpuProcessing;
    // Saves the caller's viewport, since the trial frame sets an empty one.
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, 0, 0);
    // Setup comes first, then the sized draw, which also advances the shared clock by one frame.
    renderFrame();
    renderFrame(QSizeF(1.0, 1.0));
    glPopAttrib();
    gpuProcessing = !isSoftwareRenderer();
    gpuProcessingInit = true;
    return gpuProcessing;
}

void StimulusShader::renderFrame()
{
    if (!initialised)
        initLazy();
}

int StimulusShader::loadVertexShader(const QString& vertexShader, const QString& fragmentShader)
{
    // The old stages are zeroed here, so a null text leaves its stage at 0 and the call returns 1,
    // even if the other stage compiles.
    deleteProgram();
    if (!vertexShader.isNull())
        vertex_shader = compileExhibitStage(GL_VERTEX_SHADER, vertexShader, "Vertex shader failed to compile.");
    if (!fragmentShader.isNull())
        fragment_shader =
            compileExhibitStage(GL_FRAGMENT_SHADER, fragmentShader, "Fragment shader failed to compile.");
    if (vertex_shader == 0 || fragment_shader == 0)
        return 1;
    program_object = glCreateProgram();
    glAttachShader(program_object, vertex_shader);
    glAttachShader(program_object, fragment_shader);
    // A binding takes effect at the next link, so it must precede glLinkProgram. It matches the
    // attribute 0 that renderFrame feeds.
    glBindAttribLocation(program_object, 0, "Vertex");
    glLinkProgram(program_object);
    if (!isLinked(program_object)) {
        appLog(QStringLiteral("Error: %1").arg(QString::fromLatin1(programInfoLog(program_object))));
        return 1;
    }
    return 0;
}

void StimulusShader::initLazy()
{
    // An override has to call this or set the flag itself, or renderFrame would repeat the setup
    // each time.
    initialised = true;
    quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
}

void StimulusShader::setTime(float time) const
{
    if (program_object == 0)
        return;
    const GLint location = glGetUniformLocation(program_object, "time");
    if (location != -1)
        glUniform1f(location, time);
}

void StimulusShader::deleteProgram()
{
    // Zeroing each handle after deletion lets loadVertexShader and the destructor both call this
    // without deleting an object twice.
    for (unsigned int* object : {&vertex_shader, &fragment_shader}) {
        if (*object != 0)
            glDeleteShader(*object);
        *object = 0;
    }
    if (program_object != 0)
        glDeleteProgram(program_object);
    program_object = 0;
}

bool isSoftwareRenderer()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Lower-cased to match the names below; a null renderer string becomes empty, matches none of
    // them and yields false.
    const QString name = QString::fromLatin1(renderer ? renderer : "").toLower();
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.contains(QLatin1String(software)))
            return true;
    return false;
}

}  // namespace tp
