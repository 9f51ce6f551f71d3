#pragma once
// A ColorCAL II at the end of the fake bus: it answers the text commands ("MES", "UZC", "IDR",
// "r01" to "r09") with their replies, the raw data with seven little-endian integers, and records
// every request (the LED, LED function, trigger threshold and matrix writes among them).

#include "fakes/FakeUSBBus.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace tp::test {

class FakeColorCal2 final : public FakeUSBPeer {
public:
    struct Request {
        std::uint8_t requestType;
        std::uint8_t request;
        std::uint16_t value;
        std::uint16_t index;
        QByteArray payload;  // what the host sent
    };

    // Measurement fields as the device writes them (at most six characters each).
    QByteArray measurement[3] = {"10.000", "20.000", "30.000"};
    // When set, each "MES" answers the raw X, Y, Z this gives at that moment (a light model), in
    // place of the fixed fields.
    std::function<std::array<double, 3>()> light;
    int measurements = 0;
    QByteArray zeroCalibrationReply = "OK00\n";
    int romVersion = 5;
    int serialNumber = 10203040;
    int buildNumber = 877;
    // The nine stored rows, three codes each (matrix 0 rows 1-3, 1 rows 4-6, 2 rows 7-9).
    std::array<int, 27> matrixCodes{};
    std::array<std::uint32_t, 7> rawData{};
    // A text command's whole reply in place of the one made up (up to 32 bytes, zero byte or not).
    std::map<QByteArray, QByteArray> replies;
    // Command numbers (value field) whose requests fail; text commands whose replies cannot be read.
    std::set<int> refusedCommands;
    std::set<QByteArray> unreadableReplies;

    std::vector<Request> requests;

    FakeColorCal2();
    // Attaches the device to the bus, answered by this fake.
    FakeUSBDevice& attachTo(FakeUSBBus& bus);

    int control(const USBControlRequest& request) override;

    // The requests with this command number, in order.
    std::vector<Request> requestsFor(int command) const;

private:
    QByteArray replyTo(const QByteArray& text);

    QByteArray pendingText;
};

}  // namespace tp::test
