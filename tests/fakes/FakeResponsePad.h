#pragma once
// A serial response pad at the far end of a pseudo-terminal, speaking the pad's ASCII protocol. It
// is also the drivers' wait: at every wait it takes in the commands the port has written, answers
// the queries among them and sends the key packets that are due, and returns once its answers can be
// read at the port, so no test sleeps and no answer is missed.
//
// Answers are characters, as a pad gives them: "_d2" the product ('0'-'2'), "_d3" the model ('1'-'4'
// or 'E'), "_d4" and "_d5" a version digit, "_d1" the name; "e3" a time packet of the base clock;
// "_e2" the trial-alarm period. A zero character (or answerTime false) leaves a query unanswered.
// Every command is recorded, the queries too.

#include "devices/core/DeviceWait.h"
#include "fakes/PseudoTerminalPeer.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace tp::test {

class FakeResponsePad final : public DeviceWait {
public:
    explicit FakeResponsePad(PseudoTerminalPeer& peer);
    ~FakeResponsePad() override;
    FakeResponsePad(const FakeResponsePad&) = delete;
    FakeResponsePad& operator=(const FakeResponsePad&) = delete;

    double wait(double seconds) override;

    char product = '2';
    char model = '4';
    char versionMajor = '2';
    char versionMinor = '7';
    QByteArray name = "RB-834 Pad";
    bool answerTime = true;
    // The base clock that "e3" reports, in milliseconds.
    std::uint32_t baseClockMilliseconds = 0;
    // Set by "e2" and its four period bytes; answered to "_e2".
    std::uint32_t alarmPeriodMilliseconds = 0;

    std::vector<QByteArray> commands;  // every command received, in order
    std::vector<double> waits;

    // A key packet: the key (1-8) of a port pressed or released at a time of the reaction-time clock.
    static QByteArray keyPacket(int key, bool pressed, std::uint32_t milliseconds, int port = 0);
    // Sends bytes to the port now, returning once they can be read there.
    void send(const QByteArray& bytes);
    // Sends bytes at the wait after the given number of further waits (0: at the next wait).
    void sendAfterWaits(const QByteArray& bytes, int waitsToPass);
    // How many commands equal the given one.
    int count(const QByteArray& command) const;
    // Takes in (and answers) the commands written since the last wait; an incomplete command stays
    // for the next.
    void takeCommands();

private:
    struct Scheduled {
        int waitsLeft;
        QByteArray bytes;
    };
    QByteArray answerTo(const QByteArray& command);

    PseudoTerminalPeer& peer;
    QByteArray pending;
    std::vector<Scheduled> scheduled;
};

}  // namespace tp::test
