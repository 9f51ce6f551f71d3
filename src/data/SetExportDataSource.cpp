/*
 * Backs a list of experiments to export together with the destination folder of the set. Rows
 * carry a tick, a name and a protected mark, and only the tick column can be edited. A newly
 * chosen folder goes from the chooser to pathChosenInPanel, which saves it as a preference, lists
 * it and makes it the current text. A pick in the combo box changes the current text alone.
 */
#include "data/SetExportDataSource.h"

#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/settings/PreferenceNames.h"

#include <QDir>
#include <QFileDialog>

namespace tp {

namespace {

const QString keySelect = QStringLiteral("selectName");

// The folder with the home folder written as "~", as the preference keeps it.
QString abbreviatedWithTilde(const QString& folder)
{
    const QString home = QDir::cleanPath(paths::home());
    const QString clean = QDir::cleanPath(folder);
    if (clean == home)
        return QStringLiteral("~");
    // The slash keeps sibling folders apart: with home /home/lab, /home/lab/sets becomes ~/sets,
    // while /home/lab2 stays as it is.
    if (clean.startsWith(home + u'/'))
        return u'~' + clean.mid(home.size());
    return clean;
}

QString chooseFolderWithDialog(const QString& start)
{
    // The start folder may be in the "~" form that folderText holds, so it goes through resolve
    // first.
    QFileDialog dialog(nullptr, QStringLiteral("Choose folder"), paths::resolve(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose folder"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

SetExportDataSource::SetExportDataSource(QObject* parent)
    : KeyedRowsModel({keySelect, QStringLiteral("expName"), QStringLiteral("protectedName")},
                     parent),
      folderChooser(chooseFolderWithDialog)
{
    setColumnTitles({{keySelect, QStringLiteral("Select")},
                     {QStringLiteral("expName"), QStringLiteral("Name")},
                     {QStringLiteral("protectedName"), QStringLiteral("Protected")}});
    setCheckColumns({keySelect, QStringLiteral("protectedName")});
    // Only the ticks are the experimenter's to change.
    setEditableColumns({keySelect});
}

void SetExportDataSource::selectAllNone(bool on)
{
    for (const Value& row : rows())
        if (row.isDictionary())
            row.toDictionary().setValue(keySelect, on);
    // The ticks were set in the dictionaries, not through the model, so the table must be
    // reloaded.
    reloadData();
}

void SetExportDataSource::openPanelPath()
{
    if (folderChooser)
        pathChosenInPanel(folderChooser(folderText));
}

void SetExportDataSource::pathChosenInPanel(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString stored = abbreviatedWithTilde(folder);
    appServices().setPrefsObject(stored, QLatin1String(preference::defaultSetDirectory));
    // Comparing the abbreviated form lists a folder once, however often it is chosen.
    if (!folderItems.contains(stored))
        folderItems.append(stored);
    folderText = stored;
}

void SetExportDataSource::comboBoxSelectionDidChange(int index)
{
    if (index < 0 || index >= folderItems.size())
        return;
    folderText = folderItems.at(index);
}

}  // namespace tp
