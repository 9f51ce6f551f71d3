#pragma once
// The Wood1 exhibit: a procedural wood grain from the resources "Shaders/Wood1.vert" and
// "Shaders/Wood1.frag", described by "Wood1.rtf". It keeps its quad in a vertex buffer and its own
// clock.

#include "stimuli/shader/StimulusShader_p.h"

namespace tp {

class Wood1 final : public StimulusShader {
public:
    ~Wood1() override;

    using StimulusShader::renderFrame;
    // Readies the exhibit (the base frame), then draws the quad from its buffer with its own clock.
    void renderFrame(QSizeF size) override;
    void setUniforms() override;
    QString descriptionFilename() const override;
    QString name() const override { return QStringLiteral("Wood1"); }

protected:
    // Builds the program from the resources and sets its uniforms; logs "Failed to load & compile
    // Wood1" when it cannot.
    void initLazy() override;

private:
    unsigned int _vertexArray = 0;
    unsigned int _vertexBuffer = 0;
    float time = 0.0f;
};

}  // namespace tp
