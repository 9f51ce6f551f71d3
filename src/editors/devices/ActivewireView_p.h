#pragma once
// The pins view of a digital I/O board (the ActiveWire board's and the LabJack U3's): 16 direction
// cells tagged 0-15 (on: the pin is an output), the fields of pins 0-7 and 8-15 as eight binary
// digits, first pin first, and the read and write buttons that run the board's tests. The view keeps
// its controls in a PinsPanelState, which the board's tests read and fill.

#include "devices/boards/PinsPanelState.h"
#include "model/services/ConnectionScope.h"
#include "model/services/IODeviceController.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

namespace tp {

class PinBoard;

class ActivewireView : public QWidget, public DevicePropertiesView {
    Q_OBJECT

public:
    ActivewireView(PinBoard& board, QSize size, QWidget* parent = nullptr);

    QSize defaultSize() const override { return creationSize; }
    QWidget* widget() override { return this; }
    QSize sizeHint() const override { return creationSize; }

    // The read button: the board's levels in both fields; the write button: the fields' digits
    // written as the levels of the pins.
    void testPinsRead();
    void testPinsWrite();

    const PinsPanelState& panel() const { return state; }
    QPushButton* pinCell(int tag) const { return cells[std::size_t(tag)]; }
    QLineEdit* lowPinsValue() const { return lowPins; }
    QLineEdit* highPinsValue() const { return highPins; }
    QPushButton* readButton() const { return read; }
    QPushButton* writeButton() const { return write; }

private:
    void setPinsConfiguration();
    void showLevels();

    PinBoard& board;
    QSize creationSize;
    PinsPanelState state;
    std::array<QPushButton*, kBoardPinCount> cells{};
    QLineEdit* lowPins;
    QLineEdit* highPins;
    QPushButton* read;
    QPushButton* write;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
