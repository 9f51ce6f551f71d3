/*
 * Edits how a drawn event is blended, faded, textured, turned and scaled, with one form as the
 * place where every value is kept. Opacity and orientation each have a text field and a slider or
 * dial, and a change to either goes by control name to one method that updates the partner. The
 * field is the value that is saved; the slider only follows it. The render mode decides whether
 * the two factor pop-ups are free or follow a fixed pair, so loading, the mode pop-up and
 * construction all run the same update. Reading back leaves out what has no selection.
 */
#include "editors/visual/RenderView.h"

#include "editors/base/BoundControl.h"
#include "editors/visual/DrawerTables.h"
#include "model/values/StringExtensions.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace tp {
namespace {

// These names identify the controls in the form, and syncParameter compares them with the sender's
// name. The constructor's pop-up table spells four of them out again as plain text, so a renamed
// one has to be changed in both places.
const QString kRenderMode = QStringLiteral("renderMode");
const QString kSrcMode = QStringLiteral("srcMode");
const QString kDstMode = QStringLiteral("dstMode");
const QString kRenderAlphaSlider = QStringLiteral("alphaSlider");
const QString kRenderAlphaField = QStringLiteral("alphaTextField");
const QString kTextureModeText = QStringLiteral("textureModeText");
const QString kTextureMode = QStringLiteral("textureMode");
const QString kOrientationSlider = QStringLiteral("orientationSlider");
const QString kOrientationTextField = QStringLiteral("orientationTextField");
const QString kScalingTextField = QStringLiteral("scalingTextField");
const QString kUseGPU = QStringLiteral("useGPUButton");

}  // namespace

// The pop-ups and starting texts go into the form before the rows are built. The updates after
// layOutRows then bring the factor pop-ups, the slider and the dial in line with those texts.
RenderView::RenderView(QWidget* parent) : QWidget(parent)
{
    const QStringList factors = stringListOf(kBlendingFactors);
    const PopUpItems popUps[] = {{"renderMode", renderModeTitles()},
                                 {"srcMode", factors},
                                 {"dstMode", factors},
                                 {"textureMode", stringListOf(kTextureModes)}};
    fillPopUps(form, popUps);
    form.setText(kRenderAlphaField, QStringLiteral("100.0"));
    form.setText(kOrientationTextField, QStringLiteral("0.0"));
    form.setText(kScalingTextField, QStringLiteral("1.0"));
    layOutRows();
    updateRenderMode();
    syncParameter(kRenderAlphaField);
    syncParameter(kOrientationTextField);
    // Taken after the layout exists, since the size hint comes from it; defaultSize keeps
    // returning this value however the view is resized later.
    createdSize = sizeHint();
    resize(createdSize);
    form.refuseUndeclaredNames();
}

// Used for the opacity, orientation and scaling fields. Each edit is passed on by name, but
// scaling has no partner, so syncParameter does nothing for it.
QWidget* RenderView::narrowField(QWidget* parent, const QString& name)
{
    QWidget* field = FormRows(binder).make(
        parent, {.name = name, .kind = FieldKind::Text, .changed = [this, name] { syncParameter(name); }});
    field->setMaximumWidth(80);
    return field;
}

// The orientation is turned on a dial, which wraps at a full turn.
QWidget* RenderView::makeDial(QWidget* parent)
{
    auto* dial = new QDial(parent);
    setBearingRange(dial);
    dial->setNotchesVisible(true);
    dial->setNotchTarget(15);
    dial->setFixedSize(56, 56);
    // The dial is bound as a slider, so the form holds its position as text, which syncParameter
    // reads back as a whole number.
    binder.slider(dial, kOrientationSlider, [this] { syncParameter(kOrientationSlider); });
    return dial;
}

void RenderView::layOutRows()
{
    auto* grid = new QGridLayout(this);
    FormRows rows(binder);
    rows.add(grid, 0, 0,
             {{.label = "Render mode:",
               .name = kRenderMode,
               .kind = FieldKind::PopUp,
               .changed = [this] { updateRenderMode(); },
               .span = 3},
              {.label = "Source:", .name = kSrcMode, .kind = FieldKind::PopUp, .span = 3},
              {.label = "Destination:", .name = kDstMode, .kind = FieldKind::PopUp, .span = 3},
              {.label = "Opacity (%):",
               .name = kRenderAlphaSlider,
               .kind = FieldKind::Slider,
               .changed = [this] { syncParameter(kRenderAlphaSlider); },
               .range = NumberRange{0, 100},
               .span = 2,
               .beside = [this](QWidget* parent) { return narrowField(parent, kRenderAlphaField); }},
              {.label = "Texture mode:", .name = kTextureMode, .kind = FieldKind::PopUp, .span = 3}});
    // The texture mode's label comes and goes with its pop-up.
    binder.custom(grid->itemAtPosition(4, 0)->widget(), kTextureModeText, [](const FormControl&) {});
    // The dial spans the orientation's and the scaling's lines, the scaling's label beside it.
    grid->addWidget(new QLabel(tr("Orientation (deg):"), this), 5, 0);
    // One column wide and two lines high, which leaves column 2 of the lower line for the scaling
    // label and column 3 for both fields.
    grid->addWidget(makeDial(this), 5, 1, 2, 1);
    grid->addWidget(narrowField(this, kOrientationTextField), 5, 3);
    grid->addWidget(new QLabel(tr("Scaling:"), this), 6, 2, Qt::AlignRight);
    grid->addWidget(narrowField(this, kScalingTextField), 6, 3);
    QWidget* useGPU =
        rows.make(this, {.label = "Compute on the graphics processor", .name = kUseGPU, .kind = FieldKind::Check});
    grid->addWidget(useGPU, 7, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);
}

QComboBox* RenderView::renderModePopUp() const
{
    return boundControl<QComboBox>(binder, kRenderMode);
}

QComboBox* RenderView::srcModePopUp() const
{
    return boundControl<QComboBox>(binder, kSrcMode);
}

QComboBox* RenderView::dstModePopUp() const
{
    return boundControl<QComboBox>(binder, kDstMode);
}

QSlider* RenderView::alphaSliderControl() const
{
    return boundControl<QSlider>(binder, kRenderAlphaSlider);
}

QLineEdit* RenderView::alphaTextFieldControl() const
{
    return boundControl<QLineEdit>(binder, kRenderAlphaField);
}

QLabel* RenderView::textureModeLabel() const
{
    return boundControl<QLabel>(binder, kTextureModeText);
}

QComboBox* RenderView::textureModePopUp() const
{
    return boundControl<QComboBox>(binder, kTextureMode);
}

QDial* RenderView::orientationSliderControl() const
{
    return boundControl<QDial>(binder, kOrientationSlider);
}

QLineEdit* RenderView::orientationTextFieldControl() const
{
    return boundControl<QLineEdit>(binder, kOrientationTextField);
}

QLineEdit* RenderView::scalingTextFieldControl() const
{
    return boundControl<QLineEdit>(binder, kScalingTextField);
}

QCheckBox* RenderView::useGPUCheckBox() const
{
    return boundControl<QCheckBox>(binder, kUseGPU);
}

// Keys are handled in different ways when missing. Without a selected render mode, the factors and
// opacity stay as they were; a missing "Alpha", "TextureOrientation" or "TextureScaling" also
// leaves the shown value. A missing "TextureMode" clears the selection and hides the pop-up.
void RenderView::setViewWithProperties(const Dictionary& properties)
{
    const auto text = [&properties](const char* key) { return properties.stringValue(QLatin1String(key)); };
    form.selectItemWithTitle(kRenderMode, text("RenderMode"));
    if (form.indexOfSelectedItem(kRenderMode) >= 0) {
        // Stored factors are read for "Custom" alone; for a fixed mode updateRenderMode selects
        // the pair, whatever the dictionary says.
        if (form.titleOfSelectedItem(kRenderMode) == QLatin1String("Custom")) {
            form.selectItemWithTitle(kSrcMode, text("SrcMode"));
            form.selectItemWithTitle(kDstMode, text("DstMode"));
        }
        updateRenderMode();
        if (properties.contains(QStringLiteral("Alpha"))) {
            form.setText(kRenderAlphaField, text("Alpha"));
            syncParameter(kRenderAlphaField);
        }
    }
    const bool withTextureMode = properties.contains(QStringLiteral("TextureMode"));
    if (withTextureMode)
        form.selectItemWithTitle(kTextureMode, text("TextureMode"));
    else
        form.selectItemAtIndex(kTextureMode, -1);
    offerTextureMode(withTextureMode);
    if (properties.contains(QStringLiteral("TextureOrientation"))) {
        form.setText(kOrientationTextField, text("TextureOrientation"));
        syncParameter(kOrientationTextField);
    }
    if (properties.contains(QStringLiteral("TextureScaling")))
        form.setText(kScalingTextField, text("TextureScaling"));
    form.setChecked(kUseGPU, properties.boolValue(QStringLiteral("UseGPU")));
}

// Enabled and visible states play no part here: a value in a disabled control is still returned.
Dictionary RenderView::getViewProperties() const
{
    Dictionary properties;
    if (form.indexOfSelectedItem(kRenderMode) >= 0) {
        const QString mode = form.titleOfSelectedItem(kRenderMode);
        properties.setValue(QStringLiteral("RenderMode"), mode);
        // A fixed mode writes its pair from the table, so the saved factors cannot differ from the
        // mode. "Custom" writes a factor only if one is selected.
        if (const RenderModeFactors* fixed = fixedFactorsOf(mode)) {
            properties.setValue(QStringLiteral("SrcMode"), QString::fromLatin1(fixed->source));
            properties.setValue(QStringLiteral("DstMode"), QString::fromLatin1(fixed->destination));
        } else if (mode == QLatin1String("Custom")) {
            if (form.indexOfSelectedItem(kSrcMode) >= 0)
                properties.setValue(QStringLiteral("SrcMode"), form.titleOfSelectedItem(kSrcMode));
            if (form.indexOfSelectedItem(kDstMode) >= 0)
                properties.setValue(QStringLiteral("DstMode"), form.titleOfSelectedItem(kDstMode));
        }
        // The field's text is saved as it stands, so a decimal such as "33.5" is not rounded to a
        // slider step.
        properties.setValue(QStringLiteral("Alpha"), form.text(kRenderAlphaField));
    }
    if (form.indexOfSelectedItem(kTextureMode) >= 0)
        properties.setValue(QStringLiteral("TextureMode"), form.titleOfSelectedItem(kTextureMode));
    properties.setValue(QStringLiteral("TextureOrientation"), form.text(kOrientationTextField));
    properties.setValue(QStringLiteral("TextureScaling"), form.text(kScalingTextField));
    properties.setValue(QStringLiteral("UseGPU"), form.isChecked(kUseGPU));
    return properties;
}

void RenderView::enable(std::initializer_list<QString> names, bool enabled)
{
    for (const QString& name : names)
        form.setEnabled(name, enabled);
}

// Only the enabled state changes. Selections and texts stay, ready for when a group is enabled
// again.
void RenderView::showTextureMode(bool texture, bool blending, bool alpha, bool orientation)
{
    enable({kTextureMode, kTextureModeText}, texture);
    enable({kRenderMode, kSrcMode, kDstMode}, blending);
    enable({kRenderAlphaField, kRenderAlphaSlider}, alpha);
    enable({kOrientationTextField, kOrientationSlider, kScalingTextField}, orientation);
}

// The selection is left alone here; setViewWithProperties sets or clears it before calling this.
void RenderView::offerTextureMode(bool offered)
{
    form.setEnabled(kTextureMode, offered);
    form.setVisible(kTextureMode, offered);
    form.setVisible(kTextureModeText, offered);
}

// The two syncs work out the slider's and the dial's position and enabled state again from their
// fields, replacing what showTextureMode may have set.
void RenderView::enabledTextureMode(bool enabled)
{
    offerTextureMode(enabled);
    syncParameter(kRenderAlphaField);
    syncParameter(kOrientationTextField);
}

QString RenderView::getTextureMode() const
{
    return form.indexOfSelectedItem(kTextureMode) >= 0 ? form.titleOfSelectedItem(kTextureMode) : QString();
}

// For "Custom" the factor pop-ups are enabled and keep their selection. A fixed mode disables them
// and shows its own pair, so switching from it to "Custom" starts with that pair.
void RenderView::updateRenderMode()
{
    const QString mode = form.titleOfSelectedItem(kRenderMode);
    enable({kSrcMode, kDstMode}, mode == QLatin1String("Custom"));
    if (const RenderModeFactors* fixed = fixedFactorsOf(mode)) {
        form.selectItemWithTitle(kSrcMode, QLatin1String(fixed->source));
        form.selectItemWithTitle(kDstMode, QLatin1String(fixed->destination));
    }
}

// Only the control's name is used; the value comes from the form, which must already hold the
// change. Null is ignored.
void RenderView::updateParameter(QWidget* control)
{
    if (control)
        syncParameter(control->objectName());
}

// The direction follows from the name: a field moves its slider, a slider writes its field. The
// opacity slider's text is copied as it is, while the dial's position is first converted to the
// orientation the field shows. Other names do nothing.
void RenderView::syncParameter(const QString& name)
{
    if (name == kOrientationTextField)
        followField(kOrientationSlider, kOrientationTextField, true);
    else if (name == kOrientationSlider)
        form.setText(kOrientationTextField,
                     QString::number(synchedTextFieldOrientation(form.text(kOrientationSlider).toInt())));
    else if (name == kRenderAlphaField)
        followField(kRenderAlphaSlider, kRenderAlphaField, false);
    else if (name == kRenderAlphaSlider)
        form.setText(kRenderAlphaField, form.text(kRenderAlphaSlider));
}

// Text that gives no position disables the slider and leaves both the text and the old position in
// place; the next valid text enables it again. An orientation is written back in the form the
// conversion returns, but an opacity stays as typed, so the starting "100.0" keeps its decimal.
void RenderView::followField(const QString& slider, const QString& field, bool circular)
{
    const std::optional<SliderPosition> position = sliderPositionFor(form.text(field), circular);
    if (!position) {
        form.setEnabled(slider, false);
        return;
    }
    if (circular)
        form.setText(field, position->text);
    form.setText(slider, QString::number(position->value));
    form.setEnabled(slider, true);
}

}  // namespace tp
