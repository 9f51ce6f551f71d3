#pragma once
// A compiled and linked GLSL program (vertex and fragment stage) with the stimulus size, in pixels,
// it was made for. The stimulus editors' previews create one from a generated source
// (GLSLShaderGenerator.h), the preview view from a pair of resources; the presentation engine
// draws a stimulus through it as a ShaderHandle and sets its uniforms by name.
//
// Every operation needs the OpenGL context in which the program was made to be current, the
// destructor included (it deletes the program).
//
// The last compiler message of the process (a compile that produced a log replaces it; creating a
// Shader from texts clears it) is what GLSLError hands to the editors.

#include "presentation/drawing/ShaderHandle.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tp {

class Shader final : public ShaderHandle {
public:
    // The program of the resources <name>.vs and <name>.fs at the top of the resource folder. Always
    // an object: without a program (handle 0) when a resource is missing or the build fails, which
    // is logged.
    static std::unique_ptr<Shader> initWithShadersInAppBundle(const QString& name);
    // The program of two source texts, made for a stimulus of size pixels; null when a text is not
    // ASCII or the program does not compile or link (the compiler's message is kept for GLSLError).
    static std::unique_ptr<Shader> initWithVertexShader(const QString& vertexShader, const QString& withFragmentShader,
                                                        float withSize);

    ~Shader() override;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Sets the named float uniform of the program, which must be current; a name the program has
    // no location for (never declared, or removed by the compiler because nothing reads it) is
    // ignored.
    void setUniform(const char* name, float withFloatValue) const;
    long getUniformLocation(const char* name) const override;
    float shaderSize() const { return size; }
    unsigned int programObject() const override { return program; }

    // Compiles the vertex source, then the fragment source, and links them; false (logged) when a
    // stage fails to compile or the program fails to link. The sources are dropped either way.
    bool setProgramObject();
    // Links the two compiled stages into a new program, which the object keeps; each stage is
    // flagged for deletion at once, so it lives as long as the program. False (program 0) when
    // linking fails.
    bool newProgramObject(unsigned int vertexShaderHandle, unsigned int fragmentShaderHandle);
    // Compiles one stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) from a NUL-terminated source;
    // the shader object, or 0 when there is no source or it does not compile.
    static unsigned int loadShader(unsigned int stage, const char* shaderSource);

    void getVertexShaderSourceFromResource(const QString& name);
    void getFragmentShaderSourceFromResource(const QString& name);
    // The text of the resource <name>.<extension> at the top of the resource folder as an ASCII
    // string; none when the resource is missing or is not ASCII.
    static std::optional<QByteArray> getShaderSourceFromResource(const QString& name, const QString& extension);

private:
    Shader() = default;

    // Needed only while the program is built.
    QByteArray fragmentShaderSource;
    QByteArray vertexShaderSource;
    unsigned int program = 0;
    float size = 0.0f;
};

// The last compiler message reduced to what an editor shows after "GLSL Error: ": a null string when
// there is none. See GLSLErrorOf.
QString GLSLError();
// A compiler message reduced to its first error: with the marker "ERROR: 0:", the text from the
// first marker to the next one with the line number before its first blank removed (so it begins
// with that blank); in Mesa's form "0:<line>(<column>): error: <description>", the first error's
// description after "error:"; otherwise the whole message.
QString GLSLErrorOf(const QString& message);
// Replaces the last compiler message, for failures found before the compiler runs.
void setGLSLError(const QString& message);

}  // namespace tp
