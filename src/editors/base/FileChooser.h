#pragma once
// How the editors ask the user for files: one chooser for the process, a window-modal file dialog
// on the asking window (the platform's file sheets). The answer comes later, through the handler,
// as the chosen path or a null string when the user cancelled. Tests register a chooser of their
// own that answers from a script. Main thread only.

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace tp {

class FileChooser {
public:
    using Chosen = std::function<void(const QString& path)>;
    using ChosenFiles = std::function<void(const QStringList& paths)>;

    virtual ~FileChooser() = default;

    // A file to write, of the type suffix ("tiff", "mov"): the answer always ends in "." + suffix.
    // New folders may be made in the dialog.
    virtual void chooseSaveFile(QWidget* window, const QString& suffix, const Chosen& done) = 0;
    // The same, the dialog starting in a folder (made by the caller when it must exist); a chooser
    // that knows no folders answers as chooseSaveFile.
    virtual void chooseSaveFileIn(QWidget* window, const QString& startFolder, const QString& suffix,
                                  const Chosen& done)
    {
        (void)startFolder;
        chooseSaveFile(window, suffix, done);
    }
    // Existing files to read, of the name filters ("Images (*.png *.tiff)"), starting in a folder;
    // more than one when allowed. An empty list when cancelled.
    virtual void chooseOpenFiles(QWidget* window, const QString& startFolder, const QStringList& nameFilters,
                                 bool allowMultiple, const ChosenFiles& done) = 0;
    // Existing files of the name filters, folders, or both, starting in a folder; more than one
    // when allowed. An empty list when cancelled.
    struct OpenPaths {
        bool files = true;
        bool folders = false;
        bool allowMultiple = true;
    };
    virtual void chooseOpenPaths(QWidget* window, const QString& startFolder, const QStringList& nameFilters,
                                 const OpenPaths& kinds, const ChosenFiles& done) = 0;
};

// The registered chooser, or the dialogs when none is registered.
FileChooser& fileChooser();
// Registers a chooser (not owned); null restores the dialogs.
void setFileChooser(FileChooser* chooser);

// The path with ".suffix" added unless it ends so already (any letter case); a null path stays null.
QString withRequiredSuffix(const QString& path, const QString& suffix);

// A folder the system names under the home folder ("/Pictures" or "/Picture", "/Movies",
// "/Documents", "/Desktop", "/Music"), as the desktop's own folder of that kind; any other is taken
// under the home folder as it is.
QString homeFolder(const QString& systemName);

// Opens a dialog as a sheet: window-modal on the window, the handler called once with the code the
// dialog ends with (QDialog::finished). The dialog stays the caller's.
void beginSheet(QDialog* sheet, QWidget* window, const std::function<void(int)>& didEnd);

}  // namespace tp
