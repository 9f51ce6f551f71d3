#include "editors/base/FileChooser.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace tp {
namespace {

// A dialog that takes folders as answers as well as files: the standard one opens a chosen folder
// instead of ending.
class FilesAndFoldersDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty())
            return;
        for (const QString& path : chosen)
            if (!QFileInfo::exists(path))
                return;
        QDialog::accept();
    }
};

// The window-modal file dialogs of the desktop.
class DialogFileChooser : public FileChooser {
public:
    void chooseSaveFile(QWidget* window, const QString& suffix, const Chosen& done) override
    {
        chooseSaveFileIn(window, QString(), suffix, done);
    }

    void chooseSaveFileIn(QWidget* window, const QString& startFolder, const QString& suffix,
                          const Chosen& done) override
    {
        auto* dialog = new QFileDialog(window, QString(), startFolder);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(suffix);
        dialog->setNameFilter(QStringLiteral("*.%1").arg(suffix));
        dialog->setOption(QFileDialog::ShowDirsOnly, false);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, suffix, done](int result) {
            const QString path = result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
                                     ? withRequiredSuffix(dialog->selectedFiles().first(), suffix)
                                     : QString();
            dialog->deleteLater();
            done(path);
        });
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    }

    void chooseOpenFiles(QWidget* window, const QString& startFolder, const QStringList& nameFilters,
                         bool allowMultiple, const ChosenFiles& done) override
    {
        auto* dialog = new QFileDialog(window, QString(), startFolder);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog->setNameFilters(nameFilters);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const QStringList paths = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
            dialog->deleteLater();
            done(paths);
        });
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    }

    void chooseOpenPaths(QWidget* window, const QString& startFolder, const QStringList& nameFilters,
                         const OpenPaths& kinds, const ChosenFiles& done) override
    {
        QFileDialog* dialog = nullptr;
        if (kinds.files && kinds.folders) {
            dialog = new FilesAndFoldersDialog(window, QString(), startFolder);
            dialog->setOption(QFileDialog::DontUseNativeDialog, true);
            dialog->setFileMode(kinds.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            dialog->setNameFilters(nameFilters);
        } else if (kinds.folders) {
            dialog = new QFileDialog(window, QString(), startFolder);
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
        } else {
            dialog = new QFileDialog(window, QString(), startFolder);
            dialog->setFileMode(kinds.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            dialog->setNameFilters(nameFilters);
        }
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const QStringList paths = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
            dialog->deleteLater();
            done(paths);
        });
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    }
};

DialogFileChooser dialogs;
FileChooser* registered = nullptr;

}  // namespace

FileChooser& fileChooser()
{
    return registered ? *registered : dialogs;
}

void setFileChooser(FileChooser* chooser)
{
    registered = chooser;
}

QString withRequiredSuffix(const QString& path, const QString& suffix)
{
    if (path.isNull())
        return path;
    const QString ending = QLatin1Char('.') + suffix;
    return path.endsWith(ending, Qt::CaseInsensitive) ? path : path + ending;
}

QString homeFolder(const QString& systemName)
{
    static constexpr std::array<std::pair<const char*, QStandardPaths::StandardLocation>, 6> kFolders{{
        {"/Pictures", QStandardPaths::PicturesLocation},
        {"/Picture", QStandardPaths::PicturesLocation},
        {"/Movies", QStandardPaths::MoviesLocation},
        {"/Documents", QStandardPaths::DocumentsLocation},
        {"/Desktop", QStandardPaths::DesktopLocation},
        {"/Music", QStandardPaths::MusicLocation},
    }};
    for (const auto& [name, location] : kFolders)
        if (systemName == QLatin1String(name))
            return QStandardPaths::writableLocation(location);
    return QDir::homePath() + systemName;
}

void beginSheet(QDialog* sheet, QWidget* window, const std::function<void(int)>& didEnd)
{
    if (window && sheet->parentWidget() != window)
        sheet->setParent(window, sheet->windowFlags());
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(sheet, &QDialog::finished, sheet, [didEnd](int code) { didEnd(code); },
                     Qt::SingleShotConnection);
    sheet->open();
}

}  // namespace tp
