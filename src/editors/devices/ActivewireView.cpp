#include "editors/devices/ActivewireView_p.h"

#include "devices/boards/PinBoard.h"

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

QLineEdit* pinsField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[01]{0,8}")), field));
    field->setPlaceholderText(QStringLiteral("00000000"));
    field->setMaximumWidth(110);
    return field;
}

}  // namespace

ActivewireView::ActivewireView(PinBoard& board, QSize size, QWidget* parent)
    : QWidget(parent), board(board), creationSize(size)
{
    setObjectName(QStringLiteral("ActivewireView"));
    resize(size);
    auto* directions = new QGroupBox(QStringLiteral("Outputs"), this);
    directions->setObjectName(QStringLiteral("pinsConfiguration"));
    auto* grid = new QGridLayout(directions);
    grid->setSpacing(2);
    for (int tag = 0; tag < kBoardPinCount; ++tag) {
        auto* cell = new QPushButton(QString::number(tag), directions);
        cell->setObjectName(QStringLiteral("pin%1").arg(tag));
        cell->setCheckable(true);
        cell->setFixedSize(30, 24);
        connect(cell, &QPushButton::toggled, &lambdaScope, [this, tag](bool on) {
            state.directions[std::size_t(tag)] = on;
            setPinsConfiguration();
        });
        cells[std::size_t(tag)] = cell;
        grid->addWidget(cell, tag / kCellsPerRow, tag % kCellsPerRow);
    }
    lowPins = pinsField("lowPinsValue", this);
    highPins = pinsField("highPinsValue", this);
    connect(lowPins, &QLineEdit::textChanged, &lambdaScope, [this](const QString& text) { state.lowPins = text; });
    connect(highPins, &QLineEdit::textChanged, &lambdaScope, [this](const QString& text) { state.highPins = text; });
    read = new QPushButton(QStringLiteral("Read"), this);
    read->setObjectName(QStringLiteral("ReadButton"));
    write = new QPushButton(QStringLiteral("Write"), this);
    write->setObjectName(QStringLiteral("WriteButton"));
    connect(read, &QPushButton::clicked, this, &ActivewireView::testPinsRead);
    connect(write, &QPushButton::clicked, this, &ActivewireView::testPinsWrite);

    auto* fields = new QFormLayout();
    fields->addRow(QStringLiteral("Pins 0-7:"), lowPins);
    fields->addRow(QStringLiteral("Pins 8-15:"), highPins);
    auto* buttons = new QVBoxLayout();
    buttons->addWidget(read);
    buttons->addWidget(write);
    auto* levels = new QHBoxLayout();
    levels->addLayout(fields);
    levels->addLayout(buttons);
    levels->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(directions);
    layout->addLayout(levels);
    layout->addStretch();
}

void ActivewireView::setPinsConfiguration()
{
    board.setPinsConfiguration(state.directions);
}

void ActivewireView::showLevels()
{
    lowPins->setText(state.lowPins);
    highPins->setText(state.highPins);
}

void ActivewireView::testPinsRead()
{
    board.testPinsRead(state);
    showLevels();
}

void ActivewireView::testPinsWrite()
{
    board.testPinsWrite(state);
    showLevels();
}

}  // namespace tp
