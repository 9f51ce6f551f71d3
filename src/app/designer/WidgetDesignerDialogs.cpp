/*
 * Answers the designer's requests for user input with Qt dialogs. The alert, the file panels and
 * the session sheet block in their own event loop and return the result directly. The export and
 * download sheets are built on first use, kept for later, and shown without blocking; their OK
 * buttons copy the fields from the shared form into the designer and then call it back. Those two
 * need a controller from attach() before they can be built. The password questions go to the
 * preference lock when one is set, else to the base class.
 */
#include "app/designer/WidgetDesignerDialogs_p.h"

#include "app/designer/AppController.h"
#include "app/preferences/PreferenceLock_p.h"
#include "data/SessionInformationSheet.h"
#include "data/SetExportDataSource.h"
#include "model/files/Paths.h"
#include "widgets/forms/FormRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

// Each name ties a row to the later reads and writes of its field. One form holds the rows of both
// sheets, so the names must differ across the two.
constexpr const char* kSelectAll = "exportSelectAll";
constexpr const char* kExportName = "exportName";
constexpr const char* kExportFolder = "exportFolder";
constexpr const char* kCustomerID = "customerID";
constexpr const char* kDataID = "dataID";

}  // namespace

WidgetDesignerDialogs::WidgetDesignerDialogs(QWidget* mainWindow) : mainWindow(mainWindow) {}

// The dialogs' handlers capture this object and its form, so the dialogs must go before the
// members do. If the main window was destroyed first it took its children along; the guarded
// pointers are then null and deleting them does nothing.
WidgetDesignerDialogs::~WidgetDesignerDialogs()
{
    delete exportDialog;
    delete downloadDialog;
    delete progress;
}

// Blocks until a button is pressed and returns its position in the given list: with "Save" and
// "Discard", pressing "Discard" gives 1. With an empty list Qt supplies its own OK button, which
// is not among the added ones, so the result is -1.
int WidgetDesignerDialogs::runAlert(const QString& title, const QString& message,
                                    const QStringList& buttons)
{
    // The window managers of X11 may show no title at all: the alert's own words are its body,
    // the headline first.
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(paths::applicationName), title,
                    QMessageBox::NoButton, mainWindow);
    box.setInformativeText(message);
    QList<QAbstractButton*> added;
    for (const QString& text : buttons)
        added.append(box.addButton(text, QMessageBox::AcceptRole));
    // Return picks the first button, so callers should put the answer they want as the default at
    // position 0.
    if (!added.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}

// The extension comes without its dot: "txt" gives the filter "(*.txt)". A cancelled panel gives
// an empty string.
QString WidgetDesignerDialogs::runOpenPanel(const QString& startFolder, const QString& extension)
{
    return QFileDialog::getOpenFileName(mainWindow, QString(), startFolder,
                                        QStringLiteral("(*.%1)").arg(extension));
}

// As runOpenPanel, but several files may be picked; a cancelled panel gives an empty list.
QStringList WidgetDesignerDialogs::runOpenPanelForFiles(const QString& startFolder, const QString& extension)
{
    return QFileDialog::getOpenFileNames(mainWindow, QString(), startFolder,
                                         QStringLiteral("(*.%1)").arg(extension));
}

QString WidgetDesignerDialogs::runSavePanel(const QString& startFolder, const QString& proposedName,
                                            const QString& extension)
{
    QFileDialog dialog(mainWindow, QString(), startFolder, QStringLiteral("(*.%1)").arg(extension));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an extension: "trial" with the extension "txt" comes back as
    // "trial.txt".
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Returns the chosen folder, or an empty string on cancel. The prompt becomes the text of the
// accepting button.
QString WidgetDesignerDialogs::runFolderPanel(const QString& startFolder, const QString& prompt)
{
    QFileDialog dialog(mainWindow, QString(), startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Returns the sheet, building it on the first call. Before a controller is attached there is no
// list to show, so the result is null and a later call can still build it.
QDialog* WidgetDesignerDialogs::exportSheet()
{
    if (exportDialog || !designer)
        return exportDialog;
    auto* dialog = new QDialog(mainWindow);
    dialog->setWindowTitle(QStringLiteral("Export Experiments"));
    SetExportDataSource& list = designer->exportListDataSource();
    auto* table = new QTableView(dialog);
    table->setModel(&list);
    table->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    FormRows rows(binder);
    layout->addWidget(rows.make(dialog, {.label = "Select All",
                                         .name = kSelectAll,
                                         .kind = FieldKind::Check,
                                         .changed = [this, &list] {
                                             list.selectAllNone(form.isChecked(QLatin1String(kSelectAll)));
                                         }}));
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    // Called with a parent, makes the button that stands beside the folder field.
    const auto choose = [this, &list](QWidget* parent) {
        auto* button = new QPushButton(QStringLiteral("Choose..."), parent);
        QObject::connect(button, &QPushButton::clicked, &binder, [this, &list] {
            // What the user typed goes to the list before the choice and the refill, which would
            // otherwise work from an older folder and overwrite the entry.
            list.setDirName(form.text(QLatin1String(kExportFolder)));
            list.dirChoose();
            showExportFolders();
        });
        return button;
    };
    rows.add(fields, {{.label = "Set Name:", .name = kExportName},
                      {.label = "Folder:", .name = kExportFolder, .kind = FieldKind::ComboBox, .beside = choose}});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [this, &list] {
        // Name and folder must be stored before exportSheetOK, as the designer has no other way
        // here to learn what was entered. The button box is not wired to the dialog's accept().
        designer->setExportName = form.text(QLatin1String(kExportName));
        list.setDirName(form.text(QLatin1String(kExportFolder)));
        designer->exportSheetOK();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [this] { designer->exportSheetCancel(); });
    layout->addWidget(buttons);
    exportDialog = dialog;
    // Built: a name no row of the dialogs made is a fault from here on (the other dialog's rows
    // declare theirs when it is built).
    form.refuseUndeclaredNames();
    return dialog;
}

// Refills the folder box from the export list. Needs an attached controller and an export sheet
// whose rows exist.
void WidgetDesignerDialogs::showExportFolders()
{
    const SetExportDataSource& list = designer->exportListDataSource();
    const QString folder = QLatin1String(kExportFolder);
    form.removeAllItems(folder);
    for (const QString& item : list.dirNameItems())
        form.addItem(folder, item);
    form.selectItemAtIndex(folder, 0);
    // Set last, so that the list's current folder, not simply its first entry, is what the field
    // ends up with.
    form.setText(folder, list.dirName());
}

// Built once and kept, under the same conditions as the export sheet.
QDialog* WidgetDesignerDialogs::downloadSheet()
{
    if (downloadDialog || !designer)
        return downloadDialog;
    auto* dialog = new QDialog(mainWindow);
    dialog->setWindowTitle(QStringLiteral("Download Experiments"));
    auto* layout = new QVBoxLayout(dialog);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    FormRows(binder).add(fields,
                         {{.label = "Customer ID:", .name = kCustomerID}, {.label = "Data ID:", .name = kDataID}});
    // The line edit can be looked up by name only after the rows above have bound it.
    binder.bound<QLineEdit>(QLatin1String(kCustomerID))->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [this] {
        // Both entries are copied out before the field is cleared below, and the download is asked
        // for last.
        designer->importCustomerID = form.text(QLatin1String(kCustomerID));
        designer->importDataID = form.text(QLatin1String(kDataID));
        // The customer identifier is a secret: it stays in no field once the download is asked.
        form.setText(QLatin1String(kCustomerID), QString());
        designer->downloadSheetOK();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [this] { designer->downloadSheetCancel(); });
    layout->addWidget(buttons);
    downloadDialog = dialog;
    // Built: a name no row of the dialogs made is a fault from here on (the other dialog's rows
    // declare theirs when it is built).
    form.refuseUndeclaredNames();
    return dialog;
}

// Runs the session sheet to its end and returns the dialog's result code. Unattached it has no
// parent window, so it is made modal to the whole application instead.
int WidgetDesignerDialogs::runSessionSheet(SessionInformationDataSource& source, bool attached)
{
    SessionInformationSheet sheet(source, attached ? mainWindow.data() : nullptr);
    if (!attached)
        sheet.setWindowModality(Qt::ApplicationModal);
    return sheet.exec();
}

// Opens the sheet and returns at once; the user's answer arrives through the button handlers. The
// export fields are reloaded from the designer on every showing, so edits left from a cancelled
// sheet do not linger. The download fields are left as they are.
void WidgetDesignerDialogs::showSheet(Sheet sheet)
{
    QDialog* dialog = sheet == Sheet::Export ? exportSheet() : downloadSheet();
    if (!dialog)
        return;
    if (sheet == Sheet::Export && designer) {
        showExportFolders();
        form.setText(QLatin1String(kExportName), designer->setExportName);
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void WidgetDesignerDialogs::hideSheet(Sheet sheet)
{
    // Reads the stored pointers instead of calling the builders, so hiding a sheet that was never
    // shown does not create it.
    if (QDialog* dialog = sheet == Sheet::Export ? exportDialog.data() : downloadDialog.data())
        dialog->hide();
}

void WidgetDesignerDialogs::setProgressShown(bool shown)
{
    if (!shown) {
        // Deleting resets the guarded pointer to null, so hiding twice is harmless and the next
        // showing builds a new dialog.
        delete progress;
        return;
    }
    if (!progress) {
        // A range of 0 to 0 makes the bar a busy indicator with no percentage, and the empty label
        // leaves out the cancel button.
        progress = new QProgressDialog(QStringLiteral("Working..."), QString(), 0, 0, mainWindow);
        progress->setWindowModality(Qt::ApplicationModal);
        // By default the dialog waits some seconds before appearing; zero removes that delay.
        progress->setMinimumDuration(0);
    }
    progress->show();
}

void WidgetDesignerDialogs::beep()
{
    QApplication::beep();
}

bool WidgetDesignerDialogs::isPasswordSet() const
{
    return lock ? lock->isPasswordSet() : DesignerDialogs::isPasswordSet();
}

bool WidgetDesignerDialogs::checkUnlockAuthorization()
{
    return lock ? lock->checkUnlockAuthorization() : DesignerDialogs::checkUnlockAuthorization();
}

}  // namespace tp
