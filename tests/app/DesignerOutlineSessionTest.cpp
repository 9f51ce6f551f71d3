/*
 * Runs the whole application against a temporary home and drives the designer's outline through
 * its tool bar, menus and keys. Each test hands runApplication a callback that does the work on
 * the live App, copies what it saw into locals captured by reference and ends the run with
 * terminate(). Most expectations on those locals follow once the run has returned its exit status.
 * The first start is completed before the first run, and a second run in the same home reads back
 * what the first one left.
 */
#include "app/common/AppVersion.h"
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DesignerSteps.h"
#include "support/app/ExperimentTrees.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

using namespace tp;

namespace {

using test::typeName;

// The menu of the main window's menu bar with that title (its mnemonic mark left out).
QMenu* menuNamed(App& app, const QString& title)
{
    // Titles are compared without '&', so both "&Edit" and "Edit" are found as "Edit". A menu that
    // is hidden counts as absent, and the result is then null.
    for (QAction* item : app.mainWindow().menuBar()->actions())
        if (QString(item->text()).remove(u'&') == title && item->isVisible())
            return item->menu();
    return nullptr;
}

// Takes a null menu and answers null, so it can be wrapped directly around menuNamed(). Unlike
// there, the text must match exactly, with any mnemonic mark included.
QAction* itemNamed(QMenu* menu, const QString& title)
{
    if (menu)
        for (QAction* item : menu->actions())
            if (item->text() == title)
                return item;
    return nullptr;
}

}  // namespace

// The real application offscreen in a temporary home: a folder and an experiment are made, named
// and typed, the experiment is dragged into the folder, and after a restart the tree is the same.
TEST(DesignerOutlineSession, AnEditedTreeReadsBackIdenticalAfterARestart)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    // Filled inside the callback and checked after the run, when the App is no longer at hand.
    QString edited;
    QString experimentItem;
    const int first = test::runApplication([&](App& app) {
        app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
        OutlineEditor& editor = *app.designerPage()->outlineEditor();
        OutlineView& view = *app.designerPage()->outlineView();
        ExperimentTreeModel& model = view.treeModel();

        // With nothing selected the new group goes to the top level. A selected group would take
        // the new node inside itself, so the selection is cleared again before the second group.
        view.clearSelection();
        editor.addGroup();
        typeName(view, QStringLiteral("Folder"));
        const TreeNode::Ptr folder = editor.getSelectedEvent();
        view.clearSelection();
        editor.addGroup();
        // The new group is still the selected event here, so it is the one that becomes an
        // experiment.
        editor.selectCategorySubtype(QStringLiteral("Experiment"), QString());
        typeName(view, QStringLiteral("Study"));
        const TreeNode::Ptr study = editor.getSelectedEvent();
        // The experiment is listed with its key, and can be chosen: it runs from the menu.
        if (QAction* entry = itemNamed(menuNamed(app, QStringLiteral("Experiments")), QStringLiteral("Study"))) {
            // Read while the experiment is still at the top level, before the drag. toString()
            // gives Qt's portable form, so the text "Ctrl+1" is the same on each platform.
            experimentItem = entry->shortcut().toString();
            EXPECT_TRUE(entry->isEnabled());
        }

        // mimeData() hands its object to the caller, hence the unique_ptr.
        std::unique_ptr<QMimeData> drag(model.mimeData({model.indexForNode(study)}));
        // Row -1 with the folder's index as parent is Qt's way of saying that the drop is on the
        // folder itself, not between two of its rows.
        EXPECT_TRUE(model.dropMimeData(drag.get(), Qt::MoveAction, -1, 0, model.indexForNode(folder)));

        // The Edit menu's commands act on the outline: the experiment duplicated to the top, the
        // copy cut into the Trash.
        QMenu* edit = menuNamed(app, QStringLiteral("Edit"));
        ASSERT_TRUE(edit);
        QStringList commands;
        for (QAction* item : edit->actions()) {
            commands.append(item->text() + ' ' + item->shortcut().toString());
            EXPECT_TRUE(item->isEnabled());
        }
        // Joins titles and keys in menu order, so a command that is added, moved or given another
        // key fails here.
        EXPECT_EQ(commands.join(','), "Cut Ctrl+X,Copy Ctrl+C,Paste Ctrl+V,Delete Del,Duplicate Ctrl+D");
        view.selectNodes({study});
        itemNamed(edit, QStringLiteral("Duplicate"))->trigger();
        // Only the first two comma-separated entries are compared, which leaves out whatever else
        // the tree holds. Study lies inside Folder by now, yet its copy lands at the top level in
        // front of Folder.
        EXPECT_EQ(test::picture(app.getAppController()->treeData()->children()).section(',', 0, 1),
                  "Study copy,Folder[Study]");
        // Child 0 is the copy, as the picture just checked shows.
        view.selectNodes({app.getAppController()->treeData()->childAtIndex(0)});
        itemNamed(edit, QStringLiteral("Cut"))->trigger();
        // Taken after the cut, as this is the state the second run must find. The copy has left
        // the front, so Folder comes first again, and section(',', -1) picks the last entry, the
        // Trash with the copy in it.
        edited = test::picture(app.getAppController()->treeData()->children());
        EXPECT_EQ(edited.section(',', -1), "Trash[Study copy]");
        app.terminate();
    });
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(edited.startsWith("Folder[Study],")) << edited.toStdString();
    EXPECT_EQ(experimentItem, "Ctrl+1");

    // The second run uses the same home without completing a first start again, so its tree can
    // only come from what the first run stored.
    QString readBack;
    QString studyKind;
    const int second = test::runApplication([&](App& app) {
        readBack = test::picture(app.getAppController()->treeData()->children());
        const TreeNode::Ptr folder = app.getAppController()->treeData()->childAtIndex(0);
        // The picture shows names and nesting alone, so the kind of the experiment is read
        // separately. Study is the folder's first child because of the drag.
        studyKind = simpleNodeData(folder->childAtIndex(0))->kind();
        app.terminate();
    });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(readBack, edited);
    EXPECT_EQ(studyKind, "Experiment");
}

// The Edit menu stays in the menu bar when another panel takes the designer's place: its commands
// then leave the designer's tree, and the selection nobody sees, alone.
TEST(DesignerOutlineSession, TheEditCommandsLeaveTheTreeAloneWhileTheDesignerIsNotShown)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    QString before;
    QStringList after;
    QString backInDesigner;
    const int status = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        OutlineEditor& editor = *app.designerPage()->outlineEditor();
        OutlineView& view = *app.designerPage()->outlineView();
        view.clearSelection();
        editor.addLeaf();
        typeName(view, QStringLiteral("Picked"));
        const TreeNode::Ptr picked = editor.getSelectedEvent();
        ASSERT_TRUE(picked);
        // Draws the current tree as text at each call, so the states before and after a command
        // can be compared as strings.
        const auto tree = [&app] { return test::picture(app.getAppController()->treeData()->children()); };
        before = tree();

        app.mainToolBar().showHelpPanel();
        // The precondition of the whole test: if the outline were still shown, the commands would
        // rightly change the tree.
        ASSERT_FALSE(view.isVisible());
        QMenu* edit = menuNamed(app, QStringLiteral("Edit"));
        ASSERT_TRUE(edit);
        // Copy comes before Paste so that a working Paste would have something to insert, and the
        // commands that remove come last. The node is selected anew for each one, so no command
        // can leave the tree alone merely for want of a selection.
        for (const char* command : {"Copy", "Paste", "Duplicate", "Cut", "Delete"}) {
            view.selectNodes({picked});
            itemNamed(edit, QString::fromLatin1(command))->trigger();
            after.append(QString::fromLatin1(command) + ": " + tree());
        }

        // The counterpart: back in the designer, the same menu item with the same selection does
        // move the node to the Trash. This shows that the commands above were held back and not
        // simply broken.
        app.mainToolBar().showDesignerPanel();
        view.selectNodes({picked});
        itemNamed(edit, QStringLiteral("Delete"))->trigger();
        backInDesigner = tree();
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(before.startsWith("Picked,")) << before.toStdString();
    // Each entry reads like "Copy: Picked,...". Everything after the first ": " is the tree, and
    // the label stays in the failure message to name the command.
    for (const QString& line : after)
        EXPECT_EQ(line.section(": ", 1), before) << line.toStdString();
    EXPECT_FALSE(backInDesigner.startsWith("Picked,")) << backInDesigner.toStdString();
    EXPECT_TRUE(backInDesigner.endsWith("Trash[Picked]")) << backInDesigner.toStdString();
}

// Renaming with the keyboard: the Return that confirms the name leaves the row open or closed as it
// was, and a name the user empties is refused, the old one kept and the refusal logged.
TEST(DesignerOutlineSession, ReturnConfirmsARenameOnlyAndAnEmptyNameIsRefused)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    // What one rename saw: whether the folder's row was open before and after it, and the name the
    // folder ended up with.
    struct Seen {
        bool expandedBefore = false;
        bool expandedAfter = false;
        QString name;
    };
    Seen typed, emptied;
    QString designerLog;
    const int status = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        OutlineEditor& editor = *app.designerPage()->outlineEditor();
        OutlineView& view = *app.designerPage()->outlineView();
        view.clearSelection();
        editor.addGroup();
        typeName(view, QStringLiteral("Folder"));
        const TreeNode::Ptr folder = editor.getSelectedEvent();
        ASSERT_TRUE(folder);
        editor.addLeaf();  // inside the folder, which opens
        typeName(view, QStringLiteral("Inside"));

        // Renames the folder as a user would: F2 opens the editor, Backspace empties it, the text
        // is typed and Return confirms. F2 edits the view's current index, so selecting the node
        // is not enough; the index and the focus are set as well.
        const auto renameByKeys = [&](const QString& text, Seen& seen) {
            view.selectNodes({folder});
            view.setCurrentIndex(view.treeModel().indexForNode(folder));
            view.setFocus();
            seen.expandedBefore = view.isItemExpanded(folder);
            QTest::keyClick(&view, Qt::Key_F2);  // the platform's edit key
            QLineEdit* field = nullptr;
            // The view makes its editor as a child of the viewport. Only a visible field counts,
            // since the editor of an earlier rename may still await its deletion.
            for (QLineEdit* candidate : view.viewport()->findChildren<QLineEdit*>())
                if (candidate->isVisible())
                    field = candidate;
            ASSERT_TRUE(field);
            field->selectAll();
            // Deletes the selected name explicitly. With an empty text keyClicks() types nothing,
            // and the old name would otherwise still stand in the field when Return is pressed.
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
            // Lets queued work from the Return key run before the state is read, so a late change
            // to the row would be seen.
            QCoreApplication::processEvents();
            seen.expandedAfter = view.isItemExpanded(folder);
            seen.name = simpleNodeData(folder)->name();
        };
        // The order matters: the second rename starts from "Renamed", so a refusal must leave
        // "Renamed" and not "Folder".
        renameByKeys(QStringLiteral("Renamed"), typed);
        renameByKeys(QString(), emptied);
        designerLog = app.getAppController()->designerLog().plainText();
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(typed.expandedBefore);
    EXPECT_TRUE(typed.expandedAfter);
    EXPECT_EQ(typed.name, "Renamed");
    EXPECT_TRUE(emptied.expandedAfter);
    EXPECT_EQ(emptied.name, "Renamed");
    EXPECT_TRUE(designerLog.contains("'Renamed' keeps its name")) << designerLog.toStdString();
}
