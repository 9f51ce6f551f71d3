// One field of view wherever the program shows it: the Display preferences, an experiment's sheet,
// the keys of the experiment that its data file keeps, the run's log and the experiment's report
// all give the figure of one display geometry. The screen's size is the stored one (347 x 195 mm,
// 488 x 274 mm); the square a new calibration starts with, made from the screen's width alone,
// never replaces it, and a square measured on the screen replaces it everywhere.
#include "app/designer/AppController.h"
#include "app/display/DisplayPreferences_p.h"
#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/wizard/WizardBuilder.h"
#include "data/reports/ReportController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "presentation/display/DirectDisplay.h"
#include "runner/experiment/Experiment.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/data/ReportFixtures.h"
#include "support/presentation/FakeDisplayBackend.h"
#include "support/TestEnvironment.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

using namespace tp;
using namespace tp::test;

namespace {

class FieldOfViewServices : public AppServices {
public:
    FieldOfViewServices() { setAppServices(this); }
    ~FieldOfViewServices() override { setAppServices(nullptr); }
    QStringList getValidInputDevicesList() const override { return {"Keyboard", "Mouse"}; }
};

struct ScreenOfAccount {
    int width, height;
    double widthMM, heightMM;
};

// What each place shows of the display's size and field of view.
struct FiguresShown {
    QString preferences;  // "width x height" degrees, as the Display preferences show them
    QString keys;         // the experiment's stored keys, to two decimals
    QString sheet;        // the sheet's fields
    QString sheetSize;    // the sheet's millimetre fields, "width x height"
    QString log;          // the run log's line, to one decimal
    QString report;       // the report's sentence
};

class FieldOfViewEverywhere : public ::testing::Test {
protected:
    // The workstation at one mode of one screen, with its "Default" calibration's square.
    void useScreen(const ScreenOfAccount& screen, const Dictionary& square)
    {
        const QString mode = QStringLiteral("%1 x %2  32 bits  60 Hz").arg(screen.width).arg(screen.height);
        workstation.modes = {QStringLiteral("0;1;%1;%2;32;60").arg(screen.width).arg(screen.height)};
        workstation.resolution = mode;
        workstation.screen = QSizeF(screen.widthMM, screen.heightMM);
        workstation.distance = 600.0f;
        workstation.records.clear();
        Dictionary& calibration = workstation.addCalibration("Default", 0, mode, false);
        calibration.setValue("GeometryCalibration", square);
        workstation.current = calibration;

        server->screens.front().modes = {mode32(1, screen.width, screen.height, 60)};
        server->screens.front().current = server->screens.front().modes.front();
        server->screens.front().widthMM = screen.widthMM;
        server->screens.front().heightMM = screen.heightMM;
        preferences.resetDisplay(false);
    }

    TreeNode::Ptr wizardExperiment()
    {
        WizardChoices choices;
        choices.name = QStringLiteral("Wizard geometry");
        choices.method = QStringLiteral("Staircase");
        choices.methodParameter = QStringLiteral("level");
        choices.procedure = QStringLiteral("Yes/No");
        choices.procedureParameter = QStringLiteral("condition");
        choices.stimulus = QStringLiteral("Grating");
        WizardBuilder wizard(designer);
        wizard.setExperimentFiller([this](const TreeNode::Ptr& node) {
            designer.experimentSheet()->writeSheetDefaults(node);
            simpleNodeData(node)->properties().setValue("Devices", Array{Dictionary{{"Type", "Keyboard"}}});
        });
        const TreeNode::Ptr node = wizard.build(choices);
        // A run of it answered "Run" to "inconsistencies in the experiment display settings": the
        // sheet takes the display preferences and the calibration.
        designer.experimentSheet()->writeDisplayPreferences(node);
        return node;
    }

    FiguresShown shown(const TreeNode::Ptr& experiment)
    {
        FiguresShown found;
        preferences.updateFOVinfo(workstation.current);
        found.preferences = preferences.fieldText(DisplayPreferences::Field::WidthFOV) + " x "
                            + preferences.fieldText(DisplayPreferences::Field::HeightFOV);

        // The settings as a run completes them before it starts: what its data file keeps.
        ExperimentSheet& sheet = *designer.experimentSheet();
        Dictionary properties = simpleNodeData(experiment)->properties();
        sheet.setDefaultExperimentDisplaySettings(properties);
        const auto twoDecimals = [&](const char* key) {
            return QString::number(properties.stringValue(QLatin1String(key)).toDouble(), 'f', 2);
        };
        found.keys = twoDecimals("FOVWidthDeg") + " x " + twoDecimals("FOVHeightDeg");

        sheet.populateExperimentProperties(experiment);
        const SheetForm& form = sheet.form();
        const auto field = [&](const char* name) {
            return QString::number(form.text(QLatin1String(name)).toDouble(), 'f', 2);
        };
        found.sheet = field(displaytab::widthFOV) + " x " + field(displaytab::heightFOV);
        found.sheetSize = form.text(QLatin1String(displaytab::widthMM)) + " x "
                          + form.text(QLatin1String(displaytab::heightMM));

        LogCapture log;
        Experiment run;
        run.attachCalibrationController(&workstation);
        EXPECT_EQ(run.setDisplaySettings(experiment), 0);
        const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("Field of View: ([0-9.]+ x [0-9.]+) deg"))
                                                 .match(log.lines().join(QLatin1Char('\n')));
        found.log = line.captured(1);

        ReportController controller(reportDesigner, std::make_unique<FakeReportEnvironment>());
        controller.startReport(false, ReportController::itemTag(QStringLiteral("equationFormat"), 1));
        reportDesigner.selected = experiment;
        const QRegularExpressionMatch sentence =
            QRegularExpression(QStringLiteral("at which it covered ([0-9.]+) &times; ([0-9.]+) degrees"))
                .match(controller.assembleReport(ReportController::WholeExperiment));
        found.report = sentence.captured(1) + " x " + sentence.captured(2);
        return found;
    }

    FieldOfViewEverywhere()
    {
        designer.loadExperimentsAtSetUp();
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
        reportDesigner.calibrations = &workstation;
        reportDesigner.runDisplaySettings = [this](const Dictionary& properties) {
            return designer.displaySettingsAsRun(properties);
        };
        server->screens = {FakeDisplay{}};
        server->screens.front().id = 7;
        server->screens.front().isMain = true;
    }

    TemporaryHome home;
    FieldOfViewServices devices;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    FakeReportDesigner reportDesigner;
    std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
    DirectDisplay displays{std::make_unique<FakeDisplayBackend>(server)};
    DisplayPreferences preferences{displays};
};

QString subtendedText(double lengthMM, int decimals)
{
    return QString::number(2.0 * std::atan(lengthMM / 2.0 / 600.0) * 180.0 / std::numbers::pi, 'f', decimals);
}

}  // namespace

TEST_F(FieldOfViewEverywhere, EveryPlaceShowsTheFigureOfOneGeometry)
{
    const Dictionary measured{{"SquarePixelSize", "100"},
                              {"SquareUnitSize", "3.0"},
                              {"Unit", "cm"},
                              {"Date", QDateTime::currentDateTimeUtc()}};
    const auto startingSquare = [](const ScreenOfAccount& screen) {
        return Dictionary{{"SquarePixelSize", "100"},
                          {"SquareUnitSize", QString::number(screen.widthMM * 10.0 / screen.width)},
                          {"Unit", "cm"}};
    };
    struct Case {
        const char* what;
        ScreenOfAccount screen;
        bool measuredSquare;
        double widthMM, heightMM;  // the size in force
        const char* sheetSize;
    };
    const Case cases[] = {
        {"a laptop's screen, its square never measured", {1366, 768, 347.0, 195.0}, false, 347.0, 195.0, "347 x 195"},
        {"a full-HD screen, its square never measured", {1920, 1080, 488.0, 274.0}, false, 488.0, 274.0, "488 x 274"},
        {"a laptop's screen, its square measured: 100 pixels are 3 cm", {1366, 768, 347.0, 195.0}, true, 409.8, 230.4,
         "409.8 x 230.4"},
    };
    for (const Case& c : cases) {
        useScreen(c.screen, c.measuredSquare ? measured : startingSquare(c.screen));
        const FiguresShown found = shown(wizardExperiment());
        const QString figure = subtendedText(c.widthMM, 2) + " x " + subtendedText(c.heightMM, 2);
        EXPECT_EQ(found.preferences, figure) << c.what;
        EXPECT_EQ(found.keys, figure) << c.what;
        EXPECT_EQ(found.sheet, figure) << c.what;
        EXPECT_EQ(found.sheetSize, c.sheetSize) << c.what;
        EXPECT_EQ(found.log, subtendedText(c.widthMM, 1) + " x " + subtendedText(c.heightMM, 1)) << c.what;
        EXPECT_EQ(found.report, figure) << c.what;
    }
}

// A geometry measured, then its calibration removed (the panel makes a fresh "Default" in its
// place): the experiment's next run, its data file, its sheet and its report give the size the
// screen has without that measurement at once, not the size the experiment stored while it stood.
TEST_F(FieldOfViewEverywhere, ACalibrationRemovedTakesItsSizeWithItAtOnce)
{
    const ScreenOfAccount laptop{1366, 768, 347.0, 195.0};
    Dictionary measured{{"SquarePixelSize", "100"}, {"SquareUnitSize", "2.5"}, {"Unit", "cm"},
                        {"Date", QDateTime::currentDateTimeUtc()}};
    useScreen(laptop, measured);
    const TreeNode::Ptr experiment = wizardExperiment();
    EXPECT_EQ(shown(experiment).sheetSize, "341.5 x 192");

    useScreen(laptop, Dictionary{{"SquarePixelSize", "100"}, {"SquareUnitSize", QString::number(3470.0 / 1366)},
                                 {"Unit", "cm"}});
    const FiguresShown found = shown(experiment);
    const QString figure = subtendedText(347.0, 2) + " x " + subtendedText(195.0, 2);
    EXPECT_EQ(found.preferences, figure);
    EXPECT_EQ(found.keys, figure);
    EXPECT_EQ(found.sheet, figure);
    EXPECT_EQ(found.sheetSize, "347 x 195");
    EXPECT_EQ(found.log, subtendedText(347.0, 1) + " x " + subtendedText(195.0, 1));
    EXPECT_EQ(found.report, figure);
    EXPECT_EQ(simpleNodeData(experiment)->properties().stringValue("DisplayWidthMM").toFloat(), 347.0f);
}
