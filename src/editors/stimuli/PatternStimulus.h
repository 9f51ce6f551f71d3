#pragma once
// The editors of the contrast patterns (a grating, a checkerboard): a pane of keyed controls, each
// holding one key of the event as a string, whose still and movie previews are drawn by the
// pattern's chromatic preview generator and whose GLSL preview runs the pattern's parameter list.
// What tells one pattern from another is data (Pattern) and the pane's own controls and rules.

#include "editors/base/PaneForm_p.h"
#include "editors/stimuli/ShaderStimulus.h"
#include "model/values/KeyDefaults.h"

namespace tp {

class PatternStimulus : public ShaderStimulus {
    Q_OBJECT

public:
    using KeyDefault = tp::KeyDefault;
    // The parameter list of the pattern's GLSL preview, and the expression that reads it.
    using GLSLParameters = QString (*)(Array& params, const Dictionary& properties);
    struct Pattern {
        KeyDefaults defaults;  // the keys of its events, "TextureMode" apart
        const char* functions;  // the GLSL function library
        ChromaticFrames frames;
        GLSLParameters glslParameters;
        // The still preview is drawn for colour kinds 1 to this one.
        long highestColourKind;
        // The still preview is never computed at a magnification of exactly 1.
        bool avoidsUnitMagnification;
    };

    // Resets the pane's controls to the defaults, then applies the pattern's default rules.
    void setDefaultGUI(bool all) override;
    void setDefault(Dictionary& event) override;
    // Shows the event in the pane's controls, then applies the pattern's rules for it.
    void setProperties(Dictionary& event) override;
    void getProperties(Dictionary& event) override;
    void createStimulusPreview(int size, const QString& fileName) override;
    bool createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                            const QString& fileName) override;
    void updateGLSLPreview(float size, float scaling, bool fullScreen) override;
    // Every dial of the pane's fields.
    void enableContinuousPreview(bool continuous) override;
    QStringList modulationTypes() const override;

    // The control the pane's builder made under the name (a key, or its "Stepper" or "Dial"), for
    // the tests; null for a name no row made.
    template <class Widget>
    Widget* control(const QString& name) const
    {
        return pane.widget<Widget>(name);
    }

protected:
    PatternStimulus(DesignerServices& designer, ScreenCount screenCount, const Pattern& pattern,
                    QWidget* parent = nullptr);

    // Once the pane is built: binds its controls with the choices' rules, then offers the preview's
    // menu and the GLSL preview.
    void finishPane(ChoiceRules rules);
    // The rules of the choices, after the controls show their defaults, and after they show an event.
    virtual void applyDefaultRules() {}
    virtual void showRules(const Dictionary& event) = 0;

    PaneForm pane;

private:
    const Pattern& pattern;
};

}  // namespace tp
