#pragma once
// One button layout of a remote-control configuration, as its view edits it: buttons placed by
// their centre as fractions of the view's width and height, sized by their diameter as a fraction
// of its height, picked and dragged with the mouse, added, duplicated, removed and edited through a
// properties sheet from the context menu. Points are in view coordinates, origin at the bottom
// left; the view that draws the layout converts its own. The buttons are the configuration's own
// array, so every edit changes the configuration.

#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tp {

// What the button-properties sheet shows and gives back.
struct iOSButtonSheetValues {
    double size = 0.0;  // the slider: the diameter × 100
    QString type;       // the shape popup's title: "Default", "Disk", "Square"
    QString symbol;     // the symbol popup's title; "Empty" draws none
    QString code;
    RGBAColor shapeColor;
    RGBAColor symbolColor;
};

class iOSRemoteControl final : public QObject {
    Q_OBJECT

public:
    static constexpr int kNoButton = -1;
    static constexpr int kPropertiesSheetOK = 1;
    static constexpr int kPropertiesSheetCancel = 0;

    iOSRemoteControl();

    // The layout shown: the array itself, not a copy.
    void setButtons(const Array& buttons);
    const Array& buttons() const { return layout; }
    // The view's size, which the fractions are of.
    void setViewSize(const QSizeF& size) { viewSize = size; }
    QSizeF size() const { return viewSize; }

    // The button whose centre is nearest the point (the earlier one on equal distances) when the
    // point lies less than half its diameter from that centre; kNoButton otherwise.
    int indexOfSelectedButton(const QPointF& point) const;

    // Picks, moves and drops a button.
    void mouseDown(const QPointF& point);
    void mouseDragged(const QPointF& point);
    void mouseUp(const QPointF& point);
    // Records the point the context menu's actions apply to.
    void rightMouseDown(const QPointF& point);
    int selectedButton() const { return dragged; }
    QPointF currentPoint() const { return menuPoint; }

    // A new button at the context menu's point: size 0.25, "Default", code "button_#<count + 1>",
    // white shape, black symbol, "Empty".
    void addButton();
    // A copy of the button under the context menu's point, on top of it, with a new code.
    void duplicateButton();
    void removeButton();
    // The sheet's values for the button under the context menu's point; nothing when none is there.
    std::optional<iOSButtonSheetValues> openButtonPropertiesSheet();

    // The sheet's values of a button, whose entries are copied as the properties being edited.
    iOSButtonSheetValues setProperties(const Dictionary& button);
    // Stores the sheet's values into the properties being edited.
    void updateButtonProperties(const iOSButtonSheetValues& values);
    const Dictionary& properties() const { return edited; }
    // The sheet's end: with kPropertiesSheetOK the button under the context menu's point takes
    // exactly the edited properties and true is returned; any other code changes nothing and
    // returns false (the view beeps).
    bool buttonPropertiesSheetDidEnd(int returnCode, const iOSButtonSheetValues& values);

Q_SIGNALS:
    // The layout must be drawn again.
    void needsDisplay();

private:
    QPointF centreOf(const Dictionary& button) const;
    void moveSelected(const QPointF& point);
    QString newButtonCode() const;

    Array layout;
    QSizeF viewSize;
    Dictionary edited;
    QPointF menuPoint;
    int dragged = kNoButton;
};

}  // namespace tp
