/*
 * Plays a colorimeter behind the fake bus by answering control requests. A text command takes two
 * requests: one to the device stores the text, and a later one to the host works out the reply and
 * copies it into the caller's buffer. Raw data is read in a single request. Each request is
 * recorded before it is answered, so refused ones can be looked up as well.
 */
#include "fakes/colorimeters/FakeColorCal2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tp::test {

namespace {

constexpr int kPipe = -9;  // libusb's stalled request
constexpr std::uint8_t kDeviceToHost = 0x80;
constexpr int kTextCommand = 1;
constexpr int kRawData = 4;

}  // namespace

// Nine codes per matrix, row by row, put the diagonal at offsets 0, 4 and 8; for the second matrix
// that is 9, 13 and 17.
FakeColorCal2::FakeColorCal2()
{
    // Identity matrices in all three stores: 1.0 is code 10000.
    for (int matrix = 0; matrix < 3; ++matrix)
        for (int i = 0; i < 3; ++i)
            matrixCodes[std::size_t(9 * matrix + 4 * i)] = 10000;
}

FakeUSBDevice& FakeColorCal2::attachTo(FakeUSBBus& bus)
{
    FakeUSBDevice& device = bus.attach(0x0861, 0x1001);
    device.peer = this;
    return device;
}

std::vector<FakeColorCal2::Request> FakeColorCal2::requestsFor(int command) const
{
    std::vector<Request> found;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(found),
                 [command](const Request& r) { return r.value == command; });
    return found;
}

namespace {

// A field of at most six characters, with as many decimals as fit.
QByteArray measurementField(double value)
{
    // 12.34567 gets three decimals and becomes 12.346. Rounding can add a digit: 9.99996 prints as
    // 10.0000 and is cut to 10.000. Negative values are written as zero.
    const double magnitude = std::abs(value);
    const int decimals = magnitude < 10.0 ? 4 : magnitude < 100.0 ? 3 : magnitude < 1000.0 ? 2 : 1;
    return QByteArray::number(std::max(value, 0.0), 'f', decimals).left(6);
}

}  // namespace

QByteArray FakeColorCal2::replyTo(const QByteArray& text)
{
    // A scripted reply replaces the built-in one, so a scripted MES does not count as a
    // measurement.
    if (const auto given = replies.find(text); given != replies.end())
        return given->second;
    if (text == "MES") {
        ++measurements;
        // Without a light function the fields already in measurement are sent again.
        if (light) {
            const std::array<double, 3> xyz = light();
            for (int k = 0; k < 3; ++k)
                measurement[k] = measurementField(xyz[size_t(k)]);
        }
        return "OK00," + measurement[0] + ',' + measurement[1] + ',' + measurement[2];
    }
    if (text == "UZC")
        return zeroCalibrationReply;
    if (text == "IDR")
        return QString::asprintf("OK00,1,%3d,100.10,%8d,%3d", romVersion, serialNumber, buildNumber).toLatin1();
    // Rows run on through the three matrices: r04 is row 3, codes 9 to 11, the first row of the
    // second matrix.
    if (text.size() == 3 && text.startsWith("r0") && text[2] >= '1' && text[2] <= '9') {
        const std::size_t row = std::size_t(text[2] - '1');
        return QString::asprintf("OK00,%5d,%5d,%5d", matrixCodes[3 * row], matrixCodes[3 * row + 1],
                                 matrixCodes[3 * row + 2])
            .toLatin1();
    }
    return "ER01";
}

int FakeColorCal2::control(const USBControlRequest& request)
{
    const bool toHost = request.requestType & kDeviceToHost;
    const QByteArray sent =
        toHost ? QByteArray() : QByteArray(reinterpret_cast<const char*>(request.data), request.length);
    requests.push_back({request.requestType, request.request, request.value, request.index, sent});
    if (refusedCommands.count(request.value))
        return kPipe;
    if (request.value == kTextCommand && !toHost) {
        pendingText = requests.back().payload;
        return request.length;
    }
    if (request.value == kTextCommand) {
        // The command itself was accepted; only reading its reply stalls, and no measurement is
        // counted.
        if (unreadableReplies.count(pendingText))
            return kPipe;
        const QByteArray reply = replyTo(pendingText);
        // ER01 gives 5 bytes when the buffer has room. A buffer of 3 gets ER0 with no zero byte.
        const int count = std::min<int>(int(reply.size()) + 1, request.length);  // with its zero byte
        std::memset(request.data, 0, request.length);
        std::memcpy(request.data, reply.constData(), std::size_t(std::min<int>(int(reply.size()), count)));
        return count;
    }
    if (request.value == kRawData) {
        // Each value goes out low byte first, and only if all four bytes fit: a length of 10 takes
        // at most two values.
        for (std::size_t i = 0; i < rawData.size() && 4 * i + 3 < request.length; ++i)
            for (int b = 0; b < 4; ++b)
                request.data[4 * i + std::size_t(b)] = std::uint8_t(rawData[i] >> (8 * b));
        return request.length;
    }
    return request.length;
}

}  // namespace tp::test
