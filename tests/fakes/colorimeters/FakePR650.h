#pragma once
// A PR-650 spectroradiometer at the far end of a pseudo-terminal. It is also the drivers' wait:
// at every wait it takes in the commands the port has written and answers those whose reply is
// due, so the replies arrive between the driver's tries exactly as scripted, and no test sleeps.
//
// Replies: "b3" and the set-up "s01,..." "00"; "f" "<code>,<frequency>"; "m0" "<code>" of the
// next measurement code; "d2" "<code>,<units>,<X>,<Y>,<Z>"; "d5" and "r<n>,5" "<code>,<units>"
// and the spectrum text; every reply ends with CR LF.

#include "devices/core/DeviceWait.h"
#include "fakes/PseudoTerminalPeer.h"

#include <QByteArray>

#include <deque>
#include <map>
#include <vector>

namespace tp::test {

class FakePR650 final : public DeviceWait {
public:
    explicit FakePR650(PseudoTerminalPeer& peer);
    ~FakePR650() override;
    FakePR650(const FakePR650&) = delete;
    FakePR650& operator=(const FakePR650&) = delete;

    double wait(double seconds) override;

    QByteArray syncReply = "00,60.0";
    int setupCode = 0;
    // The codes of the measurements in turn; 0 once they are used up.
    std::deque<int> measurementCodes;
    int retrieveCode = 0;
    char units = '0';
    QByteArray xyzFields = "1.200e+01,3.400e+01,5.600e+01";
    QByteArray spectrum;  // 101 lines from "'0380." on
    // Per command (without its CR): the waits after it before its reply goes out (0: at the first
    // wait), or -1 for no reply at all.
    std::map<QByteArray, int> replyDelays;

    std::vector<QByteArray> commands;  // every command received, in order
    std::vector<double> waits;

    // "'0380. v" and on in 4 nm steps, value = wavelength / 1000.
    static QByteArray makeSpectrum();

private:
    struct Pending {
        int waitsLeft;
        QByteArray reply;
    };
    QByteArray replyTo(const QByteArray& command);

    PseudoTerminalPeer& peer;
    QByteArray partial;
    std::vector<Pending> pending;
    int lastCode = 0;
};

}  // namespace tp::test
