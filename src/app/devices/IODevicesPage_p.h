#pragma once
// The preferences' "IO" page: the buttons that open the device sheet on the response-pad view and
// on the serial, USB and network device tables. A button stays disabled until the device sheet has
// its pane.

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
