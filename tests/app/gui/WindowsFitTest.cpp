// Every property sheet, on each tab of every kind of event, every window that the set-up assistant
// opens, and the main window at a size kept on a larger screen, shown in the real application as a
// user opens them: each lies wholly in the screen's room for windows with room left for a title bar,
// its OK and Cancel (or Close) buttons on the screen and not cut, at the size the program opens it;
// sheets with lists read whole. The tests run on the shared
// 1920 x 1080 screen and again on a 1366 x 768 screen of their own; each window is also drawn to a
// picture named with the screen's size.
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/OutlineView_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "app/shell/panels/SetupAssistant_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsStore.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DemoExperimentSet.h"
#include "support/app/ExperimentTrees.h"
#include "support/Pictures.h"
#include "widgets/views/ScreenFit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

using namespace tp;

namespace {

// What a window manager's title bar and frame take above a window.
constexpr int kTitleBar = 30;

QString screenName(const QWidget& window)
{
    const QSize size = window.screen()->size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString fileName(QString text)
{
    return text.remove(u' ').remove(u'/').remove(u'&');
}

// The window lies in the screen's room with a title bar's height to spare, and each of its closing
// buttons shows whole on the screen.
void expectFitsTheScreen(QWidget& window, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    const QRect room = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(room.contains(frame)) << "window " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                      << frame.height() << " on a screen of " << room.width() << 'x' << room.height();
    EXPECT_LE(frame.height() + kTitleBar, room.height()) << "no room for a title bar";
    int closers = 0;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        const QString title = button->text();
        if (!button->isVisible() || (title != "OK" && title != "Cancel" && title != "Close" && title != "Quit"))
            continue;
        ++closers;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(room.contains(onScreen)) << title.toStdString() << " off the screen";
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << title.toStdString() << " cut";
    }
    EXPECT_GT(closers, 0) << "no OK, Cancel or Close";
    test::keepPicture(window, name + u'-' + screenName(window));
}

// The visible modal window other than the main one.
QWidget* shownDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QDialog*>(window))
            return window;
    return nullptr;
}

struct Category {
    const char* kind;
    bool group;
};
constexpr Category categories[] = {{"Method", true},           {"Procedure", true},      {"Visual Stimulus", false},
                                   {"Multimedia", false},      {"Composed Stimuli", true},
                                   {"Multi-Elements", true},   {"Misc Stimulus", false}};

Dictionary studyWithEveryKind()
{
    Array events;
    for (const Category& category : categories) {
        const QString kind = QLatin1String(category.kind);
        events.append(category.group ? test::groupEntry(kind, kind, {}) : test::leafEntry(kind, kind));
    }
    return test::setOf({test::experimentEntry(QStringLiteral("Study"), QStringLiteral("00001"), events)});
}

void select(DesignerPage& page, const TreeNode::Ptr& node)
{
    OutlineView& view = *page.outlineView();
    const QModelIndex index = view.treeModel().indexForNode(node);
    ASSERT_TRUE(index.isValid());
    view.expand(index.parent());
    view.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The set's experiment, put at the top of the designer's tree with the designer shown.
TreeNode::Ptr insertedStudy(App& app, const Dictionary& set)
{
    app.mainToolBar().showDesignerPanel();
    AppController& designer = *app.getAppController();
    const auto tree = SimpleTreeNode::treeFromDictionary(set);
    const TreeNode::List nodes = tree->children();
    tree->removeChildren();
    designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
    return nodes.front();
}

// The node's sheet, opened with the designer's Properties button; none when no sheet shows.
QWidget* openedSheet(DesignerPage& page, const TreeNode::Ptr& node)
{
    select(page, node);
    page.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
    QCoreApplication::processEvents();
    return shownDialog();
}

}  // namespace

TEST(WindowsFit, EverySheetOfEveryKindOfEventFitsTheScreen)
{
    test::StartedHome home;
    const int status = test::runApplication([](App& app) {
        const TreeNode::Ptr study = insertedStudy(app, studyWithEveryKind());
        DesignerPage& page = *app.designerPage();

        TreeNode::List edited{study};
        for (const TreeNode::Ptr& child : study->children())
            edited.push_back(child);
        for (const TreeNode::Ptr& node : edited) {
            const QString kind = simpleNodeData(node)->kind();
            QWidget* sheet = openedSheet(page, node);
            ASSERT_TRUE(sheet) << kind.toStdString() << ": no sheet";
            auto* tabs = sheet->findChild<QTabWidget*>();
            ASSERT_TRUE(tabs) << kind.toStdString();
            // Each tab as a Control-click shows it: the sub-kind's own controls.
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                expectFitsTheScreen(*sheet, QStringLiteral("sheet-%1-%2").arg(fileName(kind), fileName(tabs->tabText(i))));
            }
            qobject_cast<QDialog*>(sheet)->reject();
            QCoreApplication::processEvents();
            EXPECT_FALSE(sheet->isVisible()) << kind.toStdString();
        }
        app.terminate();
    }, 120000);
    EXPECT_EQ(status, 0);
}

TEST(WindowsFit, EveryWindowOfTheSetUpAssistantFitsTheScreen)
{
    test::TemporaryHome home;
    const int status = test::runApplication([](App& app) {
        SetupAssistant* assistant = app.setupAssistant();
        ASSERT_TRUE(assistant);
        for (int step = 0; step < assistant->stepsTabView()->count(); ++step) {
            assistant->stepsTabView()->setCurrentIndex(step);
            QCoreApplication::processEvents();
            const QRect room = assistant->screen()->availableGeometry();
            EXPECT_TRUE(room.contains(assistant->frameGeometry())) << step;
            test::keepPicture(*assistant, QStringLiteral("assistant-step%1-%2").arg(step).arg(screenName(*assistant)));
        }

        // The preferences, each pane, over the assistant.
        QTimer::singleShot(0, &app, [&app] {
            PreferencesWindow& preferences = app.preferencesWindow();
            QTabWidget* panes = preferences.getPrefsTabView();
            for (int i = 0; i < panes->count(); ++i) {
                panes->setCurrentIndex(i);
                expectFitsTheScreen(preferences, QStringLiteral("assistant-preferences-%1").arg(fileName(panes->tabText(i))));
            }
            preferences.reject();
        });
        assistant->findChild<QPushButton*>(QStringLiteral("preferencesButton"))->click();

        // The calibration window, each page, at the size it opens at.
        bool calibrationShown = false;
        QTimer::singleShot(0, &app, [&calibrationShown] {
            QWidget* window = shownDialog();
            ASSERT_TRUE(window);
            calibrationShown = true;
            auto* pages = window->findChild<QTabWidget*>(QStringLiteral("theTabView"));
            ASSERT_TRUE(pages);
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                expectFitsTheScreen(*window, QStringLiteral("assistant-calibration-%1").arg(fileName(pages->tabText(i))));
                // A page shows whole on either screen: none scrolls through a slot.
                QWidget* page = pages->currentWidget();
                EXPECT_GE(page->height(), qobject_cast<QAbstractScrollArea*>(page)
                                              ? std::min(page->sizeHint().height(), 300)
                                              : page->sizeHint().height())
                    << pages->tabText(i).toStdString();
            }
            window->findChild<QPushButton*>(QStringLiteral("closeCalibrationButton"))->click();
        });
        assistant->findChild<QPushButton*>(QStringLiteral("calibrationButton"))->click();
        EXPECT_TRUE(calibrationShown);

        // The question asked on leaving early, here by the window manager's close button.
        QCloseEvent close;
        QApplication::sendEvent(assistant->windowHandle(), &close);
        QMessageBox* question = assistant->quitQuestion();
        ASSERT_TRUE(question);
        expectFitsTheScreen(*question, QStringLiteral("assistant-quit-question"));
        assistant->sheetDidEndShouldDelete(1);
    }, 120000);
    EXPECT_EQ(status, 0);
}

// The designer enlarged to 1700 x 1000 on a full-HD screen by an earlier run: on this screen it comes
// back at that size where the room allows it, otherwise as large as the room, and wholly on the
// screen with the buttons at the ends of its rows and the outline's Kind column.
TEST(WindowsFit, TheDesignerKeptOnAFullHDScreenOpensWithinThisOne)
{
    test::StartedHome home;
    {
        UserDefaults prefs;
        prefs.setObject(Array{1700, 1000}, QStringLiteral("DesignerWindow Size"));
        // The Report button shows with report generation switched on.
        prefs.setObject(true, QStringLiteral("ReportGenerationFeature"));
        prefs.synchronize();
    }
    const int status = test::runApplication([](App& app) {
        app.mainToolBar().showDesignerPanel();
        QCoreApplication::processEvents();
        QMainWindow& window = app.mainWindow();
        const QRect room = window.screen()->availableGeometry();
        EXPECT_EQ(window.size(), QSize(1700, 1000).boundedTo(roomOnScreen(window).size()));
        EXPECT_TRUE(room.contains(window.frameGeometry()));
        EXPECT_LE(window.frameGeometry().height() + kTitleBar, room.height()) << "no room for a title bar";

        DesignerPage& page = *app.designerPage();
        for (const char* title : {"Report", "Log", "Properties", "Empty Trash"}) {
            QPushButton* button = nullptr;
            for (QPushButton* candidate : page.findChildren<QPushButton*>())
                if (candidate->text() == QLatin1String(title))
                    button = candidate;
            ASSERT_TRUE(button) << title;
            EXPECT_TRUE(room.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << title;
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << title << " cut";
        }
        OutlineView& outline = *page.outlineView();
        QHeaderView* header = outline.header();
        int kind = -1;
        for (int column = 0; column < header->count(); ++column)
            if (outline.model()->headerData(column, Qt::Horizontal).toString() == QLatin1String("Kind"))
                kind = column;
        ASSERT_GE(kind, 0);
        const int kindEnd = header->sectionViewportPosition(kind) + header->sectionSize(kind);
        EXPECT_LE(kindEnd, outline.viewport()->width()) << "the Kind column reaches past the outline";
        EXPECT_LE(outline.viewport()->mapToGlobal(QPoint(kindEnd, 0)).x(), room.right() + 1);
        test::keepPicture(window, QStringLiteral("designer-kept-at-1700x1000-%1").arg(screenName(window)));
        app.terminate();
    });
    EXPECT_EQ(status, 0);
}

namespace {

// A study whose sheets show lists: a sampled-shape stimulus of two Gabors, a timeline of three events
// and a Gabor copied from a demo, all with names as long as a user gives them.
Dictionary studyWithLists()
{
    const Dictionary sampledShape = demos::group(QStringLiteral("Sampled shape"), "Multi-Elements",
                                                 Dictionary{{"MEName", "SSS"}},
                                                 Array{demos::gabor(QStringLiteral("Gabor patch copy"), "0.5"),
                                                       demos::gabor(QStringLiteral("Vertical Gabor, low contrast"), "0.1")});
    const Dictionary timeline = demos::group(QStringLiteral("Timeline"), "Composed Stimuli",
                                             Dictionary{{"ComposeName", "Timeline"}, {"Duration", "1.0"}},
                                             Array{demos::gabor(QStringLiteral("Gabor patch copy"), "0.5"),
                                                   demos::gabor(QStringLiteral("Vertical Gabor, low contrast"), "0.1"),
                                                   demos::gabor(QStringLiteral("Gabor copy"), "0.2")});
    return test::setOf({test::experimentEntry(
        QStringLiteral("Study"), QStringLiteral("00002"),
        Array{sampledShape, timeline, demos::gabor(QStringLiteral("Gabor copy"), QStringLiteral("[Contrast]"))})});
}

// The sheet's page shows whole, with no scroll bar; each list in it shows its columns whole, each
// column as wide as its title and its texts.
void expectReadsWhole(QWidget& sheet, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    auto* page = qobject_cast<QAbstractScrollArea*>(sheet.findChild<QTabWidget*>()->currentWidget());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->verticalScrollBar()->isVisible()) << "the page scrolls";
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible()) << "the page scrolls sideways";
    // The buttons, "Stimulus control" among them.
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString() << " cut";
    }
    for (QTableView* list : page->findChildren<QTableView*>()) {
        if (!list->isVisible() || !list->model())
            continue;
        const QHeaderView* header = list->horizontalHeader();
        EXPECT_LE(header->length(), list->viewport()->width()) << "a list is cut at its right edge";
        for (int column = 0; column < header->count(); ++column) {
            const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex cell = list->model()->index(row, column);
                const QString text = cell.data().toString();
                if (cell.data().typeId() != QMetaType::QString)
                    continue;
                EXPECT_GE(header->sectionSize(column), list->fontMetrics().horizontalAdvance(text))
                    << title.toStdString() << ": " << text.toStdString() << " cut";
            }
        }
    }
}

}  // namespace

TEST(WindowsFit, ASampledShapeATimelineAndACopiedGaborReadWhole)
{
    test::StartedHome home;
    const int status = test::runApplication([](App& app) {
        const TreeNode::Ptr study = insertedStudy(app, studyWithLists());
        DesignerPage& page = *app.designerPage();
        for (const TreeNode::Ptr& node : study->children()) {
            const QString name = simpleNodeData(node)->name();
            QWidget* sheet = openedSheet(page, node);
            ASSERT_TRUE(sheet) << name.toStdString();
            expectFitsTheScreen(*sheet, QStringLiteral("sheet-of-%1").arg(fileName(name)));
            expectReadsWhole(*sheet, name);
            qobject_cast<QDialog*>(sheet)->reject();
            QCoreApplication::processEvents();
        }
        app.terminate();
    }, 120000);
    EXPECT_EQ(status, 0);
}
