#include "platform/boardkits/ActiveWireKit.h"

namespace tp {

namespace {

class MissingActiveWireLibrary final : public ActiveWireKit {
public:
    bool installed() const override { return false; }
    int init() override { return kAWNoLibrary; }
    int close() override { return kAWNoLibrary; }
    int numberOfConnectedBoards(int& count) override
    {
        count = 0;
        return kAWNoLibrary;
    }
    int setDirectionsOfPinSets(int, std::uint8_t, std::uint8_t) override { return kAWNoLibrary; }
    int readData(int, std::uint8_t*, int) override { return kAWNoLibrary; }
    int writeData(int, const std::uint8_t*, int) override { return kAWNoLibrary; }
    int setEventDeliveryMethod(int, int, int, int, int) override { return kAWNoLibrary; }
};

MissingActiveWireLibrary missingActiveWireLibrary;
ActiveWireKit* registeredActiveWire = nullptr;

ActiveWireKit& activeWireKit()
{
    return registeredActiveWire ? *registeredActiveWire : missingActiveWireLibrary;
}

constexpr int kPinsPerByte = 8;

}  // namespace

void setActiveWireKit(ActiveWireKit* kit)
{
    registeredActiveWire = kit;
}

bool isActiveWireLibraryInstalled()
{
    return activeWireKit().installed();
}

int aw_init()
{
    return activeWireKit().init();
}

int aw_close()
{
    return activeWireKit().close();
}

int aw_numberOfConnectedBoards(int* count)
{
    int boards = 0;
    const int result = activeWireKit().numberOfConnectedBoards(boards);
    // The kit always gets a real variable, so callers may pass null. The count is written even
    // when the call fails.
    if (count)
        *count = boards;
    return result;
}

int aw_setDirectionsOfPinSets(int board, std::uint8_t pins0to7, std::uint8_t pins8to15)
{
    return activeWireKit().setDirectionsOfPinSets(board, pins0to7, pins8to15);
}

int aw_readData(int board, std::uint8_t* data, int count)
{
    return activeWireKit().readData(board, data, count);
}

int aw_writeData(int board, const std::uint8_t* data, int count)
{
    return activeWireKit().writeData(board, data, count);
}

int aw_setEventDeliveryMethod(int board, int method, int a, int b, int c)
{
    return activeWireKit().setEventDeliveryMethod(board, method, a, b, c);
}

void aw_binaryToDecimal(const std::uint8_t* levels, std::uint8_t* bytes)
{
    for (int byte = 0; byte < kActiveWirePinCount / kPinsPerByte; ++byte) {
        int value = 0;
        // The first pin of each group ends up in the highest bit: levels 1,0,1,0,0,0,0,1 give 161.
        // Any non-zero level counts as 1.
        for (int bit = 0; bit < kPinsPerByte; ++bit)
            value = value << 1 | (levels[byte * kPinsPerByte + bit] ? 1 : 0);
        bytes[byte] = std::uint8_t(value);
    }
}

void aw_decimalToBinary(const std::uint8_t* bytes, std::uint8_t* levels)
{
    // Reads the bits in the same order, so 161 gives 1,0,1,0,0,0,0,1 again.
    for (int pin = 0; pin < kActiveWirePinCount; ++pin)
        levels[pin] = (bytes[pin / kPinsPerByte] >> (kPinsPerByte - 1 - pin % kPinsPerByte)) & 1;
}

}  // namespace tp
