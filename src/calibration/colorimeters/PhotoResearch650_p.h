#pragma once
// The PR-650 spectroradiometer on a serial port at "9600,n,8,1", through the serial command
// interface: remote mode, the sync frequency, a measurement read out as a spectrum or as XYZ, and
// the parsing of the instrument's text replies. It stands beside the colorimeter drivers without
// their contract. Progress and failures are printed to standard output.
//
// Every wait for a reply is bounded: a number of tries, each of one second (through deviceWait).

#include <QByteArray>
#include <QString>

#include <vector>

namespace tp {

struct SpectralPair {
    double wavelength;
    double value;
};
// 101 pairs from 380 nm; empty when nothing was measured.
using Spectrum = std::vector<SpectralPair>;

// Nothing was measured: the instrument has no driver here.
constexpr int kNothingMeasured = 0x601;

// Sets the port up (hardware handshake when asked) and puts the instrument in remote mode; its first
// reply, empty when none came within 30 tries.
QByteArray PR650init(int port, bool handshake);
// The serial interface's "close" (1281 for port 0).
int PR650close(int port);
// What the port has, gathered until a read after 0.05 seconds brings nothing; empty, with length 0,
// when nothing had arrived.
QByteArray PR650serialread(int port, int* length);
// first followed by second; length receives the total.
QByteArray concatenateDataBlock(const QByteArray& first, const QByteArray& second, int* length);
// Reads and drops until a read brings nothing.
void PR650flush(int port);
// The sync frequency in hertz, or -1.
int PR650getsyncfreq(int port);
// Sets the instrument up with a sync frequency (0 for none): 0, or -1.
int PR650setsyncfreq(int port, int frequency);
// The reply of a measurement read out as a spectrum or as XYZ, waiting up to timeout seconds for
// each answer; empty when one did not come.
QByteArray PR650rawspd(int port, int timeout, int* length);
QByteArray PR650rawxyz(int port, int timeout, int* length);
// The spectrum the instrument holds under a number.
Spectrum PR650retrievespd(int port, int number, int* count);
// The 101 pairs after the marker "'0380." of a spectral reply; empty, with count 0, when the marker
// or any pair is missing. The port is not used.
Spectrum PR650parsespdstr(int port, const QByteArray& text, int* count);
// A measurement as a spectrum, and as X, Y, Z in cd/m2 (0, or -1 with the values untouched except
// a too low light, which zeroes them).
Spectrum PR650measureSPD(int port, int* count);
int PR650measureXYZ(int port, double* xyz);

// A measurement on port 1 by instrument name: "PhotoResearch650" measures; any other name gives
// no spectrum, and for XYZ kNothingMeasured with the values untouched.
Spectrum MeasureSPD(const QString& instrument, int* count);
int MeasureXYZ(const QString& instrument, double* xyz);

}  // namespace tp
