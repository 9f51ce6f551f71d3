#pragma once
// What the designer asks beyond the application's dialog service: its two sheets and the
// preference lock. The application answers with real windows (WidgetDesignerDialogs); tests answer
// with a script.

#include "model/services/DialogService.h"

namespace tp {

class SessionInformationDataSource;

class DesignerDialogs : public DialogService {
public:
    enum class Sheet { Export, Download };

    // Shows and hides one of the designer's sheets on the main window; the sheet's buttons call the
    // designer's OK and cancel actions.
    virtual void showSheet(Sheet sheet) = 0;
    virtual void hideSheet(Sheet sheet) = 0;

    // Shows the session information sheet over the source's fields and answers how it ended: 0
    // Cancel, 1 a recording run (the session registered), 2 a test run, 3 a test run repeated until
    // aborted. Attached, it is a sheet of the designer's window; otherwise a window of its own.
    // Without windows it is cancelled.
    virtual int runSessionSheet(SessionInformationDataSource& source, bool attached)
    {
        (void)source;
        (void)attached;
        return 0;
    }

    // The preference lock: whether a password is set, and the password check (true when passed).
    virtual bool isPasswordSet() const { return false; }
    virtual bool checkUnlockAuthorization() { return true; }
};

}  // namespace tp
