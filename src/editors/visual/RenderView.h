#pragma once
// The render view of the stimulus-control drawer: how a presentable event is drawn over what is on
// screen (the render mode and its blending factors), its opacity, the texture environment mode, the
// texture's orientation and scaling, and whether it is computed on the graphics processor. The four
// fixed render modes have fixed factor pairs (DrawerTables.h); only "Custom" reads the factor
// pop-ups. Its controls are rows of one form, which holds what they show.

#include "model/values/PropertyList.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QSize>
#include <QWidget>

#include <initializer_list>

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

    QComboBox* renderModePopUp() const;
    QComboBox* srcModePopUp() const;
    QComboBox* dstModePopUp() const;
    QSlider* alphaSliderControl() const;
    QLineEdit* alphaTextFieldControl() const;
    QLabel* textureModeLabel() const;
    QComboBox* textureModePopUp() const;
    QDial* orientationSliderControl() const;
    QLineEdit* orientationTextFieldControl() const;
    QLineEdit* scalingTextFieldControl() const;
    QCheckBox* useGPUCheckBox() const;

private:
    // The rows in their grid: a label and its control per line, the orientation dial over two.
    void layOutRows();
    QWidget* narrowField(QWidget* parent, const QString& name);
    QWidget* makeDial(QWidget* parent);
    void enable(std::initializer_list<QString> names, bool enabled);
    // The texture-mode pop-up and its label, shown and enabled, or withdrawn.
    void offerTextureMode(bool offered);
    // The opacity or orientation control of that name keeps its partner in step.
    void syncParameter(const QString& name);
    // The slider shows the field's one number, disabled when the field holds anything else.
    void followField(const QString& slider, const QString& field, bool circular);

    QSize createdSize;
    SheetForm form;
    SheetBinder binder{form, nullptr};
};

}  // namespace tp
