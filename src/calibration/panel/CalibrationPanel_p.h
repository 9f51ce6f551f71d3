#pragma once
// What the calibration panel's files share: the pop-up and field helpers that change a control
// without its signals, and the colorimeter names of the colour page's sources.

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tp::panel {

inline void selectTitle(QComboBox* popup, const QString& title)
{
    const QSignalBlocker blocker(popup);
    popup->setCurrentIndex(popup->findText(title));
}

inline void fillPopUp(QComboBox* popup, const QStringList& titles, const QString& selected)
{
    const QSignalBlocker blocker(popup);
    popup->clear();
    popup->addItems(titles);
    popup->setCurrentIndex(popup->findText(selected));
}

inline void setText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }
}

// A pop-up item's text with a foreground colour over its whole length, in bold when asked.
struct AttributedString {
    QString text;
    QColor colour;
    bool bold = false;
};
inline AttributedString attributedString(const QString& text, const QColor& colour, bool bold)
{
    return {text, colour, bold};
}
// Adds the item at the end of the pop-up.
inline void addAttributedItem(QComboBox* popup, const AttributedString& item)
{
    popup->addItem(item.text);
    const int index = popup->count() - 1;
    popup->setItemData(index, item.colour, Qt::ForegroundRole);
    if (item.bold) {
        QFont bold = popup->font();
        bold.setBold(true);
        popup->setItemData(index, bold, Qt::FontRole);
    }
}

// The driver's device name of a source title of the colour page; empty for another title.
QString deviceNameOfTitle(const QString& title);
// Whether the drawer knows the device (it then has options and screen types).
bool isKnownDevice(const QString& name);
// The devices that may need a zero-calibration when plugged in.
bool needsZeroCalibration(const QString& name);

}  // namespace tp::panel
