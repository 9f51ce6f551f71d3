#pragma once
// Draws the outline's kind column as a borderless pop-up button showing the node's kind. While the
// kind may still change the pop-up is enabled; once the node's sheet has filled its properties the
// pop-up is disabled and its title is drawn in black, so the fixed category stays readable instead
// of greyed out. The protected groups show no pop-up. Main thread only.

#include <QStyledItemDelegate>

class QStyleOptionComboBox;

namespace tp {

class ExperimentTreeModel;

class KindPopUpDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit KindPopUpDelegate(const ExperimentTreeModel& model, QObject* parent = nullptr);

    // The pop-up a kind cell shows: its title, whether it is enabled, borderless. False for a cell
    // that shows no pop-up.
    bool popUpOption(const QStyleOptionViewItem& cell, const QModelIndex& index,
                     QStyleOptionComboBox& popUp) const;
    // The colour of the pop-up's title.
    QColor titleColour(const QStyleOptionViewItem& cell, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Room for the longest kind and the pop-up's arrow.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ExperimentTreeModel& tree;
};

}  // namespace tp
