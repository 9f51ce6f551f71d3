/*
 * Plays the instrument's side of the serial dialogue, driven by the driver's own waiting. The
 * constructor installs the object as the device wait, so each pause a driver takes through it
 * lands in wait(), which splits the received bytes into commands at CR, has replyTo() make up each
 * answer and holds it until its count of waits runs out. The code of the last measurement outlives
 * its command, because the data commands repeat it.
 */
#include "fakes/colorimeters/FakePR650.h"

#include <QString>

#include <algorithm>

namespace tp::test {

namespace {

// The delay's key: the command up to its first digit or comma ("s01,..." is "s", "r3,5" is "r").
QByteArray commandName(const QByteArray& command)
{
    // The first character is taken unchecked, so a replyDelays key is the bare name: "d" covers
    // both "d2" and "d5", and a key "d5" would match nothing.
    qsizetype end = 1;
    while (end < command.size() && QChar::isLetter(command[end]))
        ++end;
    return command.left(end);
}

}  // namespace

FakePR650::FakePR650(PseudoTerminalPeer& peer) : spectrum(makeSpectrum()), peer(peer)
{
    setDeviceWait(this);
}

FakePR650::~FakePR650()
{
    setDeviceWait(nullptr);
}

QByteArray FakePR650::makeSpectrum()
{
    QByteArray text;
    for (int wavelength = 380; wavelength <= 780; wavelength += 4)
        text += QString::asprintf("%s%04d. %.3e\r\n", wavelength == 380 ? "'" : "", wavelength, wavelength / 1000.0)
                    .toLatin1();
    return text;
}

QByteArray FakePR650::replyTo(const QByteArray& command)
{
    const QByteArray code = QString::asprintf("%02d", lastCode).toLatin1();
    switch (command.at(0)) {
    case 'f':
        return syncReply;
    case 's':
        return QString::asprintf("%02d", setupCode).toLatin1();
    case 'm':
        // Kept in lastCode so that a later "d2" or "d5" opens with the code of this measurement.
        lastCode = measurementCodes.empty() ? 0 : measurementCodes.front();
        if (!measurementCodes.empty())
            measurementCodes.pop_front();
        return QString::asprintf("%02d", lastCode).toLatin1();
    case 'd':
        if (command == "d2")
            return code + ',' + units + ',' + xyzFields;
        return code + ',' + units + "\r\n" + spectrum;
    case 'r':
        return QString::asprintf("%02d", retrieveCode).toLatin1() + ',' + units + "\r\n" + spectrum;
    default:
        return "00";
    }
}

double FakePR650::wait(double seconds)
{
    waits.push_back(seconds);
    partial += peer.readAvailable();
    // A command whose CR has not arrived yet stays in partial for the next wait.
    for (qsizetype end = partial.indexOf('\r'); end >= 0; end = partial.indexOf('\r')) {
        const QByteArray command = partial.left(end);
        partial.remove(0, end + 1);
        commands.push_back(command);
        const auto delay = replyDelays.find(commandName(command));
        const int waitsLeft = delay == replyDelays.end() ? 0 : delay->second;
        // Made up even when it will be withheld, so an unanswered "m0" still uses up a measurement
        // code.
        QByteArray reply = replyTo(command);
        if (waitsLeft >= 0)
            pending.push_back({waitsLeft, reply + "\r\n"});
    }
    // New replies are already in the list, so a count of 0 goes out in this same wait; a count of
    // 2 goes 2, 1, 0 and is sent at the third. Sending leaves the count at -1, which marks the
    // entry for removal.
    for (Pending& reply : pending)
        if (reply.waitsLeft-- == 0)
            peer.send(reply.reply);
    std::erase_if(pending, [](const Pending& reply) { return reply.waitsLeft < 0; });
    return seconds;
}

}  // namespace tp::test
