/*
 * Builds a GLSL program from two ASCII sources, read from resources or passed in as texts, and
 * reduces compiler messages for display. Both factories fill the source members and call
 * setProgramObject, which compiles the vertex stage, then the fragment stage, and hands both to
 * newProgramObject for linking. Compile logs go into one message shared by the process, which
 * GLSLError reads later, so it describes the latest compile with a log and not a particular
 * object.
 */
#include "stimuli/shader/Shader.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "stimuli/shader/ShaderStage_p.h"

#include <epoxy/gl.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace tp {

namespace {

// The process's last compiler message; null when there is none.
QString& lastCompilerMessage()
{
    static QString message;
    return message;
}

// The bytes are checked before any conversion, so a UTF-8 sequence in a resource rejects the whole
// source instead of reaching the compiler in part.
std::optional<QByteArray> asciiText(const QByteArray& bytes)
{
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
        return std::nullopt;
    return bytes;
}

// toLatin1 loses nothing here, since every character has been found to be at most 127.
std::optional<QByteArray> asciiText(const QString& text)
{
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 127; }))
        return std::nullopt;
    return text.toLatin1();
}

}  // namespace

std::unique_ptr<Shader> Shader::initWithShadersInAppBundle(const QString& name)
{
    std::unique_ptr<Shader> shader(new Shader);
    shader->getVertexShaderSourceFromResource(name);
    shader->getFragmentShaderSourceFromResource(name);
    // A null source marks a resource that could not be read or is not ASCII. The object is
    // returned with program 0, and the compiler is not called.
    if (shader->vertexShaderSource.isNull() || shader->fragmentShaderSource.isNull())
        return shader;
    if (!shader->setProgramObject())
        appLog(QStringLiteral(">> WARNING: Failed to load GLSL \"%1\" fragment & vertex shaders!").arg(name));
    return shader;
}

std::unique_ptr<Shader> Shader::initWithVertexShader(const QString& vertexShader, const QString& withFragmentShader,
                                                     float withSize)
{
    // Cleared first, so that a message left by an earlier shader is not taken for the result of
    // this build.
    lastCompilerMessage() = QString();
    const std::optional<QByteArray> vertex = asciiText(vertexShader);
    const std::optional<QByteArray> fragment = asciiText(withFragmentShader);
    if (!vertex || !fragment) {
        // The compiler takes ASCII only; say so rather than hand back a shader without a program.
        setGLSLError(QStringLiteral("the shader source holds characters that are not ASCII"));
        appLog(QStringLiteral(">> WARNING: Failed to load GLSL fragment & vertex shaders!"));
        return nullptr;
    }
    std::unique_ptr<Shader> shader(new Shader);
    shader->vertexShaderSource = *vertex;
    shader->fragmentShaderSource = *fragment;
    if (!shader->setProgramObject()) {
        appLog(QStringLiteral(">> WARNING: Failed to load GLSL fragment & vertex shaders!"));
        appLog(QStringLiteral("Fragment: %1").arg(QString::fromLatin1(*fragment)));
        return nullptr;
    }
    // Set only once the build has succeeded; the resource factory leaves the size at 0.
    shader->size = withSize;
    return shader;
}

Shader::~Shader()
{
    if (program != 0)
        glDeleteProgram(program);
}

void Shader::setUniform(const char* name, float withFloatValue) const
{
    // The location is looked up by name at each call, so nothing cached goes stale when
    // newProgramObject replaces the program.
    const long location = getUniformLocation(name);
    if (location != -1)
        glUniform1f(static_cast<GLint>(location), withFloatValue);
}

long Shader::getUniformLocation(const char* name) const
{
    if (program == 0)
        return -1;
    return glGetUniformLocation(program, name);
}

bool Shader::setProgramObject()
{
    // The exchange leaves both members null on every return path. A second call therefore fails at
    // the vertex stage unless the sources have been filled again.
    const QByteArray vertexSource = std::exchange(vertexShaderSource, QByteArray());
    const QByteArray fragmentSource = std::exchange(fragmentShaderSource, QByteArray());
    // Null and empty differ here: a null source becomes a null pointer, for which loadShader
    // returns 0 without compiling, while an empty but non-null one goes to the compiler.
    const GLuint vertex = loadShader(GL_VERTEX_SHADER, vertexSource.isNull() ? nullptr : vertexSource.constData());
    if (vertex == 0) {
        appLog(QStringLiteral("Failed loading Vertex Shader"));
        return false;
    }
    const GLuint fragment =
        loadShader(GL_FRAGMENT_SHADER, fragmentSource.isNull() ? nullptr : fragmentSource.constData());
    if (fragment == 0) {
        // The vertex stage is not attached to a program yet, so nothing else would free it.
        glDeleteShader(vertex);
        appLog(QStringLiteral("Failed loading Fragment Shader"));
        return false;
    }
    return newProgramObject(vertex, fragment);
}

bool Shader::newProgramObject(unsigned int vertexShaderHandle, unsigned int fragmentShaderHandle)
{
    // The old program goes before the new one is linked, so a failed link leaves the object with
    // no program rather than with the previous one.
    if (program != 0)
        glDeleteProgram(program);
    program = glCreateProgram();
    for (const GLuint stage : {vertexShaderHandle, fragmentShaderHandle}) {
        // Attaching has to come before glDeleteShader: an attached shader is only flagged for
        // deletion, an unattached one is freed at once.
        glAttachShader(program, stage);
        glDeleteShader(stage);
    }
    glLinkProgram(program);
    // The log is read before the status is checked, because a program that links may still carry
    // warnings and a failed one is deleted below.
    const QByteArray log = programInfoLog(program);
    if (!log.isEmpty())
        appLog(QStringLiteral(">> Program link log:\n%1").arg(QString::fromLatin1(log)));
    if (!isLinked(program)) {
        appLog(QStringLiteral(">> Failed to link program 0x%1").arg(program, 0, 16));
        glDeleteProgram(program);
        program = 0;
        return false;
    }
    return true;
}

unsigned int Shader::loadShader(unsigned int stage, const char* shaderSource)
{
    if (!shaderSource)
        return 0;
    const CompiledStage compiled = compileStage(stage, shaderSource);
    // A successful compile can also leave a log, such as warnings, and it is kept too. A fragment
    // log replaces the vertex log; an empty log leaves the stored message as it was.
    if (!compiled.log.isEmpty()) {
        appLog(QStringLiteral(">> Shader compile log:\n%1").arg(QString::fromLatin1(compiled.log)));
        lastCompilerMessage() = QString::fromLatin1(compiled.log).trimmed();
    }
    if (compiled.shader == 0)
        appLog(QStringLiteral(">> Failed to compile shader %1").arg(QString::fromLatin1(shaderSource)));
    return compiled.shader;
}

void Shader::getVertexShaderSourceFromResource(const QString& name)
{
    // A missing value becomes a null array, which the factory and setProgramObject recognise as no
    // source.
    vertexShaderSource = getShaderSourceFromResource(name, QStringLiteral("vs")).value_or(QByteArray());
}

void Shader::getFragmentShaderSourceFromResource(const QString& name)
{
    fragmentShaderSource = getShaderSourceFromResource(name, QStringLiteral("fs")).value_or(QByteArray());
}

std::optional<QByteArray> Shader::getShaderSourceFromResource(const QString& name, const QString& extension)
{
    QFile file(paths::resource(name + u'.' + extension));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return asciiText(file.readAll());
}

QString GLSLError()
{
    return GLSLErrorOf(lastCompilerMessage());
}

QString GLSLErrorOf(const QString& message)
{
    if (message.isNull())
        return {};
    static const QLatin1String marker("ERROR: 0:");
    const qsizetype first = message.indexOf(marker);
    if (first >= 0) {
        // For "ERROR: 0:12: 'x' : undeclared" the text after the marker is "12: 'x' : undeclared";
        // its first blank is at index 3, so the result is " 'x' : undeclared".
        const qsizetype from = first + marker.size();
        const qsizetype next = message.indexOf(marker, from);
        // A length of -1 takes everything to the end when no second marker follows.
        const QString error = message.mid(from, next < 0 ? -1 : next - from);
        const qsizetype blank = error.indexOf(u' ');
        return blank < 0 ? error : error.mid(blank);
    }
    // The pattern requires ": error:", so warning lines ahead of the first error are passed over.
    // "0:5(12): error: syntax error" gives " syntax error", with its leading blank.
    static const QRegularExpression mesaError(QStringLiteral("(?:^|\\n)\\s*\\d+:\\d+\\(\\d+\\): error:([^\\n]*)"));
    const QRegularExpressionMatch match = mesaError.match(message);
    if (match.hasMatch())
        return match.captured(1);
    // Messages in neither form, such as the one about characters that are not ASCII, come through
    // unchanged.
    return message;
}

void setGLSLError(const QString& message)
{
    lastCompilerMessage() = message;
}

}  // namespace tp
