/*
 * Sends a PR-650 short text commands ended by a carriage return and polls the serial port for its
 * text replies. PR650init has to come first, as it opens the port and requests remote mode. A new
 * measurement goes through measure, which sets the sync, has a raw function trigger and read out,
 * and repeats once without sync on codes 7 and 8. The first number of the reply then decides,
 * through outcomeOf, whether the rest is parsed as a spectrum or as X, Y, Z. The port number is
 * passed along throughout; no connection state is held here.
 */
#include "calibration/colorimeters/PhotoResearch650_p.h"

#include "calibration/colorimeters/ReplyScanning_p.h"
#include "devices/core/DeviceWait.h"
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialDiagnostics.h"

#include <cctype>
#include <cstdlib>
#include <locale.h>

namespace tp {

namespace {

constexpr const char* kLineSettings = "9600,n,8,1";
// A try takes about a second, so a command without an answer is given up after some 30 seconds.
constexpr int kReplyTries = 30;
constexpr int kMeasurementTimeout = 30;
constexpr double kTrySeconds = 1.0;
constexpr double kGatherSeconds = 0.05;
constexpr double kDataCommandSeconds = 0.1;
constexpr double kReopenSeconds = 0.5;
constexpr int kSpectralPairs = 101;
constexpr const char* kSpectrumMarker = "'0380.";

// The order sets the longest wait: 30 tries of WaitThenRead pause 30 times, while ReadThenWait
// reads at once and pauses at most 29 times, as no pause follows the last try.
enum class Order { WaitThenRead, ReadThenWait };

void write(int port, const QByteArray& text)
{
    int length = 0;
    serialComm("write", port, text.constData(), nullptr, &length);
}

// Up to tries reads a second apart; the first reply, gathered whole, or empty.
QByteArray awaitReply(int port, int tries, Order order)
{
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (order == Order::WaitThenRead)
            deviceWait(kTrySeconds);
        int length = 0;
        const QByteArray reply = PR650serialread(port, &length);
        if (length > 0)
            return reply;
        if (order == Order::ReadThenWait && attempt < tries)
            deviceWait(kTrySeconds);
    }
    return {};
}

// Reads numbers separated by blanks, line ends or a comma, as the instrument writes them.
bool readNumbers(const char*& text, double* numbers, int count)
{
    // Created once and kept for the process. Under a locale with a decimal comma, strtod would
    // stop at the point in "1.5" and give 1.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    for (int i = 0; i < count; ++i) {
        while (std::isspace(static_cast<unsigned char>(*text)))
            ++text;
        // A comma is accepted only between numbers: "1.0,2.0" and "1.0 2.0" both give two numbers,
        // while a leading comma fails.
        if (i > 0 && *text == ',')
            ++text;
        char* end = nullptr;
        numbers[i] = strtod_l(text, &end, cLocale);
        // end stays at text when no number is found, which includes the end of the reply. Numbers
        // read before that remain in the array, so callers pass a local one and use it only on
        // success.
        if (end == text)
            return false;
        text = end;
    }
    return true;
}

// The instrument's code: the reply's first number, truncated.
bool returnCode(const QByteArray& reply, int& code)
{
    float value = 0.0f;
    // Scanning stops at the first comma, so "18,0,5.2" gives 18. A reply that does not start with
    // a number leaves code unchanged.
    if (scanReply(reply.constData(), "%f", &value) != 1)
        return false;
    code = int(value);
    return true;
}

enum class Outcome { Reading, LowLight, Failed };

// What a measurement's code means, with its messages printed.
Outcome outcomeOf(int code)
{
    if (code == -1 || code == 10) {
        serialPrint("Low light level during measurement\n");
        serialPrint("Setting returned value to zero\n");
        return Outcome::LowLight;
    }
    if (code == 18 || code == 0)
        return Outcome::Reading;
    serialPrint("Bad return code %d from meter\n", code);
    return Outcome::Failed;
}

QByteArray rawMeasurement(int port, int timeout, int* length, const char* readOut)
{
    *length = 0;
    // Drops leftover input, so that a late answer to an earlier command is not taken for the end
    // of this measurement.
    PR650flush(port);
    serialPrint("Measure\n");
    write(port, "m0\r");
    // Only the arrival of this reply counts. Its content is dropped, and the code is taken later
    // from the data reply.
    if (awaitReply(port, timeout, Order::WaitThenRead).isEmpty()) {
        serialPrint("No response after measure command\n");
        return {};
    }
    serialPrint("Get data\n");
    write(port, readOut);
    deviceWait(kDataCommandSeconds);
    const QByteArray data = awaitReply(port, timeout, Order::ReadThenWait);
    if (data.isEmpty()) {
        serialPrint("Unable to get reading from radiometer\n");
        return {};
    }
    *length = int(data.size());
    return data;
}

struct Measurement {
    QByteArray reply;
    int code = 0;
};

// A measurement with the sync frequency when the instrument finds one; measured again without
// sync when it reports a sync failure (7 or 8). False when no reading came.
bool measure(int port, QByteArray (*raw)(int, int, int*), Measurement& result)
{
    PR650setsyncfreq(port, PR650getsyncfreq(port) != -1 ? 1 : 0);
    // Each call overwrites reply and code, so after a repeat the caller sees only the second
    // measurement.
    const auto take = [&] {
        int length = 0;
        result.reply = raw(port, kMeasurementTimeout, &length);
        if (result.reply.isEmpty())
            return false;
        if (returnCode(result.reply, result.code))
            return true;
        serialPrint("Unable to get reading from radiometer\n");
        return false;
    };
    if (!take())
        return false;
    serialPrint("Got data\n");
    // There is one repeat. A second 7 or 8 still returns true and is then turned into a failure by
    // outcomeOf.
    if (result.code == 7 || result.code == 8) {
        PR650setsyncfreq(port, 0);
        if (!take())
            return false;
    }
    return true;
}

Spectrum spectrumOf(const QByteArray& reply, int code, int* count)
{
    *count = 0;
    // Low light gives an empty spectrum, as a failure does, whereas PR650measureXYZ reports it as
    // zeros. The parser ignores its port, hence the 0.
    return outcomeOf(code) == Outcome::Reading ? PR650parsespdstr(0, reply, count) : Spectrum{};
}

}  // namespace

QByteArray PR650init(int port, bool handshake)
{
    const char* flow = handshake ? "h" : "n";
    // The line is opened, closed and, half a second later, opened again. The handshake is set anew
    // after the second opening, before the remote mode command goes out.
    serialComm("open", port, kLineSettings, nullptr, nullptr);
    serialComm("hshake", port, flow, nullptr, nullptr);
    serialComm("close", port, nullptr, nullptr, nullptr);
    deviceWait(kReopenSeconds);
    serialComm("open", port, kLineSettings, nullptr, nullptr);
    serialComm("hshake", port, flow, nullptr, nullptr);
    write(port, "b3\r");
    const QByteArray reply = awaitReply(port, kReplyTries, Order::WaitThenRead);
    if (reply.isEmpty())
        serialPrint("No response after remote mode command\n");
    return reply;
}

int PR650close(int port)
{
    return serialComm("close", port, nullptr, nullptr, nullptr);
}

QByteArray PR650serialread(int port, int* length)
{
    QByteArray text;
    int total = 0;
    if (serialComm("read", port, nullptr, &text, &total) != kSerialOK || total <= 0) {
        *length = 0;
        return {};
    }
    // A reply can arrive in pieces. The loop goes on as long as each 0.05 second pause brings
    // more, so the first pause without new data marks the end of the reply.
    for (;;) {
        deviceWait(kGatherSeconds);
        QByteArray more;
        int count = 0;
        if (serialComm("read", port, nullptr, &more, &count) != kSerialOK || count <= 0)
            break;
        text = concatenateDataBlock(text, more, &total);
    }
    *length = total;
    return text;
}

QByteArray concatenateDataBlock(const QByteArray& first, const QByteArray& second, int* length)
{
    QByteArray joined = first + second;
    *length = int(joined.size());
    return joined;
}

void PR650flush(int port)
{
    serialPrint("Flush\n");
    QByteArray dropped;
    int length = 0;
    // The read itself discards the data, so the body is empty. A failing read ends the loop as
    // well.
    while (serialComm("read", port, nullptr, &dropped, &length) == kSerialOK && length > 0) {
    }
}

int PR650getsyncfreq(int port)
{
    PR650flush(port);
    serialPrint("Measure\n");
    write(port, "f\r");
    const QByteArray reply = awaitReply(port, kReplyTries, Order::WaitThenRead);
    if (reply.isEmpty()) {
        serialPrint("No response after measure command\n");
        return -1;
    }
    float code = 0.0f, frequency = 0.0f;
    // "00,60.2" gives code 0 and the frequency 60, as the fraction is cut off. A non-zero code or
    // a missing second number gives -1.
    if (scanReply(reply.constData(), "%f,%f", &code, &frequency) == 2 && int(code) == 0)
        return int(frequency);
    return -1;
}

int PR650setsyncfreq(int port, int frequency)
{
    PR650flush(port);
    // A frequency of 0 leaves its field empty, while 60 sends "s01,,,,60,0,01,1".
    write(port, frequency == 0 ? QByteArray("s01,,,,,0,01,1\r")
                               : QStringLiteral("s01,,,,%1,0,01,1\r").arg(frequency).toLatin1());
    const QByteArray reply = awaitReply(port, kReplyTries, Order::WaitThenRead);
    if (reply.isEmpty()) {
        serialPrint("No response after measure command\n");
        return -1;
    }
    int code = 0;
    if (returnCode(reply, code) && code == 0)
        return 0;
    serialPrint("Return string was %s\n", reply.constData());
    serialPrint("Can''t set parameters\n");
    return -1;
}

QByteArray PR650rawspd(int port, int timeout, int* length)
{
    return rawMeasurement(port, timeout, length, "d5\r");
}

QByteArray PR650rawxyz(int port, int timeout, int* length)
{
    return rawMeasurement(port, timeout, length, "d2\r");
}

Spectrum PR650retrievespd(int port, int number, int* count)
{
    *count = 0;
    PR650flush(port);
    serialPrint("Get data\n");
    // Asks for a stored spectrum without triggering a measurement; number 3 sends "r3,5".
    write(port, QStringLiteral("r%1,5\r").arg(number).toLatin1());
    deviceWait(kDataCommandSeconds);
    const QByteArray reply = awaitReply(port, kReplyTries, Order::ReadThenWait);
    int code = 0;
    if (reply.isEmpty() || !returnCode(reply, code)) {
        serialPrint("Unable to get reading from radiometer\n");
        return {};
    }
    serialPrint("Got data\n");
    return spectrumOf(reply, code, count);
}

Spectrum PR650parsespdstr(int port, const QByteArray& text, int* count)
{
    (void)port;
    *count = 0;
    const qsizetype marker = text.indexOf(kSpectrumMarker);
    if (marker < 0)
        return {};
    const char* cursor = text.constData() + marker + 1;  // the first wavelength follows the quote
    Spectrum spectrum(kSpectralPairs);
    for (SpectralPair& pair : spectrum) {
        double numbers[2];
        // One unreadable number discards the pairs already read, so the caller gets all 101 or
        // none, and count is set only after the last.
        if (!readNumbers(cursor, numbers, 2))
            return {};
        pair = {numbers[0], numbers[1]};
    }
    *count = kSpectralPairs;
    return spectrum;
}

Spectrum PR650measureSPD(int port, int* count)
{
    *count = 0;
    Measurement measurement;
    if (!measure(port, &PR650rawspd, measurement))
        return {};
    return spectrumOf(measurement.reply, measurement.code, count);
}

int PR650measureXYZ(int port, double* xyz)
{
    Measurement measurement;
    if (!measure(port, &PR650rawxyz, measurement))
        return -1;
    switch (outcomeOf(measurement.code)) {
    case Outcome::LowLight:
        xyz[0] = xyz[1] = xyz[2] = 0.0;
        return -1;
    case Outcome::Failed:
        return -1;
    case Outcome::Reading:
        break;
    }
    // "qq,U,X,Y,Z": the unit code U must be 0 (cd/m2).
    if (measurement.reply.size() < 4 || measurement.reply.at(3) != '0') {
        serialPrint("Units not returned as cd/m2\n");
        return -1;
    }
    // Keeps the offset of 5 inside the reply. With exactly five characters the cursor lands on the
    // terminating zero, and readNumbers then fails.
    if (measurement.reply.size() < 5)
        return -1;
    double values[3];
    // In "00,0,12.5,13.1,9.8" the unit is at index 3, its comma at index 4, and X starts at index
    // 5.
    const char* cursor = measurement.reply.constData() + 5;
    if (!readNumbers(cursor, values, 3))
        return -1;
    // Copied only once all three were read, so a reply cut short leaves xyz as it was.
    for (int i = 0; i < 3; ++i)
        xyz[i] = values[i];
    return 0;
}

Spectrum MeasureSPD(const QString& instrument, int* count)
{
    *count = 0;
    // Port 1 is not opened here: PR650init has to have run on it before.
    return instrument == QLatin1String("PhotoResearch650") ? PR650measureSPD(1, count) : Spectrum{};
}

int MeasureXYZ(const QString& instrument, double* xyz)
{
    // kNothingMeasured differs from the -1 of a failed measurement, so a caller can tell an
    // unknown instrument from one that did not deliver.
    return instrument == QLatin1String("PhotoResearch650") ? PR650measureXYZ(1, xyz) : kNothingMeasured;
}

}  // namespace tp
