/*
 * Draws a timeline row as bars on the shared time axis and turns a mouse drag into a new onset.
 * One cell object serves every row of its column, so its value fields are scratch storage:
 * willDisplayRow loads them from the editor, and both paint and a drag call it before they compute
 * a position. A press on a draggable bar records trackedRow; the moves and the release that follow
 * go through onsetAt to the model's setData, which hands the new onset to the editor.
 */
#include "editors/timeline/TimelineEventCell_p.h"

#include "editors/timeline/TimelineCellGeometry_p.h"
#include "editors/timeline/TimelineDataSource.h"
#include "widgets/views/EventFilterLifetime.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace tp {

TimelineEventCell::TimelineEventCell(TimelineDataSource& timeline, QAbstractItemView* itemView)
    : QStyledItemDelegate(itemView), editor(timeline), view(itemView), viewport(itemView->viewport())
{
    installFilterWhileOwnerLives(*viewport, *this, *itemView);
}

void TimelineEventCell::setWholeDuration(double whole, double frame)
{
    wholeduration = whole;
    framelength = frame;
}

void TimelineEventCell::setEventDuration(double duration)
{
    eventduration = duration;
    VariableDuration = QString();
}

// A null text only clears the label and leaves eventduration alone; a new text becomes the label
// and gives the bar a length of 0.5 s (kTextTime). The early return for an unchanged text relies
// on setEventDuration clearing VariableDuration: otherwise a numeric row drawn between two rows
// with the same text would leave its own length on the second.
void TimelineEventCell::setEventVariableDuration(const QString& text)
{
    if (text.isNull()) {
        VariableDuration = QString();
        return;
    }
    if (text == VariableDuration)
        return;
    VariableDuration = text;
    eventduration = TimelineDataSource::kTextTime;
}

void TimelineEventCell::setEventVariableOnset(const QString& text)
{
    VariableOnset = text;
}

QFont TimelineEventCell::labelFont()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    return font;
}

// A row can be dragged only if its onset is a number and the editor's onsetEnabled is set; paint
// uses the same answer to choose strong or pale colours. The numeric branch must clear the onset
// text, because the fields still hold the row loaded before.
bool TimelineEventCell::willDisplayRow(int row)
{
    setWholeDuration(editor.wholeDuration(), editor.getFrameDuration());
    const Value onset = editor.objectValue(QStringLiteral("OnsetName"), row);
    const Value duration = editor.objectValue(QStringLiteral("DurationName"), row);
    bool enabled = false;
    if (TimelineDataSource::isNumeric(onset)) {
        enabled = editor.onsetEnabled;
        setEventVariableOnset(QString());
        value = onset.toDouble();
    } else {
        setEventVariableOnset(onset.toString());
        value = 0.0;
    }
    if (TimelineDataSource::isNumeric(duration))
        setEventDuration(duration.toDouble());
    else
        setEventVariableDuration(duration.toString());
    setSOADuration(editor.objectValue(QStringLiteral("SOAValue"), row).toDouble());
    return enabled;
}

void TimelineEventCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Qt declares paint const, but loading the row writes the shared fields.
    auto* self = const_cast<TimelineEventCell*>(this);
    const bool enabled = self->willDisplayRow(index.row());
    // A null VariableOnset marks a numeric onset. A text onset is drawn at 0.5 s, although
    // willDisplayRow leaves value at 0 for it.
    const double onset = VariableOnset.isNull() ? value : TimelineDataSource::kTextTime;
    // Two pixels off the top and the bottom keep the bars of neighbouring rows apart; the
    // selection colour still fills the whole cell.
    const QRectF row = QRectF(option.rect).adjusted(0, 2, 0, -2);
    const TimelineRowParts parts = divideTimelineRow(row, wholeduration, soaduration, onset, eventduration);
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight().color().lighter(170));
    painter->fillRect(parts.soaFrame, Qt::black);
    painter->fillRect(parts.onsetFrame, enabled ? QColor(Qt::red) : QColor(200, 90, 90));
    const QFont font = labelFont();
    painter->setFont(font);
    painter->setPen(Qt::black);
    const QFontMetricsF metrics(font);
    const auto label = [&](const QRectF& part, const QString& text) {
        if (timelineLabelFits(metrics.horizontalAdvance(text), part.width()))
            painter->drawText(part, Qt::AlignCenter, text);
    };
    label(parts.onsetFrame, timelineLabel(onset, VariableOnset));
    if (parts.durationFrame.width() > 0.0) {
        painter->fillRect(parts.durationFrame, enabled ? QColor(Qt::green) : QColor(110, 190, 110));
        label(parts.durationFrame, timelineLabel(eventduration, VariableDuration));
    }
    painter->restore();
}

QSize TimelineEventCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(240, 18));
}

double TimelineEventCell::onsetAt(double x, const QRectF& rowRect) const
{
    const TimelineRowParts parts = divideTimelineRow(rowRect, wholeduration, soaduration, 0.0, 0.0);
    // On a 2 s timeline drawn 200 pixels wide, an x 50 pixels right of cellFrame's left edge gives
    // 50 * 2 / 200 = 0.5 s. A row without width gives 0 instead of a division by zero.
    const double v = rowRect.width() > 0.0 ? (x - parts.cellFrame.left()) * wholeduration / rowRect.width() : 0.0;
    return closestTickMarkValue(v, wholeduration, framelength);
}

bool TimelineEventCell::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport is compared as it was kept: the view may be going when a leave event comes.
    if (watched != viewport)
        return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        const bool onsetColumn =
            index.isValid() && view->itemDelegateForColumn(index.column()) == this;
        // A bar moves only with the Control key held, so that a plain click selects the row.
        if (!onsetColumn || mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier))
            return false;
        if (!willDisplayRow(index.row()))
            return false;
        trackedRow = index.row();
        // The press is passed on so that the view still selects the row; the moves and the release
        // of a drag are consumed below.
        return false;
    }
    if (trackedRow < 0)
        return false;
    int column = -1;
    for (int c = 0; c < view->model()->columnCount() && column < 0; ++c)
        if (view->itemDelegateForColumn(c) == this)
            column = c;
    const QModelIndex cell = view->model()->index(trackedRow, column);
    // Other rows may have been painted since the last event and have overwritten the shared
    // fields, while onsetAt needs this row's link offset and the current whole duration.
    willDisplayRow(trackedRow);
    const double onset = onsetAt(mouse->position().x(), QRectF(view->visualRect(cell)));
    view->model()->setData(cell, onset, Qt::EditRole);
    if (type == QEvent::MouseButtonRelease)
        trackedRow = -1;
    return true;
}

}  // namespace tp
