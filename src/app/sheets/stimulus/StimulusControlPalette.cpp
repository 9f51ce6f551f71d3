/*
 * Shows the stimulus-control model as a tool window and keeps the two in step in both directions.
 * Clicks on the boxes, the pop-up and the tabs go to the model; its signals come back to showTabs,
 * showFrame and showVisibility, which read its state again instead of keeping a copy. The tab
 * pages belong to other owners, so they are detached before the tabs are rebuilt or the window is
 * destroyed. While showTabs works, a flag keeps its own tab changes from reaching the model as
 * selections.
 */
#include "app/sheets/stimulus/StimulusControlPalette.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"
#include "editors/visual/RenderView.h"
#include "model/services/IODeviceController.h"
#include "widgets/forms/FormRows.h"
#include "widgets/views/EventFilterLifetime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tp {

namespace {

// Refuses a click on a tab while the framework's guard says no (a locked sheet).
class ControlTabGuard : public QObject {
public:
    ControlTabGuard(QTabWidget* tabs, PropertySheets& sheets) : QObject(tabs), tabs(tabs), sheets(sheets) {}

protected:
    // Returning true swallows the press, so the tab bar never sees it and the current tab stays. A
    // press beside the tabs or on the current tab changes nothing and passes without asking the
    // sheets.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const int index = tabs->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index < 0 || index == tabs->currentIndex())
            return false;
        (void)watched;
        return !sheets.shouldSelectTabViewItem(PropertySheets::TabView::StimulusControl,
                                               tabs->tabBar()->tabData(index).toString());
    }

private:
    QTabWidget* tabs;
    PropertySheets& sheets;
};

}  // namespace

StimulusControlPalette::StimulusControlPalette(StimulusControl& control, StimulusControlViewSet& views,
                                               PropertySheets& sheets, QWidget* parent)
    : QWidget(parent, Qt::Tool), control(control), views(views), tabs(new QTabWidget(this)),
      binder(control.form(), nullptr)
{
    setObjectName(QStringLiteral("stimcontrolPalette"));
    setWindowTitle(QStringLiteral("Stimulus Control"));

    tabs->setObjectName(QStringLiteral("stimuliControlTabView"));
    installFilterWhileOwnerLives(*tabs->tabBar(), *new ControlTabGuard(tabs, sheets), *tabs);
    // The tab widget also signals the changes showTabs makes, and index -1 once its last tab is
    // gone; neither is a selection to report.
    connect(tabs, &QTabWidget::currentChanged, &lambdaScope, [this](int index) {
        if (rebuilding || index < 0)
            return;
        const QString identifier = tabs->tabBar()->tabData(index).toString();
        // Telling the model only about a real difference stops a selection that came from the
        // model from going back to it.
        if (identifier != this->control.selectedTab())
            this->control.didSelectControlTabViewItem(identifier);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(makeBoxRow());
    // In the palette's layout before its row is added, so that the row's controls find the palette.
    auto* triggerRow = new QGridLayout;
    layout->addLayout(triggerRow);
    addTriggerRow(triggerRow);
    layout->addWidget(tabs, 1);

    connect(&control, &StimulusControl::tabsChanged, this, &StimulusControlPalette::showTabs);
    connect(&control, &StimulusControl::frameChanged, this, &StimulusControlPalette::showFrame);
    connect(&control, &StimulusControl::visibilityChanged, this, &StimulusControlPalette::showVisibility);
    connect(&control.form(), &SheetForm::controlChanged, this, &StimulusControlPalette::refresh);
    // The model starts from the window's real place and size; moveEvent reports later moves.
    control.setPaletteFrame(QRect(pos(), size()));
    refresh();
    binder.formModel().refuseUndeclaredNames();
}

// A check box per control group, each switching its group's tab.
QLayout* StimulusControlPalette::makeBoxRow()
{
    auto* row = new QHBoxLayout;
    FormRows rows(binder);
    // The lambda keeps title as a bare pointer, which stays valid because the table holds string
    // literals.
    for (const char* title : kControlGroupTitles) {
        ControlGroup group;
        controlGroupForTitle(QLatin1String(title), &group);
        auto* box = qobject_cast<QCheckBox*>(
            rows.make(this, {.label = title, .name = title, .kind = FieldKind::Check, .changed = [this, group, title] {
                                 control.setBoxChecked(group, control.form().isChecked(QLatin1String(title)));
                                 refresh();
                             }}));
        boxes << box;
        row->addWidget(box);
    }
    row->addStretch();
    return row;
}

void StimulusControlPalette::addTriggerRow(QGridLayout* row)
{
    FormRows(binder).add(row, 0, 0,
                         {{.label = "Trigger device:",
                           .name = stimuluscontrol::triggerPopUp,
                           .kind = FieldKind::PopUp,
                           .changed = [this] {
                               control.selectTriggerDevice(control.form().indexOfSelectedItem(
                                   QLatin1String(stimuluscontrol::triggerPopUp)));
                               refresh();
                           }}});
    // The label sits in column 0 and the pop-up in column 1, which also takes the spare width.
    popUp = qobject_cast<QComboBox*>(row->itemAtPosition(0, 1)->widget());
    popUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->setColumnStretch(1, 1);
}

StimulusControlPalette::~StimulusControlPalette()
{
    // The pages are children of the tab widget by now, and Qt deletes children with their parent,
    // so they must leave first.
    releaseViews();
}

QCheckBox* StimulusControlPalette::groupBox(const QString& title) const
{
    for (QCheckBox* box : boxes)
        if (box->objectName() == title)
            return box;
    return nullptr;
}

void StimulusControlPalette::refresh()
{
    const SheetForm& form = control.form();
    // The GPU switch is part of the render view and not a row of this window, so its state is
    // copied from the form by hand.
    QCheckBox* gpu = views.renderView()->useGPUCheckBox();
    gpu->setVisible(form.isVisible(QLatin1String(stimuluscontrol::renderingUseGPU)));
    gpu->setEnabled(form.isEnabled(QLatin1String(stimuluscontrol::renderingUseGPU)));
    showTabs();
}

void StimulusControlPalette::releaseViews()
{
    // Removing a tab does not delete its page or clear its parent, hence the explicit setParent.
    // Index 0 is taken each time because the remaining tabs move down.
    while (tabs->count() > 0) {
        QWidget* page = tabs->widget(0);
        tabs->removeTab(0);
        page->setParent(nullptr);
    }
}

void StimulusControlPalette::showTabs()
{
    rebuilding = true;
    const QStringList identifiers = control.tabIdentifiers();
    // The tabs are rebuilt only when their number, titles or order differ from the model's. With
    // Onset and Offset shown and Onset, Offset, Trigger wanted, 2 against 3 already forces a
    // rebuild.
    bool same = tabs->count() == identifiers.size();
    for (int i = 0; same && i < identifiers.size(); ++i)
        same = tabs->tabBar()->tabData(i).toString() == identifiers[i];
    if (!same) {
        releaseViews();
        for (const QString& identifier : identifiers) {
            ControlGroup group;
            controlGroupForTitle(identifier, &group);
            QWidget* page = nullptr;
            if (group == ControlGroup::Trigger) {
                DevicePropertiesView* view = control.triggerView();
                page = view ? view->widget() : nullptr;
            } else {
                page = views.view(group);
            }
            // A trigger device may have no view; its tab is then left out, and the unequal counts
            // make the next call rebuild again.
            if (!page)
                continue;
            // Adding the first tab makes it current and signals this before its identifier is
            // stored, one reason the rebuilding flag must be set here.
            tabs->tabBar()->setTabData(tabs->addTab(page, identifier), identifier);
        }
    }
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabBar()->tabData(i).toString() == control.selectedTab())
            tabs->setCurrentIndex(i);
    rebuilding = false;
}

void StimulusControlPalette::showFrame()
{
    // The palette's top-left corner stays; its content takes the logic's size, below which the
    // settings view would be cut.
    setMinimumSize(control.paletteFrame().size());
    // This must follow the new minimum: going from 400 to 300 wide, the old minimum of 400 would
    // otherwise hold the window at 400.
    resize(control.paletteFrame().size());
}

void StimulusControlPalette::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    control.setPaletteFrame(QRect(pos(), size()));
}

void StimulusControlPalette::showVisibility(bool visible)
{
    if (visible) {
        // The tabs and the GPU switch are brought up to date before the window appears.
        refresh();
        show();
        raise();
        activateWindow();
        return;
    }
    // Taking the focus away first lets a field being edited receive its focus-out, on which Qt's
    // line edits finish their edit, before the window is hidden.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    hide();
}

}  // namespace tp
