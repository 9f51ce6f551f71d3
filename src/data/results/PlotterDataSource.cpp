#include "data/results/PlotterDataSource.h"

#include "data/results/EventsReport.h"
#include "data/results/PerformanceFits.h"
#include "data/results/ReactionTimes.h"
#include "data/results/ResultGroups.h"
#include "data/results/ResultTables.h"
#include "data/results/ResultsOutline.h"
#include "data/results/ReversalAnalysis.h"
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/values/PropertyListIO.h"
#include "runner/experiment/SessionFiles.h"

#include <QDir>
#include <QFileInfo>

namespace tp {

namespace {

QString sessionDate(const Value& date)
{
    return date.toDateTime().toString(QStringLiteral("dd/MM/yy, HH:mm:ss"));
}

Dictionary experimentItem(const Dictionary& header)
{
    return Dictionary{
        {"ObjectType", "Experiment"},
        {"TitleName", QStringLiteral("%1 - %2").arg(header.stringValue("ExpID"), header.stringValue("ExpTitle"))},
        {"SubjectName", QStringLiteral("%1 (%2)").arg(header.stringValue("Subject"), header.stringValue("Group"))},
        {"SessionName", QStringLiteral("#%1 (%2)").arg(header.stringValue("Session"), sessionDate(header.value("Date")))}};
}

QString expandedTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return paths::home();
    if (path.startsWith(QLatin1String("~/")))
        return paths::resolve(path);
    return path;
}

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

PlotterDataSource::PlotterDataSource() = default;
PlotterDataSource::~PlotterDataSource() = default;

// ---- What a run hands over ----

Dictionary PlotterDataSource::generateReport(const Array& reports) { return tp::generateReport(reports); }

void PlotterDataSource::setResultsListWith(const Array& results, const Dictionary& withHeaderInfo,
                                           const Dictionary& withReports)
{
    addResultsListWith(results, withHeaderInfo, withReports);
}

void PlotterDataSource::saveSessionDataForPath(const QString& path)
{
    logError(QStringLiteral("saveSessionDataForPath"),
             QStringLiteral("the session data text '%1' cannot be written by this analysis window").arg(path));
}

// ---- Results lists ----

void PlotterDataSource::addResultsListWith(const Array& results, const Dictionary& withHeaderInfo,
                                           const Dictionary& withReports)
{
    Dictionary experiment = experimentItem(withHeaderInfo);
    if (isEntryAlreadyListed(experiment)) {
        if (resultOutlineView)
            resultOutlineView->deselectAll();
        return;
    }
    experiment.setValue(QStringLiteral("doPlot"), true);
    Array collected;
    experiment.setValue(QStringLiteral("DataSets"), makeResultsListWith(results, collected));
    experiment.setValue(QStringLiteral("Data"), makeResultTables(collected, withReports));
    theExperimentsList.insert(0, experiment);
    if (resultOutlineView) {
        resultOutlineView->reloadData();
        resultOutlineView->selectRowAlone(0);
    }
}

Array PlotterDataSource::makeResultsListWith(const Array& results, Array& collectInfoTo) const
{
    return ResultsListBuilder(analysisSettings).makeResultsListWith(results, collectInfoTo);
}

std::optional<Dictionary> PlotterDataSource::makeResultWith(const Dictionary& record, const QString& type,
                                                            const QString& key) const
{
    return ResultsListBuilder(analysisSettings).makeResultWith(record, type, key);
}

qsizetype PlotterDataSource::addToRootData(Dictionary table, const Value& value, const QString& key)
{
    return tp::addToRootData(table, value, key);
}

bool PlotterDataSource::isEntryAlreadyListed(const Dictionary& experiment) const
{
    for (const Value& listed : theExperimentsList) {
        const Dictionary item = listed.toDictionary();
        bool equal = true;
        for (const char* key : {"TitleName", "SubjectName", "SessionName"})
            equal = equal && item.stringValue(QLatin1String(key)) == experiment.stringValue(QLatin1String(key));
        if (equal)
            return true;
    }
    return false;
}

// ---- Session data files ----

int PlotterDataSource::importDataFile(const QString& basePath)
{
    appLog(QStringLiteral("Importing session data from: %1").arg(basePath));
    const QString path = basePath + QLatin1Char('.') + QLatin1String(kSessionDataExtension);
    if (QFileInfo(path).size() > kMaximumSessionFileSize) {
        logError(QStringLiteral("importDataFile"),
                 QStringLiteral("the session data file '%1' is larger than %2 MiB and is not read")
                     .arg(path)
                     .arg(kMaximumSessionFileSize >> 20));
        return fileUnreadable;
    }
    QString reason;
    const std::optional<Value> content = plist::readFile(path, &reason);
    if (!content || !content->isDictionary()) {
        if (content)
            reason = QStringLiteral("its root is no dictionary");
        logError(QStringLiteral("importDataFile"), QStringLiteral("'%1' cannot be read: %2").arg(path, reason));
        return fileUnreadable;
    }
    const Dictionary file = content->toDictionary();
    const std::optional<Dictionary> reports = reloadReport(basePath);

    const Value experiment = file.value(QStringLiteral("Experiment"));
    const Value data = file.value(QStringLiteral("Data"));
    if (experiment.isDictionary() && data.isArray()) {
        const Dictionary properties = experiment.toDictionary().dictionaryValue(QStringLiteral("Properties"));
        const Dictionary header = sessionHeader(properties, properties.value(QStringLiteral("Session")));
        appLog(QStringLiteral("resultsList = %1").arg(describe(data)));
        setResultsListWith(data.toArray(), header, reports.value_or(Dictionary()));
        if (resultOutlineView)
            resultOutlineView->refreshForSelection();
        return 0;
    }
    if (!experiment.isNull() && !data.isNull())
        logWarning(QStringLiteral("importDataFile"),
                   QStringLiteral("'%1' holds an \"Experiment\" that is no dictionary or a \"Data\" that is no "
                                  "array; it is skipped")
                       .arg(path));
    appLog(QStringLiteral("The selected data file '%1' is not correctly formatted: it was either not created by "
                          "Tessaphorine or has been corrupted!")
               .arg(basePath));
    return fileMalformed;
}

QString PlotterDataSource::dataSetFolder() const
{
    const QString preferred = expandedTilde(appServices().getPrefsForKey(QStringLiteral("defaultdirectory")).toString());
    if (isFolder(preferred))
        return preferred;

    QString folder = paths::defaultDataFolder();
    // Without its trailing slash, so that a file of that name is seen as one.
    const QFileInfo info(QDir::cleanPath(folder));
    if (!info.exists()) {
        if (QDir().mkpath(folder)) {
            SetCustomIconForFileOrFolder(paths::resource(QStringLiteral("DataFolder.icns")), folder);
        } else {
            appLog(QStringLiteral("Error in PlotterDataSource:addDataSet: Cannot create the experiment folder '%1'!")
                       .arg(folder));
            folder = paths::desktop();
        }
    } else if (!info.isDir()) {
        appLog(QStringLiteral("Error in creating Data folder in PlotterDataSource:addDataSet: filename '%1' already "
                              "exists but is not a folder!!!")
                   .arg(folder));
        folder = paths::desktop();
    }
    appServices().setPrefsObject(folder, QStringLiteral("defaultdirectory"));
    return folder;
}

void PlotterDataSource::addDataSet()
{
    const QStringList files =
        dialogService().runOpenPanelForFiles(dataSetFolder(), QLatin1String(kSessionDataExtension));
    loadDataSetPanelDidEnd(files, files.isEmpty() ? 0 : 1);
}

void PlotterDataSource::loadDataSetPanelDidEnd(const QStringList& files, int returnCode)
{
    if (returnCode != 1)
        return;
    for (const QString& file : files) {
        const QFileInfo info(file);
        const QString basePath = info.suffix() == QLatin1String(kSessionDataExtension)
                                     ? info.path() + QLatin1Char('/') + info.completeBaseName()
                                     : file;
        if (const int code = importDataFile(basePath); code != 0)
            appLog(QStringLiteral("Problem occurred while importing data file (error #%1): %2").arg(code).arg(file));
    }
}

void PlotterDataSource::removeDataSet()
{
    if (!resultOutlineView)
        return;
    const std::vector<Dictionary> selected = resultOutlineView->selectedItems();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        Dictionary item = *it;
        item.setValue(QStringLiteral("Delete"), "YES");
    }
    removeObjectsWithKey(QStringLiteral("Delete"), theExperimentsList);
    resultOutlineView->deselectAll();
    resultOutlineView->reloadData();
}

void PlotterDataSource::removeObjectsWithKey(const QString& key, Array array)
{
    for (qsizetype i = array.count() - 1; i >= 0; --i) {
        const Dictionary element = array.at(i).toDictionary();
        if (element.value(QStringLiteral("DataSets")).isArray())
            removeObjectsWithKey(key, element.arrayValue(QStringLiteral("DataSets")));
        if (!element.value(key).isNull())
            array.removeAt(i);
    }
}

// ---- Events report ----

std::optional<Dictionary> PlotterDataSource::reloadReport(const QString& basePath) const
{
    return tp::reloadReport(basePath);
}

// ---- Reaction times ----

Dictionary PlotterDataSource::MakeHistoXY(const Array& list, float withBinWidth) const
{
    return tp::MakeHistoXY(list, withBinWidth, analysisSettings.rtWindow);
}

std::optional<Dictionary> PlotterDataSource::Statistics(const Array& list, bool withFilter) const
{
    return tp::Statistics(list, withFilter, analysisSettings.rtWindow);
}

std::optional<Dictionary> PlotterDataSource::Statistics(const Array& list) const { return Statistics(list, true); }

unsigned PlotterDataSource::nbRTtrialsperresponsetype(const Dictionary& record)
{
    return tp::nbRTtrialsperresponsetype(record);
}

unsigned PlotterDataSource::nbRTtrials(const Dictionary& record) { return tp::nbRTtrials(record); }

std::optional<Dictionary> PlotterDataSource::makeLegendForRT(const std::optional<Dictionary>& statistics)
{
    return tp::makeLegendForRT(statistics);
}

// ---- Staircase and adjustment analysis ----

void PlotterDataSource::staircaseAdditionalAnalysis(const Dictionary& dataSet) const
{
    tp::staircaseAdditionalAnalysis(dataSet, analysisSettings.staircase);
}

void PlotterDataSource::adjustmentAdditionalAnalysis(const Dictionary& dataSet) const
{
    tp::adjustmentAdditionalAnalysis(dataSet, analysisSettings.adjustment);
}

std::optional<Dictionary> PlotterDataSource::selectedDataSet() const
{
    if (!resultOutlineView)
        return std::nullopt;
    const std::vector<Dictionary> selected = resultOutlineView->selectedItems();
    if (selected.empty() || selected.front().stringValue(QStringLiteral("ObjectType")) != QLatin1String("DataSet"))
        return std::nullopt;
    return selected.front();
}

namespace {

Dictionary storedOptions(const Dictionary& dataSet)
{
    return dataSet.dictionaryValue(QStringLiteral("RawData"))
        .dictionaryValue(QStringLiteral("Threshold"))
        .dictionaryValue(QStringLiteral("Options"));
}

// The reversals marked or not, where the data set's markers say whether they are shown.
bool showMarkers(Dictionary dataSet, bool shown)
{
    const Value markers = dataSet.value(QStringLiteral("Markers"));
    if (!markers.isDictionary() || !markers.toDictionary().contains(QStringLiteral("Show")))
        return false;
    markers.toDictionary().setValue(QStringLiteral("Show"), shown);
    return true;
}

}  // namespace

void PlotterDataSource::updateStaircaseSettings(AnalysisControl sender)
{
    const std::optional<Dictionary> item = selectedDataSet();
    if (!item)
        return;
    ReversalChoices& choices = analysisSettings.staircase;
    switch (sender) {
    case AnalysisControl::StaircasePeakTroughReversals:
    case AnalysisControl::StaircaseMeanComputation:
        staircaseAdditionalAnalysis(*item);
        break;
    case AnalysisControl::StaircaseShowReversals:
        if (!showMarkers(*item, choices.showReversals))
            return;
        break;
    case AnalysisControl::StaircaseShowOriginalEstimation: {
        const Dictionary options = storedOptions(*item);
        choices.peakTroughReversals = options.isEmpty() ? QStringLiteral("Troughs")
                                                        : options.stringValue(QStringLiteral("TroughsPeaks"));
        choices.meanComputation = options.isEmpty() ? QStringLiteral("Arithmetic")
                                                    : options.stringValue(QStringLiteral("MeanCalculation"));
        resultOutlineView->settingsChanged();
        staircaseAdditionalAnalysis(*item);
        break;
    }
    default:
        return;
    }
    resultOutlineView->plotNeedsDisplay();
}

void PlotterDataSource::updateAdjustmentSettings(AnalysisControl sender)
{
    const std::optional<Dictionary> item = selectedDataSet();
    if (!item)
        return;
    ReversalChoices& choices = analysisSettings.adjustment;
    switch (sender) {
    case AnalysisControl::AdjustmentMeanComputation:
        adjustmentAdditionalAnalysis(*item);
        break;
    case AnalysisControl::AdjustmentShowReversals:
        if (!showMarkers(*item, choices.showReversals))
            return;
        break;
    case AnalysisControl::AdjustmentShowOriginalEstimation: {
        const Dictionary options = storedOptions(*item);
        choices.meanComputation = options.isEmpty() ? QStringLiteral("Arithmetic")
                                                    : options.stringValue(QStringLiteral("MeanCalculation"));
        resultOutlineView->settingsChanged();
        adjustmentAdditionalAnalysis(*item);
        break;
    }
    default:
        return;
    }
    resultOutlineView->plotNeedsDisplay();
}

// ---- Quick fits ----

void PlotterDataSource::dataFit(const Dictionary& dataSet) const { tp::dataFit(dataSet, analysisSettings.fit); }

void PlotterDataSource::errorFit(const Dictionary& dataSet, const QString& withError)
{
    tp::errorFit(dataSet, withError);
}

Dictionary PlotterDataSource::createXYFromFittingFunction(const Dictionary& fitting)
{
    return tp::createXYFromFittingFunction(fitting);
}

Dictionary PlotterDataSource::createXYSubPlotFromLevel(const Array& levels, const Array& fromScoring,
                                                       const Array& withWeight)
{
    return tp::createXYSubPlotFromLevel(levels, fromScoring, withWeight);
}

}  // namespace tp
