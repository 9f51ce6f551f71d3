/*
 * Builds the messages the desktop sends and checks those it receives. For sending,
 * remoteCommandCode turns a name into a code and remoteMessage wraps it; for receiving,
 * remoteMessageFault compares a message with requestValues, and remoteCommandOf reads its code
 * without checking the type.
 */
#include "calibration/remote/RemoteMessage_p.h"

#include <array>

namespace tp {

namespace {

struct NamedCommand {
    const char* name;
    int code;
};
constexpr std::array<NamedCommand, 5> sentCommands{{
    {"Stimulus", kRemoteStimulus},
    {"ColorCal", kRemoteColorCal},
    {"GammaCal", kRemoteGammaCal},
    {"Init Calibration", kRemoteInitCalibration},
    {"Reset Calibration", kRemoteResetCalibration},
}};

// The kind of "value" a request from the companion must carry.
struct RequestValue {
    int command;
    Value::Type kind;
};
// Commands without a row here, such as 0 and 3, pass remoteMessageFault with any value or none.
constexpr std::array<RequestValue, 3> requestValues{{
    {kRemoteDeviceInformation, Value::Type::Dictionary},
    {kRemoteGammaRequest, Value::Type::String},
    {kRemoteColourRequest, Value::Type::String},
}};

// Knows two kinds only: a row of requestValues with a third kind needs its own wording here.
const char* kindName(Value::Type kind)
{
    return kind == Value::Type::Dictionary ? "a dictionary" : "a text";
}

}  // namespace

int remoteCommandCode(const QString& name)
{
    for (const NamedCommand& command : sentCommands)
        if (name == QLatin1String(command.name))
            return command.code;
    // A misspelt name also ends here and is sent as a greeting, with no error.
    return kRemoteGreeting;
}

Dictionary remoteMessage(int sender, int command, const std::optional<Value>& value)
{
    Dictionary message{{"sender", sender}, {"command", command}};
    if (value)
        message.setValue(QStringLiteral("value"), *value);
    return message;
}

int remoteCommandOf(const Dictionary& message)
{
    return message.contains(QStringLiteral("command")) ? message.intValue(QStringLiteral("command")) : kRemoteNoCommand;
}

std::optional<QString> remoteMessageFault(const Dictionary& message)
{
    if (message.contains(QStringLiteral("command"))) {
        const Value command = message.value(QStringLiteral("command"));
        // The second test refuses numbers that do not fit an int: 4294967298 cannot pass for
        // command 2 by losing its high bits.
        if (!command.isInteger() || command.toLongLong() != command.toInt())
            return QStringLiteral("command is not an integer: %1").arg(describe(command));
    }
    const int command = remoteCommandOf(message);
    const Value value = message.value(QStringLiteral("value"));
    // A message without "command" has code -1, matches no row and is not a fault.
    for (const RequestValue& expected : requestValues)
        if (command == expected.command && value.type() != expected.kind)
            return QStringLiteral("value for command %1 is not %2: %3")
                .arg(command)
                .arg(QLatin1String(kindName(expected.kind)), describe(value));
    return std::nullopt;
}

}  // namespace tp
