/*
 * A button that shows a colour and opens a colour dialog when clicked. The choice goes through
 * setColour, the same path as a change made in code, which stores it, repaints and signals.
 */
#include "widgets/controls/ColourWell.h"

#include <QColorDialog>
#include <QPainter>

#include <algorithm>

namespace tp {

ColourWell::ColourWell(QWidget* parent) : QPushButton(parent)
{
    setMinimumSize(44, 24);
    connect(this, &QPushButton::clicked, this, &ColourWell::chooseColour);
}

void ColourWell::setColour(const RGBAColor& colour)
{
    // An unchanged colour sends no signal, so a listener that sets the same colour again starts no
    // loop.
    if (colour == current)
        return;
    current = colour;
    update();
    Q_EMIT colourChanged();
}

void ColourWell::chooseColour()
{
    const QColor chosen = QColorDialog::getColor(current.toQColor(), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, which leaves the current one in place.
    if (chosen.isValid())
        setColour(RGBAColor::fromQColor(chosen));
}

void ColourWell::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    // A chequer under the colour shows its transparency.
    const int square = std::max(3, swatch.height() / 2);
    painter.setClipRect(swatch);
    for (int y = swatch.top(); y <= swatch.bottom(); y += square)
        for (int x = swatch.left(); x <= swatch.right(); x += square)
            painter.fillRect(x, y, square, square,
                             ((x - swatch.left()) / square + (y - swatch.top()) / square) % 2 ? Qt::lightGray : Qt::white);
    painter.fillRect(swatch, current.toQColor());
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace tp
