#pragma once
// The new-experiment wizard's sheet: the new experiment's name, the method with its interleaving box
// and level variable, the procedure with its decision variable, the stimulus chosen in the
// submenus of its pop-up and the box that binds conditions to stimuli. OK builds the skeleton
// (WizardBuilder); the sheet attaches to the main window and renames the designer window while it
// is open. The controls keep their values between uses. It offers only what runs: under a method
// the procedures that answer it, the binding when there is a stimulus to bind, and Create once the
// variables the choices need are named. Main thread only.

#include "app/wizard/WizardBuilder.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetForm.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tp {

class SheetBinder;
class WizardHost;

class WizardSheet : public QDialog, private FormObserver {
    Q_OBJECT

public:
    // The designer window's title changes while the sheet is open; the sheet attaches to the main
    // window.
    WizardSheet(WizardHost& designer, QWidget* mainWindow, QWidget* designerWindow, bool ishiharaFeature);

    // Builds the stimulus pop-up's submenus; the pop-up then shows "None".
    void initWizardPanel();
    void openWizardSheet();
    // Shows the chosen submenu item as the pop-up's title.
    void setWizardStimulusMenu(QAction* item);
    void wizardSheetOK();
    void wizardSheetCancel();
    void wizardSheetDidEnd(int returnCode);

    WizardChoices choices() const;
    WizardBuilder& builder() { return wizard; }

    // ---- The controls, for the tests ----
    QLineEdit* wizardNewName() const;
    QComboBox* wizardMethodPopUpMenu() const;
    QCheckBox* wizardMethodInterleaving() const;
    QLineEdit* wizardMethodParameter() const;
    QComboBox* wizardProcedurePopUpMenu() const;
    QLineEdit* wizardProcedureParameter() const;
    QPushButton* wizardStimulusPopUpMenu() const { return stimulusPopUp; }
    QCheckBox* wizardStimulusConditional() const;
    QPushButton* okButton() const { return ok; }
    QPushButton* cancelButton() const { return cancel; }

private:
    void fillForm();
    // The procedures the method offers, the binding box and Create, after any change of a choice.
    void updateOffers();
    void textFieldDidEndEditing(SheetForm& form, const QString& control) override;
    void textFieldDidChange(SheetForm& form, const QString& control) override;

    WizardHost& designer;
    WizardBuilder wizard;
    QPointer<QWidget> designerWindow;
    bool ishihara;
    // The choices, shown and edited by the rows of the sheet.
    SheetForm form;
    SheetBinder* binder;
    QPushButton* stimulusPopUp = nullptr;
    QPushButton* ok;
    QPushButton* cancel;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
