#pragma once
// A shader exhibit: a GLSL program drawn on a quad centred on the origin, animated by a "time"
// uniform that advances one sixtieth of a second per frame. A demonstration of the program object
// that no stimulus uses; Wood1 (Wood1_p.h) is the one exhibit.
//
// Every operation needs a current OpenGL context, the destructor included.

#include <QSizeF>
#include <QString>

struct GLUquadric;

namespace tp {

class StimulusShader {
public:
    StimulusShader() = default;
    virtual ~StimulusShader();
    StimulusShader(const StimulusShader&) = delete;
    StimulusShader& operator=(const StimulusShader&) = delete;

    // Sets "time" from the process's exhibit clock, draws the quad of that width and height with the
    // program through vertex attribute 0 and advances the clock by one frame.
    virtual void renderFrame(QSizeF size);
    // Sets the program's uniforms to their first values ("time" 0).
    virtual void setUniforms();
    // Once per object: renders one frame into an empty viewport and answers whether the renderer
    // runs both the vertex and the fragment stage on the graphics processor (not a software
    // rasteriser).
    bool reflect();
    // Makes the exhibit ready the first time (initLazy).
    void renderFrame();
    // Compiles the given stages (a null text is not compiled) and links them, attribute 0 bound to
    // "Vertex", replacing the old program. 0 when both compiled and linked, 1 otherwise (logged).
    int loadVertexShader(const QString& vertexShader, const QString& fragmentShader);
    // The path of the exhibit's description; null when it has none.
    virtual QString descriptionFilename() const { return {}; }
    virtual QString name() const { return QStringLiteral("Unnamed Exhibit"); }

    unsigned int programObject() const { return program_object; }

protected:
    // How far the exhibit clock advances per drawn frame: one sixtieth of a second.
    static constexpr float kFrameTime = 0.016666668f;

    // Marks the exhibit initialised and makes its quadric (filled, smooth normals, texture
    // coordinates).
    virtual void initLazy();
    // Sets "time" on the current program, if it reads it.
    void setTime(float time) const;

    bool initialised = false;
    unsigned int vertex_shader = 0;
    unsigned int fragment_shader = 0;
    unsigned int program_object = 0;
    GLUquadric* quadric = nullptr;
    bool gpuProcessingInit = false;
    bool gpuProcessing = false;

private:
    void deleteProgram();
};

// True when the current context's renderer is a software rasteriser.
bool isSoftwareRenderer();

}  // namespace tp
