#pragma once
// What every subsystem asks of the person at the screen: alerts, open, save and folder panels, the
// progress indicator of a long task and the beep. The application registers its windows at
// start-up; tests register a script. Until one is registered, the headless answers below hold: an
// alert is written to the application log and answered with its default button, a panel is
// cancelled. Main thread only.

#include <QString>
#include <QStringList>

namespace tp {

class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows an alert and answers the index of the button pressed (0 is the first, the default).
    virtual int runAlert(const QString& title, const QString& message,
                         const QStringList& buttons) = 0;
    // An open panel for one file of the given extension, starting in a folder; empty on cancel.
    virtual QString runOpenPanel(const QString& startFolder, const QString& extension) = 0;
    // The same for several files at once, in the order chosen; by default the one file of
    // runOpenPanel.
    virtual QStringList runOpenPanelForFiles(const QString& startFolder, const QString& extension);
    // A save panel for a file of the given extension with a proposed name; it asks before
    // replacing a file. Empty on cancel.
    virtual QString runSavePanel(const QString& startFolder, const QString& proposedName,
                                 const QString& extension) = 0;
    // A panel that chooses one folder (new folders may be made in it), starting in a folder, with
    // the prompt as its confirming button; empty on cancel.
    virtual QString runFolderPanel(const QString& startFolder, const QString& prompt) = 0;

    // The progress indicator of a long task.
    virtual void setProgressShown(bool shown) { (void)shown; }
    virtual void beep() {}
};

// The registered service, or the headless answers when none is registered.
DialogService& dialogService();
// Registers the service (not owned); null restores the headless answers.
void setDialogService(DialogService* service);

}  // namespace tp
