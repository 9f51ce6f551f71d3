/*
 * Tests the selection helpers and the Return and Space handling for item views against a small
 * two-level tree. The fixture builds the model, attaches it to the view and expands one group, so
 * that both shown and hidden rows are at hand. Key events go first straight to
 * performKeyEquivalent and then through an installed filter, with a recording delegate counting
 * what arrives.
 */
#include "widgets/tables/OutlineViewExtensions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>

using namespace tp;

namespace {

// Storage (A, B) and Trash (C), two columns.
class OutlineFixture : public ::testing::Test {
protected:
    OutlineFixture()
    {
        model.setColumnCount(2);
        auto* storage = new QStandardItem("Storage");
        storage->appendRow({new QStandardItem("A"), new QStandardItem("a")});
        storage->appendRow({new QStandardItem("B"), new QStandardItem("b")});
        auto* trash = new QStandardItem("Trash");
        trash->appendRow({new QStandardItem("C"), new QStandardItem("c")});
        model.appendRow(storage);
        model.appendRow(trash);
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Only Storage is expanded, so the rows on screen are Storage, A, B, Trash, in that order.
        view.expand(index("Storage"));
    }

    // Searches the first column at every depth, so "A" finds the item and not the "a" beside it.
    // The name must exist in the model: value(0) of an empty result is a null pointer, which is
    // dereferenced here.
    QModelIndex index(const QString& name) const
    {
        return model.findItems(name, Qt::MatchRecursive).value(0)->index();
    }

    QStringList names(const QList<QModelIndex>& items) const
    {
        QStringList out;
        for (const QModelIndex& item : items)
            out.append(item.data().toString());
        return out;
    }

    // Declared before the view so that it outlives it: members are destroyed in reverse order.
    QStandardItemModel model;
    QTreeView view;
};

class RecordingDelegate : public EnterOrSpaceKeyDelegate {
public:
    void tableDidReceiveEnterOrSpaceKey(QAbstractItemView* view) override
    {
        calls.append(view);
    }
    QList<QAbstractItemView*> calls;
};

}  // namespace

TEST_F(OutlineFixture, SelectionHelpersWorkOnRowsInScreenOrder)
{
    EXPECT_FALSE(selectedItem(view).isValid());
    EXPECT_TRUE(allSelectedItems(view).isEmpty());

    // C lies in a collapsed group and is skipped; the second column selects its row's item.
    selectItems(view, {index("Trash"), index("C"), index("A").siblingAtColumn(1)}, false);
    // Trash was asked for first, yet A leads, as the result follows the rows on screen.
    EXPECT_EQ(names(allSelectedItems(view)), QStringList({"A", "Trash"}));

    // With true the earlier selection stays, so B joins A and Trash; with false, as below, it is
    // replaced.
    selectItems(view, {index("B")}, true);
    EXPECT_EQ(names(allSelectedItems(view)), QStringList({"A", "B", "Trash"}));

    selectItems(view, {index("Storage")}, false);
    EXPECT_EQ(names(allSelectedItems(view)), QStringList({"Storage"}));
    EXPECT_EQ(selectedItem(view), index("Storage"));

    // The current row counts when it is selected.
    selectItems(view, {index("A"), index("B")}, false);
    // NoUpdate moves the current row without touching the selection. A and B both stay selected,
    // so B is returned for being current, not for being first.
    view.selectionModel()->setCurrentIndex(index("B"), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(selectedItem(view), index("B"));

    QStandardItemModel other;
    other.appendRow(new QStandardItem("Stranger"));
    // An index from another model selects nothing, but the earlier selection is still cleared.
    selectItems(view, {other.index(0, 0)}, false);
    EXPECT_TRUE(allSelectedItems(view).isEmpty());
}

TEST_F(OutlineFixture, ReturnAndSpaceGoToTheDelegate)
{
    RecordingDelegate delegate;
    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    // The key code is Space but the text is two characters long, so a matching key code alone is
    // not enough.
    const QKeyEvent twoCharacters(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, "  ");

    EXPECT_TRUE(performKeyEquivalent(view, enter, &delegate));
    EXPECT_TRUE(performKeyEquivalent(view, space, &delegate));
    EXPECT_FALSE(performKeyEquivalent(view, letter, &delegate));
    EXPECT_FALSE(performKeyEquivalent(view, release, &delegate));
    EXPECT_FALSE(performKeyEquivalent(view, twoCharacters, &delegate));
    EXPECT_FALSE(performKeyEquivalent(view, enter, nullptr));
    // Of the six calls only the first two reached the delegate.
    EXPECT_EQ(delegate.calls.size(), 2);

    // Installed as a filter, the key never reaches the view's own handling.
    new EnterOrSpaceKeyFilter(view, &delegate);
    QKeyEvent sent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // sendEvent delivers before it returns, so the count can be checked at once.
    QCoreApplication::sendEvent(&view, &sent);
    EXPECT_EQ(delegate.calls.size(), 3);
    EXPECT_EQ(delegate.calls.last(), &view);
}
