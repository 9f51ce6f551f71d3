#pragma once
// The onset column of the timeline editor: each child drawn as a bar on the timeline's common time
// axis (the link offset in black, the onset in red with its label, the duration in green with its
// label, TimelineCellGeometry_p.h), and the onset dragged along whole frames, only while the Control
// key is held. Before each row is drawn the cell takes that row's values from the editor.

#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace tp {

class TimelineDataSource;

class TimelineEventCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Drags are watched on the view's viewport until the view goes; the editor outlives the cell.
    TimelineEventCell(TimelineDataSource& editor, QAbstractItemView* view);

    void setWholeDuration(double whole, double frame);
    double WholeDuration() const { return wholeduration; }
    double frameDuration() const { return framelength; }
    void setSOADuration(double value) { soaduration = value; }
    void setEventDuration(double value);
    double EventDuration() const { return eventduration; }
    void setEventVariableDuration(const QString& text);
    void setEventVariableOnset(const QString& text);
    const QString& variableDuration() const { return VariableDuration; }
    const QString& variableOnset() const { return VariableOnset; }

    // The label font: "Lucida Grande" at 9 points, or the nearest sans-serif font installed.
    static QFont labelFont();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the row's values from the editor, as the table does before drawing a row; answers
    // whether the row may be dragged.
    bool willDisplayRow(int row);
    double onsetAt(double x, const QRectF& rowRect) const;

    TimelineDataSource& editor;
    QAbstractItemView* view;
    QWidget* viewport;
    double wholeduration = 1.0;
    double framelength = 1.0 / 60.0;
    double eventduration = 0.0;
    double soaduration = 0.0;
    double value = 0.0;
    QString VariableDuration;
    QString VariableOnset;
    int trackedRow = -1;
};

}  // namespace tp
