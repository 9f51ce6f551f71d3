/*
 * Drives an ActiveWire board through its library, with status recording the outcome: 0 after a
 * good reset, otherwise the code of the step that failed. resetDevice opens the library, sets the
 * directions, zeroes the pins and takes a first reading; once the library has been called, a
 * failing step goes through failReset, which closes it again. Levels are held as one value per pin
 * and packed into two bytes for each transfer.
 */
#include "devices/boards/ActiveWireController.h"

#include "model/files/Log.h"
#include "platform/boardkits/ActiveWireKit.h"

namespace tp {

namespace {

constexpr int kBoard = 0;
// Two bytes carry the 16 pins, one bit each.
constexpr int kDataBytes = 2;
constexpr int kPinsPerSet = 8;

// State codes of the board.
constexpr long kNoLibrary = 1;
constexpr long kNoBoard = 2;
constexpr long kDirectionsFailed = 3;
constexpr long kReadFailed = 4;
constexpr long kWriteFailed = 5;
constexpr long kEventDeliveryFailed = 6;

// Direction byte of one set of eight pins: a set bit makes the pin an output, the lower pin higher.
std::uint8_t directionByte(const PinStates& outputs, int first)
{
    // Shifting before each pin is added leaves the first pin in the highest bit: with only the
    // first two pins as outputs the result is 11000000, or 0xC0.
    int bits = 0;
    for (int pin = first; pin < first + kPinsPerSet; ++pin)
        bits = bits << 1 | (outputs[std::size_t(pin)] ? 1 : 0);
    return std::uint8_t(bits);
}

// Hands back the library's result, so that callers choose their reaction: updatePins only logs a
// failure, writeTestLevels gives the board up.
int writeLevels(const PinLevels& levels)
{
    std::uint8_t bytes[kDataBytes];
    aw_binaryToDecimal(levels.data(), bytes);
    return aw_writeData(kBoard, bytes, kDataBytes);
}

}  // namespace

ActiveWireController::ActiveWireController() : PinBoard(QStringLiteral("ActiveWire"))
{
    // The maker's library is closed and seldom installed: its absence is a fact of the machine, told
    // once, not an error.
    if (!isActiveWireLibraryInstalled()) {
        status = kNoLibrary;
        appLog(QStringLiteral("ActiveWire: no driver installed, so no board is looked for"));
        return;
    }
    // resetDevice has already logged which step failed; this line adds the state code.
    if (!resetDevice())
        appLog(QStringLiteral("ActiveWire init failed with error %1").arg(status));
}

ActiveWireController::~ActiveWireController()
{
    // Without the library there is nothing to call.
    if (!isActiveWireLibraryInstalled())
        return;
    // The zeroes must go out before bail, which turns the pins into inputs and closes the library.
    turnOffAllPins();
    bail(QString());
}

bool ActiveWireController::failReset(const QString& message, long code)
{
    // bail leaves status alone, so the code is stored here. The constant false lets resetDevice
    // return this call directly.
    bail(message);
    status = code;
    return false;
}

bool ActiveWireController::resetDevice()
{
    // Cleared so that an earlier failure does not outlive a good reset.
    status = 0;
    // Returns without failReset, because bail would call into a library that is not there.
    if (!isActiveWireLibraryInstalled()) {
        appLog(QStringLiteral("ActiveWire Error: No driver installed..."));
        status = kNoLibrary;
        return false;
    }
    // A failed open shares its code with a missing library, so testDevice refuses both without
    // another attempt.
    if (aw_init() != kAWSuccess)
        return failReset(QStringLiteral("ActiveWire Error: Unable to open the board..."), kNoLibrary);
    int boards = 0;
    // A count that succeeds but finds no board is a failure too.
    if (aw_numberOfConnectedBoards(&boards) != kAWSuccess || boards == 0)
        return failReset(QStringLiteral("ActiveWire Error: No boards connected..."), kNoBoard);
    if (aw_setDirectionsOfPinSets(kBoard, 0xFF, 0xFF) != kAWSuccess)
        return failReset(QStringLiteral("ActiveWire Error: Unable to set the IO pins' directions..."),
                         kDirectionsFailed);
    // Clears the stored levels to agree with the zeroes that turnOffAllPins writes next.
    pinValues.fill(0);
    readValues.fill(0);
    turnOffAllPins();
    std::uint8_t bytes[kDataBytes];
    if (aw_readData(kBoard, bytes, kDataBytes) != kAWSuccess)
        return failReset(QStringLiteral("ActiveWire Error: Unable to read data from board..."), kReadFailed);
    aw_decimalToBinary(bytes, readValues.data());
    if (aw_setEventDeliveryMethod(kBoard, 0, 0, 0, 0) != kAWSuccess)
        return failReset(QStringLiteral("ActiveWire Error: Unable to set event-delivery method..."),
                         kEventDeliveryFailed);
    return true;
}

long ActiveWireController::testDevice()
{
    // These two codes are refused at once; any other failure gets one new reset before the test.
    if (status == kNoLibrary || status == kNoBoard)
        return -2;
    if (status != 0 && !resetDevice())
        return -2;
    std::uint8_t bytes[kDataBytes];
    // The chain stops at the first failure, so the bytes are written back only after a read has
    // filled them. The directions set here remain after the test.
    const bool checked = aw_setDirectionsOfPinSets(kBoard, 0xFF, 0x00) == kAWSuccess
                      && aw_readData(kBoard, bytes, kDataBytes) == kAWSuccess
                      && aw_writeData(kBoard, bytes, kDataBytes) == kAWSuccess;
    return checked ? 2 : -2;
}

long ActiveWireController::openDevice(const Dictionary&)
{
    appLog(QStringLiteral("Failed to open ActiveWire Device: Not fully supported yet..."));
    return -2;
}

long ActiveWireController::closeDevice(const std::optional<Dictionary>&)
{
    appLog(QStringLiteral("Failed to close ActiveWire Device: Not fully supported yet..."));
    return -2;
}

void ActiveWireController::updatePins()
{
    // A failed write is only logged and leaves status as it was.
    if (writeLevels(pinValues) != kAWSuccess)
        appLog(QStringLiteral("ActiveWire Error: couldn't write data."));
}

void ActiveWireController::turnOffAllPins()
{
    // The zeroes come from a temporary, so pinValues keeps the wanted levels and the next
    // updatePins writes them again.
    if (writeLevels(PinLevels{}) != kAWSuccess)
        appLog(QStringLiteral("ActiveWire Error: couldn't write data (turn off all pins)."));
}

void ActiveWireController::bail(const QString& message)
{
    if (!message.isEmpty())
        appLog(message);
    // Needs the library still open, so it comes before aw_close. The results are ignored because
    // the board is being given up anyway.
    aw_setDirectionsOfPinSets(kBoard, 0x00, 0x00);
    aw_close();
}

void ActiveWireController::setPinsConfiguration(const PinStates& outputs)
{
    // A failed reset or read has closed the library through bail, so nothing is sent until a reset
    // brings status back to 0.
    if (status != 0)
        return;
    if (aw_setDirectionsOfPinSets(kBoard, directionByte(outputs, 0), directionByte(outputs, kPinsPerSet))
        != kAWSuccess) {
        bail(QStringLiteral("ActiveWire Error: Unable to set the IO pins' directions..."));
        // The code makes configureForTest return false and testDevice try a new reset.
        status = kDirectionsFailed;
    }
}

bool ActiveWireController::readPins(PinLevels& levels)
{
    std::uint8_t bytes[kDataBytes];
    if (aw_readData(kBoard, bytes, kDataBytes) != kAWSuccess) {
        bail(QStringLiteral("ActiveWire Error: Unable to read data from board..."));
        status = kReadFailed;
        return false;
    }
    // Reached only after a good read, so a failure leaves the caller's levels untouched.
    aw_decimalToBinary(bytes, levels.data());
    return true;
}

void ActiveWireController::writeTestLevels()
{
    if (writeLevels(pinValues) != kAWSuccess) {
        bail(QStringLiteral("ActiveWire Error: couldn't write data."));
        status = kWriteFailed;
    }
}

}  // namespace tp
