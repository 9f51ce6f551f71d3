#pragma once
// The ActiveWire board's library is closed and not made for this platform. These are its calls as
// the board's controller uses them (0 for success). They go to a registered kit; without one the
// library counts as not installed and every call fails. Tests register a scripted board.

#include <cstdint>

namespace tp {

inline constexpr int kActiveWirePinCount = 16;

// Results of the library's calls: 0 for success, else a result code.
enum AWResult : int {
    kAWSuccess = 0,
    kAWNoLibrary = -1,
};

class ActiveWireKit {
public:
    virtual ~ActiveWireKit() = default;
    // Whether the library is there at all (it is linked weakly where it exists).
    virtual bool installed() const = 0;
    virtual int init() = 0;
    virtual int close() = 0;
    virtual int numberOfConnectedBoards(int& count) = 0;
    virtual int setDirectionsOfPinSets(int board, std::uint8_t pins0to7, std::uint8_t pins8to15) = 0;
    virtual int readData(int board, std::uint8_t* data, int count) = 0;
    virtual int writeData(int board, const std::uint8_t* data, int count) = 0;
    virtual int setEventDeliveryMethod(int board, int method, int a, int b, int c) = 0;
};

// Registers the kit behind the calls (not owned); null restores the missing library.
void setActiveWireKit(ActiveWireKit* kit);

// False when the library is not installed: none of the calls below may then be relied on.
bool isActiveWireLibraryInstalled();

int aw_init();
int aw_close();
int aw_numberOfConnectedBoards(int* count);
// Direction bytes of pins 0-7 and 8-15: a set bit makes the pin an output, pin 0 in the highest bit.
int aw_setDirectionsOfPinSets(int board, std::uint8_t pins0to7, std::uint8_t pins8to15);
// count bytes of pin levels, pins 0-7 first.
int aw_readData(int board, std::uint8_t* data, int count);
int aw_writeData(int board, const std::uint8_t* data, int count);
int aw_setEventDeliveryMethod(int board, int method, int a, int b, int c);
// 16 pin levels (one byte each, 0 or 1) to the two bytes of the data calls and back: pins 0-7 in the
// first byte, the lower pin in the higher bit.
void aw_binaryToDecimal(const std::uint8_t* levels, std::uint8_t* bytes);
void aw_decimalToBinary(const std::uint8_t* bytes, std::uint8_t* levels);

}  // namespace tp
