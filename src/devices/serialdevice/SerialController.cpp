#include "devices/serialdevice/SerialController.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/pads/CedrusModels_p.h"
#include "devices/pads/CedrusResponsePad_p.h"
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialDiagnostics.h"
#include "devices/serialdevice/SerialTriggerEncoding_p.h"
#include "model/files/Log.h"
#include "model/services/RunServices.h"
#include "model/timing/Timing.h"

#include <array>
#include <cmath>

namespace tp {

namespace {

constexpr long kSent = 2;
constexpr long kNotSent = -2;

struct Choice {
    const char* title;
    long code;
};

// The entry's texts and what the controller keeps of them; a title not listed takes the fallback.
constexpr std::array<Choice, 2> kParities{{{"Even", 'e'}, {"Odd", 'o'}}};
constexpr long kParityFallback = 'n';
constexpr std::array<Choice, 4> kHandshakes{{{"XON-XOFF", 's'}, {"CTS & DTR", 'h'}, {"CTS", 'r'}, {"DTR", 't'}}};
constexpr long kHandshakeFallback = 'n';
constexpr std::array<Choice, 1> kTypes{{{"Cedrus", 1}}};
constexpr std::array<Choice, 2> kUses{{{"Trigger In", 1}, {"Button Box", 2}}};

template <std::size_t N>
long choose(const std::array<Choice, N>& choices, const QString& title, long fallback)
{
    for (const Choice& choice : choices)
        if (title == QLatin1String(choice.title))
            return choice.code;
    return fallback;
}

constexpr std::array<DeviceKey, 8> kRequiredSettings{DeviceKey::DeviceIndex, DeviceKey::Speed,
                                                     DeviceKey::DataBits,    DeviceKey::StopBits,
                                                     DeviceKey::Parity,      DeviceKey::Handshaking,
                                                     DeviceKey::LocalEcho,   DeviceKey::DeviceProduct};

bool isTTLLine(const QString& type)
{
    return type == QLatin1String("DTR (pin4)") || type == QLatin1String("RTS (pin7)");
}

// A data text sent as typed: a text written as a string, a binary or hexadecimal literal sent as
// bytes, and the value of any command that is neither a write nor a send.
bool keptAsTyped(const QString& command, const QString& type, const QString& value)
{
    if (command == QLatin1String("write"))
        return type == QLatin1String("string");
    if (command == QLatin1String("send"))
        return checkBinaryHexaFormat(value);
    return true;
}

// One command of the settings evaluated for a trial.
Dictionary evaluateCommand(const Dictionary& command, RunServices& run, TrialContext* trial, float duration,
                           EventContext* event)
{
    Dictionary evaluated;
    for (DeviceKey k : {DeviceKey::Command, DeviceKey::Type})
        if (command.contains(deviceKey(k)))
            evaluated.setValue(deviceKey(k), command.value(deviceKey(k)));
    const QString name = command.stringValue(deviceKey(DeviceKey::Command));
    const QString type = command.stringValue(deviceKey(DeviceKey::Type));
    const QString raw = command.stringValue(deviceKey(DeviceKey::Value));

    Value value;
    QString mode;
    if (isTTLLine(type)) {
        const Value frames = run.evaluateVariableFormat(raw, trial, duration, event);
        const long n = frames.isNull() ? 0 : std::lround(frames.toFloat());
        if (!frames.isNull())
            value = QString::number(n);
        mode = n > 0 ? QStringLiteral("On") : QStringLiteral("OnOff");
    } else {
        value = keptAsTyped(name, type, raw) ? Value(raw) : run.evaluateVariableFormat(raw, trial, duration, event);
    }
    QString text = value.toString();
    if (value.isNull()) {
        text = QStringLiteral("UNDEFINED");
        run.LogWarning(QStringLiteral("Failed to evaluate Serial message '%1 %2 as %3'").arg(name, raw, type));
    }
    if (mode.isNull()) {
        appLog(QStringLiteral("Data evaluation for external trigger: '%1' = %2").arg(raw, text));
    } else {
        appLog(QStringLiteral("Data evaluation for external trigger: '%1' = %2 (Mode = %3)").arg(raw, text, mode));
        evaluated.setValue(deviceKey(DeviceKey::Mode), mode);
    }
    evaluated.setValue(deviceKey(DeviceKey::Value), text);
    return evaluated;
}

}  // namespace

SerialController::SerialController() : DeviceController(StatusMapping::TriggerOutput, 0) {}

std::unique_ptr<SerialController> SerialController::initWithSetting(const Dictionary& entry)
{
    std::unique_ptr<SerialController> controller(new SerialController);
    if (!controller->setSetting(entry))
        return nullptr;
    controller->status = 1;
    return controller;
}

bool SerialController::setSetting(const Dictionary& entry)
{
    for (DeviceKey required : kRequiredSettings)
        if (!entry.contains(deviceKey(required)))
            return false;
    Port = entry.intValue(deviceKey(DeviceKey::DeviceIndex)) + 1;
    Speed = entry.intValue(deviceKey(DeviceKey::Speed));
    DataBits = entry.intValue(deviceKey(DeviceKey::DataBits));
    StopBits = entry.intValue(deviceKey(DeviceKey::StopBits));
    Parity = char(choose(kParities, entry.stringValue(deviceKey(DeviceKey::Parity)), kParityFallback));
    Handshaking = char(choose(kHandshakes, entry.stringValue(deviceKey(DeviceKey::Handshaking)), kHandshakeFallback));
    LocalEcho = entry.boolValue(deviceKey(DeviceKey::LocalEcho));
    Type = choose(kTypes, entry.stringValue(deviceKey(DeviceKey::DeviceType)), 0);
    Use = choose(kUses, entry.stringValue(deviceKey(DeviceKey::DeviceUse)), 0);
    deviceName = entry.stringValue(deviceKey(DeviceKey::DeviceProduct));
    return true;
}

long SerialController::testDevice()
{
    if (status == 0)
        return kSent;
    return resetDevice() ? kSent : kNotSent;
}

bool SerialController::resetDevice()
{
    if (closeDevice(std::nullopt) != kSent)
        return false;
    status = 1;
    return true;
}

// "open" with the entry's line settings, then its flow control: a port opened with the serial
// layer's default hardware flow would hold every byte on a cable without CTS.
int SerialController::openLine()
{
    serialPrint("Opening serial PC...\n");
    const QByteArray configuration = QString::asprintf("%d, %1c,%1d,%1d", Speed, Parity, DataBits, StopBits).toLatin1();
    if (const int result = serialComm("open", Port, configuration.constData(), nullptr, nullptr); result != kSerialOK)
        return result;
    const char letters[] = {Handshaking, '\0'};
    if (const int result = serialComm("hshake", Port, letters, nullptr, nullptr); result != kSerialOK) {
        serialComm("close", Port, nullptr, nullptr, nullptr);
        return result;
    }
    return kSerialOK;
}

long SerialController::openDevice(const Dictionary&)
{
    DeviceInfo = Dictionary();
    int result = 0;
    if (Type == 1) {
        result = CedrusResponseBox_Open(Port, false, false, *DeviceInfo);
        appLog(QStringLiteral("Cedrus Device Info: %1").arg(describe(*DeviceInfo)));
    } else {
        result = openLine();
    }
    if (result != 0)
        return kNotSent;
    status = 0;
    portOpen = true;
    return kSent;
}

long SerialController::closeDevice(const std::optional<Dictionary>&)
{
    long result = kNotSent;
    if (Type == 1) {
        result = CedrusResponseBox_Close(Port) == kSerialOK ? kSent : kNotSent;
    } else if (Type == 0) {
        serialPrint("Closing serial PC...\n");
        const int closed = serialComm("close", Port, nullptr, nullptr, nullptr);
        if (closed != kSerialOK)
            serialPrint("Error %d occurred!!!\n", closed);
        result = closed == kSerialOK ? kSent : kNotSent;
    }
    DeviceInfo.reset();
    portOpen = false;
    return result;
}

std::optional<Dictionary> SerialController::evaluateData(const Dictionary& settings, RunServices& run,
                                                         TrialContext* trial, float duration, EventContext* event)
{
    Array commands;
    for (const Value& command : settings.arrayValue(deviceKey(DeviceKey::Commands)))
        if (command.isDictionary())
            commands.append(evaluateCommand(command.toDictionary(), run, trial, duration, event));
    Dictionary info{{deviceKey(DeviceKey::Commands), commands}};
    for (DeviceKey k : {DeviceKey::ConcatenateData, DeviceKey::ConcatenateSeparator, DeviceKey::Endianness})
        if (settings.contains(deviceKey(k)))
            info.setValue(deviceKey(k), settings.value(deviceKey(k)));
    return info;
}

int SerialController::sendEventData(const std::optional<Dictionary>& eventData)
{
    if (status != 0) {
        keepLogLine("sendEventData Error: %ld", status);
        return kNotSent;
    }
    if (!eventData) {
        int length = 0;
        const int result = serialComm("write", Port, "AT\r", nullptr, &length);
        appLog(QStringLiteral("sendEventData Nb write: %1").arg(length));
        return result == kSerialOK ? kSent : kNotSent;
    }
    const int total = sendataSerialDevice(Port, *eventData);
    keepLogLine("Total Writes: %d bytes", total);
    return total == kNotSent ? kNotSent : kSent;
}

void SerialController::testDeviceSendData()
{
    const Dictionary settings = editor.getEventProperties();
    const bool sent = sendEventData(settings) == kSent;
    const QString line = sent ? QStringLiteral("Successed to send data stream: %1")
                              : QStringLiteral("Failed to send data stream: %1");
    appLog(line.arg(describe(settings)));
}

void SerialController::flushInputEvents()
{
    if (!isPadOpen())
        return;
    CedrusResponseBox_FlushEvents(Port, *DeviceInfo, true);
    DeviceInfo->setValue(deviceKey(DeviceKey::Status), 0);
}

double SerialController::initInputTimer()
{
    if (Type != 1)
        return GetSecsSinceStartTime();
    if (!DeviceInfo)
        return -1.0;
    CedrusResponseBox_FlushEvents(Port, *DeviceInfo, false);
    return CedrusResponseBox_ResetRTTimer(Port);
}

void SerialController::initTrialAlarm(double period)
{
    if (!isPadOpen() || DeviceInfo->contains(deviceKey(DeviceKey::TrialAlarmPeriod)))
        return;
    CedrusResponseBox_StartTrialAlarm(Port, period);
    DeviceInfo->setValue(deviceKey(DeviceKey::TrialAlarmPeriod), period);
}

int SerialController::getInputValue(int, double* time)
{
    if (!isPadOpen())
        return 0;
    const cedrusEvent event = CedrusResponseBox_GetButtons(Port, *DeviceInfo);
    if (event.time != -1.0 && time)
        *time = event.time;
    const long modelNo = DeviceInfo->intValue(deviceKey(DeviceKey::modelNo));
    int buttons = 0;
    for (int i = 0; i < 8; ++i)
        if (event.status & (1L << i))
            buttons |= cedrusButtonMask(CedrusResponseBox_FindButtonCode(i + 1, modelNo), modelNo);
    return buttons;
}

void SerialController::showClockDrift(double padTime, double hostTime)
{
    const double elapsed = hostTime - DeviceInfo->doubleValue(deviceKey(DeviceKey::ResetTime));
    if (elapsed <= 0.0)
        return;
    cedrusDriftingClock =
        QString::asprintf("%1.3f ms/s (%d s)", (padTime - elapsed) * 1000.0 / elapsed, static_cast<int>(elapsed));
}

int SerialController::testDeviceInput(long mode)
{
    if (Type != 1)
        return 0;
    if (Use != 2 || !DeviceInfo)
        return -1;
    if (mode == 0) {
        const cedrusEvent event = CedrusResponseBox_GetButtons(Port, *DeviceInfo);
        if (event.time != -1.0)
            return event.buttonID;
        double hostTime = 0.0;
        const double padTime = CedrusResponseBox_GetBaseTimer(Port, &hostTime);
        if (padTime != -1.0)
            showClockDrift(padTime, hostTime);
    } else if (mode == 1) {
        while (CedrusResponseBox_FlushEvents(Port, *DeviceInfo, true) != 0) {
        }
    }
    return 0;
}

}  // namespace tp
