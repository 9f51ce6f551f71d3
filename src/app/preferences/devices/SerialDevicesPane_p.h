#pragma once
// The serial devices pane of the device sheet: the table of serial ports with their status marks
// and default flags, the line settings, type and use of the selected port, the page of its type
// ("Remote PC": the command editor and the send button; "Cedrus": the pad's picture, name and eight
// key cells), the test toggle and the sheet's close button. It shows SerialDevicesDataSource and
// hands it every action; going (the sheet or the preferences closed) ends a running test.

#include "devices/tables/SerialDevicesDataSource.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

#include <array>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace tp {

class CedrusView;
class DevicePropertiesBox;
class DeviceTableView;

class SerialDevicesPane : public QWidget {
    Q_OBJECT

public:
    explicit SerialDevicesPane(SerialDevicesDataSource& table, QWidget* parent = nullptr);
    ~SerialDevicesPane() override;

    // Shows the table's controls again.
    void showPanel();

    DeviceTableView* devicesTableView() const { return tableView; }
    QComboBox* settingsPopUp(SerialSettingControl control) const;
    QCheckBox* localechoSettings() const { return localEcho; }
    QStackedWidget* devicesTabView() const { return pages; }
    DevicePropertiesBox* remotePCProperties() const { return remotePCBox; }
    QPushButton* testDeviceButton() const { return testButton; }
    QPushButton* closePanelButton() const { return closeButton; }
    QPushButton* sendDeviceButton() const { return sendButton; }
    QPushButton* scanButton() const { return scan; }
    CedrusView* cedrusDeviceImage() const { return padPicture; }
    QLabel* cedrusDeviceLabel() const { return padLabel; }
    QPushButton* cedrusDeviceButton(int cell) const { return keyCells[std::size_t(cell)]; }

Q_SIGNALS:
    // The close button: the sheet closes.
    void closeRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeSettings();
    QWidget* makeRemotePCPage();
    QWidget* makeCedrusPage();
    void showSettings();
    void showPage();

    SerialDevicesDataSource& table;
    // The line settings, type and use are rows of the pane's form.
    SheetForm form;
    SheetBinder binder{form, nullptr};
    DeviceTableView* tableView;
    std::map<SerialSettingControl, QComboBox*> popUps;
    QCheckBox* localEcho = nullptr;
    QGroupBox* pageBox = nullptr;
    QStackedWidget* pages = nullptr;
    DevicePropertiesBox* remotePCBox = nullptr;
    QPushButton* sendButton = nullptr;
    CedrusView* padPicture = nullptr;
    QLabel* padLabel = nullptr;
    QWidget* keyMatrix = nullptr;
    std::array<QPushButton*, 8> keyCells{};
    QPushButton* scan;
    QPushButton* testButton;
    QPushButton* closeButton;
    QString shownPicture;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
