#pragma once
// The render view of the stimulus-control drawer: how a presentable event is drawn over what is on
// screen (the render mode and its blending factors), its opacity, the texture environment mode, the
// texture's orientation and scaling, and whether it is computed on the graphics processor. The four
// fixed render modes have fixed factor pairs (DrawerTables.h); only "Custom" reads the factor
// pop-ups. It holds nothing besides its controls.

#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QSize>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDial;
class QLabel;
class QLineEdit;
class QSlider;

namespace tp {

class RenderView : public QWidget {
    Q_OBJECT

public:
    explicit RenderView(QWidget* parent = nullptr);

    QSize defaultSize() const { return createdSize; }

    void setViewWithProperties(const Dictionary& properties);
    // The render keys from the controls: the mode with its factors and "Alpha" only while a mode is
    // selected, the fixed pair of a fixed mode whatever the factor pop-ups show.
    Dictionary getViewProperties() const;

    // Enables or disables (never hides) the texture-mode, blending, opacity and orientation groups.
    void showTextureMode(bool texture, bool blending, bool alpha, bool orientation);
    // Offers the texture-mode choice (enabled and shown) or withdraws it.
    void enabledTextureMode(bool enabled);
    // The selected texture mode; a null string when none is selected.
    QString getTextureMode() const;

    // The action of the render-mode pop-up.
    void updateRenderMode();
    // The action of the opacity and orientation fields and sliders: each keeps its partner in step.
    void updateParameter(QWidget* control);

    QComboBox* renderModePopUp() const { return renderMode; }
    QComboBox* srcModePopUp() const { return srcMode; }
    QComboBox* dstModePopUp() const { return dstMode; }
    QSlider* alphaSliderControl() const { return alphaSlider; }
    QLineEdit* alphaTextFieldControl() const { return alphaTextField; }
    QLabel* textureModeLabel() const { return textureModeText; }
    QComboBox* textureModePopUp() const { return textureMode; }
    QDial* orientationSliderControl() const { return orientationSlider; }
    QLineEdit* orientationTextFieldControl() const { return orientationTextField; }
    QLineEdit* scalingTextFieldControl() const { return scalingTextField; }
    QCheckBox* useGPUCheckBox() const { return useGPUButton; }

private:
    // The controls, then their grid: a label and its control per row, the orientation dial over two.
    void makeControls();
    void layOutControls();

    QSize createdSize;
    QComboBox* dstMode;
    QComboBox* renderMode;
    QComboBox* srcMode;
    QSlider* alphaSlider;
    QLineEdit* alphaTextField;
    QLabel* textureModeText;
    QComboBox* textureMode;
    QDial* orientationSlider;
    QLineEdit* orientationTextField;
    QLineEdit* scalingTextField;
    QCheckBox* useGPUButton;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
