#pragma once
// The serial ports as the serial layer keeps them: a table of eight port records, the opening of a
// port on POSIX terminal I/O, and the list of the machine's serial ports.
//
// Ports are numbered from 1 by the commands of serialComm (SerialComm.h); the records are indexed
// from 0. Port n is the n-th port of FindModems, in the order of GetSerialDevicesList.
//
// Not thread-safe: the table is process-wide and unlocked. Every caller runs on the main thread.

#include "devices/serial/SerialPortProvider.h"
#include "model/values/PropertyList.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <termios.h>

namespace tp {

inline constexpr int kSerialPortCount = 8;
// The size of every receive buffer and of the transmit buffer, and the largest block a command
// moves.
inline constexpr int kSerialBufferSize = 4096;
// The longest device path a record keeps, with its terminator.
inline constexpr int kSerialPathCapacity = 1024;
// Speed, parity letter, data bits and stop bits.
inline constexpr const char* kDefaultSerialConfiguration = "19200,n,8,1";

struct PORTINFO {
    int descriptor = -1;                    // -1 while closed
    std::unique_ptr<char[]> receiveBuffer;  // kSerialBufferSize bytes from "open" to "close"
    int bufferedCount = 0;                  // bytes read but not yet handed out
    char endOfLine = '\n';                  // the terminator of "readl"
    std::string devicePath;                 // the device path of the open port
    termios savedSettings{};                // the attributes before "open", restored by "close"
    int speed = 0;                          // bits per second set by "open"
};

// The port table: eight records, all closed at start.
std::array<PORTINFO, kSerialPortCount>& portInfo();

// Opens the index-th port (from 0) into the record with a configuration text "speed,parity,data
// bits,stop bits" (parity n, o or e): exclusive use, raw mode, reads that return at once with what
// is there, hardware flow control both ways, receiver on and modem status ignored, then DTR, RTS,
// CTS and DSR set. 0, or -1 after printing why (the descriptor is then closed and -1).
int openSerialPort(int index, PORTINFO& record, const char* configuration);

// The serial ports that can be opened, in port order: those of the registered provider that have a
// device path shorter than kSerialPathCapacity. 0, or -1 when the ports could not be listed.
int FindModems(std::vector<SerialPortDescription>& ports);

// Discards the port's input and output queues; 0, or -1 after printing why.
int flushPort(PORTINFO& record);

// One dictionary per serial port, in port order: "Path", "Name", "BaseName", "ProductName",
// "VendorName".
Array GetSerialDevicesList();

// The terminal speed constant of a speed in bits per second; false for a speed the terminal driver
// does not offer.
bool serialSpeedConstant(int bitsPerSecond, speed_t& constant);
// The bits per second of a terminal speed constant; -1 for an unknown constant.
int serialSpeedValue(speed_t constant);

}  // namespace tp
