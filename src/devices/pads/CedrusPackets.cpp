/*
 * Decodes the 6-byte packets of a response pad and logs the result. ExtractKeyPressData checks the
 * packet, splits its second byte, looks up the model's code for the key and returns the updated
 * held-key mask in the event. It keeps no state of its own, so the caller must pass that status
 * back in with the next packet.
 */
#include "devices/pads/CedrusPackets_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/pads/CedrusModels_p.h"
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialDiagnostics.h"
#include "model/files/Log.h"

namespace tp {

namespace {

// The status mask holds eight keys for each of eight ports.
constexpr int kStatusBits = 64;

}  // namespace

std::uint32_t cedrusPacketMilliseconds(const char* packet)
{
    std::uint32_t milliseconds = 0;
    // Starts at the most significant byte, so E8 03 00 00 gives 0x3E8, or 1000. The unsigned cast
    // stops bytes from 0x80 up from being sign-extended.
    for (int i = kCedrusPacketSize - 1; i >= 2; --i)
        milliseconds = (milliseconds << 8) | static_cast<std::uint8_t>(packet[i]);
    return milliseconds;
}

cedrusEvent ExtractKeyPressData(int port, const char* bytes, int count, long modelNo, long status)
{
    cedrusEvent event;
    // Set before the checks, so that both early returns hand the held keys back unchanged.
    event.status = status;
    if (count != kCedrusPacketSize) {
        serialPrint("In GetButtons: Received too short (or no) response packet from box!\n");
        serialComm("purge", port, nullptr, nullptr, nullptr);
        return event;
    }
    if (bytes[0] != 'k') {
        serialPrint("Received invalid event packet [Not starting with a k, but with '%c%c'] from box!\n", bytes[0],
                    bytes[1]);
        serialComm("purge", port, nullptr, nullptr, nullptr);
        return event;
    }
    event.raw = static_cast<std::uint8_t>(bytes[1]);
    // A raw byte of 0x70 gives port 0, action 1 and button 4.
    event.port = event.raw & 0x0F;
    event.action = (event.raw >> 4) & 0x01;
    event.button = static_cast<std::uint8_t>((event.raw >> 5) + 1);
    event.buttonID = CedrusResponseBox_FindButtonCode(event.button, modelNo);
    event.time = cedrusPacketMilliseconds(bytes) * 0.001;
    const int bit = (event.button - 1) + 8 * event.port;
    // Shifting a 64-bit value by 64 or more is undefined, and key 1 of port 8 would already be bit
    // 64. Key 4 of port 1 is bit 11.
    if (bit < kStatusBits) {
        const auto mask = std::uint64_t(1) << bit;
        auto held = static_cast<std::uint64_t>(status);
        held = event.action ? held | mask : held & ~mask;
        event.status = static_cast<long>(held);
    }
    return event;
}

void CedrusResponseBox_EventInfo(const cedrusEvent& event, const Dictionary& info)
{
    const long modelNo = info.intValue(deviceKey(DeviceKey::modelNo));
    const char* label = CedrusResponseBox_ButtonLabel(event.buttonID, modelNo);
    appLog(QString::asprintf("             raw: %d", event.raw));
    appLog(QString::asprintf("            port: %d", event.port));
    appLog(QString::asprintf("          action: %d", event.action));
    appLog(QString::asprintf("          button: %d", event.button));
    // A key without a code has a null label, which is printed as "(null)".
    appLog(QStringLiteral("        buttonID: %1").arg(label ? QString::fromLatin1(label) : QStringLiteral("(null)")));
    appLog(QString::asprintf("         rawtime: %f", event.time));
    // The event carries neither of the next two times, so both are printed as -1.
    appLog(QString::asprintf("         tsptime: %f", -1.0));
    appLog(QString::asprintf("    tspfetchtime: %f", -1.0));
    appLog(QString::asprintf("          status: %lx", static_cast<unsigned long>(event.status)));
}

}  // namespace tp
