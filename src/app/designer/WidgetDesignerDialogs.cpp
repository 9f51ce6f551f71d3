#include "app/designer/WidgetDesignerDialogs_p.h"

#include "app/designer/AppController.h"
#include "app/preferences/PreferenceLock_p.h"
#include "data/SessionInformationSheet.h"
#include "data/SetExportDataSource.h"
#include "model/files/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

WidgetDesignerDialogs::WidgetDesignerDialogs(QWidget* mainWindow) : mainWindow(mainWindow) {}

WidgetDesignerDialogs::~WidgetDesignerDialogs()
{
    delete exportDialog;
    delete downloadDialog;
    delete progress;
}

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
    if (!added.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}

QString WidgetDesignerDialogs::runOpenPanel(const QString& startFolder, const QString& extension)
{
    return QFileDialog::getOpenFileName(mainWindow, QString(), startFolder,
                                        QStringLiteral("(*.%1)").arg(extension));
}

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
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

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
    auto* all = new QCheckBox(QStringLiteral("Select All"), dialog);
    QObject::connect(all, &QCheckBox::toggled, dialog, [&list](bool on) { list.selectAllNone(on); });
    exportName = new QLineEdit(dialog);
    exportFolder = new QComboBox(dialog);
    exportFolder->setEditable(true);
    auto* choose = new QPushButton(QStringLiteral("Choose..."), dialog);
    QObject::connect(choose, &QPushButton::clicked, dialog, [this, &list] {
        list.setDirName(exportFolder->currentText());
        list.dirChoose();
        exportFolder->clear();
        exportFolder->addItems(list.dirNameItems());
        exportFolder->setCurrentText(list.dirName());
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(exportFolder, 1);
    folderRow->addWidget(choose);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Set Name:"), exportName);
    form->addRow(QStringLiteral("Folder:"), folderRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [this, &list] {
        designer->setExportName = exportName->text();
        list.setDirName(exportFolder->currentText());
        designer->exportSheetOK();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog,
                     [this] { designer->exportSheetCancel(); });
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(all);
    layout->addLayout(form);
    layout->addWidget(buttons);
    exportDialog = dialog;
    return dialog;
}

QDialog* WidgetDesignerDialogs::downloadSheet()
{
    if (downloadDialog || !designer)
        return downloadDialog;
    auto* dialog = new QDialog(mainWindow);
    dialog->setWindowTitle(QStringLiteral("Download Experiments"));
    customerID = new QLineEdit(dialog);
    customerID->setEchoMode(QLineEdit::Password);
    dataID = new QLineEdit(dialog);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Customer ID:"), customerID);
    form->addRow(QStringLiteral("Data ID:"), dataID);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [this] {
        designer->importCustomerID = customerID->text();
        designer->importDataID = dataID->text();
        // The customer identifier is a secret: it stays in no field once the download is asked.
        customerID->clear();
        designer->downloadSheetOK();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog,
                     [this] { designer->downloadSheetCancel(); });
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    downloadDialog = dialog;
    return dialog;
}

int WidgetDesignerDialogs::runSessionSheet(SessionInformationDataSource& source, bool attached)
{
    SessionInformationSheet sheet(source, attached ? mainWindow.data() : nullptr);
    if (!attached)
        sheet.setWindowModality(Qt::ApplicationModal);
    return sheet.exec();
}

void WidgetDesignerDialogs::showSheet(Sheet sheet)
{
    QDialog* dialog = sheet == Sheet::Export ? exportSheet() : downloadSheet();
    if (!dialog)
        return;
    if (sheet == Sheet::Export && designer) {
        const SetExportDataSource& list = designer->exportListDataSource();
        exportFolder->clear();
        exportFolder->addItems(list.dirNameItems());
        exportFolder->setCurrentText(list.dirName());
        exportName->setText(designer->setExportName);
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void WidgetDesignerDialogs::hideSheet(Sheet sheet)
{
    if (QDialog* dialog = sheet == Sheet::Export ? exportDialog.data() : downloadDialog.data())
        dialog->hide();
}

void WidgetDesignerDialogs::setProgressShown(bool shown)
{
    if (!shown) {
        delete progress;
        return;
    }
    if (!progress) {
        progress = new QProgressDialog(QStringLiteral("Working..."), QString(), 0, 0, mainWindow);
        progress->setWindowModality(Qt::ApplicationModal);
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
