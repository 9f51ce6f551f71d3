#pragma once
// What the designer asks of the person at the screen and of the application around it: alerts,
// open and save panels, its two sheets, the progress indicator, the beep and the preference lock.
// The application answers with real windows (WidgetDesignerDialogs); tests answer with a script.

#include <QString>
#include <QStringList>

namespace tp {

class DesignerDialogs {
public:
    enum class Sheet { Export, Download };

    virtual ~DesignerDialogs() = default;

    // Shows an alert and answers the index of the button pressed (0 is the first, the default).
    virtual int runAlert(const QString& title, const QString& message,
                         const QStringList& buttons) = 0;
    // An open panel for one file of the given extension, starting in a folder; empty on cancel.
    virtual QString runOpenPanel(const QString& startFolder, const QString& extension) = 0;
    // A save panel for a file of the given extension with a proposed name; it asks before
    // replacing a file. Empty on cancel.
    virtual QString runSavePanel(const QString& startFolder, const QString& proposedName,
                                 const QString& extension) = 0;

    // Shows and hides one of the designer's sheets on the main window; the sheet's buttons call the
    // designer's OK and cancel actions.
    virtual void showSheet(Sheet sheet) = 0;
    virtual void hideSheet(Sheet sheet) = 0;

    // The progress indicator of a long task (a backup or a restore).
    virtual void setProgressShown(bool shown) { (void)shown; }
    virtual void beep() {}

    // The preference lock: whether a password is set, and the password check (true when passed).
    virtual bool isPasswordSet() const { return false; }
    virtual bool checkUnlockAuthorization() { return true; }
};

}  // namespace tp
