#pragma once
// The device sheet over the preferences window: the response-pad picture or one of the serial, USB
// and network device tables, opened by the "IO" page's buttons or by activating a row of the
// input-device table. A button whose pane has not been given stays disabled.

#include "model/services/ConnectionScope.h"

#include <QObject>

#include <array>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QPlainTextEdit;
class QSize;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace tp {

class IODevicesPage;

class DeviceSheet : public QObject {
    Q_OBJECT

public:
    // The panes in the order of the "IO" page's buttons.
    enum class Pane { ResponsePads, Serial, USB, Network };
    static constexpr int paneCount = 4;

    DeviceSheet(QWidget& prefsWindow, IODevicesPage& page);
    ~DeviceSheet() override;

    // How a pane is closed: by the sheet's OK and Cancel, or by a close button of its own (the sheet
    // then shows no buttons of its own beside it).
    enum class Closing { SheetButtons, OwnButton };

    // The sheet takes the pane and enables its button.
    void setPane(Pane which, QWidget* pane, Closing closing = Closing::SheetButtons);
    // Runs when the sheet opened by the network button closes: the station's test connection stops.
    void setNetworkSheetClosed(std::function<void()> closed) { networkClosed = std::move(closed); }

    // A button's click: the response-pad button always opens its pane, a device-table button only
    // when the click turned it on.
    void openDevicesPanel(QPushButton* sender);
    // The input-device table's action: the response-pad pane, when a row is selected.
    void tableViewAction(QTableWidget* sender);
    void miscSheetOk();
    void miscSheetCancel();
    // Orders the sheet out; the button that opened it is turned off. The code makes no difference.
    void miscSheetDidEnd(int returnCode, QPushButton* context);

    // Opens (true) or closes (false) the drawer of the devices' log under the pane, leaving it as it
    // is when it already is so; answers the drawer's text view.
    QPlainTextEdit* toggleDevicesLogInfo(bool open);

    QDialog* miscPanel() const { return panel; }
    // The pane shown in the sheet, or null.
    QWidget* shownPane() const { return shown; }

private:
    void show(QWidget* pane, QPushButton* context);
    QPushButton* buttonOf(Pane which) const;
    // The largest pane that leaves the sheet whole on the screen.
    QSize roomForPane() const;

    QWidget& prefsWindow;
    IODevicesPage& page;
    QDialog* panel = nullptr;
    QVBoxLayout* content = nullptr;
    QWidget* blankView = nullptr;
    QPlainTextEdit* devicesLogInfo = nullptr;
    QWidget* shown = nullptr;
    QPushButton* context = nullptr;
    QDialogButtonBox* buttons = nullptr;
    std::array<QWidget*, paneCount> panes{};
    std::array<Closing, paneCount> closings{};
    std::function<void()> networkClosed;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
