/*
 * Joins the designer's parts: the constructor builds the store, the sheets, the run hand-off and
 * the preview, and the actions pass their work on to them. Import, download, backup and restore
 * are split into an action that asks the user and a DidEnd method that goes ahead only on return
 * code 1; export does its work in exportSheetOK instead. Export and client rows refer to
 * experiments by their position in the store's tree, so they must be rebuilt when the tree
 * changes, and their readers check the range before using a position.
 */
#include "app/designer/AppController.h"

#include "app/common/AppVersion.h"
#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerLog.h"
#include "app/designer/ControllerServices_p.h"
#include "app/designer/ExperimentDownload_p.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/run/EventPreview_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/procedure/ProcedureSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetObservers_p.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/store/ExperimentsFile_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/StructureCheck.h"
#include "app/structure/TreeLookups_p.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/SetExportDataSource.h"
#include "editors/variables/CustomFieldEditorForVariables.h"
#include "editors/variables/VariableFieldDelegate.h"
#include "model/settings/Backups.h"
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/settings/PreferenceNames.h"
#include "model/tree/ParentExperimentNode.h"
#include "model/values/SoundExtensions.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>
#include <QThread>

#include <atomic>

namespace tp {

namespace {

const QString continueButton = QStringLiteral("Continue");
const QString keySelect = QStringLiteral("selectName");
// The position of the row's node among all the root's children, not the row's own number, which
// differs once a child has been left out.
const QString keyIndex = QStringLiteral("indexName");
const QString keyProtectedRow = QStringLiteral("protectedName");
const QString keyExpName = QStringLiteral("expName");

// Where an address came from, without the identifiers it carries.
QString serverOf(const QUrl& address)
{
    // Scheme, host and port remain, enough to tell in the log which server was asked.
    return address.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                            QUrl::RemoveFragment)
        .toString();
}

}  // namespace

// Members are initialised in the order of their declaration, so the log and the session
// information must be declared before the store, the checker and the others that take them here.
// The log is a QObject child of the controller and is deleted after its members, so those holding
// a reference to it can still use it while they are destroyed.
AppController::AppController(DesignerDialogs& dialogs, DataController* database, QObject* parent)
    : QObject(parent),
      dialogs(dialogs),
      log(new DesignerLog(this)),
      sessionInfo(std::make_unique<SessionInformationDataSource>(database)),
      store(std::make_unique<ExperimentsStore>(*log, dialogs, *sessionInfo)),
      exportList(new SetExportDataSource(this)),
      clientRows(new KeyedRowsModel({QStringLiteral("expName")}, this)),
      checker(std::make_unique<StructureCheck>(*log)),
      handOff(std::make_unique<RunHandOff>(*this, dialogs, *sessionInfo)),
      preview(std::make_unique<EventPreview>(*this, dialogs)),
      variableList(new ExperimentVariables(*log, this)),
      vocabularies(ResponseVocabularies::atStart(availableSoundsPaths()))
{
    // The store takes the session information at construction, so the link back can only be made
    // now. The list is asked for at each call and follows later changes of the store.
    sessionInfo->setExperimentIDList([this] { return store->getExperimentIDList(); });
    clientRows->setColumnTitles({{keyExpName, QStringLiteral("Experiment")}});
    // The sheets come before the stimulus, method and procedure sheets, which take them or
    // register with them below.
    sheets = std::make_unique<PropertySheets>(*this, dialogs);
    // The outline editor is looked up at each call because it may not be set yet; until then the
    // selection is empty.
    sheets->setSelection([this] { return outlineEditor ? outlineEditor->selectedNodes() : TreeNode::List(); });
    services = std::make_unique<ControllerServices>(*this);
    stimulus = std::make_unique<StimulusSheets>(*this, *sheets);
    method = std::make_unique<MethodSheet>(*this);
    method->registerWith(*sheets);
    procedure = std::make_unique<ProcedureSheet>(*this);
    procedure->registerWith(*sheets);
    // With lambdaScope as the context object, the connection ends when that object is destroyed,
    // not only with the whole controller.
    connect(sheets.get(), &PropertySheets::sheetEnding, &lambdaScope, [this] {
        if (services->attachedWindow())
            services->toggleAttachedProperties(nullptr, nullptr);
    });
    sheets->setProtector([this](const TreeNode::Ptr& node) {
        if (outlineEditor)
            outlineEditor->setNode({node}, true);
    });
}

void AppController::setDisplayEnvironment(const ExperimentDisplayEnvironment* environment,
                                          InputOutputDataSource* devices)
{
    sheets->setDisplayEnvironment(environment);
    // Empty operations replace those of the previous experiment sheet before it is destroyed, so
    // that the sheets do not keep calling into it.
    sheets->registerSheet(QStringLiteral("Experiment"), SheetOperations());
    // The observers were built on the experiment sheet's display settings and form, so they go
    // first. With no environment both stay empty, and displaySettingsAsRun then works without the
    // sheet.
    observers.reset();
    experiment.reset();
    if (!environment)
        return;
    // This local hides the member of the same name until the end of the method.
    ExperimentSheet::Services services;
    services.display = environment;
    services.vocabularies = &vocabularies;
    services.parameters = sessionInfo.get();
    services.devices = devices;
    services.experimentIDList = [this] { return store->getExperimentIDList(); };
    services.validInputDevices = [] { return appServices().getValidInputDevicesList(); };
    services.logWarning = [this](const QString& line) { log->LogWarning(line); };
    experiment = std::make_unique<ExperimentSheet>(std::move(services));
    experiment->registerWith(*sheets);
    observers = std::make_unique<SheetObservers>(*this, experiment->displaySettings(), experiment->form());
}

void AppController::IncompatibleDisplayAlert()
{
    dialogs.runAlert(QStringLiteral("The display number is not available on this system. We will set it to the first "
                                    "display available with a compatible resolution."),
                     QStringLiteral("You should revise the Display settings!"), {QStringLiteral("OK")});
}

DesignerServices& AppController::designerServices() const { return *services; }

QObject* AppController::windowWillReturnFieldEditor(QWidget* object)
{
    if (auto* table = qobject_cast<QTableView*>(object)) {
        // The table is the delegate's parent and so owns it; setItemDelegate does not take
        // ownership.
        auto* delegate = new VariableFieldDelegate(*services, table);
        table->setItemDelegate(delegate);
        return delegate;
    }
    auto* field = qobject_cast<QLineEdit*>(object);
    // A line edit directly inside a combo box gets no variable editor, and neither does any other
    // kind of widget. A field without a parent passes, since the cast of a null pointer is null.
    if (!field || qobject_cast<QComboBox*>(field->parentWidget()))
        return nullptr;
    return CustomFieldEditorForVariables::install(*services, field);
}

void AppController::setCalibrationController(CalibrationSource* source)
{
    calibrations = source;
    sheets->setCalibrationSource(source);
}

AppController::~AppController()
{
    // Runs while the store and the client rows still exist. Without a tree, cleanup returns at
    // once and logs nothing.
    cleanup();
}

// ---- The store ----

bool AppController::loadExperimentsAtSetUp()
{
    if (!store->loadAtSetUp())
        return false;
    updateExperimentMenu();
    return true;
}

std::shared_ptr<SimpleTreeNode> AppController::treeData() const { return store->treeData(); }

bool AppController::SaveExperiments() { return store->SaveExperiments(); }

bool AppController::importExperimentsURL(const QUrl& address)
{
    // Filled by whichever step fails, the download or the reading of its content; both leave the
    // set empty and share the failure branch below.
    QString reason;
    std::optional<Dictionary> set;
    if (const std::optional<QByteArray> body =
            ExperimentDownload::fetch(address, ExperimentDownloadLimits{}, &reason))
        set = experimentsfile::fromData(*body, &reason);
    if (!set) {
        appLog(QStringLiteral("Could not import data from %1").arg(serverOf(address)));
        appLog(QStringLiteral("Error in importExperimentsURL: %1").arg(reason));
        return false;
    }
    // The experiments menu is not refreshed here: downloadSheetDidEnd does it once this returns
    // true.
    store->importExperimentsData(*set, false);
    return true;
}

void AppController::cleanup()
{
    if (!store->treeData())
        return;
    appLog(QStringLiteral("AppController cleanup"));
    // The rows hold positions in the store's tree, so they are emptied before the tree is cleaned
    // up.
    clientRows->setRows({});
    store->cleanup();
}

// ---- Actions ----

void AppController::importExperiments()
{
    const QString path = dialogs.runOpenPanel(paths::desktop(), QStringLiteral("etspx"));
    // An empty path means the panel was cancelled and becomes return code 0, as it does for backup
    // and restore.
    imporPanelDidEnd(path.isEmpty() ? 0 : 1, path);
}

void AppController::imporPanelDidEnd(int returnCode, const QString& path)
{
    if (returnCode != 1 || path.isEmpty())
        return;
    store->importExperimentsFile(path, false);
    updateExperimentMenu();
}

bool AppController::canDownloadExperiments() const
{
    return !appServices().getPrefsForKey(QString::fromLatin1(dataServerAddressKey)).toString().isEmpty();
}

void AppController::downloadExperiments()
{
    if (canDownloadExperiments())
        dialogs.showSheet(DesignerDialogs::Sheet::Download);
}

void AppController::downloadSheetDidEnd(int returnCode)
{
    dialogs.hideSheet(DesignerDialogs::Sheet::Download);
    if (returnCode != 1) {
        // The customer identifier is cleared on cancel, and on OK as soon as the address has been
        // built, so it does not outlast one attempt. A retry needs it entered again.
        importCustomerID.clear();
        return;
    }
    const QString base =
        appServices().getPrefsForKey(QString::fromLatin1(dataServerAddressKey)).toString();
    const std::optional<QUrl> address =
        ExperimentDownload::setAddress(base, importCustomerID, importDataID);
    importCustomerID.clear();
    if (!address)
        appLog(QStringLiteral("Error in downloadExperiments: the server address must be https and "
                              "the identifiers letters, digits, '-' and '_' only"));
    // A rejected address and a failed import end in the same beep and alert; only the application
    // log tells them apart.
    if (address && importExperimentsURL(*address)) {
        updateExperimentMenu();
        return;
    }
    dialogs.beep();
    dialogs.runAlert(QStringLiteral("Could not download the data!"),
                     QStringLiteral("Check your log-in information and retry..."), {continueButton});
}

QString AppController::setExportDir() const
{
    return exportList->dirName();
}

void AppController::exportExperiments()
{
    Array rows;
    const TreeNode::List children = store->treeData() ? store->treeData()->children() : TreeNode::List();
    // Asked once for the whole list. Without a password there is nothing to unlock, so the rows of
    // protected experiments are not marked as protected.
    const bool passwordSet = dialogs.isPasswordSet();
    for (size_t i = 0; i < children.size(); ++i) {
        // Children that are neither experiments nor folders get no row but still count in the
        // index: an experiment, another kind and a folder give two rows with indexes 0 and 2.
        const SimpleNodeData* data = simpleNodeData(children[i]);
        if (!ExperimentsStore::isExperiment(data) && !ExperimentsStore::isFolder(data))
            continue;
        rows.append(Dictionary{{keyExpName, data->name()},
                               {keyIndex, qint64(i)},
                               {keyProtectedRow, data->isProtected() && passwordSet},
                               {keySelect, false}});
    }
    exportList->setExpList(rows);
    // The default folder is filled in only when none is set, so a folder chosen for an earlier
    // export is kept. The desktop serves when the preference is empty too.
    if (exportList->dirName().isEmpty()) {
        QString folder =
            appServices().getPrefsForKey(QLatin1String(preference::defaultSetDirectory)).toString();
        if (folder.isEmpty())
            folder = paths::desktop();
        exportList->setDirName(folder);
        if (!exportList->dirNameItems().contains(folder))
            exportList->setDirNameItems(exportList->dirNameItems() << folder);
    }
    dialogs.showSheet(DesignerDialogs::Sheet::Export);
}

void AppController::exportSheetOK()
{
    const TreeNode::List children = store->treeData() ? store->treeData()->children() : TreeNode::List();
    TreeNode::List nodes;
    bool anyProtected = false;
    for (const Value& value : exportList->getExpList()) {
        const Dictionary row = value.toDictionary();
        if (!row.boolValue(keySelect))
            continue;
        // A missing index reads as -1 and is skipped by the range check, as is one beyond the
        // present children.
        const qint64 index = row.longLongValue(keyIndex, -1);
        if (index < 0 || index >= qint64(children.size()))
            continue;
        nodes.push_back(children[size_t(index)]);
        anyProtected = anyProtected || row.boolValue(keyProtectedRow);
    }
    // This return and the ones below leave the sheet open, so the user can correct the entry and
    // press OK again. The sheet is hidden only after a successful save.
    if (nodes.empty()) {
        dialogs.runAlert(QStringLiteral("Empty export!"),
                         QStringLiteral("Make sure to check the 'Select' column."), {continueButton});
        return;
    }
    if (setExportName.isEmpty()) {
        dialogs.runAlert(QStringLiteral("Set Name is Invalid!"), QStringLiteral("Check set name."),
                         {continueButton});
        return;
    }
    // The password is asked for once for the whole set, and only if a selected row is protected.
    if (anyProtected && !dialogs.checkUnlockAuthorization())
        return;
    if (store->saveExperimentsSet(nodes, setExportName, setExportDir()))
        exportSheetDidEnd(1);
}

void AppController::exportSheetDidEnd(int returnCode)
{
    dialogs.hideSheet(DesignerDialogs::Sheet::Export);
    if (returnCode != 1)
        dialogs.beep();
}

QString AppController::backupArchiveName(const QDateTime& time)
{
    // Precise to the second. Two archives named within the same second would collide, which
    // freeBackupPath resolves by numbering.
    return time.toString(QStringLiteral("ddMMyyyy_HHmmss")) + QStringLiteral(".ztspx");
}

QString AppController::freeBackupPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo taken(path);
    // Only the last suffix is split off, so the number goes before it: with "a.b.ztspx" taken, the
    // next names tried are "a.b_2.ztspx" and "a.b_3.ztspx". Counting starts at 2 because the
    // unnumbered file is the first.
    const QString stem = taken.path() + u'/' + taken.completeBaseName();
    const QString suffix = taken.suffix().isEmpty() ? QString() : u'.' + taken.suffix();
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(stem).arg(number).arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Shared by backup and restore. The word in done completes the alert's sentence, such as "written"
// or "restored", and the return value tells the caller whether the work succeeded.
bool AppController::runArchiveTask(const std::function<bool()>& work, const QString& failureTitle,
                                   const QString& done)
{
    // The archive holds the store as it is now.
    store->SaveExperiments();
    if (runInBackground(work))
        return true;
    dialogs.runAlert(failureTitle,
                     QStringLiteral("The backup archive could not be %1 whole: see the "
                                    "application log.")
                         .arg(done),
                     {continueButton});
    return false;
}

// Runs the work on a thread of its own while a local event loop keeps the windows responsive, and
// returns only once the work is over. The work is therefore free to refer to the caller's locals,
// but it must not touch widgets, which belong to the main thread.
bool AppController::runInBackground(const std::function<bool()>& work)
{
    dialogs.setProgressShown(true);
    std::atomic<bool> result = false;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QEventLoop loop;
    // Connected before the start so that a very short task is not missed. Being queued, the quit
    // is delivered only once the loop runs; a direct call before exec would be lost and the loop
    // would never end.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    // The finished signal is emitted just before the thread really ends, and destroying a QThread
    // that still runs is a fatal error, so the end is awaited before the pointer goes out of
    // scope.
    thread->wait();
    dialogs.setProgressShown(false);
    return result;
}

void AppController::backupArchive()
{
    // This only proposes a name. The user may choose another one that is taken, so the panel's end
    // looks for a free path again.
    const QString proposed = freeBackupPath(paths::desktop() + u'/' + backupArchiveName(QDateTime::currentDateTime()));
    const QString chosen =
        dialogs.runSavePanel(paths::desktop(), QFileInfo(proposed).fileName(), QStringLiteral("ztspx"));
    backupArchivePanelDidEnd(chosen.isEmpty() ? 0 : 1, chosen);
}

void AppController::backupArchivePanelDidEnd(int returnCode, const QString& path)
{
    if (returnCode != 1 || path.isEmpty())
        return;
    // An earlier backup is never written over.
    const QString archive = freeBackupPath(experimentsfile::expandTilde(path));
    // The user chose one name and gets another, so the log says where the backup went.
    if (archive != experimentsfile::expandTilde(path))
        log->LogMessage(QStringLiteral("A backup of that name exists: this one is written as %1").arg(archive));
    // The path is captured by value, so the worker thread has its own copy of it.
    runArchiveTask([archive] { return ZipArchiveBackup(archive); }, QStringLiteral("Backup failed!"),
                   QStringLiteral("written"));
}

void AppController::restoreArchive()
{
    const QString archive = dialogs.runOpenPanel(paths::desktop(), QStringLiteral("ztspx"));
    restoreArchivePanelDidEnd(archive.isEmpty() ? 0 : 1, archive);
}

void AppController::restoreArchivePanelDidEnd(int returnCode, const QString& archive)
{
    if (returnCode != 1 || archive.isEmpty())
        return;
    if (!runArchiveTask([archive] { return UnzipArchiveBackup(archive); },
                        QStringLiteral("Restore failed!"), QStringLiteral("restored")))
        return;
    // The store in use is never overwritten by a restore: the user imports what the backup held.
    const QString restored = paths::desktop() + QStringLiteral("/Library/Application Support/Tessaphorine");
    dialogs.runAlert(QStringLiteral("Backup restored"),
                     QStringLiteral("The backup was unpacked into %1 (the experiments file there is "
                                    "DefaultExperiments.etspx; the preferences are in %2, and the data "
                                    "folders beside them). Your experiments were not changed: to use the "
                                    "restored ones, choose Experiments > Import Experiments… and open "
                                    "DefaultExperiments.etspx in that folder.")
                         .arg(QDir::toNativeSeparators(restored),
                              QDir::toNativeSeparators(paths::desktop() + QStringLiteral("/Library/Preferences"))),
                     {continueButton});
}

void AppController::openLogFile()
{
    openLogsConsole();
}

void AppController::endModalSession(int code)
{
    // Without a modal window, or when it is not a QDialog, nothing happens. Otherwise the code
    // becomes the result of the dialog's exec.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->done(code);
}

void AppController::returnOk() { endModalSession(1); }
void AppController::returnCancel() { endModalSession(0); }

// ---- Experiment identifiers ----

// ---- Client experiments ----

bool AppController::loadPackagedExperimentsFromFile(const QString& packagePath)
{
    if (!store->loadPackagedExperimentsFromFile(packagePath))
        return false;
    // The rows are rebuilt as soon as the tree has been replaced, because positions from the
    // earlier tree would point at other nodes.
    initClientExperiments();
    updateExperimentMenu();
    return true;
}

void AppController::initClientExperiments()
{
    Array rows;
    const TreeNode::List children = store->treeData() ? store->treeData()->children() : TreeNode::List();
    for (size_t i = 0; i < children.size(); ++i) {
        const SimpleNodeData* data = simpleNodeData(children[i]);
        // Folders are left out here, unlike in the export list, so a row number and its index can
        // differ.
        if (!ExperimentsStore::isExperiment(data))
            continue;
        rows.append(Dictionary{{keyExpName, data->name()}, {keyIndex, qint64(i)}});
        appLog(QStringLiteral("Package Experiment #%1: %2").arg(i).arg(data->name()));
    }
    clientRows->setRows(rows);
}

void AppController::showClientExperimentInfo(int selectedRow)
{
    const Array rows = clientRows->rows();
    const TreeNode::Ptr root = store->treeData();
    if (!root || selectedRow < 0 || selectedRow >= rows.count())
        return;
    const qint64 index = rows.at(selectedRow).toDictionary().longLongValue(keyIndex, -1);
    // The position is checked against the tree as it is now, which may have fewer children than
    // when the rows were made.
    if (index < 0 || index >= root->numberOfChildren())
        return;
    const SimpleNodeData* data = simpleNodeData(root->childAtIndex(int(index)));
    if (!data)
        return;
    appLog(QStringLiteral("Client Experiment '%1/%2' with properties: %3")
               .arg(data->kind(), data->name(), describe(data->properties())));
}

// ---- Running an experiment ----

void AppController::runClientExperiment(int selectedRow)
{
    const Array rows = clientRows->rows();
    const TreeNode::Ptr root = store->treeData();
    // A selection outside the rows and a row without an index both give -1, so one test below
    // covers every case in which there is nothing to run.
    const qint64 index =
        selectedRow >= 0 && selectedRow < rows.count() ? rows.at(selectedRow).toDictionary().longLongValue(keyIndex, -1) : -1;
    if (!root || index < 0 || index >= root->numberOfChildren()) {
        // No run will start, so a run button that was pressed is switched back off, if there are
        // run controls at all.
        if (RunControls* controls = handOff->runControls())
            controls->setRunButtonOn(false);
        return;
    }
    const TreeNode::Ptr node = root->childAtIndex(int(index));
    appLog(QStringLiteral("Running Client Experiment: %1").arg(simpleNodeData(node) ? simpleNodeData(node)->name() : QString()));
    // The presentation mode is set before the start, so that a client's run does not begin with a
    // mode left on earlier.
    handOff->setPresentationMode(false);
    handOff->startExperiment(node, true);
}

// ---- Designer log ----

// ---- Kinds, the structure check and look-ups ----

namespace {

// A preference's default, for a designer without preferences.
QString preferenceDefault(KnownPreference preference)
{
    return defaultValue(preference.row()).toString();
}

QString defaultChromaticMode(const Preferences* prefs)
{
    // Preferences may be absent, in which case the built-in default stands in, here and for the
    // colour space.
    return prefs ? prefs->getDefaultChromaticMode() : preferenceDefault("ChromaticMode");
}

QString defaultColorSpace(const Preferences* prefs)
{
    return prefs ? prefs->getDefaultColorSpace() : preferenceDefault("ColorSpace");
}

}  // namespace

int AppController::checkGroupEvent(const TreeNode::Ptr& node) { return checker->checkGroupEvent(node); }

int AppController::getChromaticMode() const
{
    return getCodeForChromaticMode(chromaticModeNameOf(experimentNode, defaultChromaticMode(prefs)));
}

QString AppController::getCurrentColorSpace() const
{
    // The mode is found exactly as in getChromaticMode, so the colour space and the mode's code
    // agree for the same experiment and preferences.
    return colorSpaceForChromaticMode(chromaticModeNameOf(experimentNode, defaultChromaticMode(prefs)),
                                      defaultColorSpace(prefs));
}

// ---- Experiment variables ----

// ---- Accessors of the report tools ----

TreeNode::Ptr AppController::getSelectedEvent() const
{
    return outlineEditor ? outlineEditor->getSelectedEvent() : nullptr;
}

QString AppController::getAppFullVersion() const
{
    // The qualification is needed: without it the name would find this method and call itself
    // without end.
    return tp::getAppFullVersion();
}

QStringList AppController::subKindsOfCategory(const QString& category) const
{
    return kinds::subKindsOfCategory(category);
}

Dictionary AppController::displaySettingsAsRun(const Dictionary& experimentProperties) const
{
    // Without an experiment sheet the properties come back unconverted, as a deep copy.
    return experiment ? experiment->displaySettings().displaySettingsAsRun(experimentProperties)
                      : experimentProperties.deepMutableCopy();
}

QString AppController::runSavePanel(const QString& startFolder, const QString& proposedName,
                                    const QString& extension)
{
    return dialogs.runSavePanel(startFolder, proposedName, extension);
}

int AppController::runAlert(const QString& title, const QString& message, const QStringList& buttons)
{
    return dialogs.runAlert(title, message, buttons);
}

void AppController::setProgressShown(bool shown)
{
    dialogs.setProgressShown(shown);
}

}  // namespace tp
