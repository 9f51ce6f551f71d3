#pragma once
// The encoding of a serial trigger: the evaluated commands of one trigger information dictionary
// (DeviceKeys_p.h) turned into serial traffic on a port of serialComm.
//
//   "write"  the value as text by its type: "text" and "string" as written, "<CR>" standing for a
//            carriage return; "bool" 1 or 0; "int" and "byte" (signed 8-bit) in decimal; "float" with
//            "%f". With "ConcatenateData" every write text goes out as one text after the last
//            command, the "ConcatenateSeparator" (default ",") following each item that is not the
//            last command of the list.
//   "send"   the value as binary: "bool" one byte 1 or 0; "byte", "word", "int", "long" the low 1, 2,
//            4 or 8 bytes of the number in the byte order of "Endianness" ("Little", else
//            big-endian). A "b" or "x" literal reads as binary or hexadecimal digits (unsigned
//            32-bit), otherwise "long" reads a decimal 64-bit number and the others a signed 32-bit
//            one.
//   "TTL"    the line of its type ("DTR (pin4)" or "RTS (pin7)") switched by its "Mode": "On" raises
//            it, "Off" lowers it, "OnOff" or none pulses it.
//
// It runs at stimulus onset inside a frame: nothing is allocated (texts are assembled in fixed
// buffers), nothing waits but the serial line itself, and its log lines are kept (keepLogLine) to be
// written after the frame.

#include "model/values/PropertyList.h"

#include <QStringView>

#include <cstdint>

namespace tp {

// True when the text is "b"/"B" followed only by 0 and 1, or "x"/"X" followed only by hexadecimal
// digits; an empty remainder counts as valid.
bool checkBinaryHexaFormat(QStringView text);
// The hexadecimal digits of a text as an unsigned 32-bit value, other characters skipped; 0 when
// there are none.
std::uint32_t hex2dec(QStringView text);
// Binary digits as an unsigned 32-bit value: value × 2 + (character - '0') for every character,
// unchecked.
std::uint32_t bin2dec(QStringView text);

// Sends the commands of a trigger information dictionary on a port (1 to 8): the number of bytes
// written and sent, or -2 when a serial command failed (the commands after it are not sent). A
// command of an unknown type is skipped with a warning; a write text longer than the serial block
// (4096 bytes), alone or concatenated, or with characters outside ASCII, fails the send.
int sendataSerialDevice(int port, const Dictionary& triggerinfo);

}  // namespace tp
