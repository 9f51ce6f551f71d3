#pragma once
// The designer controller: the experiments store and its actions (import, download, export,
// backup, restore, the log viewer), the experiment identifiers, the client experiments of a
// package and the designer log. The work itself is done by plain classes (ExperimentsStore,
// DesignerLog, SetExportDataSource, SessionInformationDataSource); this class gives them the
// designer's names and asks the person at the screen through DesignerDialogs. It answers the report
// tools' questions (ReportDesigner). Main thread only.

#include "app/run/RunHost_p.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/ResponseVocabularies_p.h"
#include "app/wizard/WizardHost.h"
#include "data/reports/ReportDesigner.h"
#include "model/services/ConnectionScope.h"
#include "model/tree/SimpleTreeNode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QWidget;
class QDateTime;
class QImage;

namespace tp {

class CalibrationSource;
class ControllerServices;
class DataController;
class DesignerDialogs;
class DesignerLog;
class EventPreview;
class ExperimentDisplayEnvironment;
class ExperimentSheet;
class InputOutputDataSource;
class MethodSheet;
class ProcedureSheet;
class PropertySheets;
class SheetObservers;
class ExperimentsStore;
class ExperimentVariables;
class Preferences;
class RunHandOff;
class StimulusSheets;
class StructureCheck;
class KeyedRowsModel;
class OutlineEditor;
class SessionInformationDataSource;
class SetExportDataSource;

class AppController : public QObject, public ReportDesigner, public RunHost, public WizardHost {
    Q_OBJECT

public:
    // The user default that holds the data server's base address of downloadable sets; there is
    // no built-in server, so downloads stay off until it is set.
    static constexpr const char* dataServerAddressKey = "DataServerAddress";

    explicit AppController(DesignerDialogs& dialogs, DataController* database = nullptr,
                           QObject* parent = nullptr);
    ~AppController() override;

    DesignerLog& designerLog() const override { return *log; }
    DesignerDialogs& designerDialogs() const override { return dialogs; }
    ExperimentsStore& experimentsStore() const override { return *store; }
    SetExportDataSource& exportListDataSource() const { return *exportList; }
    SessionInformationDataSource& getSessionInformationDataSource() const override { return *sessionInfo; }
    // The client window's table: {"expName", "indexName"} per top-level experiment.
    KeyedRowsModel& clientExperimentsModel() const override { return *clientRows; }

    // ---- The store (its own operations are the store's: experimentsStore()) ----
    // The load at the designer's set-up; false when not even an empty tree could be installed
    // (the application then ends).
    bool loadExperimentsAtSetUp();
    std::shared_ptr<SimpleTreeNode> treeData() const override;
    bool SaveExperiments() override;
    // Reads a set from an https address and merges it without the duplicate check.
    bool importExperimentsURL(const QUrl& address);
    void cleanup();

    // ---- Actions ----
    // The panel actions end in their *PanelDidEnd operations with code 1 (a file chosen) or 0.
    void importExperiments();
    void imporPanelDidEnd(int returnCode, const QString& path);
    // Off while no data server is set.
    bool canDownloadExperiments() const;
    void downloadExperiments();
    void downloadSheetOK() { downloadSheetDidEnd(1); }
    void downloadSheetCancel() { downloadSheetDidEnd(0); }
    void downloadSheetDidEnd(int returnCode);
    void exportExperiments();
    void exportSheetOK();
    void exportSheetCancel() { exportSheetDidEnd(0); }
    void exportSheetDidEnd(int returnCode);
    void backupArchive();
    void backupArchivePanelDidEnd(int returnCode, const QString& path);
    void restoreArchive();
    void restoreArchivePanelDidEnd(int returnCode, const QString& archive);
    void openLogFile();
    // End the application's current modal dialog with code 1 and 0.
    void returnOk();
    void returnCancel();

    // The texts of the export and download sheets.
    QString setExportName;
    QString importCustomerID;
    QString importDataID;
    // The export folder is the export list's folder box.
    QString setExportDir() const;

    // The proposed name of a backup archive: "ddMMyyyy_HHmmss.ztspx", the hour on the 24-hour clock.
    static QString backupArchiveName(const QDateTime& time);
    // The path itself when nothing is there, else the first free "<name>_2.ztspx", "<name>_3…".
    static QString freeBackupPath(const QString& path);

    // ---- The Experiments menu ----
    // Asks for the Experiments menu to be rebuilt from the tree.
    void updateExperimentMenu() { Q_EMIT experimentMenuChanged(); }

    // ---- Client experiments ----
    bool loadPackagedExperimentsFromFile(const QString& packagePath);
    void initClientExperiments();
    // Logs the experiment of a client row; a row out of range (no selection) does nothing.
    void showClientExperimentInfo(int selectedRow) override;

    // ---- Running an experiment (the run's own steps are the hand-off's: runHandOff()) ----
    RunHandOff& runHandOff() const override { return *handOff; }
    // The client window's run button: the experiment of the selected row, full screen; a row out of
    // range (no selection) runs nothing and steps the run button back.
    void runClientExperiment(int selectedRow) override;

    // ---- Event previews and the export of a run's frames (EventPreview) ----
    EventPreview& eventPreview() const { return *preview; }

    // ---- The structure check ----
    StructureCheck& structureCheck() const { return *checker; }
    int checkGroupEvent(const TreeNode::Ptr& node) override;
    // The preferences that give the default chromatic mode and colour space; without them the
    // preferences' own defaults answer. Not owned.
    void setPreferences(const Preferences* preferences) { prefs = preferences; }
    const Preferences* preferences() const override { return prefs; }
    // The chromatic-mode code and colour space of the edited experiment (experimentNode).
    int getChromaticMode() const;
    QString getCurrentColorSpace() const;
    // The experiment above the node whose property sheet is open.
    TreeNode::Ptr experimentNode;
    TreeNode::Ptr openedExperiment() const override { return experimentNode; }
    void setOpenedExperiment(const TreeNode::Ptr& experiment) override { experimentNode = experiment; }
    // The menus' fixed vocabularies, with the sounds found at start.
    const ResponseVocabularies& responseVocabularies() const override { return vocabularies; }
    // The response-input lists of the procedure sheets change as their combo boxes are edited.
    ResponseVocabularies& responseVocabularies() override { return vocabularies; }

    // ---- Experiment variables ----
    ExperimentVariables& variables() const override { return *variableList; }

    // ---- Property sheets ----
    PropertySheets& propertySheets() const override { return *sheets; }
    // The designer as the editors' panes reach it, and with its GLSL preview window and attached pop-up.
    DesignerServices& designerServices() const override;
    ControllerServices& controllerServices() const { return *services; }
    // The workstation's display as the experiment sheet sees it, and the experiment's device table;
    // the experiment sheet is made with them. Not owned.
    void setDisplayEnvironment(const ExperimentDisplayEnvironment* environment,
                               InputOutputDataSource* devices = nullptr);
    // Null until the display environment is set.
    ExperimentSheet* experimentSheet() const override { return experiment.get(); }
    MethodSheet& methodSheet() const override { return *method; }
    ProcedureSheet& procedureSheet() const override { return *procedure; }
    SheetObservers* sheetObservers() const override { return observers.get(); }
    // The stimulus sheets and their stimulus-control palette.
    StimulusSheets& stimulusSheets() const override { return *stimulus; }
    // The alert on the designer window when an experiment's display is not on this workstation.
    void IncompatibleDisplayAlert();
    // The field editor of the sheets for the object being edited: the variables field editor for a
    // text field and for a table's cells (its item delegate); none, the standard editor, for a combo
    // box's own text and anything else.
    QObject* windowWillReturnFieldEditor(QWidget* object) override;

    // ---- Accessors of the report tools ----
    // The outline whose selection getSelectedEvent reads; not owned.
    void setOutlineEditor(OutlineEditor* editor) { outlineEditor = editor; }
    TreeNode::Ptr getSelectedEvent() const override;
    // The calibration manager, once the application has one; not owned.
    void setCalibrationController(CalibrationSource* source);
    CalibrationSource* getCalibrationController() const override { return calibrations; }
    QString getAppFullVersion() const override;
    QStringList subKindsOfCategory(const QString& category) const override;
    Dictionary displaySettingsAsRun(const Dictionary& experimentProperties) const override;
    // Through the designer's dialogs.
    QString runSavePanel(const QString& startFolder, const QString& proposedName,
                         const QString& extension) override;
    int runAlert(const QString& title, const QString& message, const QStringList& buttons) override;
    void setProgressShown(bool shown) override;

Q_SIGNALS:
    void experimentMenuChanged();

private:
    // Runs a backup or restore off the main thread with the progress indicator shown; a failure
    // is an alert, and false.
    bool runArchiveTask(const std::function<bool()>& work, const QString& failureTitle,
                        const QString& done);
    bool runInBackground(const std::function<bool()>& work);
    void endModalSession(int code);

    DesignerDialogs& dialogs;
    DesignerLog* log;
    std::unique_ptr<SessionInformationDataSource> sessionInfo;
    std::unique_ptr<ExperimentsStore> store;
    SetExportDataSource* exportList;
    KeyedRowsModel* clientRows;
    std::unique_ptr<StructureCheck> checker;
    std::unique_ptr<RunHandOff> handOff;
    std::unique_ptr<EventPreview> preview;
    ExperimentVariables* variableList;
    std::unique_ptr<PropertySheets> sheets;
    std::unique_ptr<ControllerServices> services;
    std::unique_ptr<ExperimentSheet> experiment;
    std::unique_ptr<MethodSheet> method;
    std::unique_ptr<ProcedureSheet> procedure;
    std::unique_ptr<SheetObservers> observers;
    std::unique_ptr<StimulusSheets> stimulus;
    ResponseVocabularies vocabularies;
    const Preferences* prefs = nullptr;
    OutlineEditor* outlineEditor = nullptr;
    CalibrationSource* calibrations = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
