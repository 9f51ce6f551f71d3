#pragma once
// The preferences' "IO" page: the buttons that open the device sheet on the response-pad view and
// on the serial, USB and network device tables. The sheet's panes come with the device panes; until
// they exist the buttons are shown disabled.

#include <QWidget>

class QPushButton;

namespace tp {

class IODevicesPage : public QWidget {
    Q_OBJECT

public:
    explicit IODevicesPage(QWidget* parent = nullptr);

    QPushButton* button(int which) const { return buttons[which]; }

private:
    QPushButton* buttons[4] = {};
};

}  // namespace tp
