/*
 * Keeps sliders and dials in step with the text of a field, and holds two smaller helpers, for
 * links and for pop-up items. A field's text is first tested for being one plain number; if it is
 * not, the slider is disabled and the text stays as typed. Field angles count anticlockwise from
 * the right and dial values clockwise from the top, so each converts to the other as 90 minus
 * itself, brought into (-180, 180]. The two sync functions write to both widgets, so the field may
 * read differently afterwards.
 */
#include "widgets/controls/ControlSync.h"

#include "model/parameters/ParameterFormat.h"
#include "model/values/PropertyList.h"

#include <QApplication>
#include <QComboBox>
#include <QUrl>
#include <QDial>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <cmath>

namespace tp {

namespace {

QString numberText(double value)
{
    // Ten significant digits without trailing zeros: 45.0 reads "45", and 0.1 + 0.2 reads "0.3".
    return QString::number(value, 'g', 10);
}

// The angle brought into [0, 360): the whole part reduced modulo 360 (truncating), the fraction
// added back, plus 360 when negative.
double normalisedAngle(double angle)
{
    const double whole = std::trunc(angle);
    // For -450.5 the whole part leaves -90, the fraction makes it -90.5, and the turn added below
    // gives 269.5.
    double a = std::fmod(whole, 360.0) + (angle - whole);
    if (a < 0)
        a += 360.0;
    return a;
}

void setEnabled(QAbstractSlider* slider, bool enabled)
{
    if (slider->isEnabled() != enabled)
        slider->setEnabled(enabled);
}

bool holdsOneNumber(const QLineEdit* field)
{
    return whatIsParameter(field->text()) == SingleNumber;
}

}  // namespace

std::optional<SliderPosition> sliderPositionFor(const QString& text, bool circular)
{
    if (whatIsParameter(text) != SingleNumber)
        return std::nullopt;
    const double value = doubleValueOf(text);
    if (!circular)
        return SliderPosition{text, static_cast<int>(std::lround(value))};
    const double a = normalisedAngle(value);
    // "270" gives the text "-90" and the position 180, the bottom of the dial. Exactly 180 stays
    // 180, as only larger angles lose a turn.
    return SliderPosition{numberText(a > 180.0 ? a - 360.0 : a),
                          static_cast<int>(std::lround(synchedSliderOrientation(a)))};
}

void syncOrientationSlider(QAbstractSlider* slider, QLineEdit* field)
{
    if (!slider || !field)
        return;
    const bool circular = qobject_cast<QDial*>(slider) != nullptr;
    const std::optional<SliderPosition> position = sliderPositionFor(field->text(), circular);
    if (!position) {
        setEnabled(slider, false);
        return;
    }
    if (!circular && !qobject_cast<QSlider*>(slider))
        return;
    if (circular)
        field->setText(position->text);
    // A changed position emits valueChanged, so a handler connected to the slider runs inside this
    // call, after the field has its new text.
    slider->setValue(position->value);
    setEnabled(slider, true);
}

void syncLinearSlider(QAbstractSlider* slider, QLineEdit* field, double minimum, double maximum)
{
    if (!slider || !field)
        return;
    if (!holdsOneNumber(field)) {
        setEnabled(slider, false);
        return;
    }
    if (!qobject_cast<QSlider*>(slider))
        return;
    double value = doubleValueOf(field->text());
    // The minimum is applied last, so it wins if the two limits cross.
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    field->setText(numberText(value));
    // Only the slider is rounded: 12.6 stays "12.6" in the field and puts the slider at 13.
    slider->setValue(static_cast<int>(std::lround(value)));
    setEnabled(slider, true);
}

void setBearingRange(QDial* dial)
{
    // A wrapping dial draws its least value at the bottom and turns clockwise over its range: over
    // -180..180 its value 0 is at the top.
    dial->setRange(-180, 180);
    dial->setWrapping(true);
}

double synchedSliderOrientation(double angle)
{
    // Angle 0 gives bearing 90 (right), 90 gives 0 (top), and 180 gives -90 (left).
    const double bearing = normalisedAngle(90.0 - angle);
    return bearing > 180.0 ? bearing - 360.0 : bearing;
}

double synchedTextFieldOrientation(double sliderValue)
{
    // The same reflection undoes itself: bearing -90 gives 180 again.
    const double angle = normalisedAngle(90.0 - sliderValue);
    return angle > 180.0 ? angle - 360.0 : angle;
}

QString hyperlinkFromString(const QString& text, const QString& url, Qt::Alignment alignment)
{
    const char* align = alignment & Qt::AlignRight     ? "right"
                        : alignment & Qt::AlignHCenter ? "center"
                        : alignment & Qt::AlignJustify ? "justify"
                                                       : "left";
    // The three arguments are filled in by one call, so a "%20" in the encoded address or a "%1"
    // in the text is not taken for a place marker.
    return QStringLiteral("<p align=\"%1\"><a href=\"%2\" style=\"color:#0000ff\">%3</a></p>")
        .arg(QLatin1String(align), QUrl(url).toString(QUrl::FullyEncoded).toHtmlEscaped(),
             text.toHtmlEscaped());
}

void setHyperlinkWithTextField(const QString& text, const QString& url, QLabel* field, Qt::Alignment alignment)
{
    if (!field)
        return;
    field->setTextFormat(Qt::RichText);
    field->setTextInteractionFlags(Qt::TextBrowserInteraction);
    field->setOpenExternalLinks(true);
    field->setAlignment(alignment);
    field->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
}

void setSameAttributesForPopupMenu(QComboBox* popup)
{
    if (!popup)
        return;
    QFont font = QApplication::font("QMenu");
    font.setPointSize(11);
    // Fonts and colours are set item by item, so items added later do not get them.
    for (int i = 0; i < popup->count(); ++i) {
        popup->setItemData(i, font, Qt::FontRole);
        popup->setItemData(i, QColor(Qt::black), Qt::ForegroundRole);
    }
}

}  // namespace tp
