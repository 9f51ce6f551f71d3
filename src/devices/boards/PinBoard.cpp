/*
 * Holds the pin tests shared by the boards, and turns levels into text of 0s and 1s and back. A
 * test applies the panel's directions through configureForTest, then reads into readValues or
 * writes from pinValues through the board's own overrides. A status other than 0 ends it before
 * that transfer.
 */
#include "devices/boards/PinBoard.h"

#include "devices/core/DeviceWait.h"

namespace tp {

namespace {

constexpr int kFieldPins = 8;
constexpr double kChangePollPeriod = 0.001;
constexpr double kChangeWaitLimit = 1.0;

}  // namespace

QString pinLevelsText(const PinLevels& levels, int first)
{
    QString text;
    for (int pin = first; pin < first + kFieldPins; ++pin)
        text += levels[std::size_t(pin)] ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

void pinLevelsFromText(const QString& text, PinLevels& levels, int first)
{
    unsigned value = 0;
    // Stops at the first other character and keeps the last eight digits. "101" gives 5, spread
    // below as 00000101 with the lowest pin leftmost.
    for (const QChar digit : text.trimmed()) {
        if (digit != QLatin1Char('0') && digit != QLatin1Char('1'))
            break;
        value = ((value << 1) | (digit == QLatin1Char('1') ? 1U : 0U)) & 0xFFU;
    }
    for (int bit = 0; bit < kFieldPins; ++bit)
        levels[std::size_t(first + bit)] = (value >> (kFieldPins - 1 - bit)) & 1U;
}

PinBoard::PinBoard(QString name) : DeviceController(StatusMapping::UsbDevice, 0, std::move(name))
{
}

void PinBoard::setPinValue(int pin, bool high)
{
    if (pin < 0 || pin >= kBoardPinCount)
        return;
    pinValues[std::size_t(pin)] = high ? 1 : 0;
    updatePins();
}

bool PinBoard::configureForTest(const PinBoardPanel& panel)
{
    if (status != 0)
        return false;
    setPinsConfiguration(panel.pinDirections());
    // Setting the directions can itself fail and change status, so it is tested again.
    return status == 0;
}

void PinBoard::showReadLevels(PinBoardPanel& panel) const
{
    panel.showPinLevels(pinLevelsText(readValues, 0), pinLevelsText(readValues, kFieldPins));
}

void PinBoard::testPinsReadOld(PinBoardPanel& panel)
{
    if (configureForTest(panel) && readPins(readValues))
        showReadLevels(panel);
}

void PinBoard::testPinsRead(PinBoardPanel& panel)
{
    if (!configureForTest(panel) || !readPins(readValues))
        return;
    const PinLevels first = readValues;
    // Polls until a pin differs from the first reading or the waits add up to one second; the last
    // reading is shown either way.
    for (double waited = 0.0; waited < kChangeWaitLimit && readValues == first;) {
        waited += deviceWait(kChangePollPeriod);
        if (!readPins(readValues))
            return;
    }
    showReadLevels(panel);
}

void PinBoard::testPinsWrite(PinBoardPanel& panel)
{
    if (!configureForTest(panel))
        return;
    pinLevelsFromText(panel.lowPinsText(), pinValues, 0);
    pinLevelsFromText(panel.highPinsText(), pinValues, kFieldPins);
    writeTestLevels();
}

}  // namespace tp
