#pragma once
// The analysis window's controller without its widgets: the result tree (theExperimentsList), the
// analysis settings its panes hold, and the operations on them: the results view a run hands its
// records and events to, the import and removal of sessions, the reaction-time, staircase and
// adjustment analyses and the quick fits, the plotting of the chosen item with the selected graph
// style, and the row action of the results outline. The window puts its widgets around it, binds
// its controls to settings(), and lends it the outline view, the plot and the style presets; files
// are chosen through the dialog service.
// Main thread only.

#include "data/database/SessionImportTarget_p.h"
#include "data/fitting/AnalysisSettings_p.h"
#include "data/results/ResultsOutline_p.h"
#include "data/tables/GraphStyles_p.h"
#include "model/values/PropertyList.h"
#include "runner/session/ResultsView.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTableView;

namespace tp {

struct BuiltinFitResult;
struct CustomFitResult;
class DataGraph;
class FittingWorker;
class ResultsOutline;
class Spreadsheet;

class PlotterDataSource final : public ResultsView, public SessionImportTarget, public GraphStyleDelegate {
public:
    PlotterDataSource();
    ~PlotterDataSource() override;

    // The window's outline view (not owned; null for none).
    void setOutline(ResultsOutline* outline) { resultOutlineView = outline; }
    // The plot the chosen items are drawn in, and the graph style presets (not owned; null for none).
    void setGraphView(DataGraph* graph) { graphView = graph; }
    void setGraphPropertiesPanel(GraphStyles* styles) { graphpropertiesPanel = styles; }
    // The one table model, rebound to whichever table the window shows.
    Spreadsheet& spreadsheet() { return *dataSummarySpreadsheet; }

    // The custom fitting functions (the built-in ones, then the user's) and the items of the
    // function pop-up ("" for a separator), from the application preference "CustomFittingFunctions".
    void awakeFromNib();
    const Array& customFunctions() const { return customFunctionsList; }
    int nbBuiltinCustomFunctions() const { return nbBuiltins; }
    QStringList customFunctionItems() const;
    bool customFittingFeature() const { return CustomFittingFeature; }

    AnalysisSettings& settings() { return analysisSettings; }
    const AnalysisSettings& settings() const { return analysisSettings; }

    // The root of the result tree: one experiment item per session, newest first.
    const Array& experimentsList() const { return theExperimentsList; }

    // ---- What a run hands over when it closes ----
    Dictionary generateReport(const Array& reports) override;
    void setResultsListWith(const Array& results, const Dictionary& withHeaderInfo,
                            const Dictionary& withReports) override;
    // Writes the session data text of the selected item at path; nothing without a selection. A
    // failed write is logged and shown in an alert.
    void saveSessionDataForPath(const QString& path) override;
    // The experiment items of the session with that "SessionPath" leave the tree.
    void removeSession(const QString& basePath) override;

    // ---- Summary tables ----
    // The actions of the analysis window's menu items on the tables and the result tree.
    enum class MenuAction { PrintDataSummary, TextfileDataSummary, ExcelDataSummary, NumbersDataSummary, ExportSessionData };
    // The single data table, and the table the user is looking at: none without a selected row, the
    // selected tab's table for an experiment item, else the single data table.
    QTableView* getDataTableView() const;
    QTableView* getCurrentDataTableView() const;
    // Logs the sender, then prints the current table as it is drawn (nothing without one).
    void printDataSummary(const QString& sender);
    // Prints a table: by default through the print dialog on the table's window.
    void setTablePrinter(std::function<void(QTableView&)> printer) { printTable = std::move(printer); }
    // A save panel for a ".txt" file, then the summary text of the current table written there.
    void textfileDataSummary();
    void saveDataSummaryPanelDidEnd(const QString& path, int returnCode, QTableView* table);
    // Writes the summary text of the table's selected rows (else its selected columns, else the
    // whole table) in ISO Latin 1 at path ("~" expanded); a failed write is shown in an alert.
    bool saveDataSummaryAsTextFile(const QString& path, QTableView* table);
    // The summary text of all rows and columns.
    static QString stringForDataSummaryinTableView(const QTableView& table);
    // The current table's summary text (selection as above) written to the first free temporary
    // ".xls" (".txt") name of the documents folder and opened in the desktop's application for it.
    void excelDataSummary();
    void numbersDataSummary();
    // Exporting the session data is possible only with an experiment item (a top-level row)
    // selected; every other action always is.
    bool validateMenuItem(MenuAction action) const;

    // ---- Session data text ----
    // The session data text of the item, read back from the window's tables when an outline shows
    // it, else made from the tree; or of the selected item (none without a selection).
    QString createSessionDataString(const Dictionary& item);
    std::optional<QString> createSessionDataString();
    // The texts of the selected rows' items by file stem (a later row of the same stem replaces an
    // earlier one), then by the menu item's title: "Export as Text File" writes {folder}/{stem}.txt
    // in a chosen folder; "Excel" and "Numbers" join the texts in stem order into the first free
    // temporary ".xls" or ".txt" file of the documents folder and open it in the desktop's
    // application for its type. A failed write is shown in an alert.
    void exportSessionData(const QString& title);
    void saveSessionDataPanelDidEnd(const QString& folder, int returnCode, const std::map<QString, QString>& texts);
    // Opens a written file for the user (by default in the desktop's application for its type).
    void setFileOpener(std::function<void(const QString&)> opener) { openFile = std::move(opener); }

    // ---- Results lists ----
    // Puts one experiment item for the session at the top of the tree, unless an equal one is
    // already listed (then the selection is cleared and nothing else changes).
    void addResultsListWith(const Array& results, const Dictionary& withHeaderInfo, const Dictionary& withReports);
    Array makeResultsListWith(const Array& results, Array& collectInfoTo) const;
    std::optional<Dictionary> makeResultWith(const Dictionary& record, const QString& type, const QString& key) const;
    static qsizetype addToRootData(Dictionary table, const Value& value, const QString& key);
    // An experiment item with the same "TitleName", "SubjectName" and "SessionName" is at the root.
    bool isEntryAlreadyListed(const Dictionary& experiment) const;

    // ---- Session data files ----
    int importDataFile(const QString& basePath) override;
    // The tree's sessions that have files (experiment items with "SessionPath") are kept, newest
    // first, in the user default "AnalysisWindowSessions" whenever the tree gains or loses one; a new
    // start reads them again from their files (restoreSessions, once the window is made), oldest
    // first so that the order stays, and leaves out those whose data file is gone.
    static constexpr const char* kSessionsKey = "AnalysisWindowSessions";
    void restoreSessions();
    // The folder session files are chosen in: the preference "defaultdirectory" when it is a folder,
    // else the data folder (made when missing), else the desktop, which is then stored as the
    // preference.
    static QString dataSetFolder();
    // The user adds session data files: the open panel starts in the data folder.
    void addDataSet();
    // The chosen files, imported in order; returnCode 1 when the user confirmed.
    void loadDataSetPanelDidEnd(const QStringList& files, int returnCode);
    // The selected items leave the tree.
    void removeDataSet();
    // Removes, from the last element to the first, the elements that have a value for the key,
    // after doing the same inside their "DataSets".
    static void removeObjectsWithKey(const QString& key, Array array);

    // ---- Events report ----
    std::optional<Dictionary> reloadReport(const QString& basePath) const;

    // ---- Reaction times, with the window of the settings ----
    Dictionary MakeHistoXY(const Array& list, float withBinWidth) const;
    std::optional<Dictionary> Statistics(const Array& list, bool withFilter) const;
    std::optional<Dictionary> Statistics(const Array& list) const;
    static unsigned nbRTtrialsperresponsetype(const Dictionary& record);
    static unsigned nbRTtrials(const Dictionary& record);
    static std::optional<Dictionary> makeLegendForRT(const std::optional<Dictionary>& statistics);

    // ---- Staircase and adjustment analysis, with the choices of the settings ----
    void staircaseAdditionalAnalysis(const Dictionary& dataSet) const;
    void adjustmentAdditionalAnalysis(const Dictionary& dataSet) const;
    // A control of the staircase (adjustment) pane changed; the selected item is analysed again.
    void updateStaircaseSettings(AnalysisControl sender);
    void updateAdjustmentSettings(AnalysisControl sender);
    // The staircase (adjustment) pane set to the choices of the track selected, and the track analysed.
    void showTrackChoices(const Dictionary& track, bool staircase);
    // The fitting pane set to the settings of the selected data set's run fit, when the run fitted.
    void showRunsFitChoices();

    // ---- Quick fits, with the fitting choices of the settings ----
    void dataFit(const Dictionary& dataSet) const;
    static void errorFit(const Dictionary& dataSet, const QString& withError);
    static Dictionary createXYFromFittingFunction(const Dictionary& fitting);
    static Dictionary createXYSubPlotFromLevel(const Array& levels, const Array& fromScoring, const Array& withWeight);

    // ---- Graph settings and plotting ----
    // The style is applied to the plot, which draws again.
    void updateGraphWithProperties(const Dictionary& properties) override;
    // The axis titles, ranges and tick counts a data set proposes to the style presets.
    static Dictionary graphSettingsOf(const Dictionary& dataSet);
    void setGraphProperties(const Dictionary& dataSet);
    void updateGraphPropertiesWith(const Dictionary& dataSet) { setGraphProperties(dataSet); }
    // A data set whose "doPlot" is set is prepared (reaction-time histogram, statistics and legend;
    // quick fit) and added to the plot, which then takes the selected style.
    void plotDataSet(const Dictionary& dataSet);
    // Every data set of the tree plotted again.
    void updateGraph();
    // A reaction-time control changed: the selected item is plotted again; after updateRTStats the
    // statistics are recomputed on that plot.
    void updateRTGraph();
    void updateRTStats();
    bool shouldUpdateStats() const { return shouldUpdateStats_; }

    // ---- Fitting groups and fittable data ----
    void enableFittingSettings(bool enabled);
    void enablePerformanceFitting(bool enabled);
    void enableRTFitting(bool enabled);
    void enableCustomFitting(bool enabled);
    // The selected XY data set, or the first summary table of a selected experiment ("Mean", "Std"
    // and "Variables"; not "Independent Variables", "Events" or "Trials").
    std::optional<Dictionary> findFittableData() const;
    void resetCustomFittingProperties();
    void updateCustomFittingPropertiesWith(const Dictionary& table);

    // ---- Fit settings and the fitting thread ----
    // A percentage control of the performance fit changed (sender and its value; other senders
    // give no value): the three percentages constrained, the selected item plotted again.
    void updateFitting(AnalysisControl sender, double value = 0.0);
    // Starts a fit of the fittable data: threaded, the built-in or custom fit with the bootstrap
    // settings on the fitting thread; not threaded, the custom fit at once. Nothing while a
    // threaded fit runs.
    void launchFittingThread(bool threaded);
    // The start/stop button's action: on starts a threaded fit, off stops the one running. With
    // nothing to fit no fit starts: the button goes back off and the panel says so.
    void startFitting(bool on);
    // The panel's fitting state entered (progress shown, groups disabled, button on) or left.
    void startstopFittingProgress(bool start);
    // Kept for the method pop-up's action, which changes nothing by itself.
    void updatFittingSettings() {}
    bool isCurrentlyFitting() const { return currentlyFitting; }
    // The seed of the fits' random draws; none (the default) takes the time.
    void setFittingSeed(std::optional<unsigned> seed) { fittingSeed = seed; }
    // The fitting thread's progress and stop flag, and whether it runs.
    FittingWorker& fittingWorker() { return *worker; }

    // The built-in fit of a performance data set and the custom fit of a summary table (none: the
    // plot is emptied and nothing else happens), on the fitting thread or at once; the result is
    // applied to the plot view on the main thread.
    void updateBuiltinFittingGraphWith(const Dictionary& dataSet, bool threaded);
    void updateCustomFittingGraphWith(const std::optional<Dictionary>& table, bool threaded);

    // ---- The custom-fit group ----
    // The functions pop-up, the name field and the variable pop-ups' action.
    // No sender: the pop-up's choice shown again, without a fit.
    void updateCustomFitting(std::optional<AnalysisControl> sender);
    // The model (CustomFittingFExpression) or transform (CustomFittingYExpression) text edited:
    // stored in the chosen user-defined function, then fitted at once.
    void textDidChange(AnalysisControl view);

    // ---- The results outline ----
    // "Staircase" with "Parameter Rate", "Adjustment" with a trial index and "Threshold", else empty.
    static QString analysisKind(const Dictionary& data);
    // The tab an experiment opens on: the last "Fitting" or "Trials", else the first that is not
    // "Independent Variables" or "Events", else none.
    static std::optional<int> chosenTab(const std::vector<ResultTable>& tables);
    // The result tables that get a tab: non-empty, first of their name.
    static std::vector<ResultTable> tabbedTables(const Array& tables);
    // A cell of the outline edited: only data sets store it; "doPlot" plots again.
    void outlineViewSetObjectValue(const Dictionary& item, const QString& identifier);
    // A threaded fit still running is abandoned: it fits the row that was chosen before.
    void outlineViewSelectionDidChange();
    // The selected row shown: plot, tables, panes and fitting groups. Without a sender only the plot
    // is redone, and the style presets keep their settings.
    void outlineViewAction(bool withSender);
    // The data of the selected experiment's table of that name, for its tab.
    std::optional<Dictionary> tableDataForTab(const QString& label) const;

private:
    void performFittingInThread();
    unsigned nextFittingSeed() const;
    void applyBuiltinFit(Dictionary input, const BuiltinFitResult& result);
    void applyCustomFit(const CustomFitResult& result);
    std::optional<Dictionary> customFunctionNamed(const QString& name) const;
    void storeCustomFunctions();
    void showDataSetItem(const Dictionary& item, bool withSender);
    void showGroupItem(const Dictionary& item);
    void showExperimentItem(const Dictionary& item);
    void prepareRTDataSet(Dictionary dataSet);
    std::optional<Dictionary> selectedItem() const;
    std::optional<Dictionary> selectedDataSet() const;
    void openWritten(const QString& path) const;
    void exportDataSummary(const QString& extension);
    // Adds the session read from its files; logResults logs the results list as an import does.
    int addSessionFromFiles(const QString& basePath, bool logResults);
    void rememberSessions() const;

    Array theExperimentsList;
    bool shouldUpdateStats_ = false;
    Array customFunctionsList;
    int nbBuiltins = 0;
    AnalysisSettings analysisSettings;
    ResultsOutline* resultOutlineView = nullptr;
    DataGraph* graphView = nullptr;
    GraphStyles* graphpropertiesPanel = nullptr;
    std::unique_ptr<Spreadsheet> dataSummarySpreadsheet;
    bool CustomFittingFeature = false;
    bool currentlyFitting = false;
    std::optional<unsigned> fittingSeed;
    std::unique_ptr<FittingWorker> worker;
    std::function<void(const QString&)> openFile;
    std::function<void(QTableView&)> printTable;
    bool restoring = false;
};

// The session data file at a session's base path.
inline constexpr const char* kSessionDataExtension = "dtspx";
// The base path of the session a chosen file belongs to: the session data file's path without its
// extension; any other file's path as it is.
QString sessionBasePath(const QString& file);
// The largest session data file read.
inline constexpr qint64 kMaximumSessionFileSize = qint64(64) << 20;

}  // namespace tp
