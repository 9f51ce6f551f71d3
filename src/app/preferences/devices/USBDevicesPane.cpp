/*
 * Shows the USB table with a stack of pages, one for each supported product, and redraws them from
 * the table's panel state. The pages are made once in the constructor and found later by their
 * object names, which are the product names. Test clicks, table reloads and the onPanelChange
 * callback all lead to showPanel, which picks the page, refreshes the button box page and sets the
 * buttons. Hiding or destroying the pane ends a running test.
 */
#include "app/preferences/devices/USBDevicesPane_p.h"

#include "app/preferences/devices/DeviceTableView_p.h"
#include "app/preferences/devices/IOLabBoxPage_p.h"
#include "devices/tables/USBDevicesDataSource.h"
#include "editors/devices/DevicePropertiesBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tp {

USBDevicesPane::USBDevicesPane(USBDevicesDataSource& table, QWidget* parent) : QWidget(parent), table(table)
{
    setObjectName(QStringLiteral("USBDevicesPane"));
    tableView = new DeviceTableView(
        table,
        {{QStringLiteral("DeviceDefault"), QStringLiteral("Default"), DataSourceColumn::Kind::Check, true},
         {QStringLiteral("DeviceProduct"), QStringLiteral("Device")}},
        this);
    pageBox = new QGroupBox(this);
    pages = new QStackedWidget(pageBox);
    pages->setObjectName(QStringLiteral("devicesTabView"));
    // The order of the products matters: the first page made is the one shown while the state
    // names none.
    for (const QString& product : table.supportedUSBDevices())
        pages->addWidget(makePage(product));
    auto* pageLayout = new QVBoxLayout(pageBox);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->addWidget(pages);

    testButton = new QPushButton(this);
    testButton->setObjectName(QStringLiteral("testDeviceButton"));
    testButton->setCheckable(true);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closePanelButton"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(testButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableView, 1);
    layout->addWidget(pageBox, 1);
    layout->addLayout(buttons);

    connect(tableView, &DeviceTableView::reloaded, this, &USBDevicesPane::showPanel);
    connect(testButton, &QPushButton::clicked, &lambdaScope, [this](bool on) {
        this->table.testDevice(on);
        showPanel();
    });
    connect(closeButton, &QPushButton::clicked, this, &USBDevicesPane::closeRequested);
    // Set after the pages and buttons exist, as showPanel uses them, and cleared in the destructor
    // because it captures this pane.
    table.onPanelChange = [this] { showPanel(); };
    showPanel();
}

USBDevicesPane::~USBDevicesPane()
{
    // Comes first, so that ending the test cannot call back into the pane while it is being
    // destroyed.
    table.onPanelChange = nullptr;
    table.endDeviceTest();
}

// Picks one of three kinds of page: the button box has its own class, a controller with a
// properties view gets a box around that view, and any other product gets a centred line of text.
QWidget* USBDevicesPane::makePage(const QString& product)
{
    if (product == QLatin1String("ioLab Button Box")) {
        // Returned early because IOLabBoxPage sets its own object name; the pointer is kept so
        // that showPanel can refresh the page.
        boxPage = new IOLabBoxPage(table, this);
        return boxPage;
    }
    QWidget* page = nullptr;
    // A product may have no controller, or a controller without a view; both cases fall to the
    // label.
    if (IODeviceController* controller = table.getControllerForDevice(product);
        controller && controller->getPropertiesView()) {
        auto* box = new DevicePropertiesBox(this);
        box->setContentView(controller->getPropertiesView());
        page = box;
    } else {
        page = new QLabel(QStringLiteral("%1 has no settings here.").arg(product), this);
        static_cast<QLabel*>(page)->setAlignment(Qt::AlignCenter);
    }
    page->setObjectName(product);
    return page;
}

// Null when no page bears the product's name; showPanel then leaves the current page in front.
QWidget* USBDevicesPane::page(const QString& product) const
{
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->objectName() == product)
            return pages->widget(i);
    return nullptr;
}

void USBDevicesPane::showPanel()
{
    const USBPanelState& state = table.panel();
    QWidget* shown = state.shownPage.isEmpty() ? pages->widget(0) : page(state.shownPage);
    if (shown)
        pages->setCurrentWidget(shown);
    // The title is taken from the page really in front, not from the state, so the two agree even
    // when the state's page was not found. With no pages at all it is empty.
    pageBox->setTitle(pages->currentWidget() ? pages->currentWidget()->objectName() : QString());
    // Refreshed even when another page is in front, so its cells are up to date when it is chosen.
    if (boxPage)
        boxPage->showPanel();
    testButton->setEnabled(state.testButtonEnabled);
    testButton->setChecked(state.testButtonOn);
    testButton->setText(state.testButtonTitle);
    closeButton->setEnabled(state.closeButtonEnabled);
}

void USBDevicesPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hides that come from the window system, such as minimising, let the test go on.
    if (!event->spontaneous())
        table.endDeviceTest();
}

}  // namespace tp
