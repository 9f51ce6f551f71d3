#pragma once
// Scripted stand-ins of the two digital I/O boards' kits, registered behind the kits' calls while they
// live. Each keeps its pins (directions, levels written, levels a read finds) and answers what the
// test has set.

#include "platform/boardkits/ActiveWireKit.h"
#include "platform/boardkits/LabJackKit.h"

#include <QStringList>

#include <array>
#include <deque>
#include <map>

namespace tp::test {

using BoardLevels = std::array<std::uint8_t, 16>;

class ScriptedActiveWire final : public ActiveWireKit {
public:
    ScriptedActiveWire() { setActiveWireKit(this); }
    ~ScriptedActiveWire() override { setActiveWireKit(nullptr); }

    bool libraryInstalled = true;
    int boards = 1;
    int initResult = kAWSuccess;
    int directionsResult = kAWSuccess;
    int readResult = kAWSuccess;
    int writeResult = kAWSuccess;
    int eventResult = kAWSuccess;

    // What the next reads find: the queued levels one read each, then inputLevels.
    BoardLevels inputLevels{};
    std::deque<BoardLevels> nextReads;
    int reads = 0;
    // What was set: direction bytes, the levels of each write, whether the library is open.
    std::uint8_t directions[2] = {0, 0};
    std::vector<BoardLevels> writes;
    bool open = false;

    bool installed() const override { return libraryInstalled; }
    int init() override
    {
        open = initResult == kAWSuccess;
        return initResult;
    }
    int close() override
    {
        open = false;
        return kAWSuccess;
    }
    int numberOfConnectedBoards(int& count) override
    {
        count = boards;
        return kAWSuccess;
    }
    int setDirectionsOfPinSets(int, std::uint8_t low, std::uint8_t high) override
    {
        if (directionsResult != kAWSuccess)
            return directionsResult;
        directions[0] = low;
        directions[1] = high;
        return kAWSuccess;
    }
    int readData(int, std::uint8_t* data, int) override
    {
        ++reads;
        if (readResult != kAWSuccess)
            return readResult;
        BoardLevels levels = inputLevels;
        if (!nextReads.empty()) {
            levels = nextReads.front();
            nextReads.pop_front();
        }
        aw_binaryToDecimal(levels.data(), data);
        return kAWSuccess;
    }
    int writeData(int, const std::uint8_t* data, int) override
    {
        if (writeResult != kAWSuccess)
            return writeResult;
        BoardLevels levels{};
        aw_decimalToBinary(data, levels.data());
        writes.push_back(levels);
        return kAWSuccess;
    }
    int setEventDeliveryMethod(int, int, int, int, int) override { return eventResult; }
};

class ScriptedLabJack final : public LabJackKit {
public:
    ScriptedLabJack() { setLabJackKit(this); }
    ~ScriptedLabJack() override { setLabJackKit(nullptr); }

    bool boardAttached = true;
    long calibrationResult = 0;
    // Pins whose digital output or input call fails with the error number.
    std::map<long, long> outputErrors;
    std::map<long, long> inputErrors;

    BoardLevels inputLevels{};
    // The board's pins: 1 output, 0 input; the levels written last; connections open now.
    BoardLevels outputs{};
    BoardLevels levels{};
    int writes = 0;
    int openConnections = 0;

    U3Handle openUSBConnection(int) override
    {
        if (!boardAttached)
            return nullptr;
        ++openConnections;
        return this;
    }
    void closeUSBConnection(U3Handle) override { --openConnections; }
    long getCalibrationInfo(U3Handle handle, U3_CALIBRATION_INFORMATION& info) override
    {
        if (handle != this || calibrationResult < 0)
            return calibrationResult < 0 ? calibrationResult : -1;
        info.prodID = 3;
        info.hardwareVersion = 1.30;
        return 0;
    }
    long eDO(U3Handle handle, long configIO, long channel, long state) override
    {
        if (handle != this)
            return 1;
        if (const auto error = outputErrors.find(channel); error != outputErrors.end())
            return error->second;
        if (configIO)
            outputs[std::size_t(channel)] = 1;
        levels[std::size_t(channel)] = std::uint8_t(state);
        ++writes;
        return 0;
    }
    long eDI(U3Handle handle, long configIO, long channel, long& state) override
    {
        if (handle != this)
            return 1;
        if (const auto error = inputErrors.find(channel); error != inputErrors.end())
            return error->second;
        if (configIO)
            outputs[std::size_t(channel)] = 0;
        state = inputLevels[std::size_t(channel)];
        return 0;
    }
};

}  // namespace tp::test
