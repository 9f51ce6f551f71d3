/*
 * Feeds the analysis window: it keeps the list of loaded sessions and turns the outline's
 * selection into tables, plots and fits. Runs and session data files both end in
 * addResultsListWith, which puts a new experiment at the top of theExperimentsList and notes the
 * list in the preferences. A change of selection or settings goes through outlineViewAction, which
 * shows the chosen data set, group or experiment and plots it by way of plotDataSet. Quick fits
 * run at once on the calling thread, long ones on the worker, and currentlyFitting keeps the two
 * apart. Dictionaries and arrays are shared handles here: a value set through a copy shows in the
 * list, and several methods depend on that.
 */
#include "data/results/PlotterDataSource.h"

#include "data/fitting/BuiltinFitting.h"
#include "data/fitting/CustomFitting.h"
#include "data/fitting/FittingSettings_p.h"
#include "data/fitting/FittingWorker.h"
#include "data/fitting/PerformanceFits_p.h"
#include "data/plot/DataGraph.h"
#include "data/results/EventsReport.h"
#include "data/results/ReactionTimes_p.h"
#include "data/results/ResultGroups_p.h"
#include "data/results/ResultTables_p.h"
#include "data/results/ResultsOutline_p.h"
#include "data/results/ReversalAnalysis_p.h"
#include "data/results/SessionDataText.h"
#include "data/tables/Spreadsheet_p.h"
#include "data/tables/TablePrinter_p.h"
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/settings/PreferenceNames.h"
#include "model/values/DataSummaryText.h"
#include "model/values/PropertyListIO.h"
#include "runner/session/SessionFiles.h"
#include "widgets/tables/DataSummaryTable.h"

#include <QDesktopServices>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>

#include <QFileInfo>

#include <algorithm>
#include <ctime>

namespace tp {

namespace {

// The seconds matter beyond display: this text becomes part of "SessionName", which
// isEntryAlreadyListed compares, so two runs with the same session number still count as different
// sessions when their start times differ by a second.
QString sessionDate(const Value& date)
{
    return date.toDateTime().toString(QStringLiteral("dd/MM/yy, HH:mm:ss"));
}

// The key under which an experiment item holds the base path of its files. rememberSessions stores
// these paths and removeSession looks sessions up by them, so an item without the key is neither
// restored at the next start nor found by path.
const QString kSessionPath = QStringLiteral("SessionPath");

// Builds the three texts that name a session in the outline and identify it in
// isEntryAlreadyListed. An "ExpID" of E1 with the title Contrast gives "E1 - Contrast", subject S1
// in group A gives "S1 (A)". Both values go to one arg call, so a "%1" typed into a title is not
// replaced a second time.
Dictionary experimentItem(const Dictionary& header)
{
    Dictionary item{
        {"ObjectType", "Experiment"},
        {"TitleName", QStringLiteral("%1 - %2").arg(header.stringValue("ExpID"), header.stringValue("ExpTitle"))},
        {"SubjectName", QStringLiteral("%1 (%2)").arg(header.stringValue("Subject"), header.stringValue("Group"))},
        {"SessionName", QStringLiteral("#%1 (%2)").arg(header.stringValue("Session"), sessionDate(header.value("Date")))}};
    // The path is copied when the header has one and left out otherwise, so that an empty string
    // is not stored in its place.
    if (const QString path = header.stringValue(kSessionPath); !path.isEmpty())
        item.setValue(kSessionPath, path);
    return item;
}

// Handles "~" alone and paths that begin with "~/". A form such as "~name/data" is returned
// unchanged, as is an absolute or empty path.
QString expandedTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return paths::home();
    if (path.startsWith(QLatin1String("~/")))
        return paths::resolve(path);
    return path;
}

// The test for an empty path comes first, so an unset preference is no folder and dataSetFolder
// goes on to its default.
bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

PlotterDataSource::PlotterDataSource()
    : dataSummarySpreadsheet(std::make_unique<Spreadsheet>()), worker(std::make_unique<FittingWorker>())
{
    // FittingMonitor queues this call to the thread the worker lives on, so the view is not
    // touched from the fitting thread. The view is looked up on each call because it may not be
    // set.
    worker->progress().onProgress = [this](int steps) {
        if (resultOutlineView)
            resultOutlineView->setFittingProgress(steps);
    };
    // The worker calls this after it has applied or dropped the fit's result.
    // startstopFittingProgress must come first: it clears currentlyFitting, and while that is set
    // launchFittingThread would refuse the quick fit that outlineViewAction asks for.
    worker->onFinished = [this] {
        startstopFittingProgress(false);
        // The row chosen during the fit was shown while a fit ran, which refuses its quick fit.
        if (worker->wasAbandoned())
            outlineViewAction(false);
    };
}
// Destroying the worker asks a running fit to stop and waits for its thread, so closing takes as
// long as the fit needs to notice the request.
PlotterDataSource::~PlotterDataSource() = default;

// ---- Awakening ----

namespace {

// The text of one ready-made function, in the same three parts that a user-defined entry of
// customFunctionsList has.
struct BuiltinFunction {
    const char* name;
    const char* fExpression;
    const char* yExpression;
};
// Each model text is made of lines: a "#" title, the parameters with their ranges, the formula in
// x and, in two of them, a "?" line with a value derived from the parameters. CSF's peak is where
// the slope of (a+b*x)*e^(-c*x) is zero, at x = 1/c-a/b; VSM's knee is where in^2 equals (x^2)*k.
constexpr BuiltinFunction builtinFunctions[] = {
    {"Linear", "# Linear Model\na = -inf:inf; b = -inf:inf\na*x+b", "# y Transform (use 'y' if none)\ny"},
    {"CSF", "# Contrast Sensitivity Function\na = 0:1;b = 0:2;c = 0:0.5\n(a+b*x)*(e^(-c*x))\n? peak = 1/c-a/b",
     "# Sensitivity instead of threshold\n1/y"},
    {"VSM", "# Variance Summation Model\nin = 0:inf; k = 0:inf\nsqrt(in^2+(x^2)*k)\n? knee = sqrt(1/k)*in",
     "# Threshold\ny"},
    {"TvC", "# Threshold vs Contrast function\ns=1:10; k=1:10; p=1:10; q=1:5\n(x^(1-p)*(s+x^q)^2)/(k*(s*p+(p-q)*x^q))",
     "# Threshold\ny"},
};

}  // namespace

// Puts the built-in functions at the front of customFunctionsList and the stored ones behind them.
// That order has to hold: storeCustomFunctions and customFunctionItems tell the two kinds apart by
// position alone, through nbBuiltins.
void PlotterDataSource::awakeFromNib()
{
    CustomFittingFeature = true;
    customFunctionsList = Array();
    for (const BuiltinFunction& f : builtinFunctions)
        customFunctionsList.append(Dictionary{{"Name", f.name},
                                              {"FExpression", QString::fromUtf8(f.fExpression)},
                                              {"YExpression", QString::fromUtf8(f.yExpression)},
                                              {"UserDefined", false}});
    // Counted between the two loops, so the boundary follows the table above by itself when a
    // function is added to or taken from it.
    nbBuiltins = int(customFunctionsList.count());
    const Value stored = appServices().getPrefsForKey(QLatin1String(preference::customFittingFunctions));
    // Entries that are no dictionaries are passed over. The others are deep copies, so later edits
    // of a name or an expression change the list here and reach the preferences when
    // storeCustomFunctions runs.
    if (stored.isArray()) {
        for (const Value& function : stored.toArray())
            if (function.isDictionary())
                customFunctionsList.append(function.toDictionary().deepMutableCopy());
    } else {
        appLog(QStringLiteral("No custom function defined..."));
    }
    resetCustomFittingProperties();
    enablePerformanceFitting(false);
    enableRTFitting(false);
}

// Three commands come first, then the built-in names, then the user's, with empty entries between
// the blocks. With the four built-ins and one user function the empty entries are at 3 and 8, and
// the user's name is at 9.
QStringList PlotterDataSource::customFunctionItems() const
{
    QStringList items{QStringLiteral("Add New"), QStringLiteral("Remove"), QStringLiteral("None"), QString()};
    for (qsizetype i = 0; i < customFunctionsList.count(); ++i) {
        if (i == nbBuiltins)
            items.append(QString());
        items.append(customFunctionsList.at(i).toDictionary().stringValue(QStringLiteral("Name")));
    }
    // The loop does not reach index nbBuiltins when there is no user function, so the empty entry
    // after the built-ins is added here and the list has the same layout in both cases.
    if (customFunctionsList.count() == nbBuiltins)
        items.append(QString());
    return items;
}

// ---- What a run hands over ----

Dictionary PlotterDataSource::generateReport(const Array& reports) { return tp::generateReport(reports); }

// Adds to the sessions already listed and does not replace them. A session that is listed already
// is not added again.
void PlotterDataSource::setResultsListWith(const Array& results, const Dictionary& withHeaderInfo,
                                           const Dictionary& withReports)
{
    addResultsListWith(results, withHeaderInfo, withReports);
}

namespace {

// Logs the failure and also shows it, so a lost export is noticed. The subject is lower-cased for
// the sentence: with "Table" the message reads "The table could not be written to ...", while the
// alert's title keeps its capital.
void alertUnwritten(const QString& operation, const QString& path, const QString& reason,
                    const QString& what = QStringLiteral("Session data text"))
{
    const QString message = QStringLiteral("The %1 could not be written to %2: %3").arg(what.toLower(), path, reason);
    logError(operation, message);
    dialogService().runAlert(what, message, {QStringLiteral("OK")});
}

}  // namespace

// Writes the text of the selected item, and does nothing when no row is selected.
void PlotterDataSource::saveSessionDataForPath(const QString& path)
{
    const std::optional<QString> text = createSessionDataString();
    if (!text)
        return;
    QString reason;
    if (!writeSessionDataText(path, *text, &reason))
        alertUnwritten(QStringLiteral("saveSessionDataForPath"), path, reason);
}

// ---- Summary tables ----

QTableView* PlotterDataSource::getDataTableView() const
{
    return resultOutlineView ? resultOutlineView->dataTable() : nullptr;
}

// An experiment shows its tables in tabs, so the table meant is the one in the chosen tab; for a
// data set or a group it is the single data table. resultOutlineView needs no test of its own
// here, since selectedItem gives nothing without it.
QTableView* PlotterDataSource::getCurrentDataTableView() const
{
    const std::optional<Dictionary> item = selectedItem();
    if (!item)
        return nullptr;
    if (item->stringValue(QStringLiteral("ObjectType")) == QLatin1String("Experiment"))
        return resultOutlineView->selectedTabTable();
    return getDataTableView();
}

void PlotterDataSource::printDataSummary(const QString& sender)
{
    appLog(QStringLiteral("printDataSummary sender: %1").arg(sender));
    QTableView* table = getCurrentDataTableView();
    if (!table)
        return;
    // When a printTable function is set, it takes the place of the printer and its dialog.
    if (printTable) {
        printTable(*table);
        return;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer, table->window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The printable area is taken in pixels at the printer's own resolution, and the same
    // resolution is passed along, so that the size and the scale belong together. Both are read
    // after the dialog, where the user may have changed printer or paper.
    if (!TablePrinter(*table, printer.pageLayout().paintRectPixels(printer.resolution()).size(), printer.resolution())
             .print(printer))
        logError(QStringLiteral("printDataSummary"),
                 QStringLiteral("the printer \"%1\" could not be painted on").arg(printer.printerName()));
}

void PlotterDataSource::textfileDataSummary()
{
    QTableView* table = getCurrentDataTableView();
    if (!table)
        return;
    // A cancelled panel gives an empty path, which is passed on as return code 0 and writes
    // nothing.
    const QString path = dialogService().runSavePanel(QString(), QString(), QStringLiteral("txt"));
    saveDataSummaryPanelDidEnd(path, path.isEmpty() ? 0 : 1, table);
}

void PlotterDataSource::saveDataSummaryPanelDidEnd(const QString& path, int returnCode, QTableView* table)
{
    if (returnCode == 1 && table)
        saveDataSummaryAsTextFile(path, table);
}

// Returns true once the file is written. A failure has already been shown to the user by then, so
// a caller needs the result just to decide whether to go on, as exportDataSummary does before it
// opens the file.
bool PlotterDataSource::saveDataSummaryAsTextFile(const QString& path, QTableView* table)
{
    if (!table)
        return false;
    // The expanded path is used for the message as well, so the user reads where the file was
    // really meant to go.
    const QString target = expandedTilde(path);
    QString reason;
    if (writeSessionDataText(target, dataSummaryText(*table), &reason))
        return true;
    alertUnwritten(QStringLiteral("saveDataSummaryAsTextFile"), target, reason, QStringLiteral("Table"));
    return false;
}

// A view without a model gives an empty string.
QString PlotterDataSource::stringForDataSummaryinTableView(const QTableView& table)
{
    return table.model() ? dataSummaryText(*table.model(), {}, {}) : QString();
}

void PlotterDataSource::excelDataSummary() { exportDataSummary(QStringLiteral("xls")); }

void PlotterDataSource::numbersDataSummary() { exportDataSummary(QStringLiteral("txt")); }

// Writes the current table to the documents folder and opens it. The text is the same for both
// extensions; the extension affects the file's name and so which application opens it.
void PlotterDataSource::exportDataSummary(const QString& extension)
{
    QTableView* table = getCurrentDataTableView();
    if (!table)
        return;
    const QString path =
        firstFreeTemporaryPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), extension);
    if (extension == QLatin1String("xls"))
        appLog(QStringLiteral("Export to Excel File: %1").arg(path));
    if (saveDataSummaryAsTextFile(path, table))
        openWritten(path);
}

bool PlotterDataSource::validateMenuItem(MenuAction action) const
{
    if (action != MenuAction::ExportSessionData)
        return true;
    // The top-level rows are the experiment items of the tree's root.
    const std::optional<Dictionary> item = selectedItem();
    // The comparison is by identity and not by content: the selected row must be the very
    // dictionary in the list. A data set or a group below an experiment therefore leaves the
    // export disabled.
    return item && std::any_of(theExperimentsList.begin(), theExperimentsList.end(), [&](const Value& experiment) {
               return experiment.isDictionary() && experiment.toDictionary().isIdenticalTo(*item);
           });
}

// An openFile function, when set, replaces the desktop's own handler.
void PlotterDataSource::openWritten(const QString& path) const
{
    if (openFile)
        openFile(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// ---- Session data text ----

QString PlotterDataSource::createSessionDataString(const Dictionary& item)
{
    // Text the view currently shows for the item takes precedence over text made afresh from the
    // item's data.
    if (resultOutlineView)
        if (std::optional<QString> shown = resultOutlineView->sessionDataTextShown(item))
            return *shown;
    return sessionDataText(item);
}

std::optional<QString> PlotterDataSource::createSessionDataString()
{
    const std::optional<Dictionary> item = selectedItem();
    if (!item)
        return std::nullopt;
    return createSessionDataString(*item);
}

void PlotterDataSource::exportSessionData(const QString& title)
{
    if (!resultOutlineView)
        return;
    // The texts are keyed by file stem, and the selection is walked from its end to its start.
    // When two items share a stem the later assignment replaces the earlier one, so the item
    // nearer the start of the selection is kept.
    std::map<QString, QString> texts;
    const std::vector<Dictionary> items = resultOutlineView->selectedItems();
    for (auto item = items.crbegin(); item != items.crend(); ++item)
        texts[sessionDataFileStem(*item)] = createSessionDataString(*item);
    if (title == QLatin1String("Export as Text File")) {
        const QString folder =
            dialogService().runFolderPanel(dataSetFolder(), QStringLiteral("Select Destination Folder"));
        // The file export writes one file for each stem; the other two titles join the texts into
        // a single file further down.
        saveSessionDataPanelDidEnd(folder, folder.isEmpty() ? 0 : 1, texts);
        return;
    }
    QString extension;
    if (title == QLatin1String("Excel"))
        extension = QStringLiteral("xls");
    else if (title == QLatin1String("Numbers"))
        extension = QStringLiteral("txt");
    else
        return;
    // The map is sorted by stem, so the sessions appear in the joined file in the order of their
    // names and not in the order of the selection. Each text has a line end before and after it,
    // which leaves a gap between two sessions.
    QString joined;
    for (const auto& [stem, text] : texts)
        joined += kTextLineEnd + text + kTextLineEnd;
    const QString path = firstFreeTemporaryPath(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), extension);
    QString reason;
    if (!writeSessionDataText(path, joined, &reason)) {
        alertUnwritten(QStringLiteral("exportSessionData"), path, reason);
        return;
    }
    openWritten(path);
}

// A file that fails is reported and the loop goes on, so one bad path does not cost the remaining
// sessions.
void PlotterDataSource::saveSessionDataPanelDidEnd(const QString& folder, int returnCode,
                                                   const std::map<QString, QString>& texts)
{
    if (returnCode != 1)
        return;
    for (const auto& [stem, text] : texts) {
        const QString path = QStringLiteral("%1/%2.txt").arg(folder, stem);
        QString reason;
        if (!writeSessionDataText(path, text, &reason))
            alertUnwritten(QStringLiteral("saveSessionDataPanelDidEnd"), path, reason);
    }
}

// ---- Results lists ----

void PlotterDataSource::addResultsListWith(const Array& results, const Dictionary& withHeaderInfo,
                                           const Dictionary& withReports)
{
    Dictionary experiment = experimentItem(withHeaderInfo);
    // A session already listed is left as it is. The selection is cleared, the new results are
    // dropped, and no error is returned, so importing the same file twice still ends with code 0.
    if (isEntryAlreadyListed(experiment)) {
        if (resultOutlineView)
            resultOutlineView->deselectAll();
        return;
    }
    experiment.setValue(QStringLiteral("doPlot"), true);
    Array collected;
    // This call fills collected while it builds the data sets, and makeResultTables reads it on
    // the next line, so the two cannot change places.
    experiment.setValue(QStringLiteral("DataSets"), makeResultsListWith(results, collected));
    experiment.setValue(QStringLiteral("Data"), makeResultTables(collected, withReports));
    // The newest session goes to the top, which is why row 0 is selected below. restoreSessions
    // has to walk its stored list backwards because of this.
    theExperimentsList.insert(0, experiment);
    if (resultOutlineView) {
        resultOutlineView->reloadData();
        resultOutlineView->selectRowAlone(0);
    }
    rememberSessions();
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

// Two sessions are the same when title, subject and session texts all agree. The path plays no
// part, so a run just finished and the same run read back from its file match.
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
    const int code = addSessionFromFiles(basePath, true);
    if (code == 0 && resultOutlineView)
        resultOutlineView->refreshForSelection();
    return code;
}

int PlotterDataSource::addSessionFromFiles(const QString& basePath, bool logResults)
{
    const QString path = basePath + QLatin1Char('.') + QLatin1String(kSessionDataExtension);
    // The size is checked before the file is parsed, so an oversized one is not read into memory.
    // A missing file has size 0 for QFileInfo, passes this test and is left to the read below.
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
        // Content that was read but has the wrong root leaves no reason behind, so one is set
        // here; otherwise the reason from the reader is logged.
        if (content)
            reason = QStringLiteral("its root is no dictionary");
        logError(QStringLiteral("importDataFile"), QStringLiteral("'%1' cannot be read: %2").arg(path, reason));
        return fileUnreadable;
    }
    const Dictionary file = content->toDictionary();
    // The events report is optional. Without one an empty dictionary is handed on below and the
    // session is still listed.
    const std::optional<Dictionary> reports = reloadReport(basePath);

    const Value experiment = file.value(QStringLiteral("Experiment"));
    const Value data = file.value(QStringLiteral("Data"));
    if (experiment.isDictionary() && data.isArray()) {
        const Dictionary properties = experiment.toDictionary().dictionaryValue(QStringLiteral("Properties"));
        Dictionary header = sessionHeader(properties, properties.value(QStringLiteral("Session")));
        // Set before the results are added, because experimentItem copies the path from the header
        // and rememberSessions stores it from there.
        header.setValue(kSessionPath, basePath);
        if (logResults)
            appLog(QStringLiteral("resultsList = %1").arg(describe(data)));
        setResultsListWith(data.toArray(), header, reports.value_or(Dictionary()));
        return 0;
    }
    // The extra warning is for a file that has both entries but of the wrong kind. When one of
    // them is missing, just the general message below is logged. Both cases return fileMalformed.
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

// Gives the folder in which the panels open: the preferred one if it is a folder, else the default
// one, created when missing, else the desktop. The call may therefore create a folder and change
// the preference.
QString PlotterDataSource::dataSetFolder()
{
    const QString preferred =
        expandedTilde(appServices().getPrefsForKey(QLatin1String(preference::defaultDirectory)).toString());
    if (isFolder(preferred))
        return preferred;

    QString folder = paths::defaultDataFolder();
    // Without its trailing slash, so that a file of that name is seen as one.
    const QFileInfo info(QDir::cleanPath(folder));
    if (!info.exists()) {
        // The icon is set just when the folder has been made here; a default folder that already
        // exists keeps its looks.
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
    // The result is stored, the desktop fallback included, so the next call finds a valid
    // preferred folder and returns at the top without trying the default again.
    appServices().setPrefsObject(folder, QLatin1String(preference::defaultDirectory));
    return folder;
}

// Takes off the session data extension and nothing else. A file "/data/a.b" plus that extension
// gives "/data/a.b", since completeBaseName cuts at the last dot. A path with another suffix is
// taken to be a base path already and is returned unchanged.
QString sessionBasePath(const QString& file)
{
    const QFileInfo info(file);
    if (info.suffix() != QLatin1String(kSessionDataExtension))
        return file;
    return info.path() + QLatin1Char('/') + info.completeBaseName();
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
    // Files are imported in the order given and each goes to the top of the list, so the last one
    // ends up first and selected. A file that fails is logged and the others still load.
    for (const QString& file : files) {
        if (const int code = importDataFile(sessionBasePath(file)); code != 0)
            appLog(QStringLiteral("Problem occurred while importing data file (error #%1): %2").arg(code).arg(file));
    }
}

// Works in two steps: the selected items are marked with a "Delete" key, then removeObjectsWithKey
// takes out what is marked. A data set or a group inside an experiment can be removed this way as
// well as a whole session.
void PlotterDataSource::removeDataSet()
{
    if (!resultOutlineView)
        return;
    const std::vector<Dictionary> selected = resultOutlineView->selectedItems();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        // This copy shares its contents with the entry in theExperimentsList, so the mark set on
        // it is found there afterwards. A deep copy here would leave nothing to remove.
        Dictionary item = *it;
        item.setValue(QStringLiteral("Delete"), "YES");
    }
    // The marked rows leave the list before the view deselects and reloads, so the reload shows
    // the shortened list.
    removeObjectsWithKey(QStringLiteral("Delete"), theExperimentsList);
    resultOutlineView->deselectAll();
    resultOutlineView->reloadData();
    rememberSessions();
}

// Removes the sessions at a base path without needing a selection, and works without a view. An
// empty path matches nothing; otherwise it would match the sessions that have no path.
void PlotterDataSource::removeSession(const QString& basePath)
{
    bool listed = false;
    for (const Value& value : theExperimentsList) {
        Dictionary item = value.toDictionary();
        if (!basePath.isEmpty() && item.stringValue(kSessionPath) == basePath) {
            item.setValue(QStringLiteral("Delete"), "YES");
            listed = true;
        }
    }
    if (!listed)
        return;
    removeObjectsWithKey(QStringLiteral("Delete"), theExperimentsList);
    if (resultOutlineView) {
        resultOutlineView->deselectAll();
        resultOutlineView->reloadData();
    }
    rememberSessions();
}

// Stores the base paths in the order of the list, top first. Sessions without a path are left out.
void PlotterDataSource::rememberSessions() const
{
    // While restoreSessions adds sessions one at a time, the list is incomplete. Storing it then
    // would overwrite the saved paths with a shorter list.
    if (restoring)
        return;
    Array kept;
    for (const Value& listed : theExperimentsList)
        if (const QString path = listed.toDictionary().stringValue(kSessionPath); !path.isEmpty())
            kept.append(path);
    const QString key = QLatin1String(kSessionsKey);
    // With nothing to keep and nothing stored there is no reason to write. When something is
    // stored, an empty list is written as a null value below, so that sessions the user removed do
    // not come back.
    if (kept.isEmpty() && appServices().getPrefsForKey(key).isNull())
        return;
    appServices().setPrefsObject(kept.isEmpty() ? Value() : Value(kept), key);
}

// Reloads the sessions of the last time, then stores the list again, so paths that are gone or
// failed to load are dropped from the preferences.
void PlotterDataSource::restoreSessions()
{
    const Value stored = appServices().getPrefsForKey(QLatin1String(kSessionsKey));
    if (!stored.isArray())
        return;
    const Array paths = stored.toArray();
    restoring = true;
    // Walked from the end because each session is inserted at the top: stored A, B, C are loaded
    // as C, B, A and stand as A, B, C again.
    for (qsizetype i = paths.count() - 1; i >= 0; --i) {
        const QString basePath = paths.at(i).toString();
        if (basePath.isEmpty())
            continue;
        if (!QFileInfo::exists(basePath + QLatin1Char('.') + QLatin1String(kSessionDataExtension))) {
            appLog(QStringLiteral("The session '%1' shown in the analysis window is no longer on disk: it is left out")
                       .arg(basePath));
            continue;
        }
        if (const int code = addSessionFromFiles(basePath, false); code != 0)
            appLog(QStringLiteral("Problem occurred while importing data file (error #%1): %2").arg(code).arg(basePath));
    }
    // Must be cleared before rememberSessions, which does nothing while it is set.
    restoring = false;
    rememberSessions();
    if (resultOutlineView && !theExperimentsList.isEmpty())
        resultOutlineView->refreshForSelection();
}

// The array is passed by value but shares its contents, so removals show in the caller's list.
// What an element has under the key does not matter; that it is not null is enough.
void PlotterDataSource::removeObjectsWithKey(const QString& key, Array array)
{
    // Goes from the end so that removing index i does not shift the elements still to be visited.
    // Nested "DataSets" are handled first, whether or not the element itself is then removed.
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

// Gives the first selected item when it is a data set. With several rows selected the others are
// not looked at, even if the first is a group and the second a data set.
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

// The reversals marked or not, where the data set's markers say whether they are shown.
bool showMarkers(Dictionary dataSet, bool shown)
{
    // The markers are a dictionary inside the data set, and setting "Show" through this handle
    // changes the data set itself. False means the set has no such switch, and the callers then
    // skip the redraw.
    const Value markers = dataSet.value(QStringLiteral("Markers"));
    if (!markers.isDictionary() || !markers.toDictionary().contains(QStringLiteral("Show")))
        return false;
    markers.toDictionary().setValue(QStringLiteral("Show"), shown);
    return true;
}

}  // namespace

// Handles the controls of the staircase pane for the selected data set. Cases that break redraw
// the plot; cases that return leave it alone.
void PlotterDataSource::updateStaircaseSettings(AnalysisControl sender)
{
    const std::optional<Dictionary> item = selectedDataSet();
    if (!item)
        return;
    ReversalChoices& choices = analysisSettings.staircase;
    switch (sender) {
    case AnalysisControl::StaircasePeakTroughReversals:
    case AnalysisControl::StaircaseMeanComputation:
        // The choices are kept for the track as well as used, so that they belong to this data set
        // and not just to the pane.
        keepTrackChoices(*item, choices);
        staircaseAdditionalAnalysis(*item);
        break;
    case AnalysisControl::StaircaseShowReversals:
        if (!showMarkers(*item, choices.showReversals))
            return;
        break;
    case AnalysisControl::StaircaseShowOriginalEstimation:
        // Goes back to the run's own choices. This has to come before the analysis, which reads
        // analysisSettings.staircase through this reference, and before settingsChanged, which
        // lets the pane show them.
        choices = runsOwnChoices(*item, choices);
        keepTrackChoices(*item, choices);
        resultOutlineView->settingsChanged();
        staircaseAdditionalAnalysis(*item);
        break;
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
        keepTrackChoices(*item, choices);
        adjustmentAdditionalAnalysis(*item);
        break;
    case AnalysisControl::AdjustmentShowReversals:
        if (!showMarkers(*item, choices.showReversals))
            return;
        break;
    case AnalysisControl::AdjustmentShowOriginalEstimation:
        // Unlike the staircase case, just the way of computing the mean is taken from the run; the
        // other adjustment choices stay as the user set them.
        choices.meanComputation = runsOwnChoices(*item, choices).meanComputation;
        keepTrackChoices(*item, choices);
        resultOutlineView->settingsChanged();
        adjustmentAdditionalAnalysis(*item);
        break;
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

// ---- Graph settings and plotting ----

void PlotterDataSource::updateGraphWithProperties(const Dictionary& properties)
{
    if (graphView)
        graphView->setGraphProperties(properties);
    if (resultOutlineView)
        resultOutlineView->plotNeedsDisplay();
}

namespace {

// Copies the keys that are present and leaves the others unset in the target, so the reader can
// tell a missing setting from an empty one.
void copyKeys(Dictionary& to, const Dictionary& from, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString k = QLatin1String(key);
        if (from.contains(k))
            to.setValue(k, from.value(k));
    }
}

// The largest mean + 3 standard deviations of the sets that have statistics; 0 with none.
double rtRangeEnd(const Dictionary& rtSets)
{
    double end = 0.0;
    bool found = false;
    rtSets.forEach([&](const QString&, const Value& set) {
        const Dictionary statistics = set.toDictionary().dictionaryValue(QStringLiteral("Statistics"));
        if (!set.toDictionary().value(QStringLiteral("Statistics")).isDictionary())
            return;
        // Mean 0.5 and Std 0.1 give 0.8, mean 0.4 and Std 0.2 give 1.0, so the two together end
        // the range at 1.0.
        const double candidate =
            statistics.doubleValue(QStringLiteral("Mean")) + 3 * statistics.doubleValue(QStringLiteral("Std"));
        // The first candidate is taken as it is and not compared with the starting 0, so the
        // result is the largest of real candidates even if they are negative.
        end = found ? std::max(end, candidate) : candidate;
        found = true;
    });
    return end;
}

}  // namespace

// Derives the axis settings from a data set without changing it. A type not handled below gets the
// tick counts at the most.
Dictionary PlotterDataSource::graphSettingsOf(const Dictionary& dataSet)
{
    Dictionary p;
    if (dataSet.contains(QStringLiteral("NbTicks"))) {
        p.setValue(QStringLiteral("XNbTicks"), dataSet.value(QStringLiteral("NbTicks")));
        p.setValue(QStringLiteral("YNbTicks"), dataSet.value(QStringLiteral("NbTicks")));
    }
    const QString type = dataSet.stringValue(QStringLiteral("Type"));
    if (type == QLatin1String("XY") || type == QLatin1String("Function")) {
        copyKeys(p, dataSet, {"XTitle", "YTitle", "YMin", "YMax"});
        const Array x = dataSet.arrayValue(QStringLiteral("X"));
        float xMin = 0.0f;
        float xMax = 100.0f;
        // The range is the first and the last X, not a search for the smallest and largest, so it
        // relies on X being in ascending order. Without points the set's own limits count if both
        // are there, and 0 to 100 otherwise.
        if (!x.isEmpty()) {
            xMin = x.first().toFloat();
            xMax = x.last().toFloat();
        } else if (dataSet.contains(QStringLiteral("XMin")) && dataSet.contains(QStringLiteral("XMax"))) {
            xMin = dataSet.floatValue(QStringLiteral("XMin"));
            xMax = dataSet.floatValue(QStringLiteral("XMax"));
        }
        p.setValue(QStringLiteral("XMin"), xMin);
        p.setValue(QStringLiteral("XMax"), xMax);
    } else if (type == QLatin1String("TrialHistory")) {
        copyKeys(p, dataSet, {"XTitle", "YTitle", "YMin", "YMax"});
        // Trials are numbered from 1, so with 40 values in Y the axis runs from 1 to 40.
        p.setValue(QStringLiteral("XMin"), 1);
        p.setValue(QStringLiteral("XMax"), dataSet.arrayValue(QStringLiteral("Y")).count());
    } else if (type == QLatin1String("RT")) {
        copyKeys(p, dataSet, {"XTitle", "YTitle"});
        p.setValue(QStringLiteral("XMin"), 0.0);
        p.setValue(QStringLiteral("YMin"), 0.0);
        p.setValue(QStringLiteral("YMax"), 1.0);
        p.setValue(QStringLiteral("XMax"), rtRangeEnd(dataSet.dictionaryValue(QStringLiteral("RTSets"))));
    }
    return p;
}

void PlotterDataSource::setGraphProperties(const Dictionary& dataSet)
{
    if (graphpropertiesPanel)
        graphpropertiesPanel->setStyleProperties(graphSettingsOf(dataSet));
}

// Fills in what an RT set needs before it is drawn: the chosen distribution, its histogram and its
// legend. The parameter is a handle, so the values land in the caller's data set, where
// plotDataSet's later steps find them.
void PlotterDataSource::prepareRTDataSet(Dictionary dataSet)
{
    const QString setName = analysisSettings.includePostStimulus ? QStringLiteral("Post-Stimulus RT")
                                                                 : QStringLiteral("Stimulus RT");
    dataSet.setValue(QStringLiteral("CurrentSet"), setName);
    Dictionary set = dataSet.dictionaryValue(QStringLiteral("RTSets")).dictionaryValue(setName);
    const Value distribution = set.value(QStringLiteral("Distribution"));
    if (!distribution.isArray())
        return;
    // The setting is in thousandths of the unit used from here on: 50 becomes 0.05.
    const float binWidth = analysisSettings.binWidth / 1000.0f;
    dataSet.setValue(QStringLiteral("BinWidth"), binWidth);
    dataSet.setValue(QStringLiteral("HistoXY"), MakeHistoXY(distribution.toArray(), binWidth));
    // Statistics are recomputed just after updateRTStats has asked for it; a plain redraw keeps
    // those already in the set. Since set is a handle into "RTSets", the new ones stay there for
    // later redraws.
    if (shouldUpdateStats_) {
        if (std::optional<Dictionary> statistics = Statistics(distribution.toArray())) {
            statistics->setValue(QStringLiteral("Variable"), setName);
            set.setValue(QStringLiteral("Statistics"), *statistics);
        }
        shouldUpdateStats_ = false;
    }
    // Runs after the recomputation so that the legend shows the new numbers. It also runs without
    // one, from the statistics the set already had.
    if (set.value(QStringLiteral("Statistics")).isDictionary())
        if (const std::optional<Dictionary> legend =
                makeLegendForRT(set.dictionaryValue(QStringLiteral("Statistics"))))
            dataSet.setValue(QStringLiteral("Legends"), *legend);
}

// Draws one data set, or does nothing when its "doPlot" is off. It does not clear the graph, so
// callers reset it first and can then put several sets on top of one another.
void PlotterDataSource::plotDataSet(const Dictionary& dataSet)
{
    if (!dataSet.boolValue(QStringLiteral("doPlot")))
        return;
    if (dataSet.stringValue(QStringLiteral("Type")) == QLatin1String("RT")) {
        const Dictionary set = dataSet.dictionaryValue(QStringLiteral("RTSets"))
                                   .dictionaryValue(analysisSettings.includePostStimulus
                                                        ? QStringLiteral("Post-Stimulus RT")
                                                        : QStringLiteral("Stimulus RT"));
        // Called before the test below, so "CurrentSet" is updated even for a set that has no
        // distribution and is not drawn.
        prepareRTDataSet(dataSet);
        if (!set.value(QStringLiteral("Distribution")).isArray())
            return;
    }
    // The fit comes before addData, so that the set handed to the graph already has what the fit
    // put into it.
    dataFit(dataSet);
    if (graphView)
        graphView->addData(dataSet);
    // Adding data may be followed by the user's own style: what the panel holds is applied last
    // and so wins.
    if (graphpropertiesPanel)
        if (const std::optional<Dictionary> style = graphpropertiesPanel->getStyleProperties())
            updateGraphWithProperties(*style);
}

// Redraws the plottable sets of all listed sessions, whatever is selected. It looks at the data
// sets directly under an experiment and at those one level down in a group; deeper nesting is not
// followed.
void PlotterDataSource::updateGraph()
{
    if (graphView)
        graphView->resetData();
    for (const Value& experiment : theExperimentsList) {
        for (const Value& element : experiment.toDictionary().arrayValue(QStringLiteral("DataSets"))) {
            const Dictionary item = element.toDictionary();
            const QString type = item.stringValue(QStringLiteral("ObjectType"));
            if (type == QLatin1String("DataSet")) {
                plotDataSet(item);
            } else if (type == QLatin1String("Group")) {
                for (const Value& inner : item.arrayValue(QStringLiteral("DataSets")))
                    if (inner.toDictionary().stringValue(QStringLiteral("ObjectType")) == QLatin1String("DataSet"))
                        plotDataSet(inner.toDictionary());
            }
        }
    }
    if (resultOutlineView)
        resultOutlineView->plotNeedsDisplay();
}

// Shows the selection again with a false argument, so the user's axis and fit settings are not
// replaced as they would be by a new selection.
void PlotterDataSource::updateRTGraph() { outlineViewAction(false); }

void PlotterDataSource::updateRTStats()
{
    // Set before the redraw, which is what reads the flag, in prepareRTDataSet.
    shouldUpdateStats_ = true;
    updateRTGraph();
}

// ---- Fitting groups and fittable data ----

void PlotterDataSource::enableFittingSettings(bool enabled)
{
    if (resultOutlineView)
        resultOutlineView->enableFittingGroup(FittingGroup::Settings, enabled);
}

void PlotterDataSource::enablePerformanceFitting(bool enabled)
{
    if (resultOutlineView)
        resultOutlineView->enableFittingGroup(FittingGroup::Performance, enabled);
}

void PlotterDataSource::enableRTFitting(bool enabled)
{
    if (resultOutlineView)
        resultOutlineView->enableFittingGroup(FittingGroup::ReactionTime, enabled);
}

void PlotterDataSource::enableCustomFitting(bool enabled)
{
    if (CustomFittingFeature && resultOutlineView)
        resultOutlineView->enableFittingGroup(FittingGroup::Custom, enabled);
}

// With several rows selected the first one counts. No view and no selection both give nothing, so
// a caller that gets an item knows that resultOutlineView is set.
std::optional<Dictionary> PlotterDataSource::selectedItem() const
{
    if (!resultOutlineView)
        return std::nullopt;
    const std::vector<Dictionary> selected = resultOutlineView->selectedItems();
    if (selected.empty())
        return std::nullopt;
    return selected.front();
}

// Finds what a fit would work on: the selected data set when it is of type "XY", or the first
// suitable summary table of a selected experiment. A group gives nothing.
std::optional<Dictionary> PlotterDataSource::findFittableData() const
{
    const std::optional<Dictionary> item = selectedItem();
    if (!item)
        return std::nullopt;
    const QString type = item->stringValue(QStringLiteral("ObjectType"));
    if (type == QLatin1String("DataSet")) {
        // Fitting is allowed unless the set says otherwise: a missing "AllowFitting" counts as
        // yes.
        if (item->contains(QStringLiteral("AllowFitting")) && !item->boolValue(QStringLiteral("AllowFitting")))
            return std::nullopt;
        if (item->stringValue(QStringLiteral("Type")) == QLatin1String("XY"))
            return item;
        return std::nullopt;
    }
    if (type != QLatin1String("Experiment") || !item->value(QStringLiteral("Data")).isArray())
        return std::nullopt;
    for (const Value& entry : item->arrayValue(QStringLiteral("Data"))) {
        const Dictionary table = entry.toDictionary();
        const QString name = table.stringValue(QStringLiteral("Name"));
        if (name == QLatin1String("Independent Variables") || name == QLatin1String("Events") ||
            name == QLatin1String("Trials"))
            continue;
        const Dictionary data = table.dictionaryValue(QStringLiteral("Data"));
        if (data.isEmpty())
            continue;
        // A table needs all three entries. The search goes on past one that lacks any of them, so
        // the order of the tables decides just between complete ones.
        if (data.contains(QStringLiteral("Mean")) && data.contains(QStringLiteral("Std")) &&
            data.contains(QStringLiteral("Variables")))
            return data;
    }
    return std::nullopt;
}

// Empties the choices that depend on the selected table. selectedFunction is left alone here;
// updateCustomFittingPropertiesWith sets it to "None" when a new table comes in.
void PlotterDataSource::resetCustomFittingProperties()
{
    CustomFitChoices& c = analysisSettings.custom;
    c.xChoices.clear();
    c.yChoices.clear();
    c.sigmaChoices.clear();
    c.xVariable.clear();
    c.yVariable.clear();
    c.sigmaVariable.clear();
    c.currentFunction.clear();
    c.fExpression.clear();
    c.yExpression.clear();
    if (resultOutlineView)
        resultOutlineView->resetCustomFittingProperties();
}

// Sets the custom-fit group up for a new table: no function, and the first variable and first
// column as x and y.
void PlotterDataSource::updateCustomFittingPropertiesWith(const Dictionary& table)
{
    if (!CustomFittingFeature)
        return;
    CustomFitChoices& c = analysisSettings.custom;
    c.selectedFunction = QStringLiteral("None");
    c.currentFunction = c.selectedFunction;
    enableCustomFitting(true);
    // Called without a control, it clears the expressions for "None" but does not start a fit.
    // That matters here, because the x and y choices are filled in just afterwards.
    updateCustomFitting(std::nullopt);
    const CustomFitChoicesOfTable choices = customFitChoicesOf(table);
    c.xChoices = choices.variables;
    c.yChoices = choices.columns;
    // "None" stands in front, so the default for sigma is no error column, while x and y default
    // to the first real entry. On an empty list value(0) gives an empty string.
    c.sigmaChoices = QStringList{QStringLiteral("None")} + choices.columns;
    c.xVariable = c.xChoices.value(0);
    c.yVariable = c.yChoices.value(0);
    c.sigmaVariable = c.sigmaChoices.value(0);
    if (resultOutlineView)
        resultOutlineView->settingsChanged();
    // Last, since the quick fit reads the variables and the function set above.
    launchFittingThread(false);
}

// ---- Fit settings and the fitting thread ----

void PlotterDataSource::updateFitting(AnalysisControl sender, double value)
{
    const PercentControl control = sender == AnalysisControl::FittingMissRate      ? PercentControl::MissRate
                                   : sender == AnalysisControl::FittingChanceLevel ? PercentControl::ChanceLevel
                                   : sender == AnalysisControl::FittingCriterion   ? PercentControl::Criterion
                                                                                   : PercentControl::Other;
    if (control != PercentControl::Other) {
        constrainPercentages(analysisSettings.fit, control, value);
        if (resultOutlineView)
            resultOutlineView->settingsChanged();
    }
    outlineViewAction(false);
}

void PlotterDataSource::launchFittingThread(bool threaded)
{
    // Holds for quick fits too: while the worker runs, a request is dropped and not queued. After
    // an abandoned fit the worker's onFinished shows the selection again and so makes up for it.
    if (currentlyFitting)
        return;
    if (!threaded) {
        updateCustomFittingGraphWith(findFittableData(), false);
        return;
    }
    startstopFittingProgress(true);
    performFittingInThread();
}

void PlotterDataSource::startFitting(bool on)
{
    if (!on) {
        // Asks the worker to end early but does not abandon it, so the result it returns is still
        // applied. A new selection, by contrast, calls abandon and the result is dropped.
        worker->requestStop();
        return;
    }
    // A fit of nothing would only switch every group on at its end, the empty ones included.
    if (!currentlyFitting && !findFittableData()) {
        if (resultOutlineView) {
            resultOutlineView->setFittingButton(false);
            resultOutlineView->showFittingMessage(
                QStringLiteral("Nothing to fit: choose a data set, or a session whose results have a summary table."));
        }
        return;
    }
    launchFittingThread(true);
}

// Chooses the kind of long fit by the title. "Performance (" at its start means the built-in fit;
// other sets and summary tables, which go by the chosen custom function, take the other way.
void PlotterDataSource::performFittingInThread()
{
    const std::optional<Dictionary> data = findFittableData();
    if (data && data->stringValue(QStringLiteral("TitleName")).startsWith(QLatin1String("Performance (")))
        updateBuiltinFittingGraphWith(*data, true);
    else
        updateCustomFittingGraphWith(data, true);
}

// Switches the window between fitting and idle. The groups are disabled for the length of a fit
// and enabled together at its end, so a caller that wants fewer of them has to show the selection
// again.
void PlotterDataSource::startstopFittingProgress(bool start)
{
    if (resultOutlineView)
        resultOutlineView->showFittingProgress(start, start ? fittingProgressMaximum(analysisSettings.bootstrap) : 0);
    dialogService().setProgressShown(start);
    // The note is cleared at the start but not at the end. The worker applies the result before it
    // reports the end, so clearing here on a stop would wipe the note the new fit has just set.
    if (start && resultOutlineView)
        resultOutlineView->showFittingMessage(QString());
    enableFittingSettings(!start);
    enablePerformanceFitting(!start);
    enableRTFitting(!start);
    enableCustomFitting(!start);
    currentlyFitting = start;
    if (resultOutlineView)
        resultOutlineView->setFittingButton(start);
}

// A set fittingSeed makes fits repeatable. Otherwise the clock in whole seconds is used, so two
// fits begun within one second share a seed.
unsigned PlotterDataSource::nextFittingSeed() const
{
    return fittingSeed.value_or(unsigned(std::time(nullptr)));
}

void PlotterDataSource::updateBuiltinFittingGraphWith(const Dictionary& dataSet, bool threaded)
{
    // The request is put together on the calling thread, before the worker starts, so the fit
    // works from the settings of this moment and does not read analysisSettings while the user
    // changes them.
    BuiltinFitRequest request = builtinFitRequest(dataSet, analysisSettings.fit,
                                                  fitSettingCodes(analysisSettings.bootstrap, threaded), nextFittingSeed());
    if (!threaded) {
        applyBuiltinFit(dataSet, builtinFitting(request, nullptr));
        return;
    }
    // The job runs on the fitting thread and returns a second function, which the worker runs
    // later on its own thread. Drawing belongs in that second one. start refuses when a thread
    // exists; currentlyFitting has kept callers from getting here then.
    worker->start([this, dataSet, request = std::move(request)](FitMonitor& monitor) -> std::function<void()> {
        auto result = std::make_shared<BuiltinFitResult>(builtinFitting(request, &monitor));
        return [this, dataSet, result] { applyBuiltinFit(dataSet, *result); };
    });
}

void PlotterDataSource::applyBuiltinFit(Dictionary input, const BuiltinFitResult& result)
{
    // Tested before the graph is reset, so a set that cannot be fitted leaves the present plot
    // standing.
    if (result.notXY)
        return;
    if (graphView)
        graphView->resetData();
    if (result.noTag) {
        errorFit(input, QString());
        return;
    }
    Dictionary shown = result.dataSet;
    // The points are taken from the set that was fitted and put into the result, so that the plot
    // shows the input's own X and Y beside the new curve.
    shown.setValue(QStringLiteral("X"), input.value(QStringLiteral("X")));
    shown.setValue(QStringLiteral("Y"), input.value(QStringLiteral("Y")));
    updateGraphPropertiesWith(shown);
    if (graphView)
        graphView->addData(shown);
    // The fit's start cleared the note beside the plot; the refit's own judgement takes its place.
    if (resultOutlineView) {
        resultOutlineView->showFittingMessage(fitNotesMessage(Array{shown}));
        resultOutlineView->plotNeedsDisplay();
    }
}

// Gathers the custom choices into a request and runs it at once or on the worker. Without a table,
// or when no request can be made from it, an empty result is applied, which clears the graph.
void PlotterDataSource::updateCustomFittingGraphWith(const std::optional<Dictionary>& table, bool threaded)
{
    const CustomFitChoices& c = analysisSettings.custom;
    CustomFitRequest choices;
    choices.xVariable = c.xVariable;
    choices.yColumn = c.yVariable;
    choices.sigmaColumn = c.sigmaVariable;
    choices.functionName = c.currentFunction;
    choices.model = c.fExpression;
    choices.transform = c.yExpression;
    choices.settings = fitSettingCodes(analysisSettings.bootstrap, threaded);
    choices.seed = nextFittingSeed();
    std::optional<CustomFitRequest> request;
    if (table)
        request = customFitRequest(*table, choices);
    if (!threaded) {
        applyCustomFit(request ? customFitting(*request, nullptr) : CustomFitResult{});
        return;
    }
    worker->start([this, request = std::move(request)](FitMonitor& monitor) -> std::function<void()> {
        auto result = std::make_shared<CustomFitResult>(request ? customFitting(*request, &monitor) : CustomFitResult{});
        return [this, result] { applyCustomFit(*result); };
    });
}

void PlotterDataSource::applyCustomFit(const CustomFitResult& result)
{
    if (graphView)
        graphView->resetData();
    if (result.dataSet) {
        updateGraphPropertiesWith(*result.dataSet);
        if (graphView)
            graphView->addData(*result.dataSet);
        if (graphpropertiesPanel)
            if (const std::optional<Dictionary> style = graphpropertiesPanel->getStyleProperties())
                updateGraphWithProperties(*style);
        // A successful fit is the moment at which edited functions are saved, so an expression
        // that cannot be fitted yet does not reach the preferences while it is being typed. With
        // built-ins alone there is nothing to store.
        if (result.fitted && customFunctionsList.count() > nbBuiltins)
            storeCustomFunctions();
    }
    if (resultOutlineView)
        resultOutlineView->plotNeedsDisplay();
}

// ---- The custom-fit group ----

std::optional<Dictionary> PlotterDataSource::customFunctionNamed(const QString& name) const
{
    for (const Value& entry : customFunctionsList)
        if (entry.toDictionary().stringValue(QStringLiteral("Name")) == name)
            return entry.toDictionary();
    return std::nullopt;
}

void PlotterDataSource::storeCustomFunctions()
{
    Array userDefined;
    // Starts behind the built-ins, which are made anew at each start and would appear twice if
    // they were stored. The copies are deep, so later edits do not reach into the stored value.
    for (qsizetype i = nbBuiltins; i < customFunctionsList.count(); ++i)
        userDefined.append(customFunctionsList.at(i).toDictionary().deepMutableCopy());
    appServices().setPrefsObject(userDefined, QLatin1String(preference::customFittingFunctions));
}

// Handles the controls of the custom-fit group. Without a sender it just brings the expressions in
// line with selectedFunction; with one it also starts a quick fit at the end.
void PlotterDataSource::updateCustomFitting(std::optional<AnalysisControl> sender)
{
    CustomFitChoices& c = analysisSettings.custom;
    if (sender == AnalysisControl::CustomFittingXVariables || sender == AnalysisControl::CustomFittingYVariables ||
        sender == AnalysisControl::CustomFittingSigmaVariables) {
        launchFittingThread(false);
        return;
    }
    if (sender == AnalysisControl::CustomFittingCurrentFunction) {
        // A rename looks the entry up by the old name, still in selectedFunction, and gives it the
        // new one from currentFunction. selectedFunction has to follow afterwards, or the next
        // edit would look for a name that is gone.
        std::optional<Dictionary> entry = customFunctionNamed(c.selectedFunction);
        if (!entry)
            return;
        entry->setValue(QStringLiteral("Name"), QString(c.currentFunction));
        c.selectedFunction = c.currentFunction;
        if (resultOutlineView) {
            resultOutlineView->customFunctionItemsChanged();
            resultOutlineView->settingsChanged();
        }
        return;
    }
    if (sender && sender != AnalysisControl::CustomFittingFunctions)
        return;

    QString title = c.selectedFunction;
    if (title == QLatin1String("Add New")) {
        // The number is the length of the list before the new entry is added, so with the four
        // built-ins the first function is "function #4". It starts with the expressions shown at
        // the moment.
        title = QStringLiteral("function #%1").arg(customFunctionsList.count());
        customFunctionsList.append(Dictionary{{"Name", title},
                                              {"FExpression", QString(c.fExpression)},
                                              {"YExpression", QString(c.yExpression)},
                                              {"UserDefined", true}});
        c.selectedFunction = title;
        if (resultOutlineView)
            resultOutlineView->customFunctionItemsChanged();
    } else if (title == QLatin1String("Remove")) {
        // The menu's choice is now the word "Remove", so the function meant is the one in
        // currentFunction, which has not been changed yet. Built-in functions are not removed.
        const std::optional<Dictionary> entry = customFunctionNamed(c.currentFunction);
        if (!entry || !entry->boolValue(QStringLiteral("UserDefined")))
            return;
        customFunctionsList.removeAt(customFunctionsList.indexOfIdentical(*entry));
        // The list is stored at once, so that a removed function does not come back at the next start.
        storeCustomFunctions();
        title = QStringLiteral("None");
        c.selectedFunction = title;
        if (resultOutlineView)
            resultOutlineView->customFunctionItemsChanged();
    }
    c.currentFunction = title;
    const std::optional<Dictionary> entry = customFunctionNamed(title);
    // A title without an entry, other than "None", leaves the expressions as they are and starts
    // no fit.
    if (!entry && title != QLatin1String("None")) {
        if (resultOutlineView)
            resultOutlineView->settingsChanged();
        return;
    }
    if (!entry) {
        appLog(QStringLiteral("Function not defined: %1").arg(title));
        c.fExpression.clear();
        c.yExpression.clear();
        c.functionEditable = false;
        c.variablesEnabled = false;
    } else {
        c.fExpression = entry->stringValue(QStringLiteral("FExpression"));
        c.yExpression = entry->stringValue(QStringLiteral("YExpression"));
        // The expressions of a built-in function can be shown and used but not edited; "None"
        // disables the variables as well.
        c.functionEditable = entry->boolValue(QStringLiteral("UserDefined"));
        c.variablesEnabled = true;
    }
    if (resultOutlineView)
        resultOutlineView->settingsChanged();
    if (sender)
        launchFittingThread(false);
}

// Copies the edited expression into the selected function and refits at once. The edit stays in
// memory until a fit succeeds, when applyCustomFit stores the list.
void PlotterDataSource::textDidChange(AnalysisControl view)
{
    appLog(QStringLiteral("launchCustomFittingThread from textDidChange"));
    const CustomFitChoices& c = analysisSettings.custom;
    if (std::optional<Dictionary> entry = customFunctionNamed(c.selectedFunction)) {
        if (view == AnalysisControl::CustomFittingFExpression)
            entry->setValue(QStringLiteral("FExpression"), QString(c.fExpression));
        else if (view == AnalysisControl::CustomFittingYExpression)
            entry->setValue(QStringLiteral("YExpression"), QString(c.yExpression));
    }
    launchFittingThread(false);
}

// ---- The results outline ----

QString PlotterDataSource::analysisKind(const Dictionary& data)
{
    if (data.contains(QStringLiteral("Parameter Rate")))
        return QStringLiteral("Staircase");
    if ((data.contains(QStringLiteral("Index Trial")) || data.contains(QStringLiteral("Trial Index"))) &&
        data.contains(QStringLiteral("Threshold")))
        return QStringLiteral("Adjustment");
    return {};
}

std::optional<int> PlotterDataSource::chosenTab(const std::vector<ResultTable>& tables)
{
    std::optional<int> chosen;
    // There is no break, so the last match wins: with Independent Variables, Trials, Fitting and
    // Events the result is 2, the Fitting tab.
    for (int i = 0; i < int(tables.size()); ++i)
        if (tables[std::size_t(i)].name == QLatin1String("Fitting") || tables[std::size_t(i)].name == QLatin1String("Trials"))
            chosen = i;
    if (chosen)
        return chosen;
    // Without a Fitting or Trials table, the first one that holds results is chosen. If there are
    // just variables and events, no tab is chosen.
    for (int i = 0; i < int(tables.size()); ++i)
        if (tables[std::size_t(i)].name != QLatin1String("Independent Variables") &&
            tables[std::size_t(i)].name != QLatin1String("Events"))
            return i;
    return std::nullopt;
}

// Leaves out empty tables and keeps the first of those with the same name, because a tab is later
// looked up by its name in tableDataForTab.
std::vector<ResultTable> PlotterDataSource::tabbedTables(const Array& tables)
{
    std::vector<ResultTable> tabbed;
    for (const Value& entry : tables) {
        const Dictionary table = entry.toDictionary();
        const Dictionary data = table.dictionaryValue(QStringLiteral("Data"));
        const QString name = table.stringValue(QStringLiteral("Name"));
        if (data.isEmpty())
            continue;
        const bool listed = std::any_of(tabbed.begin(), tabbed.end(), [&](const ResultTable& t) { return t.name == name; });
        if (!listed)
            tabbed.push_back({name, data});
    }
    return tabbed;
}

void PlotterDataSource::outlineViewSetObjectValue(const Dictionary& item, const QString& identifier)
{
    if (item.stringValue(QStringLiteral("ObjectType")) != QLatin1String("DataSet"))
        return;
    if (identifier == QLatin1String("doPlot"))
        outlineViewAction(false);
}

namespace {

// The properties pane a data set's title calls for; Keep for the staircase tracks, whose pane
// their group's analysis decides.
PropertiesPane paneOfTitle(const QString& title, bool& isTrack)
{
    static const char* const tracks[] = {"Parameter Rate across trials", "Number of Reversals across trials",
                                         "Threshold across trials"};
    static const char* const fitted[] = {"Model/Fit (", "Performance (", "RT Histogram ("};
    static const char* const plain[] = {"Level Index across trials", "Level Value across trials",
                                        "Scoring across trials", "Test>Standard across trials"};
    // Tracks and plain sets are compared by their whole title, fitted ones by its beginning, since
    // their titles go on after the bracket. A title found nowhere keeps the pane now shown.
    isTrack = false;
    for (const char* t : tracks)
        if (title == QLatin1String(t)) {
            isTrack = true;
            return PropertiesPane::Keep;
        }
    for (const char* f : fitted)
        if (title.startsWith(QLatin1String(f)))
            return PropertiesPane::Fitting;
    for (const char* p : plain)
        if (title == QLatin1String(p))
            return PropertiesPane::Empty;
    return PropertiesPane::Keep;
}

PropertiesPane paneOfKind(const QString& kind)
{
    if (kind == QLatin1String("Staircase"))
        return PropertiesPane::Staircase;
    if (kind == QLatin1String("Adjustment"))
        return PropertiesPane::Adjustment;
    return PropertiesPane::Empty;
}

}  // namespace

// A fit still running belongs to the previous row, so its result is dropped. The worker ends
// later, and currentlyFitting stays set until then.
void PlotterDataSource::outlineViewSelectionDidChange()
{
    if (currentlyFitting)
        worker->abandon();
    outlineViewAction(true);
}

// Shows the selected item from scratch. withSender is true for a newly chosen row, which takes
// over the item's own settings, and false for a redraw, which keeps what the user has set.
void PlotterDataSource::outlineViewAction(bool withSender)
{
    if (resultOutlineView)
        resultOutlineView->showFittingMessage(QString());
    resetCustomFittingProperties();
    const std::optional<Dictionary> item = selectedItem();
    if (!item) {
        if (graphView)
            graphView->resetData(false);
        if (resultOutlineView) {
            resultOutlineView->showDataTable(std::nullopt, false);
            resultOutlineView->plotNeedsDisplay();
        }
        return;
    }
    const QString type = item->stringValue(QStringLiteral("ObjectType"));
    if (type == QLatin1String("DataSet"))
        showDataSetItem(*item, withSender);
    else if (type == QLatin1String("Group"))
        showGroupItem(*item);
    else if (type == QLatin1String("Experiment"))
        showExperimentItem(*item);
}

void PlotterDataSource::showDataSetItem(const Dictionary& item, bool withSender)
{
    bool isTrack = false;
    PropertiesPane pane = paneOfTitle(item.stringValue(QStringLiteral("TitleName")), isTrack);
    QString kind;
    // The title alone cannot tell a staircase from an adjustment, because both have tracks with
    // these titles, so the table of the row's parent decides.
    if (isTrack && resultOutlineView) {
        const std::optional<Dictionary> parent = resultOutlineView->parentOfSelectedRow();
        if (parent && parent->value(QStringLiteral("Data")).isDictionary()) {
            kind = analysisKind(parent->dictionaryValue(QStringLiteral("Data")));
            pane = paneOfKind(kind);
        }
    }
    if (resultOutlineView)
        resultOutlineView->showPropertiesPane(pane);
    // Chosen anew, a fitted data set shows its run's settings; redrawn, it keeps the user's.
    if (pane == PropertiesPane::Fitting && withSender)
        showRunsFitChoices();
    enablePerformanceFitting(true);
    enableRTFitting(true);
    // Done before the plot, so that the analysis it runs has already updated the track when
    // plotDataSet draws it.
    if (kind == QLatin1String("Staircase") || kind == QLatin1String("Adjustment"))
        showTrackChoices(item, kind == QLatin1String("Staircase"));
    if (resultOutlineView)
        resultOutlineView->showDataTable(item.dictionaryValue(QStringLiteral("RawData")), true);
    if (graphView)
        graphView->resetData(false);
    Dictionary shown = item;
    const Value noted = item.value(QStringLiteral("doPlot"));
    // plotDataSet refuses a set whose "doPlot" is off, yet a set selected by itself should be
    // seen. shown shares its contents with item, so the switch is on during the call and put back
    // at the end.
    shown.setValue(QStringLiteral("doPlot"), true);
    if (withSender)
        updateGraphPropertiesWith(item);
    plotDataSet(item);
    if (resultOutlineView) {
        resultOutlineView->showFittingMessage(fitNotesMessage(Array{item}));
        resultOutlineView->plotNeedsDisplay();
    }
    // The earlier state is restored exactly: a set that had no "doPlot" loses the key again and
    // does not keep a null or a false in its place.
    if (noted.isNull())
        shown.remove(QStringLiteral("doPlot"));
    else
        shown.setValue(QStringLiteral("doPlot"), noted);
}

void PlotterDataSource::showRunsFitChoices()
{
    // A refit of a session's performance starts where the run's own fit stood: its function,
    // miss rate, chance level and criterion.
    if (!resultOutlineView)
        return;
    const std::optional<Dictionary> parent = resultOutlineView->parentOfSelectedRow();
    if (!parent || !parent->value(QStringLiteral("Data")).isDictionary())
        return;
    const Value fitting = parent->dictionaryValue(QStringLiteral("Data")).value(QStringLiteral("Fitting"));
    if (!fitting.isDictionary())
        return;
    analysisSettings.fit = runsFitChoices(fitting.toDictionary(), analysisSettings.fit);
    resultOutlineView->settingsChanged();
}

void PlotterDataSource::showTrackChoices(const Dictionary& track, bool staircase)
{
    // The pane shows the choices of the track selected, which open on the run's own: another
    // session's choices are not carried over to it.
    ReversalChoices& choices = staircase ? analysisSettings.staircase : analysisSettings.adjustment;
    // Assigned through the reference, so the analysis below, which reads analysisSettings, already
    // works with this track's choices.
    choices = trackChoices(track, choices);
    if (resultOutlineView)
        resultOutlineView->settingsChanged();
    if (staircase)
        staircaseAdditionalAnalysis(track);
    else
        adjustmentAdditionalAnalysis(track);
}

// Shows a group's table and draws those of its data sets that have "doPlot" on. Unlike a data set
// selected alone, the ones switched off stay hidden.
void PlotterDataSource::showGroupItem(const Dictionary& item)
{
    const Value data = item.value(QStringLiteral("Data"));
    if (resultOutlineView && data.isDictionary()) {
        const Dictionary table = data.toDictionary();
        const QString kind = analysisKind(table);
        PropertiesPane pane = PropertiesPane::Keep;
        // The kind of analysis decides first and the columns after it. A table that matches none
        // of these leaves the pane as it is.
        if (!kind.isEmpty())
            pane = paneOfKind(kind);
        else if (table.contains(QStringLiteral("Level Index")))
            pane = PropertiesPane::Fitting;
        else if (table.contains(QStringLiteral("Measurements")))
            pane = PropertiesPane::Empty;
        resultOutlineView->showPropertiesPane(pane);
    }
    enablePerformanceFitting(true);
    enableRTFitting(true);
    if (resultOutlineView)
        resultOutlineView->showDataTable(data.isDictionary() ? std::optional<Dictionary>(data.toDictionary())
                                                             : std::nullopt,
                                         true);
    if (graphView)
        graphView->resetData(true);
    Array plotted;
    for (const Value& element : item.arrayValue(QStringLiteral("DataSets")))
        if (element.toDictionary().stringValue(QStringLiteral("ObjectType")) == QLatin1String("DataSet")) {
            plotDataSet(element.toDictionary());
            // The notes beside the plot are collected under the same condition that plotDataSet
            // applies, so that they do not speak of a set that is not drawn.
            if (element.toDictionary().boolValue(QStringLiteral("doPlot")))
                plotted.append(element);
        }
    if (resultOutlineView) {
        resultOutlineView->showFittingMessage(fitNotesMessage(plotted));
        resultOutlineView->plotNeedsDisplay();
    }
}

// Shows a whole session: its tables as tabs, and a custom fit of its first suitable summary table.
// The performance and RT groups are switched off because they work on single data sets.
void PlotterDataSource::showExperimentItem(const Dictionary& item)
{
    if (resultOutlineView)
        resultOutlineView->showPropertiesPane(PropertiesPane::Fitting);
    enablePerformanceFitting(false);
    enableRTFitting(false);
    if (graphView)
        graphView->resetData(false);
    if (resultOutlineView)
        resultOutlineView->plotNeedsDisplay();
    const Value data = item.value(QStringLiteral("Data"));
    if (data.isArray()) {
        const std::vector<ResultTable> tables = tabbedTables(data.toArray());
        // The graph was cleared above and is filled again just when this finds a table, through
        // the quick fit that updateCustomFittingPropertiesWith starts.
        if (const std::optional<Dictionary> fittable = findFittableData())
            updateCustomFittingPropertiesWith(*fittable);
        if (resultOutlineView)
            resultOutlineView->showTableTabs(tables, chosenTab(tables));
    } else if (data.isDictionary() && resultOutlineView) {
        resultOutlineView->showDataTable(data.toDictionary(), true);
    }
}

// Finds the table for a tab of the selected experiment by its name, the first one counting.
// Without such a table, or when the selection is no experiment, the result is empty.
std::optional<Dictionary> PlotterDataSource::tableDataForTab(const QString& label) const
{
    const std::optional<Dictionary> item = selectedItem();
    if (!item || item->stringValue(QStringLiteral("ObjectType")) != QLatin1String("Experiment") ||
        !item->value(QStringLiteral("Data")).isArray())
        return std::nullopt;
    for (const Value& entry : item->arrayValue(QStringLiteral("Data"))) {
        const Dictionary table = entry.toDictionary();
        if (table.stringValue(QStringLiteral("Name")) == label)
            return table.dictionaryValue(QStringLiteral("Data"));
    }
    return std::nullopt;
}

}  // namespace tp
