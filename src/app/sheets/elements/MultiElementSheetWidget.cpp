/*
 * Builds the window over the multi-element sheet's form model, with one page for each list pane
 * and a page of explanations. The constructor creates the panes, places them on pages and then
 * lends their data sources to the sheet, so that filling and writing back work on what the user
 * sees. The destructor takes them back before the panes are destroyed, and refresh brings the
 * panes and palette buttons up to date with the model.
 */
#include "app/sheets/elements/MultiElementSheetWidget_p.h"

#include "app/sheets/elements/MultiElementSheet_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/stimulus/DisclosureButton_p.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "editors/base/DesignerServices.h"
#include "editors/elements/MEFListPane.h"
#include "editors/elements/RDKListPane.h"
#include "editors/elements/SSSListPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp {

using namespace multielementtab;
using Disclosure = StimulusControl::Disclosure;

MultiElementSheetWidget::MultiElementSheetWidget(SheetsHost& designer, QWidget* parent)
    : CategorySheetDialog(designer, designer.stimulusSheets().multiElementSheet().form(),
                          QStringLiteral("Multi-Elements"), helpTag, parent),
      sheet(designer.stimulusSheets().multiElementSheet()),
      control(designer.stimulusSheets().stimulusControl())
{
    setObjectName(QStringLiteral("meStimuliSheet"));
    tabView()->setObjectName(QStringLiteral("meStimuliTabView"));
    lockButton()->setObjectName(QStringLiteral("lockingMEStimuliButton"));
    DesignerServices& services = designer.designerServices();
    // Created without a parent; makeListPage gives each pane to its page, which then owns it
    // through Qt's parent-child tree.
    rdk = new RDKListPane(services);
    mef = new MEFListPane(services);
    sss = new SSSListPane(services);
    addTab(makeListPage(rdk, rdkDisclosure, Disclosure::RandomDots), QStringLiteral("RDK"));
    addTab(makeListPage(mef, mefDisclosure, Disclosure::MultiElementField), QStringLiteral("MEF"));
    // Shares the palette sender of the MEF page; the button keeps its own name in the form model,
    // so the two are checked separately.
    addTab(makeListPage(sss, sssDisclosure, Disclosure::MultiElementField), QStringLiteral("SSS"));
    addTab(makeExamplesTab(), QStringLiteral("Examples"));
    // Done once all three panes exist and before finishTabs, so the sheet already uses these
    // editors when the tabs are completed.
    sheet.useEditors(&rdk->dataSource(), &mef->dataSource(), &sss->dataSource());
    finishTabs();
    resize(sizeHint().expandedTo(QSize(820, 600)));
}

MultiElementSheetWidget::~MultiElementSheetWidget()
{
    // This body runs before QWidget's destructor deletes the child panes. Without the call the
    // sheet, which outlives the window, would keep pointers to destroyed data sources.
    sheet.useEditors(nullptr, nullptr, nullptr);
}

QWidget* MultiElementSheetWidget::makeListPage(QWidget* pane, const char* disclosure, Disclosure sender)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    pane->setParent(page);
    // The stretch factor gives spare height to the pane, so the button row stays at its natural
    // height.
    column->addWidget(pane, 1);
    // The callback asks for the selected tab when it is called, so it follows later tab changes.
    QToolButton* button = makeDisclosureButton(page, QLatin1String(disclosure), control, sender,
                                               [this] { return sheet.form().selectedTab(); });
    disclosures.append(button);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch();
    column->addLayout(row);
    return page;
}

QWidget* MultiElementSheetWidget::makeExamplesTab()
{
    return makeTextPage(
        QStringLiteral("A multi-element stimulus draws many copies of the stimuli below it.\n\n"
                       "RDK: a random-dot kinematogram, dots moving with a coherence, speed and direction.\n"
                       "MEF: a multi-element field, the elements placed on a grid with jitter.\n"
                       "SSS: a sampled-shape stimulus, the elements placed along a shape.\n\n"
                       "Each visual stimulus below this event (and each image for MEF and SSS) is one type of "
                       "element, with one row in the list.\n\n"
                       "Hold Control and click a tab to change the kind of this stimulus."));
}

void MultiElementSheetWidget::refresh()
{
    // The base class refreshes the common controls first; the panes and the palette buttons have
    // their own state and are updated here.
    CategorySheetDialog::refresh();
    rdk->showLogic();
    mef->showLogic();
    sss->showLogic();
    for (QToolButton* button : std::as_const(disclosures))
        showDisclosure(button, control);
}

}  // namespace tp
