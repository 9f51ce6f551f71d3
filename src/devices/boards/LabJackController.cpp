/*
 * Works a LabJack U3 through one USB handle, reading and writing pin by pin. resetDevice opens the
 * handle, and closeConnection is the one place that closes it and sets it back to null. status
 * holds the code of the last failure, and pinConfiguration remembers the directions so that
 * setPinsConfiguration sends only the changes. Failed direction changes and reads close the
 * connection; a failed write in writeLevels does not.
 */
#include "devices/boards/LabJackController.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"

namespace tp {

namespace {

constexpr int kFirstFound = -1;
// Passed to eDO and eDI: 1 makes the call set the pin's direction as well, 0 leaves the direction
// alone.
constexpr long kConfigure = 1;
constexpr long kKeepConfiguration = 0;

// State codes of the board.
constexpr long kLabJackNoDevice = 1;
constexpr long kLabJackNoBoard = 2;
constexpr long kLabJackDirectionsFailed = 3;
constexpr long kLabJackWriteFailed = 5;
constexpr long kLabJackUntested = 7;
constexpr long kLabJackNoCalibration = 8;

// The level of the panel's output test; it alternates across every board and test.
long outputTestLevel = 0;

}  // namespace

LabJackController::LabJackController()
    : PinBoard(appServices().isLabJackEnabled() ? QStringLiteral("U3-LabJack") : QString())
{
}

LabJackController::~LabJackController()
{
    // Without a handle there is nothing to zero or close, as when no reset was made or the last
    // one failed.
    if (!hDevice)
        return;
    // Must come before bail, which gives up the handle.
    turnOffAllPins();
    bail(QString());
}

void LabJackController::closeConnection()
{
    if (hDevice)
        closeUSBConnection(hDevice);
    // Null makes a second call do nothing, so the same handle is not closed twice.
    hDevice = nullptr;
}

bool LabJackController::resetDevice()
{
    status = 0;
    // A repeated reset drops the old handle first; overwriting it would leave that connection
    // open.
    closeConnection();
    hDevice = openUSBConnection(kFirstFound);
    if (!hDevice) {
        status = kLabJackNoDevice;
    } else if (getCalibrationInfo(hDevice, &caliInfo) < 0) {
        status = kLabJackNoCalibration;
        // The open had succeeded, so the handle must be closed for a failed reset to leave none
        // behind.
        closeConnection();
    } else {
        for (int pin = 0; pin < kBoardPinCount; ++pin) {
            pinConfiguration[std::size_t(pin)] = 1;
            // One call sets both direction and level, so the pins become outputs at 0 one after
            // another. The first failure ends the reset.
            if (eDO(hDevice, kConfigure, pin, 0) != 0) {
                status = kLabJackWriteFailed;
                closeConnection();
                break;
            }
        }
    }
    // Failures of every step above meet here and are logged once, with their code.
    if (status == 0)
        return true;
    appLog(QStringLiteral("Failed to reset U3-LabJack Device (status %1)").arg(status));
    return false;
}

long LabJackController::testDevice()
{
    // These codes are refused at once, while failed directions (3) or a failed write (5) lead to
    // one new reset.
    if (status == kLabJackNoDevice || status == kLabJackNoBoard || status == kLabJackUntested
        || status == kLabJackNoCalibration)
        return -2;
    if (status != 0 && !resetDevice())
        return -2;
    appLog(QStringLiteral("U3-LabJack Warning: No test implemented yet..."));
    return 2;
}

long LabJackController::openDevice(const Dictionary&)
{
    status = 0;
    appLog(QStringLiteral("openDevice LabJack called"));
    return 2;
}

long LabJackController::closeDevice(const std::optional<Dictionary>&)
{
    closeConnection();
    return 2;
}

void LabJackController::writeLevels(const PinLevels& levels)
{
    for (int pin = 0; pin < kBoardPinCount; ++pin) {
        // A failing pin does not end the loop, so the others still get their levels. A later
        // success does not clear the code.
        if (const long error = eDO(hDevice, kKeepConfiguration, pin, levels[std::size_t(pin)]); error != 0) {
            status = kLabJackWriteFailed;
            appLog(QStringLiteral("Failed to write to U3-LabJack Device (error %1)").arg(error));
        }
    }
}

void LabJackController::testDeviceOutput()
{
    // Flipped before the write, so the first call sends 1 and the second 0. The levels go into a
    // local array, which leaves pinValues as it was.
    outputTestLevel = outputTestLevel ? 0 : 1;
    PinLevels levels;
    levels.fill(std::uint8_t(outputTestLevel));
    writeLevels(levels);
}

void LabJackController::updatePins()
{
    writeLevels(pinValues);
}

void LabJackController::turnOffAllPins()
{
    writeLevels(PinLevels{});
}

void LabJackController::bail(const QString& message)
{
    if (!message.isEmpty())
        appLog(message);
    closeConnection();
}

void LabJackController::failDirection(const QString& message)
{
    // bail does not change status, so the code outlasts the closing and stops the loop in
    // setPinsConfiguration.
    status = kLabJackDirectionsFailed;
    bail(message);
}

void LabJackController::setPinAsDigitalOutput(int pin)
{
    // The same call writes level 0, so a pin turned into an output starts low.
    if (eDO(hDevice, kConfigure, pin, 0) != 0)
        failDirection(QStringLiteral("U3-LabJack Error: Unable to set the IO pins' directions as digital output..."));
}

void LabJackController::setPinAsDigitalInput(int pin)
{
    // eDI needs somewhere to put the level; only the change of direction matters here.
    long level = 0;
    if (eDI(hDevice, kConfigure, pin, &level) != 0)
        failDirection(QStringLiteral("U3-LabJack Error: Unable to set the IO pins' directions as digital input..."));
}

void LabJackController::setPinsConfiguration(const PinStates& outputs)
{
    // status is tested before each pin because a failure closes the connection, leaving no handle
    // for the rest.
    for (int pin = 0; pin < kBoardPinCount && status == 0; ++pin) {
        const std::int8_t wanted = outputs[std::size_t(pin)] ? 1 : 0;
        // Configuring a pin that is already an output would also drive it to 0.
        if (pinConfiguration[std::size_t(pin)] == wanted)
            continue;
        if (wanted)
            setPinAsDigitalOutput(pin);
        else
            setPinAsDigitalInput(pin);
        // Recorded only on success, so the next call does not skip a pin whose change failed.
        if (status == 0)
            pinConfiguration[std::size_t(pin)] = wanted;
    }
}

bool LabJackController::readPins(PinLevels& levels)
{
    for (int pin = 0; pin < kBoardPinCount; ++pin) {
        long level = 0;
        if (eDI(hDevice, kKeepConfiguration, pin, &level) != 0) {
            // Closes the connection, so reading ends here; the pins before this one are already
            // stored in levels.
            failDirection(
                QStringLiteral("U3-LabJack Error: Unable to set the IO pins' directions as digital input..."));
            return false;
        }
        // Reduced to 0 or 1, so that testPinsRead can compare whole readings.
        levels[std::size_t(pin)] = level ? 1 : 0;
    }
    return true;
}

}  // namespace tp
