#include "editors/devices/fORPView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

constexpr int kColumns = 4;
constexpr int kRows = fORPView::kCells / kColumns;

// A round pad button, lit when pressed.
QPixmap buttonImage(bool pressed)
{
    QPixmap pixmap(fORPView::kCellPoints, fORPView::kCellPoints);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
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
    QIcon icon(buttonImage(false));
    icon.addPixmap(buttonImage(true), QIcon::Normal, QIcon::On);
    auto* grid = new QGridLayout();
    for (int tag = 0; tag < kCells; ++tag) {
        auto* cell = new QToolButton(this);
        cell->setObjectName(QStringLiteral("fORPcell%1").arg(tag));
        cell->setCheckable(true);
        cell->setIcon(icon);
        cell->setIconSize(QSize(kCellPoints, kCellPoints));
        cell->setAutoRaise(true);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        fORPmatrix[std::size_t(tag)] = cell;
        grid->addWidget(cell, tag / kColumns, tag % kColumns);
    }
    fORPprogram = new QComboBox(this);
    fORPprogram->setObjectName(QStringLiteral("fORPprogram"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(fORPprogram, 0, Qt::AlignLeft);
}

void fORPView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cells' images scale with the view.
    const int side = std::max(
        16, std::min(width() / kColumns, (height() - fORPprogram->sizeHint().height()) / kRows) - 16);
    for (QToolButton* cell : fORPmatrix)
        cell->setIconSize(QSize(side, side));
}

}  // namespace tp
