#pragma once
// Small control helpers the editors share: a slider kept in step with its text field, a link shown
// in a label, and uniform pop-up item titles. A circular slider is a QDial, a linear one a QSlider.

#include <QString>
#include <Qt>

#include <optional>

class QAbstractSlider;
class QComboBox;
class QDial;
class QLabel;
class QLineEdit;

namespace tp {

// When the field holds one plain number: a circular slider shows the angle's bearing (the field then
// reads the angle in (-180, 180]), a linear slider the number; the slider is enabled. Otherwise (an
// expression, a list, a range, a variable) the slider is disabled.
void syncOrientationSlider(QAbstractSlider* slider, QLineEdit* field);
// The same for a field's text without its widgets: the text the field then shows and the slider's
// position, or none when the text is not one plain number.
struct SliderPosition {
    QString text;
    int value;
};
std::optional<SliderPosition> sliderPositionFor(const QString& text, bool circular);
// A linear slider and its field both take the field's number limited to [minimum, maximum].
void syncLinearSlider(QAbstractSlider* slider, QLineEdit* field, double minimum, double maximum);

// A circular slider over one turn from -180 to 180: its knob then points along the bearing its value
// holds (0 at the top, clockwise). An angle is counted from the right, anticlockwise.
void setBearingRange(QDial* dial);
// The bearing an angle points along, in (-180, 180], and the angle, in (-180, 180], of a bearing.
double synchedSliderOrientation(double angle);
double synchedTextFieldOrientation(double sliderValue);

// The field shows text as a link to url, selectable, with the given alignment.
// A text as one link (rich text): the address's absolute form, in blue, in a paragraph of the given
// alignment.
QString hyperlinkFromString(const QString& text, const QString& url, Qt::Alignment alignment);
void setHyperlinkWithTextField(const QString& text, const QString& url, QLabel* field, Qt::Alignment alignment);
// Every item of the pop-up gets the menu font at 11 points in black.
void setSameAttributesForPopupMenu(QComboBox* popup);

}  // namespace tp
