/*
 * Turns widget events into calls on the layout and paints what the layout holds; no button data is
 * kept here. Left presses, drags and releases pass through layoutPoint to the layout, whose
 * needsDisplay signal leads back to paintEvent. A right press records the menu's point and enables
 * the actions that fit it, so an action chosen later works on that recorded point. The properties
 * sheet is filled from the layout when it opens and hands its values back when it ends; sheet is
 * non-null between those two moments, which is what stops a second one from opening.
 */
#include "calibration/remote/iOSRemoteControlView_p.h"

#include "calibration/remote/iOSButtonPropertiesSheet_p.h"
#include "calibration/remote/iOSRemoteControl_p.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/values/ValueStrings.h"
#include "presentation/text/PlatformFont.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tp {

namespace {

const QString kDefaultType = QStringLiteral("Default");
const QString kDiskType = QStringLiteral("Disk");
const QString kSquareType = QStringLiteral("Square");
const QString kEmptySymbol = QStringLiteral("Empty");

// The outline of a "Default" button: 2 on, 3 off, one pixel wide.
const QList<qreal> kOutlineDashes{2.0, 3.0};
// QPen counts dash lengths in pen widths, so the 2 and 3 above are pixels only while this is 1.
constexpr qreal kOutlineWidth = 1.0;
constexpr double kSymbolScale = 0.5;

// A type that is none of the three leaves the square untouched; paintEvent still draws that
// button's symbol.
void drawShape(QPainter& painter, const QString& type, const QRectF& square, const QColor& shapeColour)
{
    if (type == kDefaultType) {
        QPen outline(Qt::black, kOutlineWidth);
        outline.setDashPattern(kOutlineDashes);
        outline.setDashOffset(0.0);
        painter.setPen(outline);
        painter.setBrush(Qt::white);
        // The outline runs inside the button's square.
        const qreal inset = kOutlineWidth / 2.0;
        painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
    } else if (type == kDiskType) {
        // Without this the disk would be outlined with whatever pen the previous button left in
        // the painter.
        painter.setPen(Qt::NoPen);
        painter.setBrush(shapeColour);
        painter.drawEllipse(square);
    } else if (type == kSquareType) {
        painter.fillRect(square, shapeColour);
    }
}

}  // namespace

iOSRemoteControlView::iOSRemoteControlView(iOSRemoteControl& layout, QWidget* parent)
    : QWidget(parent),
      layout(layout),
      menu(new QMenu(this)),
      addAction(menu->addAction(QStringLiteral("Add Button"))),
      duplicateAction(menu->addAction(QStringLiteral("Duplicate Button"))),
      removeAction(menu->addAction(QStringLiteral("Remove Button"))),
      propertiesSheetAction(menu->addAction(QStringLiteral("Button Properties...")))
{
    // Qt no longer erases the background before a paint, so paintEvent has to fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    layout.setViewSize(size());
    connect(&layout, &iOSRemoteControl::needsDisplay, this, qOverload<>(&QWidget::update));
    // The lambdas hang on lambdaScope, the last member and so the first destroyed, which cuts them
    // off while the other members still exist. They write this->layout because the constructor's
    // parameter hides the member.
    connect(addAction, &QAction::triggered, &lambdaScope, [this] { this->layout.addButton(); });
    connect(duplicateAction, &QAction::triggered, &lambdaScope, [this] { this->layout.duplicateButton(); });
    connect(removeAction, &QAction::triggered, &lambdaScope, [this] { this->layout.removeButton(); });
    connect(propertiesSheetAction, &QAction::triggered, this, &iOSRemoteControlView::openButtonPropertiesSheet);
}

iOSRemoteControlView::~iOSRemoteControlView()
{
    // The sheet is a child of the window, not of this view, so it would outlive the view. The
    // QPointer is null when no sheet is open or the window has already deleted it, and deleting
    // null does nothing.
    delete sheet;
}

QPointF iOSRemoteControlView::layoutPoint(const QPointF& widgetPoint) const
{
    return QPointF(widgetPoint.x(), height() - widgetPoint.y());
}

void iOSRemoteControlView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const QFont& baseFont = defaultSymbolFont();
    for (const Value& entry : layout.buttons()) {
        const Dictionary button = entry.toDictionary();
        // The y fraction counts from the bottom: in a view of 400 by 300, x 0.25 and y 0.8 give
        // the widget point (100, 60).
        const QPointF centre(button.doubleValue(QStringLiteral("x")) * w, h - button.doubleValue(QStringLiteral("y")) * h);
        const double d = button.doubleValue(QStringLiteral("size")) * h;
        // Written as a negation so that NaN is skipped along with zero and negative sizes.
        if (!(d > 0.0))
            continue;
        const QRectF square(centre.x() - d / 2.0, centre.y() - d / 2.0, d, d);
        drawShape(painter, button.stringValue(QStringLiteral("type")), square,
                  getRGBAfromString(button.stringValue(QStringLiteral("shapecolor"))).toQColor());
        const QString symbol = button.stringValue(QStringLiteral("symbol"));
        // Truncation gives 0 for diameters below 2, and QFont needs a pixel size above 0, so such
        // a button shows its shape alone.
        const int pixelSize = int(d * kSymbolScale);
        if (symbol == kEmptySymbol || symbol.isEmpty() || pixelSize < 1)
            continue;
        QFont font = baseFont;
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(getRGBAfromString(button.stringValue(QStringLiteral("symbolcolor"))).toQColor());
        painter.drawText(square, Qt::AlignCenter | Qt::TextDontClip, symbol);
    }
}

// The application's default font by its name, found again only when the preference changes; the
// size is set per button.
const QFont& iOSRemoteControlView::defaultSymbolFont()
{
    const QString text = appServices().getDefaultFont();
    if (text != symbolFontText) {
        symbolFontText = text;
        const QString name = getFontNamefromString(text);
        // The 12 is a placeholder size, replaced on paintEvent's copy; an unknown name falls back
        // to Qt's own font matching.
        symbolFont = platformFont(name, 12).value_or(QFont(name));
    }
    return symbolFont;
}

void iOSRemoteControlView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout.setViewSize(size());
}

void iOSRemoteControlView::mousePressEvent(QMouseEvent* event)
{
    // A resize of a hidden view reaches resizeEvent only once it is shown.
    layout.setViewSize(size());
    const QPointF point = layoutPoint(event->position());
    if (event->button() == Qt::LeftButton) {
        layout.mouseDown(point);
    } else if (event->button() == Qt::RightButton) {
        rightMouseDown(point);
    }
    event->accept();
}

void iOSRemoteControlView::rightMouseDown(const QPointF& point)
{
    layout.rightMouseDown(point);
    const bool onButton = layout.indexOfSelectedButton(point) != iOSRemoteControl::kNoButton;
    duplicateAction->setEnabled(onButton);
    removeAction->setEnabled(onButton);
    propertiesSheetAction->setEnabled(onButton);
}

void iOSRemoteControlView::mouseMoveEvent(QMouseEvent* event)
{
    // During a move Qt names no single button in button(), so the held ones are tested.
    if (event->buttons() & Qt::LeftButton)
        layout.mouseDragged(layoutPoint(event->position()));
}

void iOSRemoteControlView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        layout.mouseUp(layoutPoint(event->position()));
}

void iOSRemoteControlView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for from the keyboard comes without a press: its point is taken here.
    if (event->reason() != QContextMenuEvent::Mouse)
        rightMouseDown(layoutPoint(event->pos()));
    menu->popup(event->globalPos());
}

iOSButtonPropertiesSheet* iOSRemoteControlView::propertiesSheet() const { return sheet; }

void iOSRemoteControlView::openButtonPropertiesSheet()
{
    if (sheet)
        return;
    const std::optional<iOSButtonSheetValues> values = layout.openButtonPropertiesSheet();
    if (!values)
        return;
    // The window is the parent because window modality blocks the parent's window.
    sheet = new iOSButtonPropertiesSheet(window());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setValues(*values);
    connect(sheet, &QDialog::finished, this, &iOSRemoteControlView::buttonPropertiesSheetDidEnd);
    Q_EMIT propertiesSheetShown(true);
    sheet->open();
}

void iOSRemoteControlView::buttonPropertiesSheetDidEnd(int returnCode)
{
    // The values are copied out before the sheet is given up. It is sending the signal that runs
    // this slot, hence deleteLater instead of delete.
    const iOSButtonSheetValues values = sheet->values();
    sheet->deleteLater();
    // Cleared before the signal, so a receiver that asks for propertiesSheet() already gets null.
    sheet = nullptr;
    Q_EMIT propertiesSheetShown(false);
    if (!layout.buttonPropertiesSheetDidEnd(returnCode, values))
        dialogService().beep();
}

}  // namespace tp
