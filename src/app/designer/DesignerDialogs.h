#pragma once
// What the designer asks beyond the application's dialog service: its two sheets and the
// preference lock. The application answers with real windows (WidgetDesignerDialogs); tests answer
// with a script.

#include "model/services/DialogService.h"

namespace tp {

class DesignerDialogs : public DialogService {
public:
    enum class Sheet { Export, Download };

    // Shows and hides one of the designer's sheets on the main window; the sheet's buttons call the
    // designer's OK and cancel actions.
    virtual void showSheet(Sheet sheet) = 0;
    virtual void hideSheet(Sheet sheet) = 0;

    // The preference lock: whether a password is set, and the password check (true when passed).
    virtual bool isPasswordSet() const { return false; }
    virtual bool checkUnlockAuthorization() { return true; }
};

}  // namespace tp
