#pragma once
// The calibration panel: the window through which the experimenter chooses, names and measures the
// calibrations of a display. It shows the calibration manager's choosers and pages
// (CalibrationChoices, CalibrationPages): the display-and-mode and name pop-ups (an expired name in
// red and bold), how complete and fresh the current record is, the display's identity, and the
// pages "About", "Geometry", "Gamma" and "Color", hidden while no record is current. Two drawers sit
// beside it, or in windows of their own with "DetachDrawers": the colorimeter chosen for a run,
// with its options, and the table of the gamma readings. The controls that edit or measure follow
// the manager's lock; choosing a display or a calibration stays open. The logic lives in the plain
// models beside it (CalibrationCompletion, ColorPageModel, GeometryPageModel, GammaPageModel,
// GammaReadingsModel); the gamma measurements run through GammaCalibrationProcedure. The pages'
// controls are rows of one form, which the panel fills from the models. Main thread only.

#include "calibration/panel/ColorPageModel_p.h"
#include "calibration/panel/GeometryPageModel_p.h"
#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tp {

class CalibrationController;
class ColorCalibrationTab;
class FormObserver;
class GammaCalibrationProcedure;
class GammaCalibrationTab;
class GammaPageModel;
class GammaReadingsModel;
class GammaRunOnExperiment;
class PanelDrawer;
class SheetBinder;
class SheetForm;

class CalibrationPanel : public QWidget {
    Q_OBJECT

public:
    // The help page of the panel and the anchors of its pages.
    static constexpr const char* helpPage = "Calibration";
    // Opens a written file with the desktop's handler for it; true when one took it.
    using FileOpener = std::function<bool(const QString& path)>;

    explicit CalibrationPanel(CalibrationController& manager, QWidget* parent = nullptr);
    ~CalibrationPanel() override;

    QTabWidget* getCalibrationTabView() const { return theTabView; }
    void showCloseCalibrationButton(bool shown);

    // ---- Showing a record ----
    void updateCalibrationGUIWith(const std::optional<Dictionary>& record);
    void updateCompletionLevel(const std::optional<Dictionary>& record);
    // A part's status button selects its page and goes off.
    void reviseCalibration(QAbstractButton* sender);
    void nextCalibrationStage();
    // Asks for the help of the page shown (helpRequested); nothing for another page.
    void localhelp();
    void markAsExpired(const QStringList& names);
    // Applies the manager's lock; unlocking lets the gamma controls take their own state again.
    void setCustomLocking();

    // ---- The device drawer ----
    void initCalibrationDeviceInfo(const Dictionary& info);
    void initCalibrationDeviceOption();
    // Starts the colorimeter the colour page's source names and shows it (nothing while hidden).
    void updateColorDeviceDrawer();
    void setDisplayType();
    void selfCalibrate();
    PanelDrawer& deviceDrawer() const { return *calibrationdeviceDrawer; }

    // ---- Geometry page ----
    void updateGeometryCalibration(Dictionary record);
    void updateGeometryCalibrationGUI(const Dictionary& geometry);
    void updateSizeGeometry();
    void changeMeasuredUnit();
    void geometryCalibrate();

    // ---- Colour page ----
    ColorPageModel& colorPage() { return colorModel; }
    ColorCalibrationTab& colorTab() const { return *colorTabView; }
    void colorCalibrate();
    void updateSPDGraph();
    void chromaticityDiagram();

    // ---- Gamma page ----
    GammaPageModel& gammaPage();
    GammaCalibrationTab& gammaPageTab() const;
    // An action of the do-calibration pop-up.
    void gammaCalibrate(const QString& action);
    void changeGammaChromaticMode(const QString& title);
    void changeGammaMeasurementType(const QString& title);
    // Starts the instrument of a measurement type and shows it in the device drawer (nothing while
    // hidden).
    void updateGammaDeviceDrawer(const QString& measurementType);
    void plotGammaCalibration();
    // The bit-stealing guns enabled as the current record allows, and the page shown again.
    void checkBitStealing();

    // ---- Gamma readings ----
    void openGammaReadingsDrawer();
    void initGammaReadingsTable();
    GammaReadingsModel& gammaReadings() const { return *readings; }
    PanelDrawer& gammaReadingsDrawer() const { return *readingsDrawer; }
    // The text export through the save sheet (of the selected columns when columns are selected);
    // false on cancel or failure.
    bool textfileDataSummary();
    // The save sheet's end: with OK (1) the table is written to the path.
    bool saveDataSummaryPanelDidEnd(const QString& path, int returnCode);
    // The spreadsheet exports, opened with the desktop's handler; the written path or empty.
    QString excelDataSummary();
    QString numbersDataSummary();
    void setFileOpener(FileOpener opener) { fileOpener = std::move(opener); }

    // The current calibration duplicated, as the add button with Control does (Ctrl+D in the panel,
    // Edit > Duplicate while it is shown).
    void duplicateCalibration();

    // Shows everything from the manager again.
    void refresh();
    // Shows the manager's current calibration, the one of the selected display and resolution when
    // there is none yet; a window holding the panel can then take the size of its pages.
    void showCurrent();

Q_SIGNALS:
    void helpRequested(const QString& anchor, const QString& page);
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void awakeFromNib();
    void buildChoosers();
    void buildStatus();
    QWidget* buildAboutPage();
    QWidget* buildGeometryPage();
    QWidget* buildGammaPage();
    QWidget* buildDeviceDrawer();
    QWidget* buildReadingsView();
    void fillGammaPopUps(bool bitsSharp);
    void makeGammaProcedure();
    // The screen type of the current record in the device drawer's options, else the first.
    void selectScreenType();
    void showGammaRecord(const std::optional<Dictionary>& record);
    void onPanelChanged();
    void refreshChoosers();
    void refreshGeometry();
    void refreshGamma();
    void refreshColor();
    void applyLocking();
    QString exportSpreadsheet(const char* fileName);
    QList<int> selectedReadingColumns() const;
    // Runs a measurement with the application's progress indicator turning.
    void runProgress(const std::function<void()>& run);

    CalibrationController& manager;
    std::unique_ptr<SheetForm> form;
    // Every field whose editing ends may have changed a record: the manager keeps the list.
    std::unique_ptr<FormObserver> edits;
    std::unique_ptr<SheetBinder> binder;
    ColorPageModel colorModel;
    GeometryPageModel geometryModel;
    GammaReadingsModel* readings;
    std::unique_ptr<GammaPageModel> gammaModel;
    std::unique_ptr<GammaRunOnExperiment> gammaRuns;
    std::unique_ptr<GammaCalibrationProcedure> gammaProcedure;
    std::optional<Dictionary> shownRecord;
    FileOpener fileOpener;
    bool refreshing = false;
    QString drawnDiagram;

    // Choosers and status.
    QComboBox* calibratedResolutionPopUp;
    QComboBox* calibrationPopUpMenu;
    QLineEdit* calibrationNameTextField;
    QPushButton* addCalibration;
    QPushButton* removeCalibration;
    QPushButton* lockButton;
    QPushButton* closeCalibrationButton;
    QProgressBar* calibrationLevelIndicator;
    QLabel* calibrationCompletion;
    QLabel* calibrationGeometryStatus;
    QLabel* calibrationGammaStatus;
    QLabel* calibrationColorStatus;
    QPushButton* geometryCompleted;
    QPushButton* gammaCompleted;
    QPushButton* colorCompleted;
    std::array<QCheckBox*, 8> gammaSubSteps{};
    QLabel* displayNameLabel;
    QPushButton* discloseButton;
    QTabWidget* theTabView;
    QWidget* statusBox;

    // Geometry page (its controls are the form's).
    QPushButton* doGeometryCal;

    // Gamma page (its measurement settings are the form's; the readings table).
    QPushButton* openReadings;
    GammaCalibrationTab* gammaTab;
    QTableView* gammaReadingsTableview;

    ColorCalibrationTab* colorTabView;

    // Device drawer (its description and options are the form's but for the link and the image).
    QLabel* calibrationdeviceURL;
    QLabel* calibrationdeviceImage;
    QGroupBox* calibrationdeviceBox;
    QPushButton* selfCalibrationButton;
    PanelDrawer* calibrationdeviceDrawer;
    PanelDrawer* readingsDrawer;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
