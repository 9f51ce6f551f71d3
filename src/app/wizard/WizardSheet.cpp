/*
 * Shows the dialog that gathers a new experiment's choices and hands them to the builder. The form
 * model holds the text, pop-up and check fields, while the stimulus choice lives only in the text
 * of its menu button. Changes to the method, the stimulus or a text field lead to updateOffers,
 * which keeps the offered procedures, the binding check box and the Create button in step. Create
 * takes a snapshot of the choices, checks it again, builds and then closes with 1; Cancel closes
 * with 0. Both ways end in the handler of the finished signal, which restores the designer
 * window's title.
 */
#include "app/wizard/WizardSheet_p.h"

#include "app/common/DesignerDialogs.h"
#include "app/wizard/WizardHost.h"
#include "widgets/controls/MenuButton.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"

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

namespace {

// The form's controls.
const QString kNameField = QStringLiteral("wizardNewName");
const QString kMethodField = QStringLiteral("wizardMethodPopUpMenu");
const QString kInterleavingField = QStringLiteral("wizardMethodInterleaving");
const QString kMethodParameterField = QStringLiteral("wizardMethodParameter");
const QString kProcedureField = QStringLiteral("wizardProcedurePopUpMenu");
const QString kProcedureParameterField = QStringLiteral("wizardProcedureParameter");
const QString kConditionalField = QStringLiteral("wizardStimulusConditional");

// A group box of rows in a form layout.
QGroupBox* rowsBox(FormRows& rows, const QString& title, std::initializer_list<FormRow> shown)
{
    // The box has no parent yet: the layout it is added to takes ownership, so a caller must place
    // it.
    auto* box = new QGroupBox(title);
    rows.add(new QFormLayout(box), shown);
    return box;
}

}  // namespace

// The order of the steps matters: the form gets its items and texts first, then the rows and
// buttons are made, and only then can updateOffers run, since it uses both the stimulus button and
// the Create button.
WizardSheet::WizardSheet(WizardHost& designer, QWidget* mainWindow, QWidget* designerWindow, bool ishiharaFeature)
    : QDialog(mainWindow),
      designer(designer),
      wizard(designer),
      designerWindow(designerWindow),
      ishihara(ishiharaFeature),
      binder(new SheetBinder(form, this, this))
{
    setWindowTitle(QStringLiteral("New Experiment Wizard"));
    setObjectName(QStringLiteral("wizardSheet"));
    setWindowModality(Qt::WindowModal);
    fillForm();

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(new QLabel(QStringLiteral("Each part is made with its default settings;\nthe log then tells "
                                                "what to check.")));
    auto* nameForm = new QFormLayout;
    layout->addLayout(nameForm);
    // One row maker serves the name row and all three boxes, so their fields go through the same
    // binder.
    FormRows rows(*binder);
    rows.add(nameForm, {{.label = "Experiment name:", .name = kNameField}});
    layout->addWidget(rowsBox(rows, QStringLiteral("Method"),
                              {{.label = "Method:",
                                .name = kMethodField,
                                .kind = FieldKind::PopUp,
                                .changed = [this] { updateOffers(); }},
                               {.label = "Level variable:", .name = kMethodParameterField},
                               {.label = "Interleave conditions",
                                .name = kInterleavingField,
                                .kind = FieldKind::Check,
                                .indented = true}}));
    layout->addWidget(rowsBox(rows, QStringLiteral("Procedure"),
                              {{.label = "Procedure:",
                                .name = kProcedureField,
                                .kind = FieldKind::PopUp,
                                .tooltip = "Under a method, the procedures whose answers it scores"},
                               {.label = "Decision variable:", .name = kProcedureParameterField}}));
    layout->addWidget(rowsBox(
        rows, QStringLiteral("Stimulus"),
        {{.label = "Stimulus:",
          .kind = FieldKind::Custom,
          .custom = [this](QWidget* parent) {
              // Kept as a member because this row is custom and has no field name: choices() reads
              // the stimulus from the button's text, not from the form.
              stimulusPopUp = new MenuButton(kNoWizardChoice, parent);
              stimulusPopUp->setObjectName(QStringLiteral("wizardStimulusPopUpMenu"));
              // The menu starts empty; initWizardPanel fills it once this row exists.
              stimulusPopUp->setMenu(new QMenu(stimulusPopUp));
              return stimulusPopUp;
          }},
         {.label = "Bind conditions to stimuli", .name = kConditionalField, .kind = FieldKind::Check, .indented = true}}));
    layout->addStretch();
    auto* buttons = new QDialogButtonBox;
    ok = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ok->setDefault(true);
    layout->addWidget(buttons);

    connect(ok, &QPushButton::clicked, this, &WizardSheet::wizardSheetOK);
    connect(cancel, &QPushButton::clicked, this, &WizardSheet::wizardSheetCancel);
    connect(this, &QDialog::finished, this, &WizardSheet::wizardSheetDidEnd);
    // Needs the stimulus button made by the row above; updateOffers follows because it reads that
    // button's text.
    initWizardPanel();
    updateOffers();
    form.refuseUndeclaredNames();
}

void WizardSheet::fillForm()
{
    form.setText(kNameField, QStringLiteral("New Experiment"));
    for (const QString& title : wizardMethodTitles())
        form.addItem(kMethodField, title);
    form.selectItemAtIndex(kMethodField, 0);
    form.setText(kMethodParameterField, QStringLiteral("level"));
    form.control(kMethodParameterField).placeholder = QStringLiteral("dependent variable");
    // The items are added in the order of wizardProcedureTitles, since updateOffers marks them by
    // their index in that same list.
    for (const QString& title : wizardProcedureTitles())
        form.addItem(kProcedureField, title);
    form.selectItemAtIndex(kProcedureField, 0);
    form.setText(kProcedureParameterField, QStringLiteral("condition"));
    form.control(kProcedureParameterField).placeholder = QStringLiteral("independent variable");
}

// These accessors look the widgets up by field name through the binder, so they depend on the rows
// the constructor has laid out.
QLineEdit* WizardSheet::wizardNewName() const { return binder->bound<QLineEdit>(kNameField); }
QComboBox* WizardSheet::wizardMethodPopUpMenu() const { return binder->bound<QComboBox>(kMethodField); }
QCheckBox* WizardSheet::wizardMethodInterleaving() const { return binder->bound<QCheckBox>(kInterleavingField); }
QLineEdit* WizardSheet::wizardMethodParameter() const { return binder->bound<QLineEdit>(kMethodParameterField); }
QComboBox* WizardSheet::wizardProcedurePopUpMenu() const { return binder->bound<QComboBox>(kProcedureField); }
QLineEdit* WizardSheet::wizardProcedureParameter() const { return binder->bound<QLineEdit>(kProcedureParameterField); }
QCheckBox* WizardSheet::wizardStimulusConditional() const { return binder->bound<QCheckBox>(kConditionalField); }

// Fills the stimulus menu with "None" at the top level and one submenu per group. The lambdas are
// tied to lambdaScope, so the connections end when it is destroyed.
void WizardSheet::initWizardPanel()
{
    QMenu* menu = stimulusPopUp->menu();
    connect(menu->addAction(kNoWizardChoice), &QAction::triggered, &lambdaScope, [this, menu] {
        setWizardStimulusMenu(menu->actions().first());
    });
    for (const WizardStimulusMenu& entry : wizardStimulusMenus(ishihara)) {
        QMenu* submenu = menu->addMenu(entry.title);
        submenu->setToolTipsVisible(true);
        for (const QString& item : entry.items) {
            QAction* action = submenu->addAction(item);
            // Such an item stays listed but disabled, so it cannot be triggered; its tooltip says
            // why, and shows only because the submenu has tooltips made visible.
            if (!wizardOffersStimulus(item)) {
                action->setEnabled(false);
                action->setToolTip(QStringLiteral("Plays files you choose: add it in the designer"));
            }
            connect(action, &QAction::triggered, &lambdaScope, [this, action] { setWizardStimulusMenu(action); });
        }
    }
    stimulusPopUp->setText(kNoWizardChoice);
}

void WizardSheet::setWizardStimulusMenu(QAction* item)
{
    // A null item leaves the stimulus as it was and only refreshes the offers.
    if (item)
        stimulusPopUp->setText(item->text());
    updateOffers();
}

void WizardSheet::openWizardSheet()
{
    if (designerWindow)
        designerWindow->setWindowTitle(QStringLiteral("Wizard Designer"));
    // Returns at once without waiting for an answer; the outcome arrives later through the
    // finished signal.
    open();
    wizardNewName()->setFocus();
}

WizardChoices WizardSheet::choices() const
{
    WizardChoices chosen;
    chosen.name = form.text(kNameField);
    chosen.method = form.titleOfSelectedItem(kMethodField);
    chosen.interleaving = form.isChecked(kInterleavingField);
    // Trimmed, so " level " gives "level" and a field of spaces counts as no name; the
    // experiment's name above is taken as typed.
    chosen.methodParameter = form.text(kMethodParameterField).trimmed();
    chosen.procedure = form.titleOfSelectedItem(kProcedureField);
    chosen.procedureParameter = form.text(kProcedureParameterField).trimmed();
    chosen.stimulus = stimulusPopUp->text();
    // Without a stimulus there is nothing to bind the conditions to.
    chosen.conditional = form.isChecked(kConditionalField) && form.isEnabled(kConditionalField);
    return chosen;
}

// Brings the form in line with the current choices; safe to repeat, as it works everything out
// from the present state.
void WizardSheet::updateOffers()
{
    const QString method = form.titleOfSelectedItem(kMethodField);
    const QStringList procedures = wizardProcedureTitles();
    QString firstOffered;
    for (qsizetype i = 0; i < procedures.size(); ++i) {
        const bool offered = wizardOffers(method, procedures[i]);
        form.setMark(kProcedureField, int(i), offered ? ItemMark::Plain : ItemMark::Unavailable);
        if (offered && firstOffered.isEmpty())
            firstOffered = procedures[i];
    }
    // Switching to a method while an adjustment is chosen moves the selection to the first
    // procedure offered. This precedes the check for the Create button, which must judge the
    // procedure that ends up selected.
    if (!wizardOffers(method, form.titleOfSelectedItem(kProcedureField)))
        form.selectItemWithTitle(kProcedureField, firstOffered);
    // The tick itself is not cleared here; choices() ignores it while the box is disabled.
    form.setEnabled(kConditionalField, stimulusPopUp->text() != kNoWizardChoice);
    // Create stays disabled while a variable the chosen method or procedure needs is unnamed.
    ok->setEnabled(wizardVariablesNamed(choices()));
}

void WizardSheet::textFieldDidEndEditing(SheetForm&, const QString&)
{
    updateOffers();
}

// Runs during typing too, so Create follows the text before the field loses focus.
void WizardSheet::textFieldDidChange(SheetForm&, const QString&)
{
    updateOffers();
}

void WizardSheet::wizardSheetOK()
{
    // Ends the editing in progress: the fields hold what was typed.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    const WizardChoices chosen = choices();
    // Checked again because ending the edit may have changed a field; on failure nothing is built
    // and the sheet stays open.
    if (!wizardVariablesNamed(chosen) || !wizardOffers(chosen.method, chosen.procedure))
        return;
    wizard.build(chosen);
    // The experiment is already built here, and the 1 tells wizardSheetDidEnd so. That handler
    // runs before done returns.
    done(1);
}

void WizardSheet::wizardSheetCancel()
{
    // Escape takes the same path, as QDialog's reject also finishes with 0.
    done(0);
}

void WizardSheet::wizardSheetDidEnd(int returnCode)
{
    hide();
    if (QWidget* main = parentWidget()) {
        main->raise();
        main->activateWindow();
    }
    // Undoes the title set by openWizardSheet, whichever way the sheet was closed.
    if (designerWindow)
        designerWindow->setWindowTitle(QStringLiteral("Experiment Designer"));
    // Any result but the 1 of a finished build beeps.
    if (returnCode != 1)
        designer.designerDialogs().beep();
}

}  // namespace tp
