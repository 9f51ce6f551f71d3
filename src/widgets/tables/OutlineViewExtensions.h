#pragma once
// Selection and key helpers of the outline and table views (the designer's tree, the analysis
// window's data table). An item is the column-0 index of its row.

#include <QList>
#include <QModelIndex>
#include <QObject>

class QAbstractItemView;
class QKeyEvent;
class QTreeView;

namespace tp {

// The item of the selected row (the current row when it is selected, else the first selected
// row); an invalid index when no row is selected.
QModelIndex selectedItem(const QTreeView& view);

// The rows from the root down to the index: comparing these gives the order of rows on screen.
QList<int> rowPath(QModelIndex index);

// The items of all selected rows, top to bottom.
QList<QModelIndex> allSelectedItems(const QTreeView& view);

// Selects the rows of those items that are shown (items of another model, or inside a collapsed
// group, are skipped), adding to the selection when extend is set, else replacing it.
void selectItems(QTreeView& view, const QList<QModelIndex>& items, bool extend);

// Answered by whoever acts on the selected rows when Return or space is pressed in a view.
class EnterOrSpaceKeyDelegate {
public:
    virtual ~EnterOrSpaceKeyDelegate() = default;
    virtual void tableDidReceiveEnterOrSpaceKey(QAbstractItemView* view) = 0;
};

// A key press of exactly one character, carriage return or space, goes to the delegate and counts
// as handled; every other event is left to the view. No delegate handles nothing.
bool performKeyEquivalent(QAbstractItemView& view, const QKeyEvent& event,
                          EnterOrSpaceKeyDelegate* delegate);

// Routes a view's Return and space presses to a delegate. Parented to the view; the delegate
// must outlive the view or be cleared with setDelegate(nullptr).
class EnterOrSpaceKeyFilter : public QObject {
public:
    EnterOrSpaceKeyFilter(QAbstractItemView& view, EnterOrSpaceKeyDelegate* delegate);
    void setDelegate(EnterOrSpaceKeyDelegate* newDelegate) { delegate = newDelegate; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& view;
    // The view as an object, kept to be compared: the view may be going when a leave event comes.
    const QObject* watchedView;
    EnterOrSpaceKeyDelegate* delegate;
};

}  // namespace tp
