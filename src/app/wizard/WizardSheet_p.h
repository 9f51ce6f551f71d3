#pragma once
// The new-experiment wizard's sheet: the new experiment's name, the method with its interleaving box
// and level variable, the procedure with its decision variable, the stimulus chosen in the
// submenus of its pop-up and the box that binds conditions to stimuli. OK builds the skeleton
// (WizardBuilder); the sheet attaches to the main window and renames the designer window while it
// is open. The controls keep their values between uses. Main thread only.

#include "app/wizard/WizardBuilder_p.h"
#include "model/services/ConnectionScope.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tp {

class WizardHost;

class WizardSheet : public QDialog {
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
    QLineEdit* wizardNewName() const { return newName; }
    QComboBox* wizardMethodPopUpMenu() const { return methodPopUp; }
    QCheckBox* wizardMethodInterleaving() const { return interleaving; }
    QLineEdit* wizardMethodParameter() const { return methodParameter; }
    QComboBox* wizardProcedurePopUpMenu() const { return procedurePopUp; }
    QLineEdit* wizardProcedureParameter() const { return procedureParameter; }
    QPushButton* wizardStimulusPopUpMenu() const { return stimulusPopUp; }
    QCheckBox* wizardStimulusConditional() const { return conditional; }
    QPushButton* okButton() const { return ok; }
    QPushButton* cancelButton() const { return cancel; }

private:
    WizardHost& designer;
    WizardBuilder wizard;
    QPointer<QWidget> designerWindow;
    bool ishihara;
    QLineEdit* newName;
    QComboBox* methodPopUp;
    QCheckBox* interleaving;
    QLineEdit* methodParameter;
    QComboBox* procedurePopUp;
    QLineEdit* procedureParameter;
    QPushButton* stimulusPopUp;
    QCheckBox* conditional;
    QPushButton* ok;
    QPushButton* cancel;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
