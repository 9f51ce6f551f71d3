/*
 * Runs the window shared by the property sheets and passes its buttons on to PropertySheets. A
 * sheet's own window adds its pages with addTab and then calls finishTabs, which ties the tab view
 * to the framework's checks and closes the form to undeclared names. OK closes the window only
 * when theSheetOK refuses nothing, while Cancel goes through reject. The lock state lives in
 * PropertySheets: refresh and the lock button have showLock copy it to the button and the pages.
 */
#include "app/sheets/CategorySheetDialog_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetObservers_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/views/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tp {

CategorySheetDialog::CategorySheetDialog(SheetsHost& designer, SheetForm& form, const QString& kind, int helpTag,
                                         QWidget* parent)
    : QDialog(parent),
      designer(designer),
      form(form),
      kind(kind),
      sheetBinder(new SheetBinder(form, designer.sheetObservers(), this)),
      tabs(new QTabWidget(this)),
      lock(new QPushButton(QStringLiteral("Lock"), this)),
      help(new QPushButton(QStringLiteral("?"), this))
{
    setWindowModality(Qt::WindowModal);
    // The lock and OK lambdas hold this reference, so the designer's PropertySheets must outlive
    // their connections.
    PropertySheets& sheets = designer.propertySheets();

    help->setToolTip(QStringLiteral("Help on this tab"));
    // The tab is read at the click, so the help follows the tab on show. Until setHelp has been
    // called the button does nothing.
    connect(help, &QPushButton::clicked, &lambdaScope, [this, helpTag] {
        if (localhelp)
            localhelp(helpTag, this->form.selectedTab());
    });
    lock->setCheckable(true);
    // The click is only a request: showLock sets the button from lockingStatus afterwards, so a
    // lock that was not granted does not look granted.
    connect(lock, &QPushButton::clicked, &lambdaScope, [this, &sheets](bool locked) {
        sheets.lockunlockProperties(locked);
        showLock();
    });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &CategorySheetDialog::reject);
    connect(ok, &QPushButton::clicked, &lambdaScope, [this, &sheets] {
        // Ends editing in the field that has the focus first, so that its observer runs.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        // A refusal names its control. The window stays open, and the control takes the focus if
        // this window holds it.
        if (const std::optional<SheetRefusal> refused = sheets.theSheetOK()) {
            // The refused value is where the user looks next.
            if (QWidget* control = findChild<QWidget*>(refused->control))
                control->setFocus();
            return;
        }
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(lock);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
}

CategorySheetDialog::~CategorySheetDialog() = default;

void CategorySheetDialog::addTab(QWidget* page, const QString& identifier)
{
    auto* scrolling = new ScrollingPage(page);
    scrolling->setObjectName(identifier);
    tabs->addTab(scrolling, identifier);
}

void CategorySheetDialog::setVisible(bool visible)
{
    // Fitted only on the step from hidden to shown, so showing a visible window again leaves its
    // place and size alone.
    if (visible && !isVisible())
        fitOnScreen(*this);
    QDialog::setVisible(visible);
}

void CategorySheetDialog::finishTabs()
{
    PropertySheets& sheets = designer.propertySheets();
    // The first callback may veto the tab the user clicked; the second runs for a tab that was
    // chosen and shows the form again through tabChosen.
    sheetBinder->tabs(
        tabs, [&sheets](const QString& tab) { return sheets.shouldSelectTabViewItem(PropertySheets::TabView::Category, tab); },
        [this, &sheets](const QString& tab) {
            sheets.didSelectTabViewItem(PropertySheets::TabView::Category, tab);
            tabChosen();
        });
    // Every text field edits with the variables menu.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        designer.windowWillReturnFieldEditor(field);
    // Every control is bound by now: a name no widget shows is a fault from here on.
    form.refuseUndeclaredNames();
}

void CategorySheetDialog::reject()
{
    PropertySheets& sheets = designer.propertySheets();
    // The framework hears of the cancel only while this sheet is its current one; otherwise the
    // window just closes.
    if (sheets.currentPropertiesSheet() == kind)
        sheets.theSheetCancel();
    QDialog::reject();
}

void CategorySheetDialog::refresh()
{
    sheetBinder->refresh();
    showLock();
}

void CategorySheetDialog::showLock()
{
    const bool locked = designer.propertySheets().lockingStatus();
    lock->setChecked(locked);
    lock->setText(locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    // The pages are disabled one by one, not the tab widget, whose tabs must stay clickable while
    // the sheet is locked.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->widget(i)->setEnabled(!locked);
}

QWidget* CategorySheetDialog::makeTextPage(const QString& text)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

}  // namespace tp
