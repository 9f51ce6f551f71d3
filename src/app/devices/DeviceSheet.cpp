/*
 * Runs one window-modal dialog that hosts a single pane at a time. Panes are handed over with
 * setPane, which enables the matching button; a click or a table row then leads to show(), which
 * swaps the pane in and opens the dialog. Every way of closing ends in miscSheetDidEnd, which
 * takes the pane out and resets the opener. The shown pane and the button that opened it are the
 * state these steps share.
 */
#include "app/devices/DeviceSheet_p.h"

#include "app/devices/IODevicesPage_p.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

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
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, panel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &DeviceSheet::miscSheetOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &DeviceSheet::miscSheetCancel);
    // Escape or the window's close box end the sheet as Cancel does.
    connect(panel, &QDialog::rejected, &lambdaScope, [this] {
        // The pane pointer is null once the sheet has ended, so a rejection arriving after that
        // does nothing.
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

// The panel becomes the pane's parent and so its owner. The pane stays hidden until show() puts it
// in the layout.
void DeviceSheet::setPane(Pane which, QWidget* pane, Closing closing)
{
    pane->setParent(panel);
    pane->hide();
    panes[std::size_t(which)] = pane;
    closings[std::size_t(which)] = closing;
    buttonOf(which)->setEnabled(true);
}

void DeviceSheet::openDevicesPanel(QPushButton* sender)
{
    for (int i = 0; i < paneCount; ++i) {
        if (sender != page.button(i))
            continue;
        const bool pads = Pane(i) == Pane::ResponsePads;
        // Qt changes the check state before it emits clicked, so this sees the new state: a click
        // that switches a table button off opens nothing.
        if (!panes[std::size_t(i)] || (!pads && !sender->isChecked()))
            return;
        show(panes[std::size_t(i)], sender);
    }
}

void DeviceSheet::tableViewAction(QTableWidget* sender)
{
    QWidget* pads = panes[std::size_t(Pane::ResponsePads)];
    // No button is passed as opener, so the end of the sheet has none to reset and does not run
    // the network callback.
    if (sender && pads && sender->currentRow() >= 0)
        show(pads, nullptr);
}

void DeviceSheet::show(QWidget* pane, QPushButton* opener)
{
    if (shown) {
        content->removeWidget(shown);
        shown->hide();
    }
    const auto which = std::find(panes.begin(), panes.end(), pane);
    // A pane that closes itself hides the sheet's OK and Cancel; one not found among the
    // registered panes keeps them.
    buttons->setVisible(which == panes.end() || closings[std::size_t(which - panes.begin())] == Closing::SheetButtons);
    // The blank view holds the place while the sheet takes the pane's size, within the screen.
    content->addWidget(blankView);
    blankView->show();
    // Width and height are taken separately: a pane of 900x500 with a hint of 800x600 asks for
    // 900x600, then is cut to the room available.
    blankView->setFixedSize(pane->size().expandedTo(pane->sizeHint()).boundedTo(roomForPane()));
    panel->adjustSize();
    content->removeWidget(blankView);
    blankView->hide();
    content->addWidget(pane);
    pane->show();
    shown = pane;
    context = opener;
    panel->open();
}

// With no screen known, 1366x768 is assumed; a button row 30 high and a closed drawer then leave
// 1318x674.
QSize DeviceSheet::roomForPane() const
{
    const QScreen* screen = prefsWindow.screen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1366, 768);
    // The sheet's margins, its buttons and the log drawer stay on the screen too.
    const int below = buttons->sizeHint().height() + (devicesLogInfo->isVisibleTo(panel) ? devicesLogInfo->height() : 0);
    return available - QSize(48, 64 + below);
}

QPlainTextEdit* DeviceSheet::toggleDevicesLogInfo(bool open)
{
    // Visibility is asked relative to the panel, so the answer is right even while the sheet
    // itself is hidden.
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

// Takes the pane out of the layout but keeps it as a child of the panel, ready for the next
// opening. The opener is passed by value, so clearing the stored context does not lose it.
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
    // Unchecking from code does not emit clicked, so openDevicesPanel is not entered again.
    opener->setChecked(false);
    // Runs last, when the sheet is already hidden and its state cleared.
    if (opener == buttonOf(Pane::Network) && networkClosed)
        networkClosed();
}

}  // namespace tp
