#include "app/devices/DeviceSheet.h"

#include "app/devices/IODevicesPage.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tp {

DeviceSheet::DeviceSheet(QWidget& prefsWindow, IODevicesPage& page)
    : QObject(&prefsWindow), prefsWindow(prefsWindow), page(page)
{
    panel = new QDialog(&prefsWindow);
    panel->setObjectName(QStringLiteral("miscPanel"));
    panel->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(panel);
    content = new QVBoxLayout();
    layout->addLayout(content);
    blankView = new QWidget(panel);
    blankView->setObjectName(QStringLiteral("blankView"));
    blankView->hide();
    devicesLogInfo = new QPlainTextEdit(panel);
    devicesLogInfo->setObjectName(QStringLiteral("devicesLogInfo"));
    devicesLogInfo->setReadOnly(true);
    devicesLogInfo->hide();
    layout->addWidget(devicesLogInfo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, panel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &DeviceSheet::miscSheetOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &DeviceSheet::miscSheetCancel);
    // Escape or the window's close box end the sheet as Cancel does.
    connect(panel, &QDialog::rejected, &lambdaScope, [this] {
        if (shown)
            miscSheetDidEnd(QDialog::Rejected, context);
    });

    for (int i = 0; i < paneCount; ++i) {
        QPushButton* button = page.button(i);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, &lambdaScope, [this, button] { openDevicesPanel(button); });
    }
}

DeviceSheet::~DeviceSheet() = default;

QPushButton* DeviceSheet::buttonOf(Pane which) const
{
    return page.button(int(which));
}

void DeviceSheet::setPane(Pane which, QWidget* pane)
{
    pane->setParent(panel);
    pane->hide();
    panes[std::size_t(which)] = pane;
    buttonOf(which)->setEnabled(true);
}

void DeviceSheet::openDevicesPanel(QPushButton* sender)
{
    for (int i = 0; i < paneCount; ++i) {
        if (sender != page.button(i))
            continue;
        const bool pads = Pane(i) == Pane::ResponsePads;
        if (!panes[std::size_t(i)] || (!pads && !sender->isChecked()))
            return;
        show(panes[std::size_t(i)], sender);
    }
}

void DeviceSheet::tableViewAction(QTableWidget* sender)
{
    QWidget* pads = panes[std::size_t(Pane::ResponsePads)];
    if (sender && pads && sender->currentRow() >= 0)
        show(pads, nullptr);
}

void DeviceSheet::show(QWidget* pane, QPushButton* opener)
{
    if (shown) {
        content->removeWidget(shown);
        shown->hide();
    }
    // The blank view holds the place while the sheet takes the pane's size.
    content->addWidget(blankView);
    blankView->show();
    blankView->setFixedSize(pane->size().expandedTo(pane->sizeHint()));
    panel->adjustSize();
    content->removeWidget(blankView);
    blankView->hide();
    content->addWidget(pane);
    pane->show();
    shown = pane;
    context = opener;
    panel->open();
}

QPlainTextEdit* DeviceSheet::toggleDevicesLogInfo(bool open)
{
    if (devicesLogInfo->isVisibleTo(panel) != open) {
        devicesLogInfo->setVisible(open);
        panel->adjustSize();
    }
    return devicesLogInfo;
}

void DeviceSheet::miscSheetOk()
{
    miscSheetDidEnd(QDialog::Accepted, context);
}

void DeviceSheet::miscSheetCancel()
{
    miscSheetDidEnd(QDialog::Rejected, context);
}

void DeviceSheet::miscSheetDidEnd(int, QPushButton* opener)
{
    if (shown) {
        content->removeWidget(shown);
        shown->hide();
        shown = nullptr;
    }
    context = nullptr;
    panel->hide();
    if (!opener)
        return;
    opener->setChecked(false);
    if (opener == buttonOf(Pane::Network) && networkClosed)
        networkClosed();
}

}  // namespace tp
