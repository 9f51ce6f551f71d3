#pragma once
// Port 1 of the serial layer on a pseudo-terminal whose far end is the peer (which does not collect:
// a test or a fake device reads what the port wrote), with recorded modem lines and breaks. Every
// port is closed when it goes.

#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialPorts.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/PseudoTerminalPeer.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include <sys/ioctl.h>

namespace tp::test {

class SerialPeerLine {
public:
    SerialPeerLine() : peer(PseudoTerminalPeer::Reading::Never)
    {
        ports.add(peer.path());
        setSerialPortProvider(&ports);
        setSerialLineControl(&lines);
    }
    ~SerialPeerLine()
    {
        for (int port = 1; port <= kSerialPortCount; ++port)
            serialComm("close", port, nullptr, nullptr, nullptr);
        setSerialPortProvider(nullptr);
        setSerialLineControl(nullptr);
    }
    SerialPeerLine(const SerialPeerLine&) = delete;
    SerialPeerLine& operator=(const SerialPeerLine&) = delete;

    // A device entry of port 1.
    Dictionary entry(const char* type = "Remote PC", const char* use = "Trigger Out") const
    {
        return Dictionary{{"DeviceIndex", 0},
                          {"DevicePort", peer.path()},
                          {"DeviceProduct", "pts (Unknown Vendor)"},
                          {"Speed", "115200"},
                          {"DataBits", "8"},
                          {"StopBits", "1"},
                          {"Parity", "None"},
                          {"Handshaking", "None"},
                          {"LocalEcho", false},
                          {"DeviceType", type},
                          {"DeviceUse", use}};
    }

    // Whether the port's terminal flow control (CTS/RTS) is on.
    bool hardwareFlow() const
    {
        termios options{};
        ::tcgetattr(peer.terminalDescriptor(), &options);
        return (options.c_cflag & CRTSCTS) != 0;
    }

    PseudoTerminalPeer peer;
    FixedSerialPorts ports;
    RecordingLineControl lines;
};

// A test on the serial peer line whose drivers' messages (standard output) are shown only with a
// failure; the capture also holds the failure's own text.
class SerialPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.peer.isValid());
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << printed;
    }

    SerialPeerLine line;
};

}  // namespace tp::test
