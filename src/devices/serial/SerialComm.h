#pragma once
// The serial command interface: every serial transfer of the program goes through serialComm,
// which drives the eight ports of the port table by number with short text commands.
//
//   "open"    configuration text ("19200,n,8,1" when none)
//   "close"   waits for output to drain, restores the port's attributes, closes
//   "read"    optional byte limit (decimal text); out data and length: all buffered bytes
//   "readl"   optional end-of-line code (decimal text, kept); out data: the text before the next
//             end of line, or "" while none has arrived
//   "aread"   byte count n; out data and length: the bytes buffered so far, emptied once n are there
//   "write"   terminated text; out length: bytes written
//   "send"    bytes; in length: their count, out: bytes written
//   "purge"   discards both queues and the buffered bytes
//   "break"   holds the line at break for 50 ms, then discards both queues
//   "hshake"  letters: "h" hardware flow both ways, "r" RTS input flow, "t" CTS output flow (one
//             terminal flag serves all three on Linux), "s" XON/XOFF both ways, "n" none
//   "status"  prints the port's settings to standard output
//   "ttl"     two characters: "4" DTR, else RTS; then "1" raise, "2" lower, else a pulse
//
// Reads never wait. A write goes out whole or reports an error: when the output queue is full it
// waits for room (through deviceWait) for as long as the queue needs to drain at the port's speed,
// then gives up with kSerialIOError and the count of bytes that did go out.

#include <QByteArray>

namespace tp {

enum SerialStatus : int {
    kSerialOK = 0,
    kSerialBadPort = 1281,          // port number not within 1 to 8
    kSerialBadCommand = 1282,       // unknown command name
    kSerialNoMemory = 1283,         // a buffer could not be allocated
    kSerialNotOpen = 1284,          // any command but "open" on a closed port
    kSerialAlreadyOpen = 1285,      // "open" on an open port
    kSerialOpenFailed = 1286,       // the port could not be found, opened or configured
    kSerialMissingArgument = 1287,  // argument or output missing, or a "ttl" argument not two long
    kSerialIOError = 1288,          // read, write, attributes, break, flush, line change, handshake
    kSerialSizeLimit = 1289,        // a text or block over 4096 bytes, or a full buffer without EOL
};

// Runs one command on a port (1 to 8). Checks run in this order: the port number, the command
// name, the port being open (for every command but "open"), then the command's own. argument is
// text, or bytes for "send"; data receives a new block owned by the caller. Returns a SerialStatus.
int serialComm(const char* command, int port, const char* argument, QByteArray* data, int* length);

}  // namespace tp
