/*
 * Plays a serial response pad from inside the drivers' own wait, so it needs no thread. Each wait
 * reads the peer's bytes into a pending buffer, cuts whole commands off its front, records and
 * answers them, and then sends the scheduled packets that are due. Answers therefore reach the
 * port before key packets due at the same wait. Multi-byte numbers travel lowest byte first in
 * both directions.
 */
#include "fakes/FakeResponsePad.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/ioctl.h>

namespace tp::test {

namespace {

QByteArray littleEndian(std::uint32_t value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The length of the command at the start of the bytes, or 0 when it has not all arrived. An
// unknown command is everything received.
qsizetype commandLength(const QByteArray& bytes)
{
    if (bytes.startsWith('_'))
        return bytes.size() >= 3 ? 3 : 0;
    // Must precede the general 'e' test, which would cut "e2" to two bytes and leave its four
    // period bytes to be read as another command.
    if (bytes.startsWith("e2"))
        return bytes.size() >= 6 ? 6 : 0;
    if (bytes.startsWith('e') || bytes.startsWith("f7"))
        return bytes.size() >= 2 ? 2 : 0;
    if (bytes.startsWith('c') || bytes.startsWith("f1") || bytes == "f")
        return bytes.size() >= 3 ? 3 : 0;
    return bytes.size();
}

}  // namespace

FakeResponsePad::FakeResponsePad(PseudoTerminalPeer& peer) : peer(peer)
{
    setDeviceWait(this);
}

FakeResponsePad::~FakeResponsePad()
{
    setDeviceWait(nullptr);
}

QByteArray FakeResponsePad::keyPacket(int key, bool pressed, std::uint32_t milliseconds, int port)
{
    // Key in the top three bits, press flag in bit 4, port in the low four: key 3 pressed on port
    // 0 gives 0x50.
    const char info = char(((key - 1) << 5) | (pressed ? 0x10 : 0) | (port & 0x0F));
    return QByteArray("k") + info + littleEndian(milliseconds);
}

void FakeResponsePad::send(const QByteArray& bytes)
{
    // Bytes still unread at the port count too, so the loop waits for the queue to grow by this
    // packet's size. It gives up silently after 2000 polls.
    int before = 0;
    ::ioctl(peer.terminalDescriptor(), FIONREAD, &before);
    peer.send(bytes);
    for (int i = 0; i < 2000; ++i) {
        int queued = 0;
        if (::ioctl(peer.terminalDescriptor(), FIONREAD, &queued) == 0 && queued >= before + bytes.size())
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void FakeResponsePad::sendAfterWaits(const QByteArray& bytes, int waitsToPass)
{
    scheduled.push_back({waitsToPass, bytes});
}

int FakeResponsePad::count(const QByteArray& command) const
{
    return int(std::count(commands.begin(), commands.end(), command));
}

void FakeResponsePad::takeCommands()
{
    pending += peer.readAvailable();
    for (qsizetype length = commandLength(pending); !pending.isEmpty() && length > 0;
         length = commandLength(pending)) {
        const QByteArray command = pending.left(length);
        pending.remove(0, length);
        commands.push_back(command);
        if (const QByteArray answer = answerTo(command); !answer.isEmpty())
            send(answer);
    }
}

QByteArray FakeResponsePad::answerTo(const QByteArray& command)
{
    const auto character = [](char c) { return c ? QByteArray(1, c) : QByteArray(); };
    if (command == "_d1")
        return name;
    if (command == "_d2")
        return character(product);
    if (command == "_d3")
        return character(model);
    if (command == "_d4")
        return character(versionMajor);
    if (command == "_d5")
        return character(versionMinor);
    if (command == "_e2")
        return "_e2" + littleEndian(alarmPeriodMilliseconds);
    if (command == "e3")
        return answerTime ? "e3" + littleEndian(baseClockMilliseconds) : QByteArray();
    if (command.startsWith("e2")) {
        alarmPeriodMilliseconds = 0;
        // Byte 5 is the most significant: E8 03 00 00 gives 1000.
        for (int i = 5; i >= 2; --i)
            alarmPeriodMilliseconds = (alarmPeriodMilliseconds << 8) | std::uint8_t(command.at(i));
    }
    return {};
}

double FakeResponsePad::wait(double seconds)
{
    waits.push_back(seconds);
    takeCommands();
    // A count of 2 passes two waits and sends at the third, leaving -1, which marks the entry for
    // removal after the loop.
    for (Scheduled& packet : scheduled)
        if (packet.waitsLeft-- == 0)
            send(packet.bytes);
    std::erase_if(scheduled, [](const Scheduled& packet) { return packet.waitsLeft < 0; });
    return seconds;
}

}  // namespace tp::test
