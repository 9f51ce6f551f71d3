#pragma once
// The preferences' "Response" page: the registered HID response devices with their enabled and
// default boxes, and the rescan button. Its edits follow the input-device table's rules and are
// kept as the preference "inputDevices".

#include <QWidget>

class QTableWidget;

namespace tp {

class InputDeviceTable;
class Preferences;

class ResponsePage : public QWidget {
    Q_OBJECT

public:
    ResponsePage(InputDeviceTable& devices, Preferences& preferences, QWidget* parent = nullptr);

    QTableWidget* inputDevicesTableView() const { return table; }
    // Shows the table's entries again and keeps them as the preference.
    void reloadData();
    // The rescan button: releases the HID devices and registers them again, keeping each device's
    // choices.
    void updateInputDevices();

private:
    void cellChanged(int row, int column);

    InputDeviceTable& devices;
    Preferences& preferences;
    QTableWidget* table = nullptr;
};

}  // namespace tp
