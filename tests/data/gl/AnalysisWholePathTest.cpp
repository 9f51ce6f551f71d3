// The whole path of one session, as a scientist goes it: the session is registered through the
// subject database's sheet, a staircase over a forced choice is run by the real runner with the
// analysis window as its results view, the session arrives in the outline selected, and choosing
// its threshold track draws the track and its legend with the staircase pane shown. After a restart
// the session, imported from the subjects panel's list with the plot button, builds the same item.

#include <gtest/gtest.h>

#include "data/SessionInformationDataSource.h"
#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/plot/DataGraphDrawing.h"
#include "data/plot/DataGraphView.h"
#include "methods/PsychometricFunctions.h"
#include "methods/startup/MethodsStartUp.h"
#include "model/files/Paths.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/data/SubjectDatabaseFixture.h"
#include "data/analysis/AnalysisPanes.h"
#include "support/methods/ConstantStimuliSettings.h"
#include "support/methods/ObserverProcedure.h"
#include "support/methods/StaircaseSettings.h"
#include "support/runs/WholeRunFixture.h"

#include <QComboBox>
#include <QDir>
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


std::shared_ptr<SimpleTreeNode> target()
{
    const Dictionary entry{{"textName", "X"},
                           {"TextFont", "Helvetica 36"},
                           {"TextColor", "1.000000;1.000000;1.000000;1.000000"},
                           {"PositionXR", "0"},
                           {"PositionYTheta", "0"}};
    return treeNode("Multimedia", "Target", {{"MultimediaName", "Text"}, {"Duration", "0.05"}, {"TextList", Array{entry}}});
}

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
                               {treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {target()})}),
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
    AnalysisWindow window;
    restarted.setPlottingOutlineView(&window.dataSource());
    QItemSelectionModel& subjects = restarted.subjectsSelection();
    subjects.select(QItemSelection(subjects.model()->index(0, 0), subjects.model()->index(0, subjects.model()->columnCount() - 1)),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    restarted.importSessions(DataController::ImportSender::PlotButton);
    ASSERT_EQ(window.resultModel()->rowCount(), 1);
    EXPECT_EQ(selectedItem(*window.resultOutlineView()), window.resultModel()->index(0, 0));
    EXPECT_EQ(withoutEvents(window.resultModel()->itemAt(window.resultModel()->index(0, 0))), withoutEvents(recorded));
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
                               {treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {target()})}),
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
    pane.fittingXYFunctions->setCurrentText("Weibull");
    pane.bootstrapMethod->setCurrentText("Parametric Bootstrap");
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

}  // namespace
}  // namespace tp
