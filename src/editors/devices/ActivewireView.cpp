/*
 * Lets the user set the direction of each pin and read or write the pins' levels as binary digits.
 * Toggling a cell updates the state and passes the directions to the board at once, while typed
 * levels only reach the state and wait for the write button. Reading and writing both hand the
 * shared state to the board and then refill the fields from it.
 */
#include "editors/devices/ActivewireView_p.h"

#include "devices/boards/PinBoard.h"
#include "editors/base/BoundControl.h"
#include "widgets/forms/FormRows.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tp {

namespace {

constexpr int kCellsPerRow = 8;
constexpr const char* kLowPins = "lowPinsValue";
constexpr const char* kHighPins = "highPinsValue";

}  // namespace

ActivewireView::ActivewireView(PinBoard& board, QSize size, QWidget* parent)
    : DeviceEditorView(QStringLiteral("ActivewireView"), size, parent), board(board)
{
    for (const char* pins : {kLowPins, kHighPins})
        form.control(QLatin1String(pins)).placeholder = QStringLiteral("00000000");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(makePinCells());
    makeLevels(layout);
    layout->addStretch();
    // Comes last, once the placeholders and the rows have introduced their names to the form.
    form.refuseUndeclaredNames();
}

// The pins' directions: a cell per pin, on when the pin is an output.
QGroupBox* ActivewireView::makePinCells()
{
    auto* directions = new QGroupBox(QStringLiteral("Outputs"), this);
    directions->setObjectName(QStringLiteral("pinsConfiguration"));
    auto* grid = new QGridLayout(directions);
    grid->setSpacing(2);
    for (int tag = 0; tag < kBoardPinCount; ++tag) {
        auto* cell = new QPushButton(QString::number(tag), directions);
        cell->setObjectName(QStringLiteral("pin%1").arg(tag));
        cell->setCheckable(true);
        cell->setFixedSize(30, 24);
        // toggled also fires when code changes the cell with setChecked, so such a change reaches
        // the state and the board too.
        connect(cell, &QPushButton::toggled, &lambdaScope, [this, tag](bool on) {
            state.directions[std::size_t(tag)] = on;
            setPinsConfiguration();
        });
        cells[std::size_t(tag)] = cell;
        // Eight cells to a row: pin 10 goes to row 1, column 2.
        grid->addWidget(cell, tag / kCellsPerRow, tag % kCellsPerRow);
    }
    return directions;
}

// The fields of the pins' levels as binary digits, and the read and write buttons beside them.
void ActivewireView::makeLevels(QVBoxLayout* page)
{
    auto* levels = new QHBoxLayout();
    page->addLayout(levels);
    auto* fields = new QFormLayout();
    levels->addLayout(fields);
    FormRows(binder).add(fields,
                         {{.label = "Pins 0-7:", .name = kLowPins}, {.label = "Pins 8-15:", .name = kHighPins}});
    // The fields are looked up by name, so their rows must have been added first.
    lowPins = boundControl<QLineEdit>(binder, QLatin1String(kLowPins));
    highPins = boundControl<QLineEdit>(binder, QLatin1String(kHighPins));
    for (QLineEdit* field : {lowPins, highPins}) {
        // Zero to eight digits are accepted, so a field can be empty or incomplete while it is
        // being typed.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[01]{0,8}")), field));
        field->setMaximumWidth(110);
    }
    read = new QPushButton(QStringLiteral("Read"), this);
    read->setObjectName(QStringLiteral("ReadButton"));
    write = new QPushButton(QStringLiteral("Write"), this);
    write->setObjectName(QStringLiteral("WriteButton"));
    connect(read, &QPushButton::clicked, this, &ActivewireView::testPinsRead);
    connect(write, &QPushButton::clicked, this, &ActivewireView::testPinsWrite);
    auto* buttons = new QVBoxLayout();
    buttons->addWidget(read);
    buttons->addWidget(write);
    levels->addLayout(buttons);
    levels->addStretch();
}

// The whole set of directions is sent, even when a single pin has changed.
void ActivewireView::setPinsConfiguration()
{
    board.setPinsConfiguration(state.directions);
}

void ActivewireView::showLevels()
{
    form.setText(QLatin1String(kLowPins), state.lowPins);
    form.setText(QLatin1String(kHighPins), state.highPins);
}

// Any name other than the low pins' is taken as the high pins', so a third field in this form
// would need its own case.
void ActivewireView::takeEdit(const QString& control)
{
    (control == QLatin1String(kLowPins) ? state.lowPins : state.highPins) = form.text(control);
}

void ActivewireView::testPinsRead()
{
    // The board fills the state first; only then do the fields have new levels to show.
    board.testPinsRead(state);
    showLevels();
}

void ActivewireView::testPinsWrite()
{
    board.testPinsWrite(state);
    // The fields are filled again from the state after the write, so they show what the board's
    // test left there.
    showLevels();
}

}  // namespace tp
