#pragma once
// The analysis window's controller without its widgets: the result tree (theExperimentsList), the
// analysis settings its panes hold, and the operations on them: the results view a run hands its
// records and events to, the import and removal of sessions, the reaction-time, staircase and
// adjustment analyses and the quick fits. The window puts its widgets around it, binds its controls
// to settings(), and lends it the outline view through a small interface; files are chosen through
// the dialog service.
// Main thread only.

#include "data/database/SessionImportTarget.h"
#include "data/results/AnalysisSettings.h"
#include "model/values/PropertyList.h"
#include "runner/experiment/ResultsView.h"

#include <QString>

#include <optional>

namespace tp {

class ResultsOutline;

class PlotterDataSource final : public ResultsView, public SessionImportTarget {
public:
    PlotterDataSource();
    ~PlotterDataSource() override;

    // The window's outline view (not owned; null for none).
    void setOutline(ResultsOutline* outline) { resultOutlineView = outline; }

    AnalysisSettings& settings() { return analysisSettings; }
    const AnalysisSettings& settings() const { return analysisSettings; }

    // The root of the result tree: one experiment item per session, newest first.
    const Array& experimentsList() const { return theExperimentsList; }

    // ---- What a run hands over when it closes ----
    Dictionary generateReport(const Array& reports) override;
    void setResultsListWith(const Array& results, const Dictionary& withHeaderInfo,
                            const Dictionary& withReports) override;
    void saveSessionDataForPath(const QString& path) override;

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

    // ---- Quick fits, with the fitting choices of the settings ----
    void dataFit(const Dictionary& dataSet) const;
    static void errorFit(const Dictionary& dataSet, const QString& withError);
    static Dictionary createXYFromFittingFunction(const Dictionary& fitting);
    static Dictionary createXYSubPlotFromLevel(const Array& levels, const Array& fromScoring, const Array& withWeight);

private:
    std::optional<Dictionary> selectedDataSet() const;
    QString dataSetFolder() const;

    Array theExperimentsList;
    AnalysisSettings analysisSettings;
    ResultsOutline* resultOutlineView = nullptr;
};

// The session data file at a session's base path.
inline constexpr const char* kSessionDataExtension = "dtspx";
// The largest session data file read.
inline constexpr qint64 kMaximumSessionFileSize = qint64(64) << 20;

}  // namespace tp
