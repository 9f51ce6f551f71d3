#pragma once
// The pins view of a digital I/O board (the ActiveWire board's and the LabJack U3's): 16 direction
// cells tagged 0-15 (on: the pin is an output), the fields of pins 0-7 and 8-15 as eight binary
// digits, first pin first, and the read and write buttons that run the board's tests. The view keeps
// its controls in a PinsPanelState, which the board's tests read and fill: the fields are rows of
// the view's form, filled from the state and handing each typed change back to it.

#include "devices/boards/PinsPanelState.h"
#include "editors/devices/DeviceEditorView.h"
#include "model/services/ConnectionScope.h"

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tp {

class PinBoard;

class ActivewireView : public DeviceEditorView {
    Q_OBJECT

public:
    ActivewireView(PinBoard& board, QSize size, QWidget* parent = nullptr);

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
    QGroupBox* makePinCells();
    void makeLevels(QVBoxLayout* page);
    void setPinsConfiguration();
    void showLevels();
    void takeEdit(const QString& control) override;

    PinBoard& board;
    PinsPanelState state;
    std::array<QPushButton*, kBoardPinCount> cells{};
    QLineEdit* lowPins;
    QLineEdit* highPins;
    QPushButton* read;
    QPushButton* write;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
