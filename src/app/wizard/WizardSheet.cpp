#include "app/wizard/WizardSheet_p.h"

#include "app/common/DesignerDialogs.h"
#include "app/wizard/WizardHost_p.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

WizardSheet::WizardSheet(WizardHost& designer, QWidget* mainWindow, QWidget* designerWindow, bool ishiharaFeature)
    : QDialog(mainWindow), designer(designer), wizard(designer), designerWindow(designerWindow), ishihara(ishiharaFeature)
{
    setWindowTitle(QStringLiteral("New Experiment Wizard"));
    setObjectName(QStringLiteral("wizardSheet"));
    setWindowModality(Qt::WindowModal);

    newName = new QLineEdit(QStringLiteral("New Experiment"));
    methodPopUp = new QComboBox;
    methodPopUp->addItems(wizardMethodTitles());
    interleaving = new QCheckBox(QStringLiteral("Interleave conditions"));
    methodParameter = new QLineEdit(QStringLiteral("level"));
    methodParameter->setPlaceholderText(QStringLiteral("dependent variable"));
    procedurePopUp = new QComboBox;
    procedurePopUp->addItems(wizardProcedureTitles());
    procedureParameter = new QLineEdit(QStringLiteral("condition"));
    procedureParameter->setPlaceholderText(QStringLiteral("independent variable"));
    stimulusPopUp = new QPushButton(kNoWizardChoice);
    stimulusPopUp->setObjectName(QStringLiteral("wizardStimulusPopUpMenu"));
    conditional = new QCheckBox(QStringLiteral("Bind conditions to stimuli"));

    auto* intro = new QLabel(QStringLiteral("Each part is made with its default settings;\nthe log then tells what to "
                                            "check."));

    auto* methodBox = new QGroupBox(QStringLiteral("Method"));
    auto* methodForm = new QFormLayout(methodBox);
    methodForm->addRow(QStringLiteral("Method:"), methodPopUp);
    methodForm->addRow(QStringLiteral("Level variable:"), methodParameter);
    methodForm->addRow(QString(), interleaving);
    auto* procedureBox = new QGroupBox(QStringLiteral("Procedure"));
    auto* procedureForm = new QFormLayout(procedureBox);
    procedureForm->addRow(QStringLiteral("Procedure:"), procedurePopUp);
    procedureForm->addRow(QStringLiteral("Decision variable:"), procedureParameter);
    auto* stimulusBox = new QGroupBox(QStringLiteral("Stimulus"));
    auto* stimulusForm = new QFormLayout(stimulusBox);
    stimulusForm->addRow(QStringLiteral("Stimulus:"), stimulusPopUp);
    stimulusForm->addRow(QString(), conditional);

    auto* buttons = new QDialogButtonBox;
    ok = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ok->setDefault(true);

    auto* nameForm = new QFormLayout;
    nameForm->addRow(QStringLiteral("Experiment name:"), newName);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(intro);
    layout->addLayout(nameForm);
    layout->addWidget(methodBox);
    layout->addWidget(procedureBox);
    layout->addWidget(stimulusBox);
    layout->addStretch();
    layout->addWidget(buttons);

    connect(ok, &QPushButton::clicked, this, &WizardSheet::wizardSheetOK);
    connect(cancel, &QPushButton::clicked, this, &WizardSheet::wizardSheetCancel);
    connect(this, &QDialog::finished, this, &WizardSheet::wizardSheetDidEnd);
    initWizardPanel();
}

void WizardSheet::initWizardPanel()
{
    auto* menu = new QMenu(stimulusPopUp);
    connect(menu->addAction(kNoWizardChoice), &QAction::triggered, &lambdaScope, [this, menu] {
        setWizardStimulusMenu(menu->actions().first());
    });
    for (const WizardStimulusMenu& entry : wizardStimulusMenus(ishihara)) {
        QMenu* submenu = menu->addMenu(entry.title);
        for (const QString& item : entry.items) {
            QAction* action = submenu->addAction(item);
            connect(action, &QAction::triggered, &lambdaScope, [this, action] { setWizardStimulusMenu(action); });
        }
    }
    stimulusPopUp->setMenu(menu);
    stimulusPopUp->setText(kNoWizardChoice);
}

void WizardSheet::setWizardStimulusMenu(QAction* item)
{
    if (item)
        stimulusPopUp->setText(item->text());
}

void WizardSheet::openWizardSheet()
{
    if (designerWindow)
        designerWindow->setWindowTitle(QStringLiteral("Wizard Designer"));
    open();
    newName->setFocus();
}

WizardChoices WizardSheet::choices() const
{
    WizardChoices chosen;
    chosen.name = newName->text();
    chosen.method = methodPopUp->currentText();
    chosen.interleaving = interleaving->isChecked();
    chosen.methodParameter = methodParameter->text();
    chosen.procedure = procedurePopUp->currentText();
    chosen.procedureParameter = procedureParameter->text();
    chosen.stimulus = stimulusPopUp->text();
    chosen.conditional = conditional->isChecked();
    return chosen;
}

void WizardSheet::wizardSheetOK()
{
    // Ends the editing in progress: the fields hold what was typed.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    wizard.build(choices());
    done(1);
}

void WizardSheet::wizardSheetCancel()
{
    done(0);
}

void WizardSheet::wizardSheetDidEnd(int returnCode)
{
    hide();
    if (QWidget* main = parentWidget()) {
        main->raise();
        main->activateWindow();
    }
    if (designerWindow)
        designerWindow->setWindowTitle(QStringLiteral("Experiment Designer"));
    if (returnCode != 1)
        designer.designerDialogs().beep();
}

}  // namespace tp
