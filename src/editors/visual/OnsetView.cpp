/*
 * Edits what happens on screen at an event's onset: clearing to a colour with an opacity, keeping
 * the stimulus as fixation, and removing the standard fixation mark. Clearing and keeping exclude
 * each other, and the two update methods enforce this by unchecking and disabling the opposite
 * box. The colour is split in two: wellColour holds it fully opaque, while the slider and its text
 * field hold the opacity. Loading separates the stored colour into these parts and
 * getViewProperties joins them again.
 */
#include "editors/visual/OnsetView.h"

#include "editors/base/BoundControl.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tp {
namespace {

const QString kClearScreen = QStringLiteral("clearScreen");
const QString kClearColor = QStringLiteral("clearColor");
const QString kAlphaSlider = QStringLiteral("alphaSlider");
const QString kAlphaTextField = QStringLiteral("alphaTextField");
const QString kKeepAsFixation = QStringLiteral("keepAsFixation");
const QString kRemoveStandardFixation = QStringLiteral("removeStandardFixation");

QString yesNo(bool on)
{
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Only the exact text "YES" counts as on; "yes" or "1" reads as off.
bool isYes(const Dictionary& properties, const char* key)
{
    return properties.stringValue(QLatin1String(key)) == QLatin1String("YES");
}

}  // namespace

OnsetView::OnsetView(QWidget* parent) : QWidget(parent)
{
    // Made in the order of the focus chain: the clearing box, its colour and opacity, the two fixation boxes.
    FormRows rows(binder);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows.make(this, {.label = "Clear screen at onset",
                                       .name = kClearScreen,
                                       .kind = FieldKind::Check,
                                       .changed = [this] { updateClearScreen(); }}));
    layout->addLayout(makeColourRow(rows));
    layout->addWidget(rows.make(this, {.label = "Keep on screen as fixation",
                                       .name = kKeepAsFixation,
                                       .kind = FieldKind::Check,
                                       .changed = [this] { updateKeepAsFixation(); }}));
    layout->addWidget(rows.make(this, {.label = "Remove the standard fixation mark",
                                       .name = kRemoveStandardFixation,
                                       .kind = FieldKind::Check}));
    layout->addStretch(1);

    setClearColorValue(wellColour);
    createdSize = sizeHint();
    resize(createdSize);
    // The order matters because both methods set the colour controls and the last one decides.
    // With both boxes off, updateKeepAsFixation enables them and updateClearScreen then disables
    // them, as nothing is to be cleared.
    updateKeepAsFixation();
    updateClearScreen();
    form.refuseUndeclaredNames();
}

// The clearing colour's well, then its opacity on a slider and in a field kept in step, indented
// under the clearing box.
QHBoxLayout* OnsetView::makeColourRow(FormRows& rows)
{
    QPushButton* well = makeColourWell(this);
    QWidget* slider = rows.make(this, {.name = kAlphaSlider,
                                       .kind = FieldKind::Slider,
                                       .changed = [this] { form.setText(kAlphaTextField, form.text(kAlphaSlider)); },
                                       .range = NumberRange{0, 100}});
    slider->setMinimumWidth(80);
    // The cast relies on a Text row being made as a QLineEdit; another widget type would make the
    // calls below invalid.
    auto* field = static_cast<QLineEdit*>(rows.make(
        this, {.name = kAlphaTextField, .kind = FieldKind::Text, .width = 44, .changed = [this] {
                   // The slider takes whole percents only, so a typed 37.6 moves it to 38. Text
                   // that is not a number converts to 0.
                   form.setText(kAlphaSlider, QString::number(std::lround(form.text(kAlphaTextField).toDouble())));
               }}));
    field->setValidator(new QDoubleValidator(0.0, 100.0, 3, field));
    field->setMaximumWidth(60);

    auto* colourRow = new QHBoxLayout;
    colourRow->setContentsMargins(20, 0, 0, 0);
    colourRow->addWidget(new QLabel(tr("Colour:"), this));
    colourRow->addWidget(well);
    colourRow->addSpacing(8);
    colourRow->addWidget(new QLabel(tr("Opacity:"), this));
    colourRow->addWidget(slider, 1);
    colourRow->addWidget(field);
    colourRow->addWidget(new QLabel(tr("%"), this));
    return colourRow;
}

// The well is the view's own: its dialog offers no opacity, the slider being the one source of it.
QPushButton* OnsetView::makeColourWell(QWidget* parent)
{
    auto* well = new QPushButton(parent);
    well->setFixedSize(44, 22);
    well->setToolTip(tr("Colour the screen is cleared to"));
    // The well is a plain button, so this callback paints it. It uses the control's text as the
    // background colour, which is why setClearColorValue only has to set that text.
    binder.custom(well, kClearColor, [well](const FormControl& control) {
        well->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(control.text));
    });
    connect(well, &QPushButton::clicked, this, &OnsetView::chooseColour);
    return well;
}

QCheckBox* OnsetView::keepAsFixationBox() const
{
    return boundControl<QCheckBox>(binder, kKeepAsFixation);
}

QCheckBox* OnsetView::removeStandardFixationBox() const
{
    return boundControl<QCheckBox>(binder, kRemoveStandardFixation);
}

QCheckBox* OnsetView::clearScreenBox() const
{
    return boundControl<QCheckBox>(binder, kClearScreen);
}

QPushButton* OnsetView::clearColorWell() const
{
    return boundControl<QPushButton>(binder, kClearColor);
}

QSlider* OnsetView::alphaSliderControl() const
{
    return boundControl<QSlider>(binder, kAlphaSlider);
}

QLineEdit* OnsetView::alphaTextFieldControl() const
{
    return boundControl<QLineEdit>(binder, kAlphaTextField);
}

// Alpha is forced to 1 because the opacity lives in the slider. The text has the form #rrggbb
// without alpha, so opaque red becomes #ff0000 and the well shows the pure colour.
void OnsetView::setClearColorValue(const RGBAColor& colour)
{
    wellColour = colour;
    wellColour.alpha = 1.0;
    form.setText(kClearColor, colour.toQColor().name(QColor::HexRgb));
}

// The slider gets the rounded value and the field up to six significant digits: 12.345 shows as 12
// on the slider and 12.345 in the field.
void OnsetView::showOpacity(double percent)
{
    form.setText(kAlphaSlider, QString::number(std::lround(percent)));
    form.setText(kAlphaTextField, QString::number(percent, 'g', 6));
}

void OnsetView::setViewWithProperties(const Dictionary& properties)
{
    const RGBAColor colour = getRGBAfromString(properties.stringValue(QStringLiteral("ClearColor")));
    setClearColorValue(colour);
    // Stored alpha runs from 0 to 1 and the controls show percent, so 0.5 becomes 50.
    showOpacity(colour.alpha * 100.0);
    const bool clear = isYes(properties, "ClearScreen");
    form.setChecked(kClearScreen, clear);
    // Clearing wins when the dictionary says "YES" to both, so the boxes never start out
    // contradicting each other.
    form.setChecked(kKeepAsFixation, !clear && isYes(properties, "KeepAsFixation"));
    form.setChecked(kRemoveStandardFixation, isYes(properties, "RemoveStandardFixation"));
    // Same order as in the constructor: updateClearScreen comes last, so the colour controls end
    // up enabled only if the screen is cleared.
    updateKeepAsFixation();
    updateClearScreen();
}

// The boxes are written as the texts "YES" and "NO", which isYes reads back. Opacity is taken from
// the slider, so it is stored in whole percents: 38 becomes 0.38.
Dictionary OnsetView::getViewProperties() const
{
    return Dictionary{
        {"ClearScreen", yesNo(form.isChecked(kClearScreen))},
        {"KeepAsFixation", yesNo(form.isChecked(kKeepAsFixation))},
        {"RemoveStandardFixation", yesNo(form.isChecked(kRemoveStandardFixation))},
        {"ClearColor", setStringfromColorwithAlpha(wellColour, form.text(kAlphaSlider).toInt() / 100.0)}};
}

// The well, the field and the slider are switched together, since they describe one colour.
void OnsetView::enableClearColour(bool enabled)
{
    for (const QString& name : {kClearColor, kAlphaTextField, kAlphaSlider})
        form.setEnabled(name, enabled);
}

// Checking the box also makes sure it is enabled itself, as updateKeepAsFixation may have disabled
// it, and then unchecks and locks the fixation box. Unchecking it unlocks that box again.
void OnsetView::updateClearScreen()
{
    const bool on = form.isChecked(kClearScreen);
    if (on) {
        form.setEnabled(kClearScreen, true);
        form.setChecked(kKeepAsFixation, false);
    }
    enableClearColour(on);
    form.setEnabled(kKeepAsFixation, !on);
}

// The counterpart of updateClearScreen: a checked fixation box unchecks and locks the clearing
// box, and the colour controls with it.
void OnsetView::updateKeepAsFixation()
{
    const bool keep = form.isChecked(kKeepAsFixation);
    if (keep) {
        form.setEnabled(kKeepAsFixation, true);
        form.setChecked(kClearScreen, false);
    }
    form.setEnabled(kClearScreen, !keep);
    enableClearColour(!keep);
}

void OnsetView::chooseColour()
{
    const QColor chosen = QColorDialog::getColor(wellColour.toQColor(), this, tr("Clear Colour"));
    // A cancelled dialog returns an invalid colour, and the old one stays. An accepted colour
    // changes the well only; the opacity on the slider is kept.
    if (chosen.isValid())
        setClearColorValue(RGBAColor::fromQColor(chosen));
}

}  // namespace tp
