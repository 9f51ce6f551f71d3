/*
 * Animates a shader-drawn quad centred on the origin. Lazy initialisation loads the two shader
 * sources, zeroes the clock uniform and creates the vertex buffer last, so a non-zero
 * _vertexBuffer means that setup got through; after a failed load the frame code draws nothing of
 * its own. Frames refill the buffer with corners for the requested size, draw, and then advance
 * the clock by one fixed step.
 */
#include "stimuli/shader/Wood1_p.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"

#include <epoxy/gl.h>

#include <QFile>

#include <array>

namespace tp {

namespace {

// A file that cannot be opened gives a null string, which initLazy tests with isNull.
QString shaderResource(const QString& file)
{
    QFile resource(paths::resource(QStringLiteral("Shaders/") + file));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(resource.readAll());
}

bool hasVertexArrays()
{
    // epoxy reports OpenGL 3.0, where vertex array objects became core, as 30.
    return epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_vertex_array_object");
}

}  // namespace

Wood1::~Wood1()
{
    if (_vertexBuffer != 0)
        glDeleteBuffers(1, &_vertexBuffer);
    if (_vertexArray != 0)
        glDeleteVertexArrays(1, &_vertexArray);
}

void Wood1::renderFrame(QSizeF size)
{
    StimulusShader::renderFrame();
    if (_vertexBuffer == 0)
        return;
    const auto w = static_cast<GLfloat>(size.width() / 2.0);
    const auto h = static_cast<GLfloat>(size.height() / 2.0);
    // The corners go round the rectangle in order, as the triangle fan needs: a 200 x 100 size
    // gives x = ±100 and y = ±50.
    const std::array<GLfloat, 8> corners{-w, -h, w, -h, w, h, -w, h};
    if (_vertexArray != 0)
        glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(corners), corners.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUseProgram(program_object);
    setTime(time);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glUseProgram(0);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vertexArray != 0)
        glBindVertexArray(0);
    // The clock counts drawn frames, not elapsed time.
    time += kFrameTime;
}

void Wood1::setUniforms()
{
    glUseProgram(program_object);
    setTime(0.0f);
    glUseProgram(0);
}

QString Wood1::descriptionFilename() const
{
    return paths::resource(QStringLiteral("Wood1.rtf"));
}

void Wood1::initLazy()
{
    StimulusShader::initLazy();
    const QString vertex = shaderResource(QStringLiteral("Wood1.vert"));
    const QString fragment = shaderResource(QStringLiteral("Wood1.frag"));
    if (vertex.isNull() || fragment.isNull() || loadVertexShader(vertex, fragment) != 0) {
        appLog(QStringLiteral("Failed to load & compile Wood1"));
        return;
    }
    setUniforms();
    if (hasVertexArrays())
        glGenVertexArrays(1, &_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(GLfloat), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace tp
