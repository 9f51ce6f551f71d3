/*
 * Paints a combo box from three image slices with the title drawn over them. The slices depend on
 * the style, the enabled state and a pressed flag that the class keeps itself. The flag is set by
 * a left press or by the list opening, and cleared when the list hides or when the mouse is
 * released with no list showing; each of these steps asks for a repaint. The left slice also sets
 * a least height for the size hints.
 */
#include "widgets/controls/MWGradientPopUpButton.h"

#include "model/files/Paths.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>

namespace tp {
namespace {

// The blank at either end of the slices, and the title's place in the full-screen style.
constexpr int kEndInset = 2;
constexpr int kFullScreenTitleX = 12;
constexpr int kFullScreenTitleY = 3;

}  // namespace

MWGradientPopUpButton::MWGradientPopUpButton(QWidget* parent) : QComboBox(parent)
{
    // The small control size: the system font at 11 pixels.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    setFont(font);
}

void MWGradientPopUpButton::setUsesFullScreenStyle(bool fullScreen)
{
    fullScreenStyle = fullScreen;
    update();
}

QString MWGradientPopUpButton::stateSuffix(bool enabled, bool isPressed, bool fullScreen)
{
    // Being disabled is tested first, so a disabled button does not show the pressed slices even
    // if the flag is still set.
    if (!enabled)
        return fullScreen ? QStringLiteral("N") : QStringLiteral("D");
    return isPressed ? QStringLiteral("P") : QStringLiteral("N");
}

std::array<QString, 3> MWGradientPopUpButton::sliceNames(bool fullScreen, const QString& suffix)
{
    const QString style = fullScreen ? QStringLiteral("fs") : QStringLiteral("tools");
    return {QStringLiteral("%1-popupLeft-%2").arg(style, suffix), QStringLiteral("%1-popupFill-%2").arg(style, suffix),
            QStringLiteral("%1-popupRight-%2").arg(style, suffix)};
}

QImage MWGradientPopUpButton::slice(const QString& name)
{
    // Slices are drawn at every repaint: each is read once.
    static QHash<QString, QImage> loaded;
    // A file that cannot be read is kept as a null image too, so it is not tried again at the next
    // repaint.
    auto found = loaded.constFind(name);
    if (found == loaded.constEnd())
        found = loaded.insert(name, QImage(paths::resource(QStringLiteral("images/widgets/%1.png").arg(name))));
    // The image is returned by value, which shares its pixels, so the caller's image stays valid
    // when a later insertion rearranges the table.
    return *found;
}

std::array<QString, 3> MWGradientPopUpButton::currentSliceNames() const
{
    return sliceNames(fullScreenStyle, stateSuffix(isEnabled(), pressed, fullScreenStyle));
}

QSize MWGradientPopUpButton::sizeHint() const
{
    const QSize base = QComboBox::sizeHint();
    const QImage left = slice(currentSliceNames()[0]);
    // Leaves a pixel above and below the slice: a 22-pixel slice in a box of base height 20 asks
    // for 24. A missing slice has height 0, so the base height then decides.
    return {base.width(), std::max(base.height(), left.height() + 2)};
}

QSize MWGradientPopUpButton::minimumSizeHint() const
{
    const QSize base = QComboBox::minimumSizeHint();
    const QImage left = slice(currentSliceNames()[0]);
    return {base.width(), std::max(base.height(), left.height() + 2)};
}

void MWGradientPopUpButton::showPopup()
{
    pressed = true;
    update();
    QComboBox::showPopup();
}

void MWGradientPopUpButton::hidePopup()
{
    QComboBox::hidePopup();
    pressed = false;
    update();
}

void MWGradientPopUpButton::mousePressEvent(QMouseEvent* event)
{
    // Set before the base handler, which may open the list. A press of another button clears the
    // flag.
    pressed = event->button() == Qt::LeftButton;
    update();
    QComboBox::mousePressEvent(event);
}

void MWGradientPopUpButton::mouseReleaseEvent(QMouseEvent* event)
{
    QComboBox::mouseReleaseEvent(event);
    // A list opened by the press can stay open after the release; the button then keeps its
    // pressed look until hidePopup clears the flag.
    if (!view()->isVisible()) {
        pressed = false;
        update();
    }
}

void MWGradientPopUpButton::drawSlices(QPainter& painter) const
{
    const std::array<QString, 3> names = currentSliceNames();
    const QImage left = slice(names[0]);
    const QImage fill = slice(names[1]);
    const QImage right = slice(names[2]);
    const int W = width();
    const int H = height();
    const int h = left.height();
    // The slices are centred in the button's height.
    const int top = (H - h) / 2;
    painter.drawImage(QPoint(kEndInset, top), left);
    painter.drawImage(QPoint(W - right.width() - kEndInset, top), right);
    // With a width of 100 and ends of 10, the middle is 100 - 10 - 14 = 76 wide: it runs from 12
    // to 88, where the right slice begins. On a button too narrow for both ends this is zero or
    // less, and no middle is drawn.
    const int middle = W - left.width() - (right.width() + 2 * kEndInset);
    if (middle > 0 && !fill.isNull())
        painter.drawImage(QRect(kEndInset + left.width(), top, middle, fill.height()), fill);
}

void MWGradientPopUpButton::drawTitle(QPainter& painter) const
{
    if (fullScreenStyle) {
        QFont titleFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        titleFont.setPixelSize(10);
        const QFontMetrics metrics(titleFont);
        // The "N" slice is measured whatever the state, so a press does not change where the title
        // is cut. With a width of 100 and a right slice of 10, the title gets 78.
        const int width = (this->width() - kFullScreenTitleX) - slice(QStringLiteral("fs-popupRight-N")).width();
        const QRect place(kFullScreenTitleX, kFullScreenTitleY, std::max(0, width), metrics.height());
        painter.setFont(titleFont);
        painter.setPen(Qt::white);
        painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(currentText(), Qt::ElideRight, place.width()));
        return;
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.frame = false;
    // Draws the label alone; the frame and arrow of the style would cover the slices.
    style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, this);
}

void MWGradientPopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawSlices(painter);
    drawTitle(painter);
}

}  // namespace tp
