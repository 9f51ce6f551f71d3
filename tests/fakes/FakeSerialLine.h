#pragma once
// Stand-ins for what a pseudo-terminal lacks or a test must control around the serial layer: a
// fixed list of ports, modem lines and breaks that are recorded (and can be refused), and a wait
// that records what the drivers waited and returns at once.

#include "devices/core/DeviceWait.h"
#include "devices/serial/SerialLineControl.h"
#include "devices/serial/SerialPortProvider.h"

#include <QString>

#include <cerrno>
#include <vector>

#include <sys/ioctl.h>

namespace tp::test {

class FixedSerialPorts final : public SerialPortProvider {
public:
    std::vector<SerialPortDescription> ports;

    // A port named after the last part of its path, without USB texts.
    void add(const QString& path)
    {
        const QString name = path.section(QLatin1Char('/'), -1);
        ports.push_back({path, name, name, name, QStringLiteral("Unknown Vendor")});
    }
    bool listPorts(std::vector<SerialPortDescription>& out) const override
    {
        out = ports;
        return true;
    }
};

class RecordingLineControl final : public SerialLineControl {
public:
    // One line per call: "set DTR RTS CTS DSR", "raise DTR", "lower RTS", "break on", "break off".
    std::vector<QString> calls;
    // Every line change (not the reading of the lines) fails with EIO, as on a port that refuses.
    bool refuse = false;

    int setModemLines(int, int lines) override { return record(QStringLiteral("set") + names(lines)); }
    int raiseModemLines(int, int lines) override { return record(QStringLiteral("raise") + names(lines)); }
    int lowerModemLines(int, int lines) override { return record(QStringLiteral("lower") + names(lines)); }
    int getModemLines(int, int& lines) override
    {
        lines = 0;
        return 0;
    }
    int setBreak(int) override { return record(QStringLiteral("break on")); }
    int clearBreak(int) override { return record(QStringLiteral("break off")); }

private:
    int record(const QString& call)
    {
        calls.push_back(call);
        if (!refuse)
            return 0;
        errno = EIO;
        return -1;
    }
    static QString names(int lines)
    {
        QString text;
        const std::pair<int, const char*> known[] = {
            {TIOCM_DTR, " DTR"}, {TIOCM_RTS, " RTS"}, {TIOCM_CTS, " CTS"}, {TIOCM_DSR, " DSR"}};
        for (const auto& [bit, name] : known)
            if (lines & bit)
                text += QLatin1String(name);
        return text;
    }
};

class RecordingWait final : public DeviceWait {
public:
    std::vector<double> waits;

    double wait(double seconds) override
    {
        waits.push_back(seconds);
        return seconds;
    }
    double total() const
    {
        double sum = 0.0;
        for (double w : waits)
            sum += w;
        return sum;
    }
};

}  // namespace tp::test
