/*
 * Edits a remote control's button layout, an array of dictionaries whose positions are fractions
 * of the view, so that a layout fits any view size. The mouse methods drag the button found under
 * the press, while the menu commands look up their button at the point that rightMouseDown()
 * stored. The properties sheet works on a separate copy, which reaches the layout only on OK.
 * Changes are announced by needsDisplay.
 */
#include "calibration/remote/iOSRemoteControl_p.h"

#include <cmath>

namespace tp {

namespace {

// A fraction of the view's height, used as diameter: 50 pixels in a view 200 high.
constexpr double kNewButtonSize = 0.25;

}  // namespace

iOSRemoteControl::iOSRemoteControl() = default;

void iOSRemoteControl::setButtons(const Array& buttons)
{
    layout = buttons;
    // The old index could point at another button of the new layout.
    dragged = kNoButton;
    Q_EMIT needsDisplay();
}

QPointF iOSRemoteControl::centreOf(const Dictionary& button) const
{
    return QPointF(button.doubleValue(QStringLiteral("x")) * viewSize.width(),
                   button.doubleValue(QStringLiteral("y")) * viewSize.height());
}

// Finds the button whose centre is nearest, then tests the point against that button's circle
// alone. A larger button further off is not considered, even if its circle holds the point. Of
// equal distances the lower index wins.
int iOSRemoteControl::indexOfSelectedButton(const QPointF& point) const
{
    int nearest = kNoButton;
    double nearestDistance = 0.0;
    for (qsizetype i = 0; i < layout.count(); ++i) {
        const QPointF offset = centreOf(layout.at(i).toDictionary()) - point;
        const double distance = std::hypot(offset.x(), offset.y());
        if (nearest == kNoButton || distance < nearestDistance) {
            nearest = int(i);
            nearestDistance = distance;
        }
    }
    if (nearest == kNoButton)
        return kNoButton;
    // Size is a diameter relative to the height: 0.25 in a view 200 high gives a radius of 25. A
    // point exactly on the rim misses.
    const double radius = layout.at(nearest).toDictionary().doubleValue(QStringLiteral("size")) * viewSize.height() * 0.5;
    return nearestDistance < radius ? nearest : kNoButton;
}

void iOSRemoteControl::mouseDown(const QPointF& point) { dragged = indexOfSelectedButton(point); }

void iOSRemoteControl::mouseDragged(const QPointF& point) { moveSelected(point); }

void iOSRemoteControl::mouseUp(const QPointF& point)
{
    // The release point counts too, even if no drag event came before it.
    moveSelected(point);
    dragged = kNoButton;
}

// A button may be dragged past the view's edges, where it stays.
void iOSRemoteControl::moveSelected(const QPointF& point)
{
    // An empty view would mean dividing by zero, and the index may lie past the end if the array
    // has become shorter.
    if (dragged == kNoButton || dragged >= layout.count() || viewSize.isEmpty())
        return;
    // The position is set on the dictionary read from the layout, with no store back into the
    // array. In a view of 400 by 200, the point (100, 50) becomes 0.25 and 0.25.
    Dictionary button = layout.at(dragged).toDictionary();
    button.setValue(QStringLiteral("x"), point.x() / viewSize.width());
    button.setValue(QStringLiteral("y"), point.y() / viewSize.height());
    Q_EMIT needsDisplay();
}

void iOSRemoteControl::rightMouseDown(const QPointF& point) { menuPoint = point; }

QString iOSRemoteControl::newButtonCode() const
{
    // Taken before the new button is appended: three buttons give button_#4.
    return QStringLiteral("button_#%1").arg(layout.count() + 1);
}

void iOSRemoteControl::addButton()
{
    if (viewSize.isEmpty())
        return;
    layout.append(Dictionary{
        {"x", menuPoint.x() / viewSize.width()},
        {"y", menuPoint.y() / viewSize.height()},
        {"size", kNewButtonSize},
        {"type", "Default"},
        {"code", newButtonCode()},
        {"shapecolor", setStringfromColor(RGBAColor{1.0, 1.0, 1.0, 1.0})},
        {"symbolcolor", setStringfromColor(RGBAColor{0.0, 0.0, 0.0, 1.0})},
        {"symbol", "Empty"},
    });
    Q_EMIT needsDisplay();
}

void iOSRemoteControl::duplicateButton()
{
    const int index = indexOfSelectedButton(menuPoint);
    if (index == kNoButton)
        return;
    // A deep copy, so that editing one button leaves the other alone. It lies exactly on the
    // original, which a click finds first as the lower index.
    Dictionary copy = layout.at(index).toDictionary().deepMutableCopy();
    copy.setValue(QStringLiteral("code"), newButtonCode());
    layout.append(copy);
    Q_EMIT needsDisplay();
}

void iOSRemoteControl::removeButton()
{
    const int index = indexOfSelectedButton(menuPoint);
    if (index == kNoButton)
        return;
    layout.removeAt(index);
    // Later buttons move down by one index, so a remembered index would no longer fit.
    dragged = kNoButton;
    Q_EMIT needsDisplay();
}

std::optional<iOSButtonSheetValues> iOSRemoteControl::openButtonPropertiesSheet()
{
    const int index = indexOfSelectedButton(menuPoint);
    if (index == kNoButton)
        return std::nullopt;
    return setProperties(layout.at(index).toDictionary());
}

iOSButtonSheetValues iOSRemoteControl::setProperties(const Dictionary& button)
{
    // The copy keeps x, y and other keys the sheet does not show, so they survive the replacement
    // on OK. The sheet gets the size in percent: 0.25 becomes 25.
    edited = button.deepMutableCopy();
    return iOSButtonSheetValues{
        edited.doubleValue(QStringLiteral("size")) * 100.0,
        edited.stringValue(QStringLiteral("type")),
        edited.stringValue(QStringLiteral("symbol")),
        edited.stringValue(QStringLiteral("code")),
        getRGBAfromString(edited.stringValue(QStringLiteral("shapecolor"))),
        getRGBAfromString(edited.stringValue(QStringLiteral("symbolcolor"))),
    };
}

// Writes to the working copy alone; buttonPropertiesSheetDidEnd() carries it into the layout.
void iOSRemoteControl::updateButtonProperties(const iOSButtonSheetValues& values)
{
    edited.setValue(QStringLiteral("size"), values.size / 100.0);
    edited.setValue(QStringLiteral("type"), values.type);
    edited.setValue(QStringLiteral("symbol"), values.symbol);
    edited.setValue(QStringLiteral("code"), values.code);
    edited.setValue(QStringLiteral("shapecolor"), setStringfromColor(values.shapeColor));
    edited.setValue(QStringLiteral("symbolcolor"), setStringfromColor(values.symbolColor));
    Q_EMIT needsDisplay();
}

bool iOSRemoteControl::buttonPropertiesSheetDidEnd(int returnCode, const iOSButtonSheetValues& values)
{
    if (returnCode != kPropertiesSheetOK)
        return false;
    updateButtonProperties(values);
    // The button is looked up again at the menu point instead of being remembered from the
    // opening. If none is found, the layout stays as it is and the result is still true.
    const int index = indexOfSelectedButton(menuPoint);
    if (index != kNoButton) {
        Dictionary button = layout.at(index).toDictionary();
        button.clear();
        // Filled from a further copy, so the button does not share nested values with the working
        // copy.
        button.addEntries(edited.deepMutableCopy());
        Q_EMIT needsDisplay();
    }
    return true;
}

}  // namespace tp
