// The whole path of one session, as a scientist goes it: the session is registered through the
// subject database's sheet, a staircase over a forced choice is run by the real runner with the
// analysis window as its results view, the session arrives in the outline selected, and choosing
// its threshold track draws the track and its legend with the staircase pane shown. After a restart
// the session, imported from the subjects panel's list with the plot button, builds the same item.
// A session run with the text data file asked for leaves its text beside its files, read back from
// the window's tables, and the window's menu items export its data and tables to files read back.

#include <gtest/gtest.h>

#include "data/analysis/AnalysisPanes.h"
#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/plot/DataGraphDrawing.h"
#include "data/plot/DataGraphView.h"
#include "data/results/SessionDataText.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/startup/MethodsStartUp.h"
#include "model/files/Paths.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/data/SubjectDatabaseFixture.h"
#include "support/methods/ConstantStimuliSettings.h"
#include "support/methods/ObserverProcedure.h"
#include "support/methods/StaircaseSettings.h"
#include "support/Pictures.h"
#include "support/runs/WholeRunFixture.h"
#include "support/UserEdits.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <cmath>
#include <map>
#include <optional>

namespace tp {
namespace {

using test::treeNode;
using test::whiteTextTarget;

QModelIndex childTitled(const ResultTreeModel& model, const QModelIndex& parent, const QString& title)
{
    for (int i = 0; i < model.rowCount(parent); ++i)
        if (model.itemAt(model.index(i, 0, parent)).stringValue("TitleName") == title)
            return model.index(i, 0, parent);
    return {};
}

// The first row below parent (at any depth) whose title begins so.
QModelIndex rowTitledFrom(const ResultTreeModel& model, const QModelIndex& parent, const QString& start)
{
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex row = model.index(i, 0, parent);
        if (model.itemAt(row).stringValue("TitleName").startsWith(start))
            return row;
        if (const QModelIndex below = rowTitledFrom(model, row, start); below.isValid())
            return below;
    }
    return {};
}

Dictionary withoutEvents(const Dictionary& experiment)
{
    Dictionary copy = experiment.deepMutableCopy();
    Array tables = copy.arrayValue("Data");
    for (qsizetype i = tables.count() - 1; i >= 0; --i)
        if (tables.at(i).toDictionary().stringValue("Name") == "Events")
            tables.removeAt(i);
    return copy;
}

QAction* menuItem(QMenu& menu, const QString& title)
{
    for (QAction* item : menu.actions())
        if (item->text() == title)
            return item;
    ADD_FAILURE() << "no menu item " << title.toStdString();
    return nullptr;
}

class AnalysisWholePath : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        startUpMethods();
        database.emplace();
        QDir().mkpath(paths::desktop());
    }
    void TearDown() override
    {
        WholeRunFixture::TearDown();
        database.reset();
    }

    // The session Ann_3 in the test's folder: a two-down one-up staircase over a forced choice whose
    // observer is right above a contrast of 9.5.
    std::shared_ptr<SimpleTreeNode> staircaseSession()
    {
        eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
            return level > 9.5f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
        }));
        settings.setValue("Session", test::sessionIn(folder.path()));
        settings.setValue("ExpID", "Stairs");
        settings.setValue("ExpTitle", "A staircase");
        const auto node = test::experimentNode(settings);
        node->insertChild(treeNode("Method", "Stairs", test::twoDownOneUpStaircase(1),
                                   {treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {whiteTextTarget()})}),
                          0);
        return node;
    }

    std::optional<test::SubjectDatabaseFixture> database;
};

TEST_F(AnalysisWholePath, ASessionRunIsLookedAtThenImportedAgainAfterARestart)
{
    // The sheet registers the session before its first trial.
    const SubjectEntry ann = database->subject("Ann");
    const GroupEntry controls = database->group("Controls");
    SessionInformationDataSource sheet(&database->controller);
    sheet.setExperimentIDList([] { return QStringList{}; });
    sheet.awakeFromNib();
    sheet.setSessionInformation(Dictionary{{"ExpID", "0000S"}, {"ExpTitle", "A staircase"},
                                           {"DisplayViewingDistance", "600"}, {"ExpParameters", Array{}}});
    sheet.selectSubject(ann.id);
    sheet.selectGroup(controls.id);
    ASSERT_EQ(sheet.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    const std::optional<Dictionary> session = sheet.getSessionInformation();
    ASSERT_TRUE(session);

    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
        return level > 9.5f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));
    settings.setValue("Session", *session);
    settings.setValue("ExpID", "0000S");
    settings.setValue("ExpTitle", "A staircase");
    const auto node = test::experimentNode(settings);
    node->insertChild(treeNode("Method", "Stairs", test::twoDownOneUpStaircase(1),
                               {treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {whiteTextTarget()})}),
                      0);

    Dictionary recorded;
    {
        AnalysisWindow window;
        window.resize(1000, 640);
        run.attachSessionInformatioController(&sheet);
        run.attachResultsTableView(&window.dataSource());
        tapEscapeForMessages();
        ASSERT_EQ(run.processExperiment(node, false, &document, std::nullopt, 0), 0) << document.toPlainText().toStdString();
        run.attachResultsTableView(nullptr);

        ResultTreeModel& model = *window.resultModel();
        QTreeView& outline = *window.resultOutlineView();
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(selectedItem(outline), model.index(0, 0)) << "the session arrives selected";
        recorded = model.itemAt(model.index(0, 0)).deepMutableCopy();

        const QModelIndex track = childTitled(model, childTitled(model, model.index(0, 0), "Stairs"), "Threshold across trials");
        ASSERT_TRUE(track.isValid());
        outline.expand(track.parent().parent());
        outline.expand(track.parent());
        outline.selectionModel()->setCurrentIndex(track, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_EQ(window.propertiesBox()->currentWidget(), window.staircasePropertiesView());
        ASSERT_EQ(window.graphView()->graph().dataSets().count(), 1);

        // The track and its legend on the picture: coloured pixels in the plot, dark text at the top right.
        const QImage picture = window.graphView()->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        int coloured = 0;
        int legendInk = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - c.blue()) > 60 || std::abs(c.green() - c.blue()) > 60)
                    ++coloured;
                if (y < picture.height() / 4 && x > picture.width() / 2 && c.lightness() < 128)
                    ++legendInk;
            }
        EXPECT_GT(coloured, 20) << "the track";
        EXPECT_GT(legendInk, 10) << "the legend";
    }

    // A restart: a new database controller over the same file, a new analysis window.
    const std::vector<SessionRow> rows = database->sessionsOf(ann);
    ASSERT_EQ(rows.size(), 1u);
    SessionEntry entry = rows.front().session;
    entry.selected = true;
    ASSERT_TRUE(database->controller.changeSession(entry));
    DataController restarted;
    restarted.awakeFromNib();
    // The session was removed from the window before the restart: the plot button brings it back.
    app.prefs.erase(QLatin1String(PlotterDataSource::kSessionsKey));
    AnalysisWindow window;
    ASSERT_EQ(window.resultModel()->rowCount(), 0);
    restarted.setPlottingOutlineView(&window.dataSource());
    QItemSelectionModel& subjects = restarted.subjectsSelection();
    subjects.select(QItemSelection(subjects.model()->index(0, 0), subjects.model()->index(0, subjects.model()->columnCount() - 1)),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    restarted.importSessions(DataController::ImportSender::PlotButton);
    ASSERT_EQ(window.resultModel()->rowCount(), 1);
    EXPECT_EQ(selectedItem(*window.resultOutlineView()), window.resultModel()->index(0, 0));
    EXPECT_EQ(withoutEvents(window.resultModel()->itemAt(window.resultModel()->index(0, 0))), withoutEvents(recorded));
}

// The window's sessions outlive the application: a window made at the next start reads each again
// from its files; one the user removed, or whose files are gone, is not shown again.
TEST_F(AnalysisWholePath, ItsSessionsAreShownAgainAfterARestartUntilRemoved)
{
    const auto node = staircaseSession();
    const QString key = QLatin1String(PlotterDataSource::kSessionsKey);
    const QString ann3 = QDir::cleanPath(folder.path()) + "/Ann_3";

    Dictionary recorded;
    {
        AnalysisWindow window;
        run.attachResultsTableView(&window.dataSource());
        tapEscapeForMessages();
        ASSERT_EQ(run.processExperiment(node, false, &document, std::nullopt, 0), 0) << document.toPlainText().toStdString();
        run.attachResultsTableView(nullptr);
        ASSERT_EQ(window.resultModel()->rowCount(), 1);
        recorded = window.resultModel()->itemAt(window.resultModel()->index(0, 0)).deepMutableCopy();
        EXPECT_EQ(app.prefs[key], Value(Array{ann3}));
    }
    {
        AnalysisWindow restarted;
        ResultTreeModel& model = *restarted.resultModel();
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(withoutEvents(model.itemAt(model.index(0, 0))), withoutEvents(recorded));
        EXPECT_EQ(selectedItem(*restarted.resultOutlineView()), model.index(0, 0)) << "shown as after a run";
        restarted.show();
        test::keepPictureAt(restarted, QStringLiteral("AnalysisWindowAfterRestart"), QSize(1000, 640));
    }
    // A session that is no longer on disk is left out, and forgotten.
    app.prefs[key] = Array{folder.path() + "/Gone_1", ann3};
    {
        AnalysisWindow restarted;
        ASSERT_EQ(restarted.resultModel()->rowCount(), 1);
        EXPECT_TRUE(log.contains("The session '" + folder.path() + "/Gone_1' shown in the analysis window is no "
                                 "longer on disk: it is left out"));
        EXPECT_EQ(app.prefs[key], Value(Array{ann3}));
        restarted.resultOutlineView()->selectionModel()->setCurrentIndex(
            restarted.resultModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        restarted.dataSource().removeDataSet();
        EXPECT_EQ(restarted.resultModel()->rowCount(), 0);
    }
    EXPECT_FALSE(app.prefs.count(key)) << "the user removed the session";
    AnalysisWindow afterRemoval;
    EXPECT_EQ(afterRemoval.resultModel()->rowCount(), 0);
}

TEST_F(AnalysisWholePath, AConstantStimuliSessionIsFittedWithABootstrapOnTheFittingThread)
{
    // An observer whose percent correct follows an increasing Weibull (alpha 2, beta 3) over chance:
    // at each level the first round(4 p) of its four trials are right, so the data are the same
    // whatever order the run draws the levels in.
    auto answered = std::make_shared<std::map<float, int>>();
    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [answered](float level) {
        const int right = int(std::lround(4.0 * PsychometricFunction(level, 2.0, 3.0, 0.5, 0.0, 1)));
        return (*answered)[level]++ < right ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));
    const SubjectEntry bob = database->subject("Bob");
    const GroupEntry controls = database->group("Controls");
    SessionInformationDataSource sheet(&database->controller);
    sheet.setExperimentIDList([] { return QStringList{}; });
    sheet.awakeFromNib();
    sheet.setSessionInformation(Dictionary{{"ExpID", "0000C"}, {"ExpTitle", "Constant stimuli"},
                                           {"DisplayViewingDistance", "600"}, {"ExpParameters", Array{}}});
    sheet.selectSubject(bob.id);
    sheet.selectGroup(controls.id);
    ASSERT_EQ(sheet.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    const std::optional<Dictionary> session = sheet.getSessionInformation();
    ASSERT_TRUE(session);
    settings.setValue("Session", *session);
    settings.setValue("ExpID", "0000C");
    settings.setValue("ExpTitle", "Constant stimuli");
    const auto node = test::experimentNode(settings);
    node->insertChild(treeNode("Method", "Levels", test::uniformConstantStimuli(7, "0.5", "3.5", 4),
                               {treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {whiteTextTarget()})}),
                      0);

    AnalysisWindow window;
    window.resize(1000, 700);
    window.dataSource().setFittingSeed(3);
    run.attachSessionInformatioController(&sheet);
    run.attachResultsTableView(&window.dataSource());
    tapEscapeForMessages();
    ASSERT_EQ(run.processExperiment(node, false, &document, std::nullopt, 0), 0) << document.toPlainText().toStdString();
    run.attachResultsTableView(nullptr);

    ResultTreeModel& model = *window.resultModel();
    QTreeView& outline = *window.resultOutlineView();
    const QModelIndex performance = rowTitledFrom(model, model.index(0, 0), "Performance (");
    ASSERT_TRUE(performance.isValid());
    for (QModelIndex above = performance.parent(); above.isValid(); above = above.parent())
        outline.expand(above);
    outline.selectionModel()->setCurrentIndex(performance, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(window.propertiesBox()->currentWidget(), window.fittingPropertiesView());

    FittingPropertiesView& pane = *window.fittingPane();
    test::chooseItem(pane.fittingXYFunctions, "Weibull");
    test::chooseItem(pane.bootstrapMethod, "Parametric Bootstrap");
    pane.bootstrapNbIterations->setValue(200);
    QTest::mouseClick(pane.bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(window.dataSource().isCurrentlyFitting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.dataSource().isCurrentlyFitting(); }, 120000));

    ASSERT_EQ(window.graphView()->graph().dataSets().count(), 1);
    const Dictionary shown = window.graphView()->graph().dataSets().at(0).toDictionary();
    EXPECT_EQ(shown.value("FitTag"), Value(1));
    EXPECT_EQ(shown.dictionaryValue("FitData").value("FitName"), Value("Increasing Weibull"));
    EXPECT_NEAR(shown.dictionaryValue("FitData").arrayValue("FitParams").at(0).toDouble(), 2.0, 0.6);
    EXPECT_TRUE(shown.dictionaryValue("Legends").arrayValue("Text").first().toString().startsWith("Criterion =  75.0%"));
    EXPECT_TRUE(shown.contains("Markers"));

    // The fit and its threshold on the picture: the blue curve and the red marker.
    const QImage picture = window.graphView()->grab().toImage();
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    EXPECT_GT(red, 10) << "the threshold marker";
}

TEST_F(AnalysisWholePath, ASessionsDataAndTablesLeaveThroughTheMenusAndReadBackAsShown)
{
    const auto node = staircaseSession();
    ASSERT_TRUE(QDir().mkpath(database->home.file("Documents")));

    AnalysisWindow window;
    window.resize(1000, 640);
    QStringList opened;
    window.dataSource().setFileOpener([&opened](const QString& path) { opened << path; });
    app.textData = true;
    run.attachResultsTableView(&window.dataSource());
    tapEscapeForMessages();
    ASSERT_EQ(run.processExperiment(node, false, &document, std::nullopt, 0), 0) << document.toPlainText().toStdString();
    run.attachResultsTableView(nullptr);

    // The text file beside the session's files: the window's tables, the same bytes as the tree's.
    ResultTreeModel& model = *window.resultModel();
    ASSERT_EQ(model.rowCount(), 1);
    const Dictionary session = model.itemAt(model.index(0, 0));
    const QByteArray text = test::readFile(folder.filePath("Ann_3.txt"));
    EXPECT_EQ(text, sessionDataText(session).toLatin1());
    EXPECT_TRUE(text.startsWith("TESSAPHORINE SESSION DATA\n\nStairs - A staircase\nAnn (Controls)\n#3 ("));
    EXPECT_TRUE(text.contains("\nStairs\n")) << "the staircase's group";
    EXPECT_FALSE(text.contains('\r'));

    // "Export as Text File" with the session chosen: one file in the chosen folder.
    QTreeView& outline = *window.resultOutlineView();
    outline.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QString exports = database->home.file("exports");
    ASSERT_TRUE(QDir().mkpath(exports));
    database->dialogs.panelAnswers.push_back(exports);
    QMenu& sessionMenu = *window.sessionDataMenu();
    Q_EMIT sessionMenu.aboutToShow();
    ASSERT_TRUE(menuItem(sessionMenu, "Export as Text File")->isEnabled());
    menuItem(sessionMenu, "Export as Text File")->trigger();
    EXPECT_EQ(test::readFile(exports + "/Exp_Stairs_Subject_Ann (Controls)_Session_#3.txt"), text)
        << QDir(exports).entryList(QDir::Files).join(", ").toStdString();

    // The first tab of several rows, as it shows its table, saved and handed to a spreadsheet.
    outline.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTabWidget& tabs = *window.dataTabView();
    int tab = 0;
    for (; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        if (window.selectedTabTable()->model()->rowCount() > 1)
            break;
    }
    ASSERT_LT(tab, tabs.count());
    const QTableView& shown = *window.selectedTabTable();
    const QByteArray table = PlotterDataSource::stringForDataSummaryinTableView(shown).toLatin1();
    EXPECT_TRUE(text.contains("\n" + tabs.tabText(tab).toLatin1() + "\n" + table + "\n"))
        << "the text file holds the table as its tab shows it";
    const QString saved = database->home.file("trials.txt");
    database->dialogs.panelAnswers.push_back(saved);
    QMenu& tableMenu = *window.dataTableMenu();
    menuItem(tableMenu, "Save as Text File…")->trigger();
    EXPECT_EQ(test::readFile(saved), table);
    menuItem(tableMenu, "Excel")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), database->home.file("Documents/tsptmp.xls"));
    EXPECT_EQ(test::readFile(opened.front()), table);
    EXPECT_TRUE(database->dialogs.alerts.empty());
}

}  // namespace
}  // namespace tp
