/*
 * Builds a dialog from a Layout and keeps it in step with the sheet's form and the property-sheet
 * framework. The constructor makes a scrolling page per tab, binds the tab view to the framework's
 * two tab callbacks and adds the buttons. State flows in through refresh(), which reads the form
 * and the palette, and out through the buttons: OK asks theSheetOK(), while Cancel, Escape and
 * closing the window end in reject().
 */
#include "app/sheets/stimulus/StimulusSheetWidget.h"

#include "app/sheets/PropertySheets.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/views/ScreenFit.h"
#include "app/sheets/stimulus/DisclosureButton_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp {

StimulusSheetWidget::StimulusSheetWidget(Layout layout, SheetForm& form, PropertySheets& sheets,
                                         StimulusControl& control, QWidget* parent)
    : QDialog(parent),
      layout(std::move(layout)),
      form(form),
      sheets(sheets),
      control(control),
      binder(new SheetBinder(form, nullptr, this)),
      tabs(new QTabWidget(this)),
      ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowModality(Qt::WindowModal);
    // The parameter of the same name has been moved from and hides the member, so the constructor
    // must write this->layout from here on.
    setObjectName(this->layout.objectName);
    tabs->setObjectName(this->layout.tabViewName);
    for (const Tab& tab : this->layout.tabs) {
        auto* page = new ScrollingPage(makePage(tab), tabs);
        // refresh() finds the page of the form's selected tab by this object name, so it must
        // equal the tab's identifier.
        page->setObjectName(tab.identifier);
        tabs->addTab(page, tab.identifier);
    }
    binder->tabs(
        tabs,
        [&sheets](const QString& tab) {
            return sheets.shouldSelectTabViewItem(PropertySheets::TabView::Category, tab);
        },
        [&sheets](const QString& tab) { sheets.didSelectTabViewItem(PropertySheets::TabView::Category, tab); });

    auto* buttons = new QHBoxLayout;
    if (!this->layout.lockName.isEmpty()) {
        auto* lock = new QPushButton(QStringLiteral("Lock"), this);
        lock->setObjectName(this->layout.lockName);
        lock->setCheckable(true);
        // The click has already toggled the button, but the framework decides whether the lock
        // took effect. The button is therefore set again from lockingStatus(); setChecked() does
        // not emit clicked, so this handler is not entered twice.
        connect(lock, &QPushButton::clicked, &lambdaScope, [lock, &sheets](bool locked) {
            sheets.lockunlockProperties(locked);
            lock->setChecked(sheets.lockingStatus());
            lock->setText(sheets.lockingStatus() ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
        });
        buttons->addWidget(lock);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &StimulusSheetWidget::reject);
    connect(ok, &QPushButton::clicked, &lambdaScope, [this] {
        // Enter can trigger the default button while a field still has the focus. Taking the focus
        // away first makes a line edit finish its editing, so its text can reach the form before
        // the framework reads it.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        // A true result keeps the dialog open. Otherwise accept() closes it without passing
        // through reject(), so the sheet is not cancelled.
        if (this->sheets.theSheetOK())
            return;
        accept();
    });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs, 1);
    main->addLayout(buttons);
    // Room for the tab bar's titles and the notes of tabs without an editor.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(480, 320)));
    resize(sizeHint().expandedTo(QSize(560, 420)));
    binder->formModel().refuseUndeclaredNames();
}

StimulusSheetWidget::~StimulusSheetWidget() = default;

QWidget* StimulusSheetWidget::makePage(const Tab& tab)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    if (tab.content) {
        column->addWidget(tab.content, 1);
    } else if (tab.identifier == QLatin1String("Examples")) {
        auto* note = new QLabel(QStringLiteral("Choose a kind of stimulus: hold Control and click its tab."), page);
        note->setWordWrap(true);
        column->addWidget(note, 1, Qt::AlignTop);
    } else {
        auto* note = new QLabel(QStringLiteral("This kind of stimulus has no editor in this version."), page);
        note->setWordWrap(true);
        column->addWidget(note, 1, Qt::AlignTop);
    }
    if (!tab.disclosure.isEmpty()) {
        // The selected tab is passed as a function, so it is read from the form when needed and
        // not fixed while the page is being made.
        QToolButton* button = makeDisclosureButton(page, tab.disclosure, control, tab.sender,
                                                   [this] { return form.selectedTab(); });
        disclosures.append({tab.identifier, button});
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch();
        column->addLayout(row);
    }
    return page;
}

QToolButton* StimulusSheetWidget::disclosureButton(const QString& tab) const
{
    for (const auto& [identifier, button] : disclosures)
        if (identifier == tab)
            return button;
    return nullptr;
}

void StimulusSheetWidget::refresh()
{
    // The buttons are updated from the palette's state first, then the bound controls and last the
    // current tab.
    for (const auto& [identifier, button] : disclosures)
        showDisclosure(button, control);
    binder->refresh();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == form.selectedTab() && tabs->currentIndex() != i) {
            // Without the blocker the tab view would emit currentChanged, and a change that comes
            // from the form could be taken for the user's choice. The page still switches, since
            // the inner tab bar's own signals are not blocked.
            const QSignalBlocker blocker(tabs);
            tabs->setCurrentIndex(i);
        }
}

void StimulusSheetWidget::setVisible(bool visible)
{
    // Fitting happens only on the change from hidden to shown and before the window appears; a
    // repeated show leaves a window the user has moved where it is.
    if (visible && !isVisible())
        fitOnScreen(*this);
    QDialog::setVisible(visible);
}

void StimulusSheetWidget::reject()
{
    // The framework is told to cancel only while this window's sheet is its current one, so
    // closing a leftover window does not cancel another sheet.
    if (sheets.currentPropertiesSheet() == layout.kind)
        sheets.theSheetCancel();
    QDialog::reject();
}

}  // namespace tp
