// A scientist's first day with the application, in the test's process under Xvfb in a new home:
// the first start's set-up assistant (the video-timing check switched off on its preferences
// step); an experiment made in the outline, its events typed with the kind pop-up and set in their
// sheets (a staircase and a block of constant stimuli over a two-interval choice of a Gabor patch);
// a calibration added, named and measured in the calibration panel with a ColorCAL II on a fake USB
// bus, then chosen on the experiment's sheet; a subject and a group added in the subjects panel; Run,
// the session sheet, the session full screen at a fixed 60 Hz answered by a simulated observer
// through XTest, and back in the designer; the session in the analysis window, fitted with a
// Weibull function and drawn; the experiment's HTML report generated, saved and read back; the
// session exported as text. Each step checks what the user sees.

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/method/MethodSheetWidget.h"
#include "app/sheets/procedure/ProcedureSheet_p.h"
#include "app/sheets/procedure/ProcedureSheetWidget.h"
#include "app/sheets/stimulus/StimulusSheetWidget.h"
#include "app/shell/App.h"
#include "app/shell/panels/SetupAssistant_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "data/analysis/AnalysisPanes.h"
#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/database/GroupListModel.h"
#include "data/database/SubjectListModel.h"
#include "data/database/SubjectsPanel.h"
#include "data/plot/DataGraphView.h"
#include "data/reports/ReportController.h"
#include "data/reports/ReportPane.h"
#include "data/reports/ReportView.h"
#include "editors/methods/ConstantStimuliLevelsPane.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/visual/VisualProperties.h"
#include "fakes/colorimeters/FakeColorCal2.h"
#include "fakes/colorimeters/SimulatedDisplayLight.h"
#include "fakes/FakeUSBBus.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/X11Input.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DesignerSteps.h"
#include "support/app/ModalAnswers.h"
#include "support/calibration/ExperimenterKeyboard.h"
#include "support/SteppedHostClock.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/ValueStepper.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "support/app/SimulatedObservers.h"

namespace tp {
namespace {

using namespace test;

// The experiment's name: the report must show it as the text it is.
const QString kStudy = QStringLiteral("Gabor <contrast> & threshold");
const QString kCalibration = QStringLiteral("Lab ColorCAL");
// A run's end code when it completed with warnings: here the colorimeter's chromaticities give no
// cone matrices, and the experiment names no keyboard for Escape, so the X server's is taken.
constexpr int kEndedWithWarnings = 0xFF01;

// What the user saw along the way, checked after the application has quit.
struct Day {
    // The assistant.
    bool assistantShown = false;
    bool videoCheckOff = false;
    bool assistantDone = false;
    int storageRows = 0;
    // The outline and the sheets.
    QStringList rows;
    QString contrastShown, sigmaShown, radiusShown, envelopeShown;
    QString startShown, stepShown, reversalsShown, secondKeyShown, levelsShown;
    // The calibration.
    QString calibrationShown, geometryShown, deviceStatus;
    QStringList cells;
    QString calibrationChosen;
    bool nyquistShown = false;
    // The subjects panel.
    QString subjectShown, groupShown;
    // The run.
    int runCode = -1;
    int sheets = 0;
    int answers = 0;
    bool runButtonBack = false;
    QStringList alerts;
    QString designerLog;
    QStringList lastLines;
    int sessionRows = 0;
    // The analysis.
    int analysedSessions = 0;
    QString fitName;
    double alpha = 0.0;
    int curvePixels = 0;
    int markerPixels = 0;
    // The report.
    QString reportShown;
    QStringList fetched;
    QString reportFile;
    // The export.
    QString exportFolder;
};

// ---- First start ----

void finishTheAssistant(App& app, Day& day)
{
    SetupAssistant* assistant = app.setupAssistant();
    ASSERT_NE(assistant, nullptr);
    day.assistantShown = assistant->isVisible() && assistant->stepsTabView()->currentIndex() == 0 && !app.hasMainMenu();
    QPushButton* next = assistant->nextStepButton();
    next->click();
    ASSERT_EQ(assistant->stepsTabView()->currentIndex(), 1);

    // The preferences step: its Timing page, where Xvfb's missing refresh calls for the video-timing
    // check to be off.
    QTimer::singleShot(50, [&] {
        PreferencesWindow& preferences = app.preferencesWindow();
        QWidget* control = preferences.control(QStringLiteral("doCheckVideoTiming"));
        auto* box = qobject_cast<QCheckBox*>(control);
        if (!box && control)
            box = control->findChild<QCheckBox*>();
        if (box && box->isChecked())
            box->click();
        day.videoCheckOff = box && !box->isChecked() && preferences.selectedPageIdentifier() == QLatin1String("Timing");
        preferences.close();
    });
    EXPECT_TRUE(assistant->textViewClickedOnLink(assistant->stepText(1), QUrl(QStringLiteral("prefs/Timing"))));
    EXPECT_TRUE(next->isChecked());
    next->click();
    ASSERT_EQ(assistant->stepsTabView()->currentIndex(), 2);

    // The calibration step shows the panel until its close button; the measuring comes later.
    QTimer::singleShot(50, [] {
        QWidget* sheet = QApplication::activeModalWidget();
        auto* close = sheet ? sheet->findChild<QPushButton*>(QStringLiteral("closeCalibrationButton")) : nullptr;
        if (close)
            close->click();
    });
    assistant->setCalibration();
    next->click();
    ASSERT_EQ(assistant->stepsTabView()->currentIndex(), 3);
    EXPECT_EQ(next->text(), QStringLiteral("Done"));
    next->click();
    day.assistantDone = !assistant->isVisible() && app.hasMainMenu();

    // The designer's outline: "Storage" holds the demos.
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
    OutlineView& view = *app.designerPage()->outlineView();
    const TreeNode::Ptr storage = app.getAppController()->experimentsStore().storageNode();
    day.storageRows = view.treeModel().rowCount(view.treeModel().indexForNode(storage));
}

// ---- The experiment in the outline and its sheets ----

// A new node at the selection, named and typed as the user does; selected after.
TreeNode::Ptr newNode(DesignerPage& page, bool group, const QString& name, const QString& category,
                      const QString& subKind = {})
{
    OutlineEditor& editor = *page.outlineEditor();
    OutlineView& view = *page.outlineView();
    group ? editor.addGroup() : editor.addLeaf();
    typeName(view, name);
    const TreeNode::Ptr node = editor.getSelectedEvent();
    EXPECT_TRUE(node) << name.toStdString();
    if (!node)
        return nullptr;
    EXPECT_TRUE(chooseKind(view, node, category, subKind)) << name.toStdString() << ": " << category.toStdString();
    view.selectNodes({node});
    return node;
}

// Opens the selected node's sheet with the designer's Properties button.
template <typename Sheet>
Sheet* openSheet(DesignerPage& page, const TreeNode::Ptr& node, const char* objectName = nullptr)
{
    page.outlineView()->selectNodes({node});
    page.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
    Sheet* sheet = objectName ? page.findChild<Sheet*>(QLatin1String(objectName)) : page.findChild<Sheet*>();
    EXPECT_TRUE(sheet && sheet->isVisible());
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

void confirm(QWidget* sheet)
{
    QPushButton* ok = buttonTitled(sheet, QStringLiteral("OK"));
    ASSERT_TRUE(ok);
    ok->click();
    EXPECT_FALSE(sheet->isVisible());
}

void typeIntoPopUp(QWidget* sheet, const char* name, const QString& text)
{
    auto* popUp = sheet->findChild<QComboBox*>(QLatin1String(name));
    ASSERT_TRUE(popUp && popUp->isEditable()) << name;
    typeInto(popUp->lineEdit(), text);
}

QLineEdit* fieldNamed(QWidget* sheet, const char* name)
{
    auto* field = sheet->findChild<QLineEdit*>(QLatin1String(name));
    EXPECT_TRUE(field) << name;
    return field;
}

// The Gabor: a 2 c/deg grating under a Gaussian envelope, its contrast the level.
void setTheGabor(DesignerPage& page, const TreeNode::Ptr& gabor, const QString& level, Day& day)
{
    auto* sheet = openSheet<StimulusSheetWidget>(page, gabor, "visualStimulusSheet");
    ASSERT_TRUE(sheet);
    auto* grating = sheet->findChild<GratingStimulus*>();
    ASSERT_TRUE(grating);
    VisualProperties* visual = grating->visualProperties();
    ASSERT_TRUE(visual);
    typeInto(visual->durationTextField(), QStringLiteral("0.2"));
    typeInto(visual->modulationTextField(), '[' + level + ']');
    QRadioButton* gaussian = grating->stimEnvelopType->button(2);
    ASSERT_TRUE(gaussian && gaussian->text() == QLatin1String("Gaussian"));
    gaussian->click();
    typeInto(grating->control<QLineEdit>("EnvelopRadius"), QStringLiteral("2"));
    typeInto(grating->control<QLineEdit>("EnvelopSigma"), QStringLiteral("0.5"));
    typeInto(grating->control<QLineEdit>("CarrierSF"), QStringLiteral("2"));
    day.contrastShown = visual->modulationTextField()->text();
    day.radiusShown = grating->control<QLineEdit>("EnvelopRadius")->text();
    day.sigmaShown = grating->control<QLineEdit>("EnvelopSigma")->text();
    day.envelopeShown = grating->stimEnvelopType->titleOfRow(grating->stimEnvelopType->selectedRow());
    confirm(sheet);
}

// Two temporal intervals of the level, answered on the keyboard: "j" for the first, "k" for the
// second.
void setTheChoice(DesignerPage& page, const TreeNode::Ptr& choice, const QString& level, Day& day)
{
    auto* sheet = openSheet<ProcedureSheetWidget>(page, choice);
    ASSERT_TRUE(sheet);
    typeIntoPopUp(sheet, proceduretab::afcPedestalParameter, level);
    typeInto(fieldNamed(sheet, proceduretab::isi), QStringLiteral("0.2"));
    auto* device = sheet->findChild<QComboBox*>(QLatin1String(proceduretab::responseDevice));
    ASSERT_TRUE(device);
    EXPECT_TRUE(chooseItem(device, QStringLiteral("Keyboard")));
    auto* keys = sheet->findChild<QComboBox*>(QLatin1String(proceduretab::afcInput));
    auto* interval = sheet->findChild<ValueStepper*>(QLatin1String(proceduretab::afcIntervalStepper));
    ASSERT_TRUE(keys && interval);
    // Letters are typed into the pop-up of the keyboard's named keys.
    typeInto(keys->lineEdit(), QStringLiteral("j"));
    interval->stepUp();
    typeInto(keys->lineEdit(), QStringLiteral("k"));
    day.secondKeyShown = keys->currentText();
    confirm(sheet);
}

// A 2-down 1-up staircase from 8 %, in steps of 20 % after its first reversal, ended at its third.
void setTheStaircase(DesignerPage& page, const TreeNode::Ptr& stairs, Day& day)
{
    auto* sheet = openSheet<MethodSheetWidget>(page, stairs);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->tabView()->currentWidget()->objectName(), "Staircase");
    typeIntoPopUp(sheet, methodtab::staircaseNameLevel, QStringLiteral("Contrast"));
    typeInto(fieldNamed(sheet, "methodStaircaseInitValue"), QStringLiteral("8"));
    typeInto(fieldNamed(sheet, "methodStaircaseRangeValue"), QStringLiteral("0"));
    typeInto(fieldNamed(sheet, methodtab::staircaseDecRate), QStringLiteral("20"));
    typeInto(fieldNamed(sheet, "methodStaircaseLastReversal"), QStringLiteral("3"));
    day.startShown = fieldNamed(sheet, "methodStaircaseInitValue")->text();
    day.stepShown = fieldNamed(sheet, methodtab::staircaseDecRate)->text();
    day.reversalsShown = fieldNamed(sheet, "methodStaircaseLastReversal")->text();
    confirm(sheet);
}

// Three contrasts from 2 % to 8 %, two trials each, of the level "Level".
void setTheLevels(DesignerPage& page, const TreeNode::Ptr& levels, Day& day)
{
    auto* sheet = openSheet<MethodSheetWidget>(page, levels);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->tabView()->currentWidget()->objectName(), "Constant Stimuli");
    typeIntoPopUp(sheet, methodtab::constantNameLevel, QStringLiteral("Level"));
    ConstantStimuliLevelsPane& pane = *sheet->levelsPane();
    typeInto(pane.nbLevels(), QStringLiteral("3"));
    typeInto(pane.minLevel(), QStringLiteral("2"));
    typeInto(pane.maxLevel(), QStringLiteral("8"));
    typeInto(fieldNamed(sheet, methodtab::constantTrialsLevel), QStringLiteral("2"));
    day.levelsShown = QString::number(pane.levelsTableView()->model()->rowCount());
    confirm(sheet);
}

TreeNode::Ptr nodeNamed(const TreeNode::Ptr& below, const QString& name)
{
    for (const TreeNode::Ptr& child : below->children()) {
        if (simpleNodeData(child)->name() == name)
            return child;
        if (const TreeNode::Ptr found = nodeNamed(child, name))
            return found;
    }
    return nullptr;
}

// The experiment: constant stimuli and a staircase, each over the same two-interval choice of
// the Gabor (the one of the constant stimuli a duplicate of the staircase's, moved in).
TreeNode::Ptr designTheExperiment(App& app, Day& day)
{
    DesignerPage& page = *app.designerPage();
    OutlineView& view = *page.outlineView();
    view.clearSelection();
    const TreeNode::Ptr study = newNode(page, true, kStudy, QStringLiteral("Experiment"));
    if (!study)
        return nullptr;
    // The experiment's sheet fills its defaults: the workstation's display and keyboard.
    if (auto* sheet = openSheet<ExperimentSheetWidget>(page, study))
        confirm(sheet);

    view.selectNodes({study});
    const TreeNode::Ptr stairs = newNode(page, true, QStringLiteral("Stairs"), QStringLiteral("Method"),
                                         QStringLiteral("Staircase"));
    const TreeNode::Ptr choice = newNode(page, true, QStringLiteral("Choice"), QStringLiteral("Procedure"),
                                         QStringLiteral("n-Forced Choice"));
    const TreeNode::Ptr gabor = newNode(page, false, QStringLiteral("Gabor"), QStringLiteral("Visual Stimulus"),
                                        QStringLiteral("Grating"));
    if (!stairs || !choice || !gabor)
        return nullptr;
    setTheGabor(page, gabor, QStringLiteral("Contrast"), day);
    setTheChoice(page, choice, QStringLiteral("Contrast"), day);
    setTheStaircase(page, stairs, day);

    // The block of constant stimuli, first in the experiment, holding a copy of the choice.
    view.selectNodes({study});
    const TreeNode::Ptr levels = newNode(page, true, QStringLiteral("Levels"), QStringLiteral("Method"),
                                         QStringLiteral("Constant Stimuli"));
    if (!levels)
        return nullptr;
    setTheLevels(page, levels, day);
    view.selectNodes({choice});
    page.outlineEditor()->duplicateSelections();
    const TreeNode::Ptr copy = nodeNamed(app.getAppController()->treeData(), QStringLiteral("Choice copy"));
    EXPECT_TRUE(copy);
    if (!copy)
        return nullptr;
    ExperimentTreeModel& model = view.treeModel();
    std::unique_ptr<QMimeData> drag(model.mimeData({model.indexForNode(copy)}));
    EXPECT_TRUE(model.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, model.indexForNode(levels)));
    // Each method varies a level of its own: the copy's is "Level".
    Day copied;
    setTheChoice(page, copy, QStringLiteral("Level"), copied);
    setTheGabor(page, copy->childAtIndex(0), QStringLiteral("Level"), copied);

    // The rows the outline shows under the experiment, two levels down.
    const QModelIndex top = model.indexForNode(study);
    for (int r = 0; r < model.rowCount(top); ++r) {
        const QModelIndex method = model.index(r, 0, top);
        QStringList below;
        for (int c = 0; c < model.rowCount(method); ++c) {
            const QModelIndex procedure = model.index(c, 0, method);
            below << procedure.data().toString() + '/' + model.index(0, 0, procedure).data().toString();
        }
        day.rows << method.data().toString() + '[' + below.join(',') + ']';
    }
    return study;
}

// ---- The calibration ----

void calibrateTheDisplay(App& app, const LogCapture& log, FakeColorCal2& device, FrameClock& frames, Day& day)
{
    CalibrationController& calibrations = *app.getCalibrationController();
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Calibration"))->trigger();
    auto* panel = qobject_cast<CalibrationPanel*>(app.toolbarWindow());
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("addCalibration")), Qt::LeftButton);
    typeInto(panel->findChild<QLineEdit*>(QStringLiteral("calibrationNameTextField")), kCalibration);
    day.calibrationShown = panel->findChild<QComboBox*>(QStringLiteral("calibrationPopUpMenu"))->currentText();

    // The geometry: a square of 100 pixels measured 2.5 cm wide.
    panel->getCalibrationTabView()->setCurrentIndex(1);
    typeInto(panel->findChild<QLineEdit*>(QStringLiteral("nbpixelsGeometryCal")), QStringLiteral("100"));
    ASSERT_TRUE(chooseItem(panel->findChild<QComboBox*>(QStringLiteral("unitGeometryCal")), QStringLiteral("cm")));
    typeInto(panel->findChild<QLineEdit*>(QStringLiteral("sizeGeometryCal")), QStringLiteral("2.5"));
    day.geometryShown = panel->findChild<QLabel*>(QStringLiteral("lastGeometrycalibrationDate"))->text();

    // The colour: the primaries measured with the colorimeter.
    panel->getCalibrationTabView()->setCurrentIndex(3);
    ColorCalibrationTab& tab = panel->colorTab();
    ASSERT_TRUE(chooseItem(tab.predefinedLXYforRGBWMatrix, QStringLiteral("ColorCal 2")));
    day.deviceStatus = panel->findChild<QLabel*>(QStringLiteral("calibrationdeviceStatus"))->text();
    {
        // The experimenter's keyboard stands in for the devices the start found while the run
        // measures full screen; the X server's keyboard is registered again after.
        ExperimenterKeyboard keyboard;
        SteppedHostClock clock;
        calibrations.experimentController().setWindowFrameClock(&frames);
        keyboard.keys->press(kUsageEscape, [&log] { return log.contains("InitCalibrationDevice:"); });
        keyboard.keys->press(kUsageEscape, [&device] { return device.measurements >= 4; });
        tab.doColorCal->click();
        calibrations.experimentController().setWindowFrameClock(nullptr);
    }
    RegisterHID();
    for (QLineEdit* cell : tab.LxyMatrix4x3)
        day.cells.append(cell->text());
}

void chooseTheCalibration(App& app, const TreeNode::Ptr& study, Day& day)
{
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
    DesignerPage& page = *app.designerPage();
    auto* sheet = openSheet<ExperimentSheetWidget>(page, study);
    ASSERT_TRUE(sheet);
    sheet->tabView()->setCurrentIndex(1);
    auto* calibrations = sheet->findChild<QComboBox*>(QLatin1String(displaytab::calibrationName));
    ASSERT_TRUE(calibrations);
    EXPECT_TRUE(chooseItem(calibrations, kCalibration));
    day.calibrationChosen = calibrations->currentText();
    typeInto(sheet->findChild<QLineEdit*>(QLatin1String(displaytab::viewingDistance)), QStringLiteral("570"));
    // With the calibration's geometry and the distance, the sheet shows the display's resolution.
    day.nyquistShown = sheet->findChild<QLineEdit*>(QLatin1String(displaytab::nyquist))->text().toDouble() > 0.0;
    confirm(sheet);
}

// ---- The subjects panel ----

void renameRow(QTableView* table, int column, const QString& name)
{
    const QModelIndex cell = table->model()->index(0, column);
    table->setCurrentIndex(cell);
    table->edit(cell);
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : table->viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            editor = candidate;
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void addTheSubject(App& app, Day& day)
{
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Subjects"))->trigger();
    auto* panel = qobject_cast<SubjectsPanel*>(app.toolbarWindow());
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->addSubjectButton(), Qt::LeftButton);
    renameRow(panel->subjectsTable(), SubjectListModel::Name, QStringLiteral("Ann"));
    QTest::mouseClick(panel->addGroupButton(), Qt::LeftButton);
    renameRow(panel->groupsTable(), GroupListModel::Name, QStringLiteral("Controls"));
    day.subjectShown = panel->subjectsTable()->model()->index(0, SubjectListModel::Name).data().toString();
    day.groupShown = panel->groupsTable()->model()->index(0, GroupListModel::Name).data().toString();
}

// ---- The run ----

void runTheSession(App& app, const TreeNode::Ptr& study, const LogCapture& log, FrameClock& frames, Day& day)
{
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
    AppController& designer = *app.getAppController();
    DesignerPage& page = *app.designerPage();
    designer.runHandOff().setFrameClock(&frames);
    QObject::connect(&designer.runHandOff(), &RunHandOff::runEnded, &page, [&day](int code) { day.runCode = code; });
    page.outlineView()->selectNodes({study});
    ASSERT_TRUE(page.runButton()->isEnabled());
    page.presentationModeButton()->setChecked(false);  // full screen

    ModalAnswers answers;
    {
        // An observer who sees the patch from 5 % contrast on and below it guesses, right and
        // wrong in turn: the constant stimuli's lowest level scores exactly chance.
        auto guesses = std::make_shared<int>(0);
        LogReadingObserver observer(
            log, twoIntervalObserver(QStringLiteral("(?:Contrast|Level)"), QStringLiteral("Contrast"),
                                     [guesses](double level) { return level >= 5.0 || (*guesses)++ % 2 == 0; }));
        QTest::mouseClick(page.runButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return day.runCode != -1; }, 120000));
        day.answers = observer.answers();
    }
    day.sheets = answers.sheets;
    day.alerts = answers.alerts;
    day.runButtonBack = page.runButton()->isEnabled() && !page.runButton()->isChecked() && page.isVisible();
    day.designerLog = designer.designerLog().plainText();
    day.lastLines = log.lines().mid(std::max<qsizetype>(0, log.lines().size() - 60));
    designer.runHandOff().setFrameClock(nullptr);

    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Subjects"))->trigger();
    if (auto* panel = qobject_cast<SubjectsPanel*>(app.toolbarWindow())) {
        panel->subjectsTable()->selectRow(0);
        day.sessionRows = panel->sessionsTable()->model()->rowCount();
    }
}

// ---- The analysis ----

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

void fitTheSession(App& app, Day& day)
{
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Plotter"))->trigger();
    auto* window = app.mainWindow().findChild<AnalysisWindow*>();
    ASSERT_NE(window, nullptr);
    ResultTreeModel& model = *window->resultModel();
    day.analysedSessions = model.rowCount();
    ASSERT_EQ(model.rowCount(), 1);
    QTreeView& outline = *window->resultOutlineView();
    const QModelIndex performance = rowTitledFrom(model, model.index(0, 0), QStringLiteral("Performance ("));
    ASSERT_TRUE(performance.isValid());
    for (QModelIndex above = performance.parent(); above.isValid(); above = above.parent())
        outline.expand(above);
    outline.selectionModel()->setCurrentIndex(performance,
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(window->propertiesBox()->currentWidget(), window->fittingPropertiesView());

    FittingPropertiesView& pane = *window->fittingPane();
    chooseItem(pane.fittingXYFunctions, QStringLiteral("Weibull"));
    chooseItem(pane.bootstrapMethod, QStringLiteral("Parametric Bootstrap"));
    pane.bootstrapNbIterations->setValue(100);
    QTest::mouseClick(pane.bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->dataSource().isCurrentlyFitting(); }, 60000));

    ASSERT_EQ(window->graphView()->graph().dataSets().count(), 1);
    const Dictionary shown = window->graphView()->graph().dataSets().at(0).toDictionary();
    day.fitName = shown.dictionaryValue("FitData").stringValue("FitName");
    day.alpha = shown.dictionaryValue("FitData").arrayValue("FitParams").at(0).toDouble();
    // The fitted curve in blue and the threshold's marker in red, on the picture.
    const QImage picture = window->graphView()->grab().toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            day.markerPixels += c.red() > 160 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            day.curvePixels += c.blue() > 160 && c.red() < 90 && c.green() < 90 ? 1 : 0;
        }
}

// ---- The report and the export ----

void reportTheExperiment(App& app, const TreeNode::Ptr& study, ModalAnswers& answers, Day& day)
{
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
    DesignerPage& page = *app.designerPage();
    ASSERT_TRUE(page.reportToolsButton()->isVisible());
    page.reportToolsButton()->click();
    page.outlineView()->selectNodes({study});
    ReportPane& pane = *page.reportPane();
    QComboBox* scope = pane.reportTypePopUp();
    ASSERT_TRUE(chooseItem(scope, scope->itemText(scope->findData(int(ReportController::WholeExperiment)))));
    pane.view()->clearRequestedResources();
    pane.generateButton()->click();
    day.reportShown = pane.view()->toPlainText();
    for (const QUrl& asked : pane.view()->requestedResources())
        if (!asked.isRelative() && asked.scheme() != QLatin1String("data"))
            day.fetched << asked.toString();

    day.reportFile = paths::desktop() + QStringLiteral("Report.html");
    answers.panelPaths.push_back(day.reportFile);
    page.reportController().saveASHTML();
}

void exportTheSession(App& app, ModalAnswers& answers, Day& day)
{
    app.mainToolBar().itemForItemIdentifier(QStringLiteral("Plotter"))->trigger();
    auto* window = app.mainWindow().findChild<AnalysisWindow*>();
    ASSERT_NE(window, nullptr);
    window->resultOutlineView()->selectionModel()->setCurrentIndex(
        window->resultModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    day.exportFolder = QDir::home().filePath(QStringLiteral("exports"));
    QDir().mkpath(day.exportFolder);
    answers.panelPaths.push_back(day.exportFolder);
    QMenu& menu = *window->sessionDataMenu();
    Q_EMIT menu.aboutToShow();
    for (QAction* item : menu.actions())
        if (item->text() == QLatin1String("Export as Text File")) {
            EXPECT_TRUE(item->isEnabled());
            item->trigger();
        }
}

TEST(ScientistsDay, AnExperimentIsDesignedCalibratedRunAnalysedReportedAndExported)
{
    SimulatedDisplayLight light;
    if (!x11input::available() || !light)
        GTEST_SKIP() << "no X server";
    TemporaryHome home;
    QDir().mkpath(paths::desktop());
    {
        // The report tools and the video processor's family of devices (with its colorimeter) are
        // features switched on in the user defaults.
        UserDefaults prefs;
        prefs.setObject(true, QLatin1String(ReportController::featureSwitchKey));
        prefs.setObject(true, QStringLiteral("Bits#"));
        prefs.synchronize();
    }
    FakeUSBBus bus;
    FakeColorCal2 device;
    device.light = [&light] { return light.measure(); };
    device.attachTo(bus);
    FixedRateFrameClock frames{60.0};
    LogCapture log;

    Day day;
    const int status = runApplication(
        [&](App& app) {
            [&] {
                finishTheAssistant(app, day);
                const TreeNode::Ptr study = designTheExperiment(app, day);
                ASSERT_TRUE(study);
                calibrateTheDisplay(app, log, device, frames, day);
                chooseTheCalibration(app, study, day);
                addTheSubject(app, day);
                log.clear();
                runTheSession(app, study, log, frames, day);
                ASSERT_TRUE(day.runCode == 0 || day.runCode == kEndedWithWarnings);
                fitTheSession(app, day);
                ModalAnswers answers;
                reportTheExperiment(app, study, answers, day);
                exportTheSession(app, answers, day);
            }();
            app.terminate();
        },
        600000);
    stopColorCal2();
    EXPECT_EQ(status, 0);

    // The first start.
    EXPECT_TRUE(day.assistantShown);
    EXPECT_TRUE(day.videoCheckOff);
    EXPECT_TRUE(day.assistantDone);
    EXPECT_EQ(day.storageRows, 7) << "the demos in Storage";

    // The experiment as the outline and the sheets showed it.
    EXPECT_EQ(day.rows, (QStringList{"Levels[Choice copy/Gabor]", "Stairs[Choice/Gabor]"}));
    EXPECT_EQ(day.contrastShown, "[Contrast]");
    EXPECT_EQ(day.radiusShown, "2");
    EXPECT_EQ(day.sigmaShown, "0.5");
    EXPECT_EQ(day.envelopeShown, "Gaussian");
    EXPECT_EQ(day.secondKeyShown, "k");
    EXPECT_EQ(day.startShown, "8");
    EXPECT_EQ(day.stepShown, "20");
    EXPECT_EQ(day.reversalsShown, "3");
    EXPECT_EQ(day.levelsShown, "3");

    // The calibration: measured, named, chosen.
    EXPECT_EQ(day.calibrationShown, kCalibration);
    EXPECT_EQ(day.geometryShown, "Last Calibration: 0 days ago");
    EXPECT_EQ(day.deviceStatus, "connection Ok");
    ASSERT_EQ(day.cells.size(), 12);
    for (int gun = 0; gun < 3; ++gun) {
        SCOPED_TRACE(gun);
        EXPECT_NEAR(day.cells[gun].toDouble(), light.display.primaries[size_t(gun)][0], 0.002);
        EXPECT_NEAR(day.cells[gun + 4].toDouble(), light.display.primaries[size_t(gun)][1], 0.002);
    }
    EXPECT_EQ(day.calibrationChosen, kCalibration);
    EXPECT_TRUE(day.nyquistShown);
    EXPECT_EQ(day.subjectShown, "Ann");
    EXPECT_EQ(day.groupShown, "Controls");

    // The run, and the session in the subjects panel.
    EXPECT_TRUE(day.runCode == 0 || day.runCode == kEndedWithWarnings)
        << day.runCode << "\n" << day.designerLog.toStdString() << "\n" << day.lastLines.join('\n').toStdString();
    EXPECT_TRUE(day.designerLog.contains(", 0 Errors")) << day.designerLog.toStdString();
    EXPECT_EQ(day.sheets, 1);
    EXPECT_TRUE(day.alerts.isEmpty()) << day.alerts.join("\n---\n").toStdString();
    EXPECT_TRUE(day.runButtonBack);
    EXPECT_TRUE(day.designerLog.contains("SESSION SUMMARY"));
    EXPECT_GE(day.answers, 6 + 4) << "the six trials of the levels and the staircase's";
    EXPECT_EQ(day.sessionRows, 1);

    // The analysis: a Weibull whose threshold lies within the levels shown.
    EXPECT_EQ(day.analysedSessions, 1);
    EXPECT_EQ(day.fitName, "Increasing Weibull");
    EXPECT_GT(day.alpha, 2.0);
    EXPECT_LT(day.alpha, 8.0);
    EXPECT_GT(day.curvePixels, 20) << "the fitted curve";
    EXPECT_GT(day.markerPixels, 10) << "the threshold marker";

    // The report: the values set in the sheets, the name as text, nothing fetched.
    for (const QString& part :
         {kStudy, QStringLiteral("calibration 'Lab ColorCAL': its size was measured and its primaries were measured with a "
                                "ColorCal 2 (colorimetric data). Its luminance response was not measured."),
          QStringLiteral("3 levels of the variable Level from 2 to 8"), QStringLiteral("2 trials per level"),
          QStringLiteral("starting at 8"), QStringLiteral("by 20 % after it"), QStringLiteral("ended at trough 3"),
          QStringLiteral("with the inputs 'j', 'k'"), QStringLiteral("Intervals were separated by 0.2 s"),
          QStringLiteral("Gaussian window of standard deviation 0.5 deg"), QStringLiteral("shown for 0.2 s")})
        EXPECT_TRUE(day.reportShown.contains(part)) << part.toStdString() << "\n" << day.reportShown.toStdString();
    EXPECT_TRUE(day.fetched.isEmpty()) << day.fetched.join(' ').toStdString();
    const QString html = QString::fromUtf8(readFile(day.reportFile));
    EXPECT_TRUE(html.contains("Gabor &lt;contrast&gt; &amp; threshold")) << html.toStdString();
    EXPECT_FALSE(html.contains("<contrast>"));
    // Nothing in the file asks for anything from outside it.
    const QRegularExpression fetching(
        QStringLiteral("(src|href)\\s*=\\s*[\"']?(https?|ftp|file):|<link|<script|@import|url\\("),
        QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(html.contains(fetching)) << html.toStdString();

    // The session as text.
    const QStringList exported = QDir(day.exportFolder).entryList(QDir::Files);
    ASSERT_EQ(exported.size(), 1) << exported.join(", ").toStdString();
    const QByteArray text = readFile(QDir(day.exportFolder).filePath(exported.front()));
    EXPECT_TRUE(text.startsWith("TESSAPHORINE SESSION DATA\n")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("\n00001 - Gabor <contrast> & threshold\nANN (Controls)\n#1 ("));
    for (const char* trial : {"\nMethod\tLevels (Choice copy)\t", "\nMethod\tStairs\t"})
        EXPECT_TRUE(text.contains(trial)) << trial;
}

}  // namespace
}  // namespace tp
