#pragma once
// The low layer of the ioLab button box driver: opening the box, the reader thread that queues every
// message the box sends, and writing and reading single messages.
//
// Two threads share an open box: the reader thread appends to the queue, the caller's thread (a run
// or a device panel) writes commands and takes messages. One mutex guards the queue and its count;
// nothing else is shared. The reader reads in 100 ms slices and ends by its flag, joined on close.

#include "devices/buttonbox/IOLabMessages.h"

#include <sys/time.h>

#include <cstddef>
#include <memory>

namespace tp {

// The open box (reader thread, device and queue). Only this layer looks inside.
struct IOLabBox;

struct IOLabBoxRelease {
    // Stops and joins the reader thread, then closes the device and frees the queue.
    void operator()(IOLabBox* box) const;
};
using IOLabBoxHandle = std::unique_ptr<IOLabBox, IOLabBoxRelease>;

// Messages the queue holds at most; it starts with room for 100 and doubles when full. Past the
// limit a message is dropped with "could not increase size of message queue - message lost", so a
// box nobody reads cannot take the memory of the run.
inline constexpr std::size_t kIOLabQueueStart = 100;
inline constexpr std::size_t kIOLabQueueLimit = kIOLabQueueStart << 9;

// Finds the first box among the HID devices, opens it and starts its reader thread; empty when the
// devices cannot be listed (ioLabBox_last_error then answers -1), no box is attached or it cannot be
// opened.
IOLabBoxHandle ioLabBox_open();
// Whether a box is among the HID devices, without opening it: 1 yes, 0 no, -1 when the devices cannot
// be listed.
int ioLabBox_attached();
// Stops the reader and closes the box; nothing for an empty handle, which it leaves empty.
void ioLabBox_close(IOLabBoxHandle& box);
// Sends the first four bytes as an output report (report ID 0): 0, or -1 when the box is null or the
// write failed.
int ioLabBox_write(IOLabBox* box, const IOLabMessage& message);
// Takes the oldest queued message: 0, or -1 when none came within timeoutMs (at once when it is not
// positive) or the box is null. Waits in 100 µs steps.
int ioLabBox_read(IOLabBox* box, IOLabMessage& message, long timeoutMs);
// The reader thread's body: reads input reports until the box's running flag is cleared.
void read_messages(IOLabBox* box);
// Queues the report just read into the box's report buffer.
void message_callback(IOLabBox* box);
// -1 when the last ioLabBox_open could not list the HID devices, else 0.
int ioLabBox_last_error();
// (later − earlier) in microseconds.
long long time_diff_micro(const timeval& later, const timeval& earlier);

}  // namespace tp
