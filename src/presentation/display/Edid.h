#pragma once
// The EDID base block of a display (VESA EDID 1.3/1.4, 128 bytes), read from the X server's "EDID"
// output property, and its four readings: a text description, a dictionary, a tabulated report of
// that dictionary and the identity string that tells one display from another ("%s %s SN:%08x
// %d/%d": name, maker, serial number, week and year of manufacture).
//
// The bytes come from outside (a display, a file): every reading works on exactly 128 bytes, a
// descriptor text stops at a newline or NUL, at 13 characters, and shows a byte that is not
// printable ASCII as "?", so what a display reports always fits the XML files it is stored in. A
// block with a wrong checksum or header is decoded all the same, with the log lines that say so.

#include "model/values/PropertyList.h"
#include "presentation/display/DisplayBackend.h"

#include <QByteArray>
#include <QString>

namespace tp {

inline constexpr int kEDIDBlockSize = 128;

// ---- The display's block ----
// The raw EDID of the display (of the first of its outputs that has one), through the process's
// display list; empty when there is none.
QByteArray readEDIDBlock(DisplayID display);
// The text description (parse_edid) of a block; null when it is shorter than 128 bytes or lacks the
// EDID header, which no display's EDID does.
QString describeEDID(const QByteArray& block);
// The identity string of a block; null in the same cases as describeEDID.
QString identityOfEDID(const QByteArray& block);
// The text description of the display's EDID; null when it has none.
QString readEDID(DisplayID display);
// The report of the first 128 bytes of a file (the bytes are also written to standard output);
// null, with a log line, when the file cannot be opened or is shorter.
QString readEDIDFile(const QString& path);

// ---- The parsers, over 128 bytes ----
// Appends the text description; 1 when the checksum or the header is wrong, else 0.
int parse_edid(const unsigned char* edid, QString& text);
// The dictionary of the block.
Dictionary parse_edid_dict(const unsigned char* edid);
// Appends the identity string; 1 when the checksum or the header is wrong, else 0.
int parse_edid_displayname(const unsigned char* edid, QString& text);
// The tabulated report of a parse_edid_dict dictionary.
QString showEDIDInformation(const Dictionary& info);
// Append the text of an 18-byte range-limits descriptor / detailed timing.
void parse_monitor_limits(const unsigned char* block, QString& text);
void parse_timing_description(const unsigned char* block, QString& text);

// ---- Pieces of the parsers ----
// Logs "ParseEDID 1.4.1: <message>".
void MSG(const QString& message);
// The three manufacturer letters of bytes 8 and 9.
QString get_vendor_sign(const unsigned char* edid);
// -2 for a detailed timing, -1 for a descriptor whose byte 2 is not 0, else the descriptor's tag.
int block_type(const unsigned char* block);
// The text of a monitor name (0xFC), serial number (0xFF) or alphanumeric (0xFE) descriptor.
QString get_monitor_name(const unsigned char* block);
QString get_monitor_sn(const unsigned char* block);
QString get_monitor_alphanum(const unsigned char* block);
// Appends the power-management line of byte 24.
void parse_dpms_capabilities(unsigned char flags, QString& text);
// A 10-bit binary fraction (value / 1024).
float floatfrombinaryfraction(unsigned value);

}  // namespace tp
