/*
 * Draws a response pad as a grid of checkable buttons under a title and a note, with a disabled
 * program pop-up below. The constructor makes the two button pictures once and shares them among
 * the cells as one icon. After that only resizeEvent acts on the cells, fitting their icons to the
 * space the grid gives them, while sizeHint works from the unscaled size.
 */
#include "editors/devices/fORPView.h"

#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

constexpr int kPadColumns = 4;
// Whole rows only: the number of cells has to be a multiple of the columns, or the division drops
// the last, partly filled row from the size hint.
constexpr int kPadRows = fORPView::kCells / kPadColumns;

// A round pad button, lit when pressed.
QPixmap buttonImage(bool pressed)
{
    QPixmap pixmap(fORPView::kCellPoints, fORPView::kCellPoints);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and left of the circle's own centre at (32, 32), so the button
    // looks lit from that side. The coordinates are fixed and assume a picture of 64 points.
    QRadialGradient fill(QPointF(26, 24), 36);
    fill.setColorAt(0, pressed ? QColor(255, 236, 140) : QColor(235, 235, 235));
    fill.setColorAt(1, pressed ? QColor(230, 150, 20) : QColor(120, 120, 120));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.drawEllipse(QRectF(6, 6, 52, 52));
    return pixmap;
}

}  // namespace

fORPView::fORPView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fORPView"));
    auto* title = new QLabel(QStringLiteral("Fibre-optic response pad"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* note = new QLabel(QStringLiteral("A picture of the pad's eight buttons. The pad is not driven from here: "
                                           "its presses reach an experiment through the device it is connected "
                                           "as (keyboard, serial or USB), chosen in the experiment's "
                                           "Input/Output tab."),
                            this);
    note->setWordWrap(true);
    QIcon icon(buttonImage(false));
    // The lit picture is the icon's "on" state, so a checked cell shows it without any further
    // code.
    icon.addPixmap(buttonImage(true), QIcon::Normal, QIcon::On);
    auto* grid = new QGridLayout();
    for (int tag = 0; tag < kCells; ++tag) {
        auto* cell = new QToolButton(this);
        cell->setObjectName(QStringLiteral("fORPcell%1").arg(tag));
        cell->setCheckable(true);
        cell->setIcon(icon);
        cell->setIconSize(QSize(kCellPoints, kCellPoints));
        // Tags count from 0 and the numbers shown from 1, so tag 0 is button 1.
        cell->setText(QString::number(tag + 1));
        cell->setToolTip(QStringLiteral("Button %1 of the pad").arg(tag + 1));
        cell->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        cell->setAutoRaise(true);
        // The images scale with the view; the cells' own hints, which grow with them, do not size it.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // A cell can shrink to half its picture's size plus one line of text; the size policy
        // ignores the hints, so this is the limit that counts.
        cell->setMinimumSize(kCellPoints / 2, kCellPoints / 2 + cell->fontMetrics().height());
        fORPmatrix[std::size_t(tag)] = cell;
        // Cells fill the grid row by row: tag 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
        grid->addWidget(cell, tag / kPadColumns, tag % kPadColumns);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addLayout(grid, 1);
    layout->addLayout(makeProgramRow());
    form.refuseUndeclaredNames();
}

QLayout* fORPView::makeProgramRow()
{
    // The form is told that the control is disabled before the control of that name is made.
    form.setEnabled(QStringLiteral("fORPprogram"), false);
    const FormRow program{.name = "fORPprogram",
                          .kind = FieldKind::PopUp,
                          .tooltip = "The pad's program is chosen on the pad itself; none is chosen here."};
    fORPprogram = qobject_cast<QComboBox*>(FormRows(binder).make(this, program));
    // The pop-up is given no items, so the placeholder is what it displays.
    fORPprogram->setPlaceholderText(QStringLiteral("None: set on the pad itself"));
    auto* programRow = new QHBoxLayout;
    programRow->addWidget(new QLabel(QStringLiteral("Program:"), this));
    programRow->addWidget(fORPprogram);
    programRow->addStretch();
    return programRow;
}

QSize fORPView::sizeHint() const
{
    // The cells at their own 64-point size, whatever size their images were scaled to since.
    const int cell = kCellPoints + 16 + fontMetrics().height();
    // With a text height of 16 a cell counts as 64 + 16 + 16 = 96, which makes the width 4 * 96 +
    // 24 = 408. The layout's minimum height leaves room for the title, note and program row.
    return QSize(kPadColumns * cell, 0) + QSize(24, kPadRows * cell + layout()->minimumSize().height());
}

void fORPView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cells' images scale with the view.
    const QToolButton* first = fORPmatrix.front();
    // The first cell stands for all of them. At 100 wide and 90 high with a text height of 16, the
    // side is min(100, 74) - 12 = 62; the lower bound of 16 keeps it positive in a tiny cell.
    const int side = std::max(16, std::min(first->width(), first->height() - first->fontMetrics().height()) - 12);
    for (QToolButton* cell : fORPmatrix)
        cell->setIconSize(QSize(side, side));
}

}  // namespace tp
